/*
 * Lets the user follow the system's appearance or pick light or dark by hand. The switch and the
 * two entries only send a ThemeModeSetting to the AppConfigBloc; refresh() turns the bloc's state
 * into a ThemeModelSettingState and writes that into the widgets. SettingEntryCheck has no flag
 * for being chosen: whether its check mark is hidden is the state, for painting and for screen
 * readers alike.
 */
#include "ui/settings/theme_model_setting.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/components/accessible_control.h"
#include "ui/components/brenn_switch_list_tile.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/fonts.h"

namespace pellomar {

// All three flags compare the same themeMode, so at most one is true: with system, followSystem is
// set and both manual entries are unchecked. The dark-mode text serves as page title and as the
// dark entry's title.
ThemeModelSettingState ThemeModelSettingState::from(const AppConfigState& state) {
    const AppLocalizations& t = settingsTexts(state);
    ThemeModelSettingState s;
    s.title = t.darkMode;
    s.switchTitle = t.followSystem;
    s.switchSubtitle = t.followSystemTip;
    s.followSystem = state.themeMode == ThemeModeSetting::system;
    s.manualHeading = t.manualSettings;
    s.lightTitle = t.lightMode;
    s.lightChecked = state.themeMode == ThemeModeSetting::light;
    s.darkTitle = t.darkMode;
    s.darkChecked = state.themeMode == ThemeModeSetting::dark;
    return s;
}

SettingEntryCheck::SettingEntryCheck(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      m_title(new QLabel),
      m_check(makeIconLabel(BrennIcon::check, 20)),
      m_onTap(std::move(onTap)),
      m_accessible(makeAccessibleButton(
          this, QString(),
          [this] {
              // The member is read here because the parameter has been moved from by then. Calling
              // an empty std::function would throw, hence the test.
              if (m_onTap) m_onTap();
          },
          QAccessible::RadioButton)) {
    // Asks for the state on demand, so the accessible side holds no copy that could fall behind
    // the mark.
    m_accessible->setChecked([this] { return isChecked(); });
    m_title->setObjectName(QStringLiteral("checkEntryTitle"));
    m_check->setObjectName(QStringLiteral("checkMark"));
    QFont f;  // sizes only: the family follows the window
    f.setPixelSize(16);
    m_title->setFont(f);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(m_title, 1);
    row->addWidget(m_check);
    // Keeps the row's height whether the mark shows or not.
    QSizePolicy keep = m_check->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_check->setSizePolicy(keep);
    // An entry starts unchecked. The explicit hide() matters, since isChecked() reads this very
    // flag.
    m_check->hide();
    setCursor(Qt::PointingHandCursor);
}

void SettingEntryCheck::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title.trimmed());
}
void SettingEntryCheck::setChecked(bool checked) {
    // refresh() calls this on every settings or theme change; leaving early keeps screen readers
    // from being told of a change that did not happen.
    if (checked == isChecked()) return;
    m_check->setVisible(checked);
    m_accessible->notifyCheckedChanged();
}
bool SettingEntryCheck::isChecked() const {
    // isVisible() would not do here: it is also false while the page itself is not shown, and a
    // chosen entry would then count as unchecked.
    return !m_check->isHidden();
}

void SettingEntryCheck::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    setIconColor(m_check, theme.primaryColor);
    setIconColor(m_title, theme.listTextColor);
    update();
}

void SettingEntryCheck::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().listTileColor);
    if (showsFocus(this)) paintFocusOutline(p, rect(), 4);
}

// Taps are the entry's own (not the start of a window drag).
void SettingEntryCheck::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

// The action runs on release and only with the left button inside the entry, so a user can still
// back out by dragging off it before letting go.
void SettingEntryCheck::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

ThemeModelSetting::ThemeModelSetting(AppConfigBloc& bloc, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_bloc(bloc) {
    setObjectName(QStringLiteral("themeModelSetting"));
    m_titleBar = new PageTitleBar([&navigator] { navigator.pop(); });
    // Switching off stores light whatever the system shows at that moment, and the next refresh()
    // then checks the light entry.
    m_switch = new BrennSwitchListTile(QString(), QString(), false, [this](bool on) {
        m_bloc.changeThemeMode(ThemeModelSettingState::modeForSwitch(on));
    });
    QFont bold;  // sizes only: the family follows the window
    bold.setPixelSize(16);
    bold.setBold(true);
    m_switch->titleLabel()->setFont(bold);
    QFont small;  // sizes only: the family follows the window
    small.setPixelSize(12);
    m_switch->subtitleLabel()->setFont(small);
    m_switch->setAttribute(Qt::WA_StyledBackground);
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("manualHeading"));
    m_heading->setContentsMargins(16, 16, 16, 6);
    // The manual entries stay active while the switch is on.
    m_light = new SettingEntryCheck([this] { m_bloc.changeThemeMode(ThemeModeSetting::light); });
    m_light->setObjectName(QStringLiteral("lightEntry"));
    m_dark = new SettingEntryCheck([this] { m_bloc.changeThemeMode(ThemeModeSetting::dark); });
    m_dark->setObjectName(QStringLiteral("darkEntry"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addSpacing(15);
    column->addWidget(m_switch);
    column->addWidget(m_heading);
    column->addWidget(m_light);
    column->addWidget(new SettingsDivider);
    column->addWidget(m_dark);
    column->addStretch(1);

    // Settings changes bring new texts and checks, theme changes bring new colours. Both run the
    // same full refresh(), and the call below fills the widgets, which were made with empty texts.
    m_listener = bloc.subscribe([this] { refresh(); });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { refresh(); });
    refresh();
}

ThemeModelSetting::~ThemeModelSetting() = default;

void ThemeModelSetting::refresh() {
    const ThemeModelSettingState s = ThemeModelSettingState::from(m_bloc.state());
    const Theme& theme = ThemeController::instance().theme();
    m_titleBar->setTitle(s.title);
    m_titleBar->applyTheme(theme);
    m_switch->setTitle(s.switchTitle);
    m_switch->setSubtitle(s.switchSubtitle);
    m_switch->setValue(s.followSystem);
    m_switch->setSelectedColor(theme.secondaryColor);
    setIconColor(m_switch->titleLabel(), theme.listTextColor);
    // This grey is the same in both themes, unlike the title's colour.
    setIconColor(m_switch->subtitleLabel(), QColor(0xFF9E9E9E));
    QPalette tileBg = m_switch->palette();
    tileBg.setColor(QPalette::Window, theme.listTileColor);
    m_switch->setPalette(tileBg);
    // A child widget does not paint its palette's Window colour by itself; without this the tile
    // colour set above would not show.
    m_switch->setAutoFillBackground(true);
    m_heading->setText(s.manualHeading);
    setIconColor(m_heading, QColor(0xFF9E9E9E));
    m_light->setTitle(s.lightTitle);
    m_light->setChecked(s.lightChecked);
    m_light->applyTheme();
    m_dark->setTitle(s.darkTitle);
    m_dark->setChecked(s.darkChecked);
    m_dark->applyTheme();
    update();
}

void ThemeModelSetting::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
