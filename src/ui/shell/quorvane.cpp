/*
 * Builds the main window: a splash page first, then a shell with the navigation rail beside the
 * routed pages. The constructor registers the routes and wires the callbacks, and start() sets
 * things going. Local logs named at start, dropped, picked in the dialog or repeated from the
 * history all go through openLocalLogs(), which holds them back until the shell is there and the
 * splash is left. m_recent is fed by the input bloc's onRequestStarted and read by the form, the
 * settings page and the repeat shortcut. Log panels carry a note of the outside sites they were
 * built with, so a panel made with old ones can be replaced.
 */
#include "ui/shell/quorvane.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "app/logparse/repository/user_log_parse_repository.h"
#include "app/platform/qt_export_platform.h"
#include "ui/components/copy_toast.h"
#include "ui/components/platform_choice_dialog.h"
#include "ui/navigation/desk_app_top_bar.h"
#include "ui/navigation/desk_navigation_rail.h"
#include "ui/navigation/routes.h"
#include "ui/navigation/user_input_view.h"
#include "ui/panels/desk_plan_info_panel.h"
#include "ui/settings/font_setting_page.h"
#include "ui/settings/service_address_page.h"
#include "ui/settings/setting_page.h"
#include "ui/settings/theme_color_setting_page.h"
#include "ui/settings/theme_model_setting.h"
#include "ui/splash/quorvane_splash.h"

namespace pellomar {

namespace {
// The outside sites a client-app panel's session lists were made with.
constexpr const char* kOutsideSitesProperty = "pellomarOutsideSites";
}  // namespace

QuorvaneDeskNavigation::QuorvaneDeskNavigation(UserInputBloc& userInputBloc, AppConfigBloc& configBloc,
                                               Router& router, QStackedWidget* content,
                                               DeskNavigationRailState::Scheduler scheduler, QWidget* parent)
    : QWidget(parent), m_router(router), m_content(content) {
    setObjectName(QStringLiteral("quorvaneDeskNavigation"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_rail = new DeskNavigationRail(userInputBloc, configBloc, router, std::move(scheduler), this);
    layout->addWidget(m_rail);
    // The stack comes in from outside and becomes a child here, so it is destroyed with this
    // widget. The stretch of 1 below gives it all the width the rail leaves.
    content->setParent(this);
    layout->addWidget(content, 1);
    onThemeChanged(this, [this] { update(); });
}

// Escape goes back one page, but only without modifiers and when there is a page beneath. On the
// last page the key goes on to the base class, so the shell is never left empty this way.
void QuorvaneDeskNavigation::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_router.shellStack().size() > 1) {
        event->accept();
        m_router.pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuorvaneDeskNavigation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

// Halves the space left over on each axis and adds the origin, which need not be 0 on a second
// screen. For 1280 x 800 in an area of 1920 x 1040 at (1920, 0) the corner is (2240, 120). A size
// larger than the area gives a corner outside it.
QRect WindowsAdapter::centredRect(const QRect& available, const QSize& size) {
    return QRect(available.x() + (available.width() - size.width()) / 2,
                 available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
}

// Changing the frameless flag hides a window that is already visible, so it has to be shown after
// this call. The full-screen, maximised and minimised states are cleared before resizing, because
// a window in one of them does not simply take the new size.
void WindowsAdapter::setSize(QWidget* window) {
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->setWindowState(window->windowState() &
                           ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    window->resize(kSize);
    // Opens on the screen the pointer is on. screenAt() gives null when the pointer is on none,
    // and the primary screen can be null too, in which case the window is not moved.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) window->move(centredRect(screen->availableGeometry(), kSize).topLeft());
    // Ten units taller than the first size: the window grows to it.
    window->setMinimumSize(kMinimumSize);
}

// The three blocs are kept by reference and must outlive the window. m_frame stays null until the
// router builds the shell, so callbacks that need the form test it first.
Quorvane::Quorvane(AppConfigBloc& configBloc, AppStartBloc& startBloc, UserInputBloc& userInputBloc,
                   Options options, QWidget* parent)
    : QWidget(parent),
      m_configBloc(configBloc),
      m_startBloc(startBloc),
      m_userInputBloc(userInputBloc),
      m_options(std::move(options)) {
    setObjectName(QStringLiteral("quorvane"));
    setWindowTitle(QStringLiteral("Pellomar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_router = new Router(m_stack, this);
    registerRoutes();

    m_notice = new CopyToast(this);
    m_notice->setObjectName(QStringLiteral("windowNotice"));
    m_opener = new LocalLogOpener(m_userInputBloc, m_userInputBloc.repository(), this);
    m_opener->onReadingStarted = [this](const std::vector<std::string>& paths) {
        QStringList names;
        for (const std::string& p : paths) names << QString::fromStdString(localLogFileName(p));
        // Stays until the files are read.
        m_notice->showMessage(QStringLiteral("正在读取 %1…").arg(names.join(QStringLiteral("、"))), 600000);
    };
    // Takes the reading notice down early; its own limit of 600000 ms is ten minutes.
    m_opener->onReadingFinished = [this] { m_notice->hide(); };
    m_opener->onRefused = [this](const LocalLogRefusal& refusal) {
        m_notice->showMessage(QStringLiteral("无法打开 %1：%2")
                                  .arg(QString::fromStdString(localLogFileName(refusal.path)),
                                       QString::fromStdString(refusal.reason)),
                              kRefusalShownMs);
    };
    // Writes a user ID found in the logs back into the form. An empty date leaves the form's date
    // as it is.
    m_opener->onUserIdResolved = [this](const std::string& userId, const std::string& date) {
        if (!m_frame) return;
        UserInputView* form = m_frame->rail()->userInputView();
        form->setUserId(QString::fromStdString(userId));
        if (!date.empty()) form->setDate(QString::fromStdString(date));
    };
    // A chooser given by the caller wins; the dialog is only the fallback.
    m_opener->chooser = m_options.choosePlatform;
    if (!m_opener->chooser)
        m_opener->chooser = [this](const std::string& path, std::optional<LogPlatform> suggestion,
                                   std::function<void(std::optional<LogPlatform>)> answer) {
            PlatformChoiceDialog::ask(this, QString::fromStdString(localLogFileName(path)), suggestion,
                                      std::move(answer));
        };
    // Filling in a default here means chooseAndOpenLocalLogs() can call the function without
    // testing it.
    if (!m_options.chooseLogFiles)
        m_options.chooseLogFiles = [this](std::function<void(const QStringList&)> chosen) {
            auto* dialog = new QFileDialog(this, QStringLiteral("打开本地日志"));
            // open() returns at once and the dialog lives on, so it must delete itself. The
            // callback is captured by value for the same reason. Cancelling emits no
            // filesSelected, and nothing is opened then.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setFileMode(QFileDialog::ExistingFiles);
            dialog->setNameFilters(
                {QStringLiteral("日志 (*.txt *.gz *.tar.gz *.log)"), QStringLiteral("所有文件 (*)")});
            connect(dialog, &QFileDialog::filesSelected, this,
                    [chosen](const QStringList& files) { chosen(files); });
            dialog->open();
        };
    // Only stored here, as no shell exists yet; openWaitingFiles() picks them up on a later change
    // of location.
    m_waitingFiles = m_options.files;
    auto* open = new QShortcut(QKeySequence::Open, this);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, [this] { chooseAndOpenLocalLogs(); });
    setAcceptDrops(true);
    // Files named at start wait for the first panel (after the start-up has
    // loaded the label configuration).
    connect(m_router, &Router::locationChanged, this, [this] { openWaitingFiles(); });

    auto* repeat = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), this);
    repeat->setContext(Qt::WindowShortcut);
    connect(repeat, &QShortcut::activated, this, [this] { repeatLastRequest(); });
    // Every request or set of files that started goes first in the history.
    m_userInputBloc.onRequestStarted = [this](const UserInputEvent& event) {
        if (const auto* press = std::get_if<InputParsePressEvent>(&event)) {
            m_recent.addRequest(QString::fromStdString(press->userId), QString::fromStdString(press->date));
        } else if (const auto* open = std::get_if<LocalLogOpenEvent>(&event)) {
            QStringList paths;
            for (const LocalLogText& f : open->files) paths << QString::fromStdString(f.path);
            m_recent.addFiles(paths);
        }
    };
    // Without settings the sites stay as the options gave them, so neither the address listener
    // nor the check for stale panels is needed.
    if (AppSettings* settings = m_options.settings) {
        // The next request asks the log-list service's address as it is then
        // (a request on its way keeps its own).
        m_addressListener = settings->subscribe([this, settings] {
            UserLogParseRepository& repository = m_userInputBloc.repository();
            // Works on a copy of the current options and changes the address alone, so the other
            // fetch options keep their values.
            LogFetchOptions fetchOptions = repository.options();
            fetchOptions.serviceUrl = settings->logServiceUrl();
            repository.setOptions(std::move(fetchOptions));
        });
        // Back on a panel whose cards were made with other sites (the
        // settings were pushed over it): built anew in the next turn.
        connect(m_router, &Router::locationChanged, this,
                [this] { QTimer::singleShot(0, this, [this] { renewStalePanel(); }); });
    }
    // The default text style follows the settings' font family through the
    // application font (ThemeController): no widget here sets a family of
    // its own, so "local" reaches every page.
    onThemeChanged(this, [this] { update(); });
}

// The bloc outlives the window, so its callback is cleared first. Deleting the stack here, and not
// leaving it to the base class, also matters for m_recent: members are destroyed before the base
// class deletes its children, and the form and the settings page hold pointers to it.
Quorvane::~Quorvane() {
    m_userInputBloc.onRequestStarted = nullptr;
    // Pages go before the router they refer to.
    delete m_stack;
    m_stack = nullptr;
}

// Hands the router functions that build pages when they are needed. They capture this window and
// read its options when they run, so a panel built later gets the sites of that moment.
void Quorvane::registerRoutes() {
    Router& router = *m_router;
    // The splash is a plain route, not a shell route, so it shows without the rail.
    router.addRoute(routes::kSplash,
                    [this] { return new AppStartListener(m_startBloc, m_configBloc, *m_router); });
    router.setShell([this](QStackedWidget* content) {
        // From here on m_frame is set, which is one half of what readyForFiles() asks for.
        m_frame = new QuorvaneDeskNavigation(m_userInputBloc, m_configBloc, *m_router, content,
                                             m_options.railScheduler);
        m_frame->rail()->setOpenLocalLogsAction([this] { chooseAndOpenLocalLogs(); });
        UserInputView* form = m_frame->rail()->userInputView();
        // The store is open once the start-up has run.
        m_recent.load();
        form->setRecentRequests(&m_recent);
        // Values given at start replace what the form holds; empty ones leave it alone.
        if (!m_options.userId.isEmpty()) form->setUserId(m_options.userId);
        if (!m_options.date.isEmpty()) form->setDate(m_options.date);
        return m_frame.data();
    });
    // Each panel notes the outside sites its session lists were made with.
    const auto panel = [this](QWidget* page) {
        page->setProperty(kOutsideSitesProperty, outsideSites());
        return page;
    };
    router.addShellRoute(routes::kLogParseDv, [this, panel] {
        return panel(new DeskPlanInfoPanel(m_userInputBloc, *m_router, planListServices()));
    });
    router.addShellRoute(routes::kLogParseSl, [this, panel] {
        return panel(new DeskPlanInfoPanelSl(m_userInputBloc, *m_router, planListServices()));
    });
    router.addShellRoute(routes::kLogParseBk, [this, panel] {
        return panel(new DeskPlanInfoPanelBk(m_userInputBloc, *m_router, planListServices()));
    });
    router.addShellRoute(routes::kSettings,
                         [this] { return new SettingPage(m_configBloc, *m_router, &m_recent); });
    router.addShellRoute(routes::kDarkMode,
                         [this] { return new ThemeModelSetting(m_configBloc, *m_router); });
    router.addShellRoute(routes::kThemeColor,
                         [this] { return new ThemeColorSettingPage(m_configBloc, *m_router); });
    router.addShellRoute(routes::kFontSetting,
                         [this] { return new FontSettingPage(m_configBloc, *m_router); });
    // The page needs the settings object itself, so the route exists only when there is one.
    if (m_options.settings)
        router.addShellRoute(routes::kServiceAddress, [this] {
            return new ServiceAddressPage(m_configBloc, *m_options.settings, *m_router);
        });
    router.setTransition([](QStackedWidget* stack, QWidget* to) { fadePageTransition(stack, to); });
}

// Called for each panel as it is built. The settings' three sites replace those in the options,
// while the other services stay as the caller gave them.
PlanListServices Quorvane::planListServices() {
    PlanListServices services = m_options.planListServices;
    if (const AppSettings* settings = m_options.settings) {
        services.monitorSite = settings->monitorSite();
        services.logSearchSite = settings->logSearchSite();
        services.reportSite = settings->reportSite();
    }
    if (!services.exportPlatform) {
        // Exports go to this machine's desktop unless the caller chose.
        if (!m_exportPlatform) m_exportPlatform = new QtExportPlatform({}, true, this);
        services.exportPlatform = m_exportPlatform;
    }
    return services;
}

// Joins the three sites into one string, so that a change to any of them shows in a single
// comparison. It must choose between settings and options just as planListServices() does, or the
// note on a panel would not match the sites it really uses.
QString Quorvane::outsideSites() const {
    if (const AppSettings* settings = m_options.settings)
        return QStringList{settings->monitorSite(), settings->logSearchSite(), settings->reportSite()}.join(
            QLatin1Char('\n'));
    const PlanListServices& services = m_options.planListServices;
    return QStringList{services.monitorSite, services.logSearchSite, services.reportSite}.join(
        QLatin1Char('\n'));
}

// Runs one turn after a change of location, when the router has finished that change. Only the
// three log panels are looked at, so nothing happens while a settings page lies over them. The
// rebuilt panel carries the current sites, so the check that follows its own navigation finds them
// equal and the cycle ends.
void Quorvane::renewStalePanel() {
    const QString location = m_router->location();
    if (location != routes::kLogParseDv && location != routes::kLogParseSl && location != routes::kLogParseBk)
        return;
    QWidget* page = m_router->currentPage();
    if (!page || page->property(kOutsideSitesProperty).toString() == outsideSites()) return;
    // Swapped at once, like the rail's re-navigation after a decode.
    m_router->go(location);
}

bool Quorvane::readyForFiles() const {
    // Both parts count: the shell may not be built yet, or the splash may still be the current
    // location.
    return m_frame && m_router->location() != routes::kSplash;
}

void Quorvane::openWaitingFiles() {
    if (m_waitingFiles.isEmpty() || !readyForFiles()) return;
    // Empties the list before opening, so another change of location during the call cannot open
    // the same files twice.
    const QStringList files = std::exchange(m_waitingFiles, {});
    openLocalLogs(files);
}

// The one way in for local files, whatever their source. An empty list changes nothing, not even
// files that are waiting.
void Quorvane::openLocalLogs(const QStringList& paths) {
    if (paths.isEmpty()) return;
    if (!readyForFiles()) {
        // The newest files replace any still waiting, as a newer open wins.
        m_waitingFiles = paths;
        return;
    }
    std::vector<std::string> files;
    // Relative names are resolved against the current directory: started in /home/logs, a.log
    // becomes /home/logs/a.log. The history then holds paths that do not depend on that directory.
    for (const QString& p : paths) files.push_back(QFileInfo(p).absoluteFilePath().toStdString());
    // The user ID typed in the form goes along with the files.
    m_opener->open(std::move(files), m_frame->rail()->userInputView()->state().userIdText);
}

// Repeats the newest history entry. A request is put into the form and started through its button,
// so it takes the same way as one started by hand and the form shows what is running. An entry
// that is not a request is a list of files, which is read from disk again. With no shell or an
// empty history nothing happens.
void Quorvane::repeatLastRequest() {
    if (!m_frame) return;
    const std::optional<RecentEntry> last = m_recent.last();
    if (!last) return;
    if (const auto* request = std::get_if<RecentRequest>(&*last)) {
        UserInputView* form = m_frame->rail()->userInputView();
        form->setUserId(request->userId);
        form->setDate(request->date);
        form->startButton()->click();
        return;
    }
    openLocalLogs(std::get<QStringList>(*last));
}

// The files may arrive long after this returns, so readiness is tested in openLocalLogs() and not
// here.
void Quorvane::chooseAndOpenLocalLogs() {
    m_options.chooseLogFiles([this](const QStringList& files) { openLocalLogs(files); });
}

// One address that is not a local file turns the whole drag down: two log files together with a
// web link are not accepted.
void Quorvane::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (!mime->hasUrls()) return;
    for (const QUrl& url : mime->urls())
        if (!url.isLocalFile()) return;
    event->acceptProposedAction();
}

// Filters again and takes the drop only if at least one local path remains.
void Quorvane::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    openLocalLogs(paths);
}

// The splash comes first because its AppStartListener works on m_startBloc; start-up begun before
// it could move on with no page there to follow it.
void Quorvane::start() {
    m_router->go(routes::kSplash);
    m_startBloc.startApp();
}

}  // namespace pellomar
