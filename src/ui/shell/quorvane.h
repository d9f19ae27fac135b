#pragma once

#include <QRect>
#include <QStackedWidget>
#include <QWidget>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/local_log_opener.h"
#include "app/settings/app_settings.h"
#include "app/settings/recent_requests.h"
#include "app/startup/app_start_bloc.h"
#include "ui/navigation/desk_navigation_rail_state.h"
#include "ui/navigation/router.h"
#include "ui/navigation/shell_support.h"
#include "ui/views/plan_list_view.h"

namespace pellomar {

class CopyToast;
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

// What the window is built with (Quorvane::Options).
struct QuorvaneOptions {
    // The rail's re-navigation timer (tests); a Qt timer by default.
    DeskNavigationRailState::Scheduler railScheduler;
    // Typed into the form's user ID field when the frame is built.
    QString userId;
    // Typed into the date field instead of today's date.
    QString date;
    // Exports, outside sites and the URL opener of the session lists
    // (the desktop's export folder and the system's opener by default).
    PlanListServices planListServices;
    // Log files to open once the first panel shows (the command line).
    QStringList files;
    // Asks for log files to open (Ctrl+O, the rail's icon) and calls back
    // with them (nothing when cancelled); a file dialog by default.
    std::function<void(std::function<void(const QStringList&)>)> chooseLogFiles;
    // Asks the platform of a file with lines of both; a small dialog by
    // default.
    LocalLogOpener::PlatformChooser choosePlatform;
    // The service addresses (outlives the window). With them the settings
    // offer the addresses page, the session lists take their outside
    // sites from them and the request flow follows the log-list service's
    // address as it changes. Without them there is no such page and the
    // sites are planListServices' own.
    AppSettings* settings = nullptr;
};

// The root of the interface: the frameless window, its router and the route
// table. Holds references to the three state holders, which outlive it.
class Quorvane : public QWidget {
    Q_OBJECT
  public:
    // (Outside the class so that its defaults are known where the
    // constructor takes it.)
    using Options = QuorvaneOptions;

    // How long the message of a refused file stays.
    static constexpr int kRefusalShownMs = 5000;

    Quorvane(AppConfigBloc& configBloc, AppStartBloc& startBloc, UserInputBloc& userInputBloc,
             Options options = {}, QWidget* parent = nullptr);
    ~Quorvane() override;

    Router& router() { return *m_router; }
    // The frame, once a shell route has been visited.
    QuorvaneDeskNavigation* frame() const { return m_frame; }
    // Shows the splash and starts the start-up work.
    void start();

    // Opens log files as a request (at most one iOS and one Android file).
    // Before the first panel shows, they wait for it.
    void openLocalLogs(const QStringList& paths);
    // What Ctrl+O and the rail's icon do: ask for files, then open them.
    void chooseAndOpenLocalLogs();
    LocalLogOpener& localLogOpener() { return *m_opener; }
    // The short message over the window (reading, refusals).
    CopyToast* notice() const { return m_notice; }
    const QStringList& waitingFiles() const { return m_waitingFiles; }
    // The recent requests and files (loaded when the frame is built).
    RecentRequests& recentRequests() { return m_recent; }
    // What Ctrl+Shift+R does: the newest recent request (typed into the form
    // and started) or set of files (opened again). Nothing before the frame.
    void repeatLastRequest();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void registerRoutes();
    PlanListServices planListServices();
    // The outside sites as the session lists take them now.
    QString outsideSites() const;
    // A client-app panel shown again after the sites changed is built anew,
    // so its cards open the new sites.
    void renewStalePanel();
    bool readyForFiles() const;
    void openWaitingFiles();

    AppConfigBloc& m_configBloc;
    AppStartBloc& m_startBloc;
    UserInputBloc& m_userInputBloc;
    Options m_options;
    QStackedWidget* m_stack;
    Router* m_router;
    QPointer<QuorvaneDeskNavigation> m_frame;
    QtExportPlatform* m_exportPlatform = nullptr;
    LocalLogOpener* m_opener;
    CopyToast* m_notice;
    QStringList m_waitingFiles;
    RecentRequests m_recent;
    Observable::Subscription m_addressListener;
};

}  // namespace pellomar
