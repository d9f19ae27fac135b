#pragma once

#include <QWidget>

namespace pellomar {

// A horizontal line one unit high in the theme's divider colour, following
// theme changes (it reads the theme when it paints).
class ThemeDivider : public QWidget {
    Q_OBJECT
  public:
    explicit ThemeDivider(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pellomar
