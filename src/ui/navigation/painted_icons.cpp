/*
 * Draws the shell's icons as strokes on a 24-unit grid scaled to the box the caller gives.
 * paintIcon works on the caller's painter and restores its state afterwards, while paintedIcon
 * runs the same drawing on a transparent pixmap and wraps the result as a QIcon. Shapes are given
 * in grid units through two local helpers, so one set of coordinates serves different sizes.
 */
#include "ui/navigation/painted_icons.h"

#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace pellomar {

void paintIcon(QPainter& p, PaintedIcon icon, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The largest centred square that fits: a 40 x 24 box gives s = 24, starting 8 in from the
    // left edge.
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The stroke scales with the icon but stops thinning at 1.2: s = 24 gives 2, while s = 12
    // would give 1 and is raised to 1.2.
    QPen pen(color, std::max<qreal>(1.2, s / 12));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal u = s / 24;  // drawn on a 24-unit grid
    auto at = [&](qreal x, qreal y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    auto rect = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(at(x, y), QSizeF(w * u, h * u)); };
    switch (icon) {
        case PaintedIcon::devices:
            p.drawRoundedRect(rect(2, 5, 14, 10), u, u);
            p.drawLine(at(6, 19), at(12, 19));
            p.drawLine(at(9, 15), at(9, 19));
            p.drawRoundedRect(rect(17, 8, 5, 11), u, u);
            break;
        case PaintedIcon::gear: {
            const QPointF c = at(12, 12);
            for (int i = 0; i < 8; ++i) {
                const double a = i * std::numbers::pi / 4;
                // Eight teeth, 45 degrees apart, run from radius 7 to radius 10, so they start on
                // the rim drawn below.
                p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 7 * u,
                           c + QPointF(std::cos(a), std::sin(a)) * 10 * u);
            }
            p.drawEllipse(c, 7 * u, 7 * u);
            p.drawEllipse(c, 3 * u, 3 * u);
            break;
        }
        case PaintedIcon::person:
            p.drawEllipse(at(12, 8), 4 * u, 4 * u);
            // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
            // ellipse, from y = 14 at the top to y = 21 at the ends.
            p.drawArc(rect(4, 14, 16, 14), 0, 180 * 16);
            break;
        case PaintedIcon::calendar:
            p.drawRoundedRect(rect(3, 5, 18, 16), u, u);
            p.drawLine(at(3, 10), at(21, 10));
            p.drawLine(at(8, 3), at(8, 7));
            p.drawLine(at(16, 3), at(16, 7));
            break;
        case PaintedIcon::back:
            p.drawLine(at(15, 5), at(8, 12));
            p.drawLine(at(8, 12), at(15, 19));
            break;
        case PaintedIcon::minimize:
            p.drawLine(at(6, 12), at(18, 12));
            break;
        case PaintedIcon::folderOpen: {
            // A folder with its tab, and an arrow coming out of it.
            QPainterPath folder;
            folder.moveTo(at(2, 7));
            folder.lineTo(at(2, 20));
            folder.lineTo(at(22, 20));
            folder.lineTo(at(22, 9));
            folder.lineTo(at(11, 9));
            folder.lineTo(at(9, 6));
            folder.lineTo(at(3, 6));
            folder.closeSubpath();
            p.drawPath(folder);
            p.drawLine(at(12, 18), at(12, 12));
            p.drawLine(at(9, 14.5), at(12, 11.5));
            p.drawLine(at(15, 14.5), at(12, 11.5));
            break;
        }
        case PaintedIcon::maximize:
            p.drawRect(rect(6, 6, 12, 12));
            break;
        case PaintedIcon::restore:
            p.drawRect(rect(5, 9, 10, 10));
            // Only the part of the rear square outside the front one is traced, as nothing is
            // filled that could hide the rest.
            p.drawLine(at(9, 9), at(9, 5));
            p.drawLine(at(9, 5), at(19, 5));
            p.drawLine(at(19, 5), at(19, 15));
            p.drawLine(at(19, 15), at(15, 15));
            break;
        case PaintedIcon::close:
            p.drawLine(at(7, 7), at(17, 17));
            p.drawLine(at(17, 7), at(7, 17));
            break;
    }
    p.restore();
}

QIcon paintedIcon(PaintedIcon icon, const QColor& color, int size) {
    // Size 18 makes a 36 x 36 pixmap that is still drawn in 18-unit coordinates, because the pixel
    // ratio is set before painting.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintIcon(p, icon, QRectF(0, 0, size, size), color);
    p.end();
    return QIcon(pm);
}

}  // namespace pellomar
