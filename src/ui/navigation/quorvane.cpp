/*
 * Builds the application window and ties its router to the pages. The Quorvane constructor makes
 * the page stack and the router and fills the route table, but no page exists until start() goes
 * to the splash and then launches the start-up work. Pages come from the table's lambdas when a
 * route is visited, and the frame with the rail comes from the shell lambda when the router first
 * needs it. WindowsAdapter separately sets a window's flags, size and position.
 */
#include "ui/navigation/quorvane.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/platform/qt_export_platform.h"
#include "ui/navigation/desk_app_top_bar.h"
#include "ui/navigation/desk_navigation_rail.h"
#include "ui/navigation/routes.h"
#include "ui/navigation/user_input_view.h"
#include "ui/panels/desk_plan_info_panel.h"
#include "ui/settings/font_setting_page.h"
#include "ui/settings/setting_page.h"
#include "ui/settings/theme_color_setting_page.h"
#include "ui/settings/theme_model_setting.h"
#include "ui/splash/quorvane_splash.h"

namespace pellomar {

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
    // The router passes the stack in without a parent. The frame takes it over, so deleting the
    // frame also deletes the stack and the pages in it.
    content->setParent(this);
    layout->addWidget(content, 1);
    onThemeChanged(this, [this] { update(); });
}

void QuorvaneDeskNavigation::keyPressEvent(QKeyEvent* event) {
    // With a modifier held, or with no page beneath, the key goes to the base class, which lets it
    // travel on to the parent.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_router.shellStack().size() > 1) {
        event->accept();
        // The router removes the page with deleteLater(), so a page that passed this key up still
        // exists while the event unwinds.
        m_router.pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuorvaneDeskNavigation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

QRect WindowsAdapter::centredRect(const QRect& available, const QSize& size) {
    // A 920 x 680 window in a 1920 x 1040 area at (0, 0) lands at (500, 180). Adding the area's
    // own origin keeps the window on that screen when the origin is elsewhere; a size larger than
    // the area overhangs it on both sides.
    return QRect(available.x() + (available.width() - size.width()) / 2,
                 available.y() + (available.height() - size.height()) / 2, size.width(), size.height());
}

void WindowsAdapter::setSize(QWidget* window) {
    // Changing a window flag hides a window that is already visible, so show() has to come after
    // this call.
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    // These states are cleared first so that the size and position set below apply to the window
    // as shown.
    window->setWindowState(window->windowState() &
                           ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    window->resize(kSize);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // screenAt() gives null when the pointer is on no screen. Without a primary screen either, the
    // window keeps its position.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) window->move(centredRect(screen->availableGeometry(), kSize).topLeft());
    // Ten units taller than the first size: the window grows to it.
    window->setMinimumSize(kMinimumSize);
}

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
    // The default text style follows the settings' font family through the
    // application font (ThemeController): no widget here sets a family of
    // its own, so "local" reaches every page.
    onThemeChanged(this, [this] { update(); });
}

// Deleting the stack takes the frame and the pages with it. m_router is a child object of this
// window and goes later, in the base destructor.
Quorvane::~Quorvane() {
    // Pages go before the router they refer to.
    delete m_stack;
    m_stack = nullptr;
}

// The lambdas run on visits, not here, so they read the options and m_router at that time. They
// capture this, which is why the router must not build pages once the window is gone.
void Quorvane::registerRoutes() {
    Router& router = *m_router;
    router.addRoute(routes::kSplash,
                    [this] { return new AppStartListener(m_startBloc, m_configBloc, *m_router); });
    router.setShell([this](QStackedWidget* content) {
        // A top-level route drops the frame, so this can run more than once. Each run points
        // m_frame at the new frame and fills in the user ID and date again; an empty option leaves
        // the form's own value.
        m_frame = new QuorvaneDeskNavigation(m_userInputBloc, m_configBloc, *m_router, content,
                                             m_options.railScheduler);
        UserInputView* form = m_frame->rail()->userInputView();
        if (!m_options.userId.isEmpty()) form->setUserId(m_options.userId);
        if (!m_options.date.isEmpty()) form->setDate(m_options.date);
        return m_frame.data();
    });
    router.addShellRoute(routes::kLogParseDv, [this] {
        return new DeskPlanInfoPanel(m_userInputBloc, *m_router, planListServices());
    });
    router.addShellRoute(routes::kLogParseSl, [this] {
        return new DeskPlanInfoPanelSl(m_userInputBloc, *m_router, planListServices());
    });
    router.addShellRoute(routes::kLogParseBk, [this] {
        return new DeskPlanInfoPanelBk(m_userInputBloc, *m_router, planListServices());
    });
    router.addShellRoute(routes::kSettings, [this] { return new SettingPage(m_configBloc, *m_router); });
    router.addShellRoute(routes::kDarkMode,
                         [this] { return new ThemeModelSetting(m_configBloc, *m_router); });
    router.addShellRoute(routes::kThemeColor,
                         [this] { return new ThemeColorSettingPage(m_configBloc, *m_router); });
    router.addShellRoute(routes::kFontSetting,
                         [this] { return new FontSettingPage(m_configBloc, *m_router); });
    router.setTransition([](QStackedWidget* stack, QWidget* to) { fadePageTransition(stack, to); });
}

PlanListServices Quorvane::planListServices() {
    // Works on a copy, so the default platform reaches the page while m_options stays as the
    // caller gave it.
    PlanListServices services = m_options.planListServices;
    if (!services.exportPlatform) {
        // Exports go to this machine's desktop unless the caller chose.
        if (!m_exportPlatform) m_exportPlatform = new QtExportPlatform({}, true, this);
        services.exportPlatform = m_exportPlatform;
    }
    return services;
}

void Quorvane::start() {
    // The order matters: go() builds the AppStartListener page, which therefore exists before
    // startApp() runs.
    m_router->go(routes::kSplash);
    m_startBloc.startApp();
}

}  // namespace pellomar
