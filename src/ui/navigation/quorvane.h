#pragma once

#include <QRect>
#include <QStackedWidget>
#include <QWidget>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/startup/app_start_bloc.h"
#include "ui/navigation/desk_navigation_rail_state.h"
#include "ui/navigation/router.h"
#include "ui/navigation/shell_support.h"
#include "ui/views/plan_list_view.h"

namespace pellomar {

class DeskNavigationRail;
class QtExportPlatform;

// The desk frame: the rail on the left, the shell's page stack filling the
// rest.
class QuorvaneDeskNavigation : public QWidget {
    Q_OBJECT
  public:
    QuorvaneDeskNavigation(UserInputBloc& userInputBloc, AppConfigBloc& configBloc, Router& router,
                           QStackedWidget* content, DeskNavigationRailState::Scheduler scheduler = {},
                           QWidget* parent = nullptr);
    DeskNavigationRail* rail() const { return m_rail; }
    QStackedWidget* content() const { return m_content; }

  protected:
    void paintEvent(QPaintEvent*) override;
    // Esc leaves a pushed page (a detail view, the settings), as the back
    // control does; it does nothing on the bottom page.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Router& m_router;
    DeskNavigationRail* m_rail;
    QStackedWidget* m_content;
};

// Window set-up: 920 x 680, at least 920 x 690, centred on the screen under
// the pointer, frameless (the application draws its own buttons).
struct WindowsAdapter {
    static constexpr QSize kSize{920, 680};
    static constexpr QSize kMinimumSize{920, 690};
    static QRect centredRect(const QRect& available, const QSize& size);
    static void setSize(QWidget* window);
};

// The root of the interface: the frameless window, its router and the route
// table. Holds references to the three state holders, which outlive it.
class Quorvane : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        // The rail's re-navigation timer (tests); a Qt timer by default.
        DeskNavigationRailState::Scheduler railScheduler;
        // Typed into the form's user ID field when the frame is built.
        QString userId;
        // Typed into the date field instead of today's date.
        QString date;
        // Exports, outside sites and the URL opener of the session lists
        // (the desktop's export folder and the system's opener by default).
        PlanListServices planListServices;
    };

    Quorvane(AppConfigBloc& configBloc, AppStartBloc& startBloc, UserInputBloc& userInputBloc,
             Options options = {}, QWidget* parent = nullptr);
    ~Quorvane() override;

    Router& router() { return *m_router; }
    // The frame, once a shell route has been visited.
    QuorvaneDeskNavigation* frame() const { return m_frame; }
    // Shows the splash and starts the start-up work.
    void start();

  private:
    void registerRoutes();
    PlanListServices planListServices();

    AppConfigBloc& m_configBloc;
    AppStartBloc& m_startBloc;
    UserInputBloc& m_userInputBloc;
    Options m_options;
    QStackedWidget* m_stack;
    Router* m_router;
    QPointer<QuorvaneDeskNavigation> m_frame;
    QtExportPlatform* m_exportPlatform = nullptr;
};

}  // namespace pellomar
