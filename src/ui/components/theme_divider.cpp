/*
 * Fills a widget of fixed height and stretching width with one colour, fetched again at each paint
 * and not stored.
 */
#include "ui/components/theme_divider.h"

#include <QPainter>

#include "ui/theme/theme.h"

namespace pellomar {

ThemeDivider::ThemeDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThemeDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().dividerColor);
}

}  // namespace pellomar
