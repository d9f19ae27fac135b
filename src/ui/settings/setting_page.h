#pragma once

// The main settings page ("/settings") and, for whoever builds the routes,
// the pages pushed from it.

#include <QWidget>
#include <memory>

#include "app/settings/app_config.h"
#include "app/settings/recent_requests.h"
#include "ui/navigation/navigator.h"
#include "ui/settings/font_setting_page.h"
#include "ui/settings/language_setting_page.h"
#include "ui/settings/service_address_page.h"
#include "ui/settings/theme_color_setting_page.h"
#include "ui/settings/theme_model_setting.h"

class QLabel;

namespace pellomar {

class DragToMoveAreaNoDouble;
class SettingEntry;
class PageTitleBar;
struct Theme;

// What the main settings page shows for a settings value.
struct SettingPageState {
    QString title;
    QString darkModeTitle;
    QString darkModeSubtitle;
    QString themeColorTitle;
    QString themeColorSubtitle;
    QColor themeColorSubtitleColor;
    QString fontTitle;
    QString fontSubtitle;
    QString languageTitle;
    QString languageSubtitle;
    QString serviceAddressTitle;
    QString serviceAddressSubtitle;

    static SettingPageState from(const AppConfigState& state);
};

// The main settings page: dark mode, theme colour, font, language and
// service address entries. The whole page moves the window when dragged.
class SettingPage : public QWidget {
    Q_OBJECT

  public:
    // `recent`: the history that "清除最近记录" clears (no entry without one).
    SettingPage(AppConfigBloc& bloc, Navigator& navigator, RecentRequests* recent = nullptr,
                QWidget* parent = nullptr);
    ~SettingPage() override;

    PageTitleBar* titleBar() const { return m_titleBar; }
    SettingEntry* darkModeEntry() const { return m_darkMode; }
    SettingEntry* themeColorEntry() const { return m_themeColor; }
    SettingEntry* fontEntry() const { return m_font; }
    // LanguageSwitchTile: opens the language sheet.
    SettingEntry* languageEntry() const { return m_language; }
    // "服务地址": pushes the service addresses page.
    SettingEntry* serviceAddressEntry() const { return m_serviceAddress; }
    // "清除最近记录": forgets the recent requests and files.
    SettingEntry* clearRecentEntry() const { return m_clearRecent; }
    // The drag area covering the whole page.
    DragToMoveAreaNoDouble* dragArea() const { return m_dragArea; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    AppConfigBloc& m_bloc;
    PageTitleBar* m_titleBar;
    SettingEntry* m_darkMode;
    SettingEntry* m_themeColor;
    SettingEntry* m_font;
    SettingEntry* m_language;
    SettingEntry* m_serviceAddress;
    SettingEntry* m_clearRecent = nullptr;
    RecentRequests* m_recent;
    Observable::Subscription m_recentListener;
    DragToMoveAreaNoDouble* m_dragArea;
    Observable::Subscription m_listener;
};

}  // namespace pellomar
