#pragma once

#include <QWidget>
#include <memory>

#include "app/settings/app_config.h"
#include "ui/navigation/navigator.h"

class QLabel;

namespace pellomar {

class AccessibleControl;
class BrennSwitchListTile;
class PageTitleBar;
class SettingEntryCheck;

// What the dark-mode page shows for a settings value.
struct ThemeModelSettingState {
    QString title;
    QString switchTitle;
    QString switchSubtitle;
    bool followSystem = false;
    QString manualHeading;
    QString lightTitle;
    bool lightChecked = false;
    QString darkTitle;
    bool darkChecked = false;

    static ThemeModelSettingState from(const AppConfigState& state);
    // Turning the switch on follows the system; off picks light.
    static ThemeModeSetting modeForSwitch(bool on) {
        return on ? ThemeModeSetting::system : ThemeModeSetting::light;
    }
};

// A manual entry of the dark-mode page: a title and, when chosen, a check
// mark (20 px, primary colour). For the keyboard and screen readers a radio
// button named by the title, checked when chosen: Tab reaches it (outlined
// then), Space / Enter / Return choose it.
class SettingEntryCheck : public QWidget {
    Q_OBJECT

  public:
    SettingEntryCheck(std::function<void()> onTap, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    void setChecked(bool checked);
    bool isChecked() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* checkMark() const { return m_check; }
    void applyTheme();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* m_title;
    QLabel* m_check;
    std::function<void()> m_onTap;
    AccessibleControl* m_accessible;
};

// The dark-mode page ("/settings/dark_mode").
class ThemeModelSetting : public QWidget {
    Q_OBJECT

  public:
    ThemeModelSetting(AppConfigBloc& bloc, Navigator& navigator, QWidget* parent = nullptr);
    ~ThemeModelSetting() override;

    BrennSwitchListTile* followSystemTile() const { return m_switch; }
    SettingEntryCheck* lightEntry() const { return m_light; }
    SettingEntryCheck* darkEntry() const { return m_dark; }
    PageTitleBar* titleBar() const { return m_titleBar; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    AppConfigBloc& m_bloc;
    PageTitleBar* m_titleBar;
    BrennSwitchListTile* m_switch;
    QLabel* m_heading;
    SettingEntryCheck* m_light;
    SettingEntryCheck* m_dark;
    Observable::Subscription m_listener;
};

}  // namespace pellomar
