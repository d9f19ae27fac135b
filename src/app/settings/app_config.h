#pragma once

// The appearance settings: font family, theme colour, theme mode, interface
// language and a few carried flags, held as one value by AppConfigBloc and
// persisted as one JSON record under "app-config" of the key-value store.
// QtCore only: the window builds its themes from these values.

#include <QByteArray>
#include <QJsonObject>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "logparse/entity/observable.h"

// QColor forms of the swatch for the window (QtGui), absent in QtCore-only
// code.
#if __has_include(<QColor>)
#include <QColor>
#define PELLOMAR_APP_CONFIG_QCOLOR 1
#endif

class QSettings;

namespace pellomar {

enum class ThemeColor { red, orange, yellow, green, blue, indigo, purple, dark };
enum class ThemeModeSetting { system, light, dark };
enum class Language { zh_CN, en_US };

// Lookup lists: a stored index is the position in these lists.
const QStringList& fontFamilySupport();  // "local", "ComicNeue", ...
const std::array<ThemeColor, 8>& themeColorSupport();
const std::array<ThemeModeSetting, 3>& themeModeSupport();
const std::array<Language, 2>& languageSupport();

// The font family that names no shipped font: text keeps the default font.
inline constexpr const char* kLocalFontFamily = "local";

// ThemeColor's swatch as 0xAARRGGBB: the primary value (shade 500) and the
// shades 50, 100, 200 ... 900, lightest to darkest.
quint32 themeColorPrimaryArgb(ThemeColor color);
quint32 themeColorShadeArgb(ThemeColor color, int shade);
const std::array<int, 10>& themeColorShadeKeys();
#ifdef PELLOMAR_APP_CONFIG_QCOLOR
// The same as QColor where QtGui is at hand (this layer itself links QtCore
// only).
inline QColor themeColorPrimary(ThemeColor color) {
    return QColor::fromRgba(themeColorPrimaryArgb(color));
}
inline QColor themeColorShade(ThemeColor color, int shade) {
    return QColor::fromRgba(themeColorShadeArgb(color, shade));
}
#endif
// The value's name as written in code ("blue").
QString themeColorName(ThemeColor color);

// "zh_CN" / "en_US": the locale a language selects, its display name
// ("简体中文", "English") and the locale as language code "_" country code.
QLocale languageLocale(Language language);
QString languageDisplayName(Language language);
QString languageLocaleName(Language language);

// The persisted record. Missing or null keys take these defaults.
struct AppConfigPo {
    bool showBackGround = false;
    bool showOverlayTool = false;
    bool showPerformanceOverlay = false;
    int fontFamilyIndex = 1;
    int themeColorIndex = 4;
    int codeStyleIndex = 0;
    int themeModeIndex = 0;
    int itemStyleIndex = 0;
    int languageIndex = 0;

    bool operator==(const AppConfigPo&) const = default;

    // Builds the record from a decoded JSON object; nothing when a key holds
    // a value of the wrong type (an int must be a JSON integer).
    static std::optional<AppConfigPo> fromPo(const QJsonObject& json);
    // Decodes a stored text; nothing when it is not a JSON object or a key
    // holds the wrong type.
    static std::optional<AppConfigPo> fromJsonText(const QByteArray& text);
    QJsonObject toJson() const;
    // Compact JSON with the keys in the record's order (QJsonDocument would
    // sort them).
    QByteArray toJsonText() const;
};

// The named values copyWith may replace; the others are always copied.
struct AppConfigChange {
    std::optional<QString> fontFamily;
    std::optional<Language> language;
    std::optional<ThemeColor> themeColor;
    std::optional<ThemeModeSetting> themeMode;
};

struct AppConfigState {
    QString fontFamily = QStringLiteral("ComicNeue");
    ThemeColor themeColor = ThemeColor::blue;
    bool showBackGround = true;
    int codeStyleIndex = 0;
    int itemStyleIndex = 0;
    bool showPerformanceOverlay = false;
    bool showOverlayTool = true;
    ThemeModeSetting themeMode = ThemeModeSetting::system;
    Language language = Language::zh_CN;

    bool operator==(const AppConfigState&) const = default;

    AppConfigState copyWith(const AppConfigChange& change) const;
    // Nothing when an index lies outside its list.
    static std::optional<AppConfigState> fromPo(const AppConfigPo& po);
    // A font family outside the list is written as index -1, which the next
    // load refuses; AppConfigBloc never lets such a name in.
    AppConfigPo toAppConfigPo() const;
    QString toString() const;
};

// Reads and writes the record under "app-config".
class AppConfigCao {
  public:
    static constexpr const char* kKey = "app-config";

    explicit AppConfigCao(QSettings& store) : m_store(store) {}
    // The stored record, or the defaults when there is none; nothing when the
    // stored text is broken.
    std::optional<AppConfigPo> read() const;
    // Whether the store took the value.
    bool write(const AppConfigPo& po);

  private:
    QSettings& m_store;
};

// The process-wide handle on the key-value store, opened once at start-up.
class SpStorage {
  public:
    static SpStorage& instance();

    // Opens the application's store (a second call does nothing). False when
    // the store cannot be used.
    bool initSp();
    // The same with a store in an INI file of its own (tests, other tools).
    bool initSp(const QString& iniFile);
    // Drops the opened store so a test can open another one.
    void close();

    bool isOpen() const { return m_store != nullptr; }
    // The record's reader and writer; null before initSp.
    AppConfigCao* cao() { return _appConfig.get(); }
    QSettings* store() { return m_store.get(); }

  private:
    SpStorage() = default;
    bool open(std::unique_ptr<QSettings> store);

    std::unique_ptr<QSettings> m_store;
    std::unique_ptr<AppConfigCao> _appConfig;
};

class AppStateRepository {
  public:
    // The stored settings; nothing when the store is not open or the record
    // is broken (the settings then stay as they are).
    std::optional<AppConfigState> initApp() const;
};

class AppConfigBloc : public Observable {
  public:
    explicit AppConfigBloc(AppStateRepository repository = {}) : m_repository(repository) {}

    const AppConfigState& state() const { return m_state; }

    // Loads the stored settings and publishes them.
    void initApp();
    // Each replaces one field, starts writing the record and publishes the new
    // state at once. A state equal to the current one notifies nobody.
    void switchFontFamily(const QString& fontFamily);
    void switchThemeColor(ThemeColor color);
    void changeThemeMode(ThemeModeSetting mode);
    void switchLanguage(Language language);

  private:
    void change(const AppConfigChange& change);
    void emitState(const AppConfigState& state);

    AppStateRepository m_repository;
    AppConfigState m_state;
};

}  // namespace pellomar
