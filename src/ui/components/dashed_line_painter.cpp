/*
 * Computes the dashes of a vertical line from a height, strokes them with a caller's painter, and
 * wraps that in a widget that stretches with its layout.
 */
#include "ui/components/dashed_line_painter.h"

#include <QPainter>

namespace pellomar {

std::vector<QLineF> dashedLineSegments(qreal height) {
    constexpr qreal kDash = 10;
    constexpr qreal kGap = 2;
    std::vector<QLineF> segments;
    // A height of 30 gives dashes at 0, 12 and 24, the last ending at 34; zero or less gives none.
    for (qreal y = 0; y < height; y += kDash + kGap) segments.emplace_back(0, y, 0, y + kDash);
    return segments;
}

void DashedLinePainter::paint(QPainter& painter, const QSizeF& size) const {
    // Saved and restored so the caller's pen survives.
    painter.save();
    QPen pen(m_color);
    pen.setWidthF(1);
    painter.setPen(pen);
    for (const QLineF& line : dashedLineSegments(size.height())) painter.drawLine(line);
    painter.restore();
}

DashedLine::DashedLine(QColor color, QWidget* parent) : QWidget(parent), m_painter(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void DashedLine::setColor(QColor color) {
    m_painter = DashedLinePainter(color);
    update();
}

void DashedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_painter.paint(painter, size());
}

}  // namespace pellomar
