#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace pellomar {

// Registers the fonts shipped with the application (families "ComicNeue",
// "IndieFlower", "BalooBhai2", "Inconsolata", "Neucha" and the icon font
// "BrennIcon") with the font database. Safe to call more than once. Returns
// the families registered.
QStringList loadApplicationFonts();

// The icon font's family and its code points.
inline constexpr const char* kBrennIconFamily = "BrennIcon";
namespace BrennIcon {
inline constexpr char16_t lightMode = 0xE746;  // shown in the dark theme
inline constexpr char16_t darkMode = 0xE72F;   // shown otherwise
inline constexpr char16_t settings = 0xE8B8;
inline constexpr char16_t devices = 0xE1B1;
inline constexpr char16_t chevronRight = 0xE5CC;
inline constexpr char16_t arrowBack = 0xE5C4;
inline constexpr char16_t check = 0xE5CA;
inline constexpr char16_t palette = 0xE40A;
inline constexpr char16_t translate = 0xE8E2;
inline constexpr char16_t style = 0xE41D;
inline constexpr char16_t language = 0xE894;
inline constexpr char16_t close = 0xE5CD;
inline constexpr char16_t minimise = 0xE15B;
inline constexpr char16_t maximise = 0xE3C6;
inline constexpr char16_t restore = 0xE3E0;
}  // namespace BrennIcon

// A font with only its pixel size (and weight) set: the family stays the
// window's, so the font setting reaches every text. Sizes the design gives
// in units or points are logical pixels.
inline QFont pixelFont(int pixelSize, bool bold = false) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// One icon of BrennIcon as text.
inline QString brennIconText(char16_t codePoint) {
    return QString(QChar(codePoint));
}

}  // namespace pellomar
