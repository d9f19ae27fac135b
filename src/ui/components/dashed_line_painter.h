#pragma once

#include <QColor>
#include <QLineF>
#include <QWidget>
#include <vector>

class QPainter;

namespace pellomar {

// The dashes of a vertical dashed line along the left edge: 10 long with gaps
// of 2, starting at y = 0, 12, 24 ... while y is less than the height (the
// last dash may run past the bottom).
std::vector<QLineF> dashedLineSegments(qreal height);

// Draws those dashes in one colour, 1 wide.
class DashedLinePainter {
  public:
    explicit DashedLinePainter(QColor color) : m_color(color) {}
    void paint(QPainter& painter, const QSizeF& size) const;
    QColor color() const { return m_color; }

  private:
    QColor m_color;
};

// A thin widget that shows the dashed line (timelines of the interaction
// views).
class DashedLine : public QWidget {
    Q_OBJECT

  public:
    explicit DashedLine(QColor color, QWidget* parent = nullptr);
    void setColor(QColor color);
    QSize sizeHint() const override { return {1, 40}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DashedLinePainter m_painter;
};

}  // namespace pellomar
