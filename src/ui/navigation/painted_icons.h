#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

namespace pellomar {

// The few line icons of the shell, drawn rather than shipped.
enum class PaintedIcon {
    devices,
    gear,
    person,
    calendar,
    back,
    minimize,
    maximize,
    restore,
    close,
    folderOpen
};

void paintIcon(QPainter& painter, PaintedIcon icon, const QRectF& box, const QColor& color);
QIcon paintedIcon(PaintedIcon icon, const QColor& color, int size = 18);

}  // namespace pellomar
