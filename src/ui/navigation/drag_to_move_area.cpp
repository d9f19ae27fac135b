/*
 * Turns a left press followed by enough pointer travel into one request to move the window. The
 * press records a start point, a move past the drag threshold hands the native window to
 * m_startMove, and that move, a release or a double click disarms the drag. The mouse handlers
 * accept their events, so these do not climb to the parent widget.
 */
#include "ui/navigation/drag_to_move_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QWindow>

namespace pellomar {

DragToMoveAreaNoDouble::DragToMoveAreaNoDouble(QWidget* child, QWidget* parent)
    : QWidget(parent), m_startMove([](QWindow* w) { w->startSystemMove(); }) {
    if (child) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(child);
    }
}

void DragToMoveAreaNoDouble::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    event->accept();
}

void DragToMoveAreaNoDouble::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Disarmed before the call, so one press starts at most one move even if further move
        // events follow.
        m_pressed = false;
        // windowHandle() is null until the window has a native handle; the drag is then dropped.
        if (QWindow* w = window()->windowHandle(); w && m_startMove) m_startMove(w);
    }
    event->accept();
}

void DragToMoveAreaNoDouble::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = false;
    event->accept();
}

void DragToMoveAreaNoDouble::mouseDoubleClickEvent(QMouseEvent* event) {
    m_pressed = false;
    event->accept();
}

void DragToMoveAreaNoDouble::paintEvent(QPaintEvent*) {
    // Style sheets (the strips' background) need this on a plain QWidget.
    QStyleOption option;
    option.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
}

}  // namespace pellomar
