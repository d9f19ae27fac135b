#pragma once

#include <QColor>
#include <QWidget>

namespace pellomar {

// A filled circle with a soft grey shadow, in a square of side 2 × radius.
class Circle : public QWidget {
    Q_OBJECT

  public:
    Circle(QColor color, qreal radius, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    qreal radius() const { return m_radius; }
    void setColor(QColor color);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_color;
    qreal m_radius;
};

}  // namespace pellomar
