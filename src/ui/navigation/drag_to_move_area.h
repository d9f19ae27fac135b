#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

class QWindow;

namespace pellomar {

// A strip by which the frameless window is dragged: covers its content
// without hiding it from the pointer (controls inside keep their presses);
// the start of a drag on it asks the window manager to move the window. A
// double click does nothing (no maximise as on a system title bar).
class DragToMoveAreaNoDouble : public QWidget {
    Q_OBJECT
  public:
    using StartMove = std::function<void(QWindow*)>;

    explicit DragToMoveAreaNoDouble(QWidget* child = nullptr, QWidget* parent = nullptr);

    // Replaces the system move (tests).
    void setStartMove(StartMove startMove) { m_startMove = std::move(startMove); }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    StartMove m_startMove;
    QPoint m_pressPos;
    bool m_pressed = false;
};

}  // namespace pellomar
