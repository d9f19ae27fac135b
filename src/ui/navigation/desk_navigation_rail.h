#pragma once

#include <functional>
#include <vector>

#include "app/logparse/bloc/user_input_bloc.h"
#include "logparse/entity/observable.h"
#include "ui/navigation/desk_navigation_rail_state.h"
#include "ui/navigation/drag_to_move_area.h"
#include "ui/navigation/shell_support.h"

namespace pellomar {

class Router;
class UnitRailNavigation;
class UserInputView;
class ThemeModelSwitchIcon;

// The rail on the left of the frame: the request form, one entry per client
// app that has logs, the settings gear and the theme switch. Follows the six
// stores and the router's location. Dragging the rail moves the window.
class DeskNavigationRail : public DragToMoveAreaNoDouble {
    Q_OBJECT
  public:
    static constexpr int kWidth = 130;

    DeskNavigationRail(UserInputBloc& userInputBloc, AppConfigBloc& configBloc, Router& router,
                       DeskNavigationRailState::Scheduler scheduler = {}, QWidget* parent = nullptr);
    ~DeskNavigationRail() override;

    DeskNavigationRailState& state() { return m_state; }
    UnitRailNavigation* navigation() const { return m_navigation; }
    UserInputView* userInputView() const { return m_form; }
    QWidget* settingsIcon() const { return m_settings; }
    // "打开本地日志": runs the action set here.
    QWidget* openLocalLogsIcon() const { return m_openLocalLogs; }
    void setOpenLocalLogsAction(std::function<void()> action) { m_openLocalLogsAction = std::move(action); }
    ThemeModelSwitchIcon* themeSwitch() const { return m_themeSwitch; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void redraw();
    void applyTheme();

    DeskNavigationRailState m_state;
    Router& m_router;
    LogParsePlanObserver& m_holder;
    std::vector<Observable::Subscription> m_subscriptions;
    UserInputView* m_form;
    UnitRailNavigation* m_navigation;
    QWidget* m_settings;
    QWidget* m_openLocalLogs;
    std::function<void()> m_openLocalLogsAction;
    ThemeModelSwitchIcon* m_themeSwitch;
};

}  // namespace pellomar
