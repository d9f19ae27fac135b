/*
 * Builds the main settings page and keeps its texts and colours current. SettingPageState::from
 * turns a config state into the strings and the one colour that depend on it, and refresh() copies
 * them into the entries. The constructor creates and stacks the entries, wraps them with the title
 * bar in a drag area, registers its listeners and then calls refresh() for the first fill. Later
 * notifications from the config, the theme or the recent history run the same refresh(), so a tap
 * only starts an action and does not edit the texts itself.
 */
#include "ui/settings/setting_page.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/navigation/drag_to_move_area.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/fonts.h"

namespace pellomar {

SettingPageState SettingPageState::from(const AppConfigState& state) {
    const AppLocalizations& t = settingsTexts(state);
    SettingPageState s;
    s.title = t.settingTitle;
    s.darkModeTitle = t.darkMode;
    s.darkModeSubtitle = t.themeModeLabel(state.themeMode);
    s.themeColorTitle = t.themeColorSetting;
    s.themeColorSubtitle = t.themeColorLabel(state.themeColor);
    // Taken from the same state value as the label above, not from the current theme, so name and
    // colour agree whichever of config and theme notifies first.
    s.themeColorSubtitleColor = themeColorPrimary(state.themeColor);
    s.fontTitle = t.fontSetting;
    s.fontSubtitle = state.fontFamily;
    s.languageTitle = t.settingLanguage;
    s.languageSubtitle =
        languageDisplayName(state.language) + QStringLiteral(": ") + languageLocaleName(state.language);
    s.serviceAddressTitle = t.serviceAddresses;
    s.serviceAddressSubtitle = t.serviceAddressesSubtitle;
    return s;
}

// The callbacks keep references to the navigator and the config, and the page keeps the raw
// history pointer, so all three must outlive the page.
SettingPage::SettingPage(AppConfigBloc& bloc, Navigator& navigator, RecentRequests* recent, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_recent(recent) {
    setObjectName(QStringLiteral("settingPage"));
    m_titleBar = new PageTitleBar([&navigator] { navigator.pop(); });
    m_darkMode = new SettingEntry(BrennIcon::style,
                                  [&navigator] { navigator.push(QStringLiteral("/settings/dark_mode")); });
    m_darkMode->setObjectName(QStringLiteral("darkModeEntry"));
    m_themeColor = new SettingEntry(
        BrennIcon::palette, [&navigator] { navigator.push(QStringLiteral("/settings/theme_color")); });
    m_themeColor->setObjectName(QStringLiteral("themeColorEntry"));
    m_font = new SettingEntry(BrennIcon::translate,
                              [&navigator] { navigator.push(QStringLiteral("/settings/font_setting")); });
    m_font->setObjectName(QStringLiteral("fontEntry"));
    // The sheet lies over this page instead of replacing it, so the entries behind it change
    // language as soon as the config notifies.
    m_language = new SettingEntry(BrennIcon::language, [this] { showLanguageSheet(this, m_bloc); });
    m_language->setObjectName(QStringLiteral("languageEntry"));
    m_serviceAddress = new SettingEntry(
        BrennIcon::devices, [&navigator] { navigator.push(QStringLiteral("/settings/service_address")); });
    m_serviceAddress->setObjectName(QStringLiteral("serviceAddressEntry"));
    // Without a history neither the entry nor its subscription exists. m_clearRecent then stays
    // null, which is what the later steps test.
    if (m_recent) {
        m_clearRecent = new SettingEntry(BrennIcon::close, [this] { m_recent->clear(); });
        m_clearRecent->setObjectName(QStringLiteral("clearRecentEntry"));
        m_recentListener = m_recent->subscribe([this] { refresh(); });
    }

    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(15);
    column->addWidget(m_darkMode);
    column->addWidget(new SettingsDivider);
    column->addWidget(m_themeColor);
    // A gap instead of a divider separates dark mode and theme colour from the entries below.
    column->addSpacing(10);
    column->addWidget(m_font);
    column->addWidget(new SettingsDivider);
    column->addWidget(m_language);
    column->addWidget(new SettingsDivider);
    column->addWidget(m_serviceAddress);
    if (m_clearRecent) {
        column->addWidget(new SettingsDivider);
        column->addWidget(m_clearRecent);
    }
    // Takes up the leftover height, so the entries stay together at the top.
    column->addStretch(1);

    // The whole page, title bar included, moves the window when dragged: the
    // title bar is where a user grabs a frameless window.
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(m_titleBar);
    contentColumn->addWidget(list, 1);
    m_dragArea = new DragToMoveAreaNoDouble(content);
    m_dragArea->setObjectName(QStringLiteral("settingPageDragArea"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_dragArea);

    // Config and theme notify separately and refresh() reads both, so it listens to each. The
    // first call comes last because it uses every widget made above.
    m_listener = bloc.subscribe([this] { refresh(); });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { refresh(); });
    refresh();
}

SettingPage::~SettingPage() = default;

// Rewrites everything on each call, so a listener need not say what changed and repeated calls do
// no harm.
void SettingPage::refresh() {
    const SettingPageState s = SettingPageState::from(m_bloc.state());
    const Theme& theme = ThemeController::instance().theme();
    // Opaque ARGB with 0x9E (158) in each channel, the same in every theme.
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    m_titleBar->setTitle(s.title);
    m_titleBar->applyTheme(theme);
    m_darkMode->setTexts(s.darkModeTitle, s.darkModeSubtitle);
    m_darkMode->setSubtitleColor(grey);
    m_themeColor->setTexts(s.themeColorTitle, s.themeColorSubtitle);
    m_themeColor->setSubtitleColor(s.themeColorSubtitleColor);
    m_font->setTexts(s.fontTitle, s.fontSubtitle);
    m_font->setSubtitleColor(grey);
    m_language->setTexts(s.languageTitle, s.languageSubtitle);
    m_language->setSubtitleColor(grey);
    m_serviceAddress->setTexts(s.serviceAddressTitle, s.serviceAddressSubtitle);
    m_serviceAddress->setSubtitleColor(grey);
    // The clear entry is left out because it may be null; it gets its theme below.
    for (SettingEntry* e : {m_darkMode, m_themeColor, m_font, m_language, m_serviceAddress})
        e->applyTheme(theme);
    if (m_clearRecent) {
        // Chinese only, like the tool's other additions.
        const QString subtitle = m_recent->isEmpty() ? QStringLiteral("没有记录")
                                                     : QStringLiteral("%1 个请求，%2 组文件")
                                                           .arg(m_recent->requests().size())
                                                           .arg(m_recent->fileSets().size());
        // With 3 requests and 2 file sets the subtitle reads "3 个请求，2 组文件"; the first arg() fills
        // %1, the second %2.
        m_clearRecent->setTexts(QStringLiteral("清除最近记录"), subtitle);
        m_clearRecent->setSubtitleColor(grey);
        m_clearRecent->applyTheme(theme);
    }
    // paintEvent reads the background from the theme, so a new theme needs a repaint of the page
    // itself, not just of its entries.
    update();
}

void SettingPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
