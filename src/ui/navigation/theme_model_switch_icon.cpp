/*
 * Shows the glyph for the theme in force and asks the settings bloc for the opposite mode when
 * activated. A mouse release and the accessible button action both end in switchMode(). No mode is
 * stored here: painting and switching read ThemeController, and a theme change triggers a repaint.
 */
#include "ui/navigation/theme_model_switch_icon.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/components/accessible_control.h"

namespace pellomar {

ThemeModelSwitchIcon::ThemeModelSwitchIcon(AppConfigBloc& bloc, QWidget* parent)
    : QWidget(parent), m_bloc(bloc) {
    setObjectName(QStringLiteral("themeModelSwitchIcon"));
    setCursor(Qt::PointingHandCursor);
    // 16 above and below a 24-unit glyph.
    setFixedSize(24, 56);
    const QString name = QStringLiteral("切换主题");
    makeAccessibleButton(this, name, [this] { switchMode(); });
    setToolTip(name);
    onThemeChanged(this, [this] { update(); });
}

void ThemeModelSwitchIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QFont f(QStringLiteral("BrennIcon"));
    f.setPixelSize(20);
    p.setFont(f);
    const auto& controller = ThemeController::instance();
    p.setPen(controller.theme().primaryColor);
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(glyphFor(controller.isDark()))));
    if (showsFocus(this)) paintFocusOutline(p, rect(), 6);
}

void ThemeModelSwitchIcon::switchMode() {
    m_bloc.changeThemeMode(nextMode(ThemeController::instance().isDark()));
}

void ThemeModelSwitchIcon::mouseReleaseEvent(QMouseEvent* event) {
    // The pointer must still be over the icon at release, so dragging off it before letting go
    // cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) switchMode();
    event->accept();
}

}  // namespace pellomar
