/*
 * Computes and draws the underline of a tab, and blends two underlines for an animation. The
 * geometry lives in one free function, which paint() reaches through underline(). Insets and
 * border side are the only state, so a blend is simply a new indicator.
 */
#include "ui/components/round_rect_tab_indicator.h"

#include <QPainter>

namespace pellomar {

QLineF roundRectUnderline(QRectF tabRect, QMarginsF insets, qreal width) {
    const QRectF indicator = tabRect.marginsRemoved(insets);
    QRectF strip(indicator.left(), indicator.bottom() - width, indicator.width(), width);
    // Round caps add half the pen width at each end, so the line is shortened by that much. A 100
    // by 40 tab at the origin with no insets and width 2 gives a line from (1, 39) to (99, 39),
    // painted over x 0 to 100 and y 38 to 40.
    const qreal half = width / 2;
    strip.adjust(half, half, -half, -half);
    return QLineF(strip.left(), strip.bottom(), strip.right(), strip.bottom());
}

QRectF RoundRectTabIndicator::indicatorRect(const QRectF& tabRect) const {
    return tabRect.marginsRemoved(m_insets);
}

void RoundRectTabIndicator::paint(QPainter& painter, const QRectF& tabRect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_borderSide.color);
    pen.setWidthF(m_borderSide.width);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawLine(underline(tabRect));
    painter.restore();
}

namespace {
qreal mix(qreal a, qreal b, qreal t) {
    return a + (b - a) * t;
}
}  // namespace

RoundRectTabIndicator RoundRectTabIndicator::lerp(const RoundRectTabIndicator& a,
                                                  const RoundRectTabIndicator& b, qreal t) {
    const QColor ca = a.m_borderSide.color;
    const QColor cb = b.m_borderSide.color;
    BorderSide side;
    side.color = QColor::fromRgbF(mix(ca.redF(), cb.redF(), t), mix(ca.greenF(), cb.greenF(), t),
                                  mix(ca.blueF(), cb.blueF(), t), mix(ca.alphaF(), cb.alphaF(), t));
    side.width = mix(a.m_borderSide.width, b.m_borderSide.width, t);
    const QMarginsF insets(
        mix(a.m_insets.left(), b.m_insets.left(), t), mix(a.m_insets.top(), b.m_insets.top(), t),
        mix(a.m_insets.right(), b.m_insets.right(), t), mix(a.m_insets.bottom(), b.m_insets.bottom(), t));
    return RoundRectTabIndicator(side, insets);
}

}  // namespace pellomar
