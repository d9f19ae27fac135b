/*
 * Builds a plain page of a title bar, whose back control pops the navigator, above one centred
 * notice, and fills the background from the current theme on each paint.
 */
#include "ui/views/placeholder_page.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/settings/settings_common.h"
#include "ui/theme/theme.h"

namespace pellomar {

PlaceholderPage::PlaceholderPage(const QString& title, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_title(title) {
    setObjectName(QStringLiteral("placeholderPage"));
    // The callback keeps a reference to the navigator, so the navigator must outlive this page.
    auto* bar = new SettingsTitleBar([&navigator] { navigator.pop(); }, this);
    bar->setTitle(title);
    bar->applyTheme(ThemeController::instance().theme());
    auto* text = new QLabel(QStringLiteral("此页面将在下一版本提供"), this);
    text->setObjectName(QStringLiteral("placeholderText"));
    text->setAlignment(Qt::AlignCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    // The stretch gives the notice all the height the bar leaves.
    column->addWidget(text, 1);
}

void PlaceholderPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
