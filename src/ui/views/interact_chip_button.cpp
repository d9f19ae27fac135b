#include "ui/views/interact_chip_button.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/components/accessible_control.h"

namespace pellomar {

namespace {
constexpr int kChipHeight = 30;
constexpr qreal kChipRadius = 4;
}  // namespace

InteractChipButton::InteractChipButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCursor(Qt::PointingHandCursor);
    // Enter and Return press it as Space does; Tab brings the keyboard here,
    // a click leaves the focus where it was.
    setAutoDefault(true);
    setFocusPolicy(Qt::TabFocus);
    setFontPixelSize(14);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InteractChipButton::setColors(const QColor& background, const QColor& foreground) {
    if (m_background == background && m_foreground == foreground) return;
    m_background = background;
    m_foreground = foreground;
    update();
}

void InteractChipButton::setFontPixelSize(int pixelSize) {
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
    updateGeometry();
}

void InteractChipButton::setHorizontalPadding(int padding) {
    m_padding = padding;
    updateGeometry();
}

QSize InteractChipButton::sizeHint() const {
    // The exact advance, rounded up: a width rounded down would make the
    // painter elide the last character.
    const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 1;
    return {textWidth + 2 * m_padding, std::max(kChipHeight, fontMetrics().height() + 8)};
}

void InteractChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_background;
    if (isDown()) fill = fill.darker(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kChipRadius, kChipRadius);
    painter.setPen(m_foreground);
    painter.setFont(font());
    const QRect textRect = rect().adjusted(m_padding, 0, -m_padding, 0);
    painter.drawText(textRect, Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    // Qt's own buttons show the focus once the keyboard has moved it, not
    // after a click or when the window comes up.
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    // On a coloured fill ("返回") the ring takes the text's colour; the primary
    // colour would not show on blue.
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_foreground.lightness() > 128)
        paintFocusOutline(painter, ring, kChipRadius + 1, m_foreground);
    else
        paintFocusOutline(painter, ring, kChipRadius + 1);
}

}  // namespace pellomar
