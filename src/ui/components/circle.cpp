/*
 * Paints a disc over a half-transparent grey one in a fixed square; the radius is set once, so
 * only the colour can change later.
 */
#include "ui/components/circle.h"

#include <QPainter>
#include <cmath>

namespace pellomar {

Circle::Circle(QColor color, qreal radius, QWidget* parent)
    : QWidget(parent), m_color(color), m_radius(radius) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void Circle::setColor(QColor color) {
    m_color = color;
    update();
}

QSize Circle::sizeHint() const {
    // Rounded up to whole units: a radius of 4.3 gives 8.6, so a side of 9.
    const int side = static_cast<int>(std::ceil(2 * m_radius));
    return {side, side};
}

void Circle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF centre = QRectF(rect()).center();
    // Shadow 0xFF9E9E9E, 0.5 right and down, blurred by 0.5: a faint ring
    // under a slightly shifted disc.
    QColor shadow = QColor::fromRgba(0xFF9E9E9E);
    shadow.setAlphaF(0.5);
    p.setBrush(shadow);
    p.drawEllipse(centre + QPointF(0.5, 0.5), m_radius, m_radius);
    p.setBrush(m_color);
    // With radius 5 this disc spans 0.5 to 9.5 and the shadow starts at 0.5 too, so the grey shows
    // only towards the lower right.
    p.drawEllipse(centre, m_radius - 0.5, m_radius - 0.5);
}

}  // namespace pellomar
