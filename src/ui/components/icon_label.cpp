/*
 * Makes square labels that show one icon-font glyph, and recolours a label through its palette.
 */
#include "ui/components/icon_label.h"

#include "ui/theme/fonts.h"

namespace pellomar {

QLabel* makeIconLabel(char16_t codePoint, int pixelSize, QWidget* parent) {
    // Comes before the family is used, so that the icon font can be found by name.
    loadApplicationFonts();
    auto* label = new QLabel(brennIconText(codePoint), parent);
    QFont font(QString::fromLatin1(kBrennIconFamily));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    // Leaves 2 units around the glyph on each side: size 22 gives 26 × 26.
    label->setFixedSize(pixelSize + 4, pixelSize + 4);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setIconColor(QLabel* icon, const QColor& color) {
    QPalette p = icon->palette();
    p.setColor(QPalette::WindowText, color);
    icon->setPalette(p);
}

}  // namespace pellomar
