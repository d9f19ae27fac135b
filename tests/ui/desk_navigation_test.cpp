// The router, the rail following the stores, the rail's actions, the theme
// switch, the top bar's tabs, the window buttons, the drag strips and the
// client-app pages, on real widgets.

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "ui/components/page_transitions.h"
#include "ui/navigation/desk_app_top_bar.h"
#include "ui/navigation/desk_navigation_rail.h"
#include "ui/navigation/drag_to_move_area.h"
#include "ui/navigation/router.h"
#include "ui/navigation/theme_model_switch_icon.h"
#include "ui/navigation/unit_rail_navigation.h"
#include "ui/navigation/user_input_view.h"
#include "ui/navigation/window_buttons.h"
#include "ui/settings/setting_page.h"
#include "ui/settings/settings_common.h"
#include "ui/shell/quorvane.h"
#include "ui/theme/theme.h"

using namespace pellomar;

namespace {

// Collects the rail's delayed navigations so a test runs them when it wants.
struct ManualScheduler {
    std::vector<std::pair<std::chrono::microseconds, std::function<void()>>> queued;
    DeskNavigationRailState::Scheduler get() {
        return [this](std::chrono::microseconds d, std::function<void()> f) {
            queued.emplace_back(d, std::move(f));
        };
    }
    void runAll() {
        auto q = std::move(queued);
        queued.clear();
        for (auto& [d, f] : q) f();
    }
};

// A request flow that never touches the network.
class IdleRepository : public UserLogParseRepository {
  public:
    void getLogData(LogParsePlanObserver&, const std::string& user, const std::string& date) override {
        requests.emplace_back(user, date);
    }
    std::vector<std::pair<std::string, std::string>> requests;
};

QWidget* label(const QString& text) {
    return new QLabel(text);
}

// The three holders and the window, started as the program starts them but
// with the start-up finished by hand.
struct Desk {
    LogParsePlanObserver holder;
    IdleRepository repository;
    UserInputBloc userInputBloc{holder, repository};
    AppConfigBloc configBloc;
    std::function<void()> pendingStart;
    AppStartBloc startBloc{AppStartRepository([] { return true; }),
                           {},
                           [this](std::int64_t, std::function<void()> f) { pendingStart = std::move(f); }};
    ManualScheduler scheduler;
    Quorvane root;

    // The rail's timer is the test's own unless `realScheduler` asks for the
    // program's Qt timer.
    explicit Desk(bool realScheduler = false)
        : root(configBloc, startBloc, userInputBloc,
               {.railScheduler = realScheduler ? DeskNavigationRailState::Scheduler{} : scheduler.get()}) {
        ThemeController::instance().attach(configBloc);
        root.resize(920, 690);
        root.show();
        root.start();
        pendingStart();
    }
    ~Desk() { ThemeController::instance().detach(); }
    DeskNavigationRail* rail() { return root.frame()->rail(); }
    QStringList railLabels() {
        QStringList labels;
        for (auto* e : rail()->navigation()->entries()) labels << e->meta().label;
        return labels;
    }
    void decoded(std::initializer_list<PlanDicObserver*> withLogs) {
        for (auto* s : withLogs) {
            s->parseStarted = true;
            s->markContentChanged();
            s->tipStatus = TipStatus::results;
        }
        holder.notifyListeners();
        for (auto* s : holder.allStores()) s->notifyListeners();
    }
};

}  // namespace

class DeskNavigationTest : public QObject {
    Q_OBJECT
  private slots:
    void routerReplacesPushesAndPops();
    void unknownLocationShowsNotFoundOnce();
    void startUpShowsDorvaneWithoutEntries();
    void railFollowsStores_data();
    void railFollowsStores();
    void notificationOnSettingsReplacesIt();
    void onlyContentChangesNavigate();
    void localFontReachesEveryPage();
    void decodeReplacesThePageOnceAndLeavesNoStill_data();
    void decodeReplacesThePageOnceAndLeavesNoStill();
    void activeEntry_data();
    void activeEntry();
    void entryAnimationState();
    void settingsIconSelectsBkAndPushesSettings();
    void themeSwitchFlipsMode();
    void formSendsTheRequest();
    void tabUnderlineGeometry();
    void windowButtons();
    void dragStripMovesAndIgnoresDoubleClick();
    void windowCentredAndSized();
    void escapePopsPushedPages();
};

void DeskNavigationTest::routerReplacesPushesAndPops() {
    QStackedWidget window;
    Router router(&window);
    router.addRoute("/splash", [] { return label("splash"); });
    router.addShellRoute("/a", [] { return label("a"); });
    router.addShellRoute("/b", [] { return label("b"); });
    QSignalSpy changes(&router, &Router::locationChanged);

    router.go("/splash");
    QCOMPARE(router.location(), QStringLiteral("/splash"));
    router.go("/a");
    router.push("/b");
    QCOMPARE(router.shellStack(), (std::vector<QString>{"/a", "/b"}));
    QCOMPARE(qobject_cast<QLabel*>(router.currentPage())->text(), QStringLiteral("b"));
    router.pop();
    QCOMPARE(router.location(), QStringLiteral("/a"));
    router.pop();  // the last page stays
    QCOMPARE(router.location(), QStringLiteral("/a"));
    router.push("/b");
    router.go("/a");  // go replaces the whole stack
    QCOMPARE(router.shellStack(), std::vector<QString>{"/a"});
    QCOMPARE(changes.count(), 6);
}

void DeskNavigationTest::unknownLocationShowsNotFoundOnce() {
    QStackedWidget window;
    Router router(&window);
    router.addShellRoute("/a", [] { return label("a"); });
    router.go("/nowhere");
    QCOMPARE(router.location(), QStringLiteral("/nowhere"));
    QCOMPARE(router.notFoundCount(), 1);
    QCOMPARE(router.currentPage()->objectName(), QStringLiteral("notFoundPage"));
    QVERIFY(router.currentPage()->findChild<QLabel*>()->text().contains("/nowhere"));
    router.go("/a");
    QCOMPARE(router.location(), QStringLiteral("/a"));
    QCOMPARE(router.notFoundCount(), 1);
}

void DeskNavigationTest::startUpShowsDorvaneWithoutEntries() {
    Desk desk;
    QCOMPARE(desk.root.router().location(), QStringLiteral("/log_parse_dv"));
    QVERIFY(desk.root.frame());
    QVERIFY(desk.railLabels().isEmpty());
    QCOMPARE(desk.root.windowTitle(), QStringLiteral("Pellomar"));
}

void DeskNavigationTest::railFollowsStores_data() {
    QTest::addColumn<QList<int>>("stores");  // indices into allStores()
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("location");
    QTest::newRow("only Strell on Android") << QList<int>{3} << QStringList{"Strell"} << "/log_parse_sl";
    QTest::newRow("all three apps") << QList<int>{0, 3, 4} << QStringList{"Dorvane", "Strell", "Belisk"}
                                    << "/log_parse_dv";
    QTest::newRow("Belisk Android only") << QList<int>{5} << QStringList{"Belisk"} << "/log_parse_bk";
    QTest::newRow("nothing decoded") << QList<int>{} << QStringList{} << "/log_parse_dv";
}

void DeskNavigationTest::railFollowsStores() {
    QFETCH(QList<int>, stores);
    QFETCH(QStringList, labels);
    QFETCH(QString, location);
    Desk desk;
    auto all = desk.holder.allStores();
    for (int i : stores) {
        all[static_cast<std::size_t>(i)]->parseStarted = true;
        all[static_cast<std::size_t>(i)]->markContentChanged();
    }
    for (auto* s : all) s->notifyListeners();
    QCOMPARE(desk.railLabels(), labels);
    // The move to the first app waits for the timer, 200 microseconds.
    QCOMPARE(desk.root.router().location(), QStringLiteral("/log_parse_dv"));
    if (!labels.isEmpty()) {
        QVERIFY(!desk.scheduler.queued.empty());
        QCOMPARE(desk.scheduler.queued.front().first, std::chrono::microseconds(200));
    } else {
        QVERIFY(desk.scheduler.queued.empty());
    }
    desk.scheduler.runAll();
    QCOMPARE(desk.root.router().location(), location);
}

void DeskNavigationTest::notificationOnSettingsReplacesIt() {
    Desk desk;
    desk.rail()->state().onAction(ActionType::settings);
    QCOMPARE(desk.root.router().location(), QStringLiteral("/settings"));
    desk.decoded({&desk.holder.planDicObserverIOSBk});
    desk.scheduler.runAll();
    QCOMPARE(desk.root.router().shellStack(), std::vector<QString>{"/log_parse_bk"});
}

// Progress ticks and the "decoding" flag notify the stores without changing
// their content: they must neither rebuild the rail nor navigate. The three
// notifications of one decoded platform share one navigation.
void DeskNavigationTest::onlyContentChangesNavigate() {
    Desk desk;
    desk.rail()->state().onAction(ActionType::settings);
    PlanDicObserver& dvAndroid = desk.holder.planDicObserverAndriod;
    for (int tick = 1; tick <= 30; ++tick) {
        dvAndroid.downloadReceived = tick * 4096;
        dvAndroid.downloadTotal = 30 * 4096;
        for (auto* s : desk.holder.allStores()) s->notifyListeners();
    }
    dvAndroid.isParsing = true;
    dvAndroid.notifyListeners();
    QVERIFY(desk.scheduler.queued.empty());
    QCOMPARE(desk.root.router().location(), QStringLiteral("/settings"));

    desk.decoded({&desk.holder.planDicObserverAndriod, &desk.holder.planDicObserverAndriodSl});
    QCOMPARE(desk.scheduler.queued.size(), std::size_t{1});
    QCOMPARE(desk.railLabels(), (QStringList{"Dorvane", "Strell"}));
    desk.scheduler.runAll();
    QCOMPARE(desk.root.router().shellStack(), std::vector<QString>{"/log_parse_dv"});
    // A later content change schedules again.
    desk.decoded({&desk.holder.planDicObserverIOSBk});
    QCOMPARE(desk.scheduler.queued.size(), std::size_t{1});
}

// "local" brings the toolkit's default face back everywhere: the rail, the
// form and the pages, whatever family was chosen before.
void DeskNavigationTest::localFontReachesEveryPage() {
    Desk desk;
    desk.rail()->state().onAction(ActionType::settings);
    auto* settings = qobject_cast<SettingPage*>(desk.root.router().currentPage());
    QVERIFY(settings);
    QWidget* title = settings->titleBar()->titleLabel();
    QWidget* entryTitle = settings->fontEntry()->titleLabel();
    QWidget* field = desk.rail()->userInputView()->findChild<QLineEdit*>();
    QVERIFY(field);
    QFont comic;
    comic.setFamilies({QStringLiteral("ComicNeue")});
    const QString comicFace = QFontInfo(comic).family();
    const QString defaultFace = QFontInfo(toolkitDefaultFont()).family();
    QVERIFY(comicFace != defaultFace);

    // The window passes a new application font on through posted events.
    desk.configBloc.switchFontFamily(QStringLiteral("IndieFlower"));
    desk.configBloc.switchFontFamily(QStringLiteral("ComicNeue"));
    QCoreApplication::processEvents();
    for (QWidget* w : {title, entryTitle, field}) QCOMPARE(QFontInfo(w->font()).family(), comicFace);
    desk.configBloc.switchFontFamily(QStringLiteral("local"));
    QCoreApplication::processEvents();
    for (QWidget* w : {title, entryTitle, field}) QCOMPARE(QFontInfo(w->font()).family(), defaultFace);
    // Sizes stay as the pages set them, in pixels.
    QCOMPARE(title->font().pixelSize(), 16);
    QCOMPARE(entryTitle->font().pixelSize(), 16);
}

void DeskNavigationTest::decodeReplacesThePageOnceAndLeavesNoStill_data() {
    QTest::addColumn<bool>("fromSettings");
    QTest::newRow("panel shown") << false;
    QTest::newRow("settings page shown") << true;
}

// The program's own timer and transitions: one platform decoded (the holder
// and three stores notify in one turn), then a download's progress ticks.
void DeskNavigationTest::decodeReplacesThePageOnceAndLeavesNoStill() {
    QFETCH(bool, fromSettings);
    Desk desk(true);
    QVERIFY(QTest::qWaitForWindowExposed(&desk.root));
    Router& router = desk.root.router();
    if (fromSettings) {
        desk.rail()->state().onAction(ActionType::settings);
        QTRY_COMPARE(livePageTransitionStills(), 0);
    }
    QPointer<QWidget> before = router.currentPage();
    QSignalSpy moves(&router, &Router::locationChanged);

    desk.decoded({&desk.holder.planDicObserverIOS, &desk.holder.planDicObserverIOSSl});
    QTRY_COMPARE(moves.count(), 1);
    QPointer<QWidget> after = router.currentPage();
    QVERIFY(after && after != before);
    QCOMPARE(router.shellStack(), std::vector<QString>{"/log_parse_dv"});
    QTRY_VERIFY(before.isNull());

    // Download progress of the other platform, ten times a second in the
    // program; faster here.
    PlanDicObserver& dvAndroid = desk.holder.planDicObserverAndriod;
    for (int tick = 1; tick <= 20; ++tick) {
        dvAndroid.downloadReceived = tick * 65536;
        for (auto* s :
             {&dvAndroid, &desk.holder.planDicObserverAndriodSl, &desk.holder.planDicObserverAndriodBk})
            s->notifyListeners();
        QTest::qWait(2);
    }
    QCOMPARE(moves.count(), 1);
    QCOMPARE(router.currentPage(), after.data());

    // The fade from the settings page ends; nothing of it stays.
    QTRY_COMPARE(livePageTransitionStills(), 0);
    QVERIFY(desk.root.findChildren<QLabel*>(QStringLiteral("pageTransitionStill")).isEmpty());
    QVERIFY(!after->graphicsEffect());
}

void DeskNavigationTest::activeEntry_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("active");  // -1: none
    QTest::newRow("Strell panel") << "/log_parse_sl" << 1;
    QTest::newRow("Dorvane panel") << "/log_parse_dv" << 0;
    QTest::newRow("settings") << "/settings" << -1;
    QTest::newRow("settings sub-page") << "/settings/theme_color" << -1;
    QTest::newRow("no word") << "/" << -1;
}

void DeskNavigationTest::activeEntry() {
    QFETCH(QString, location);
    QFETCH(int, active);
    const std::vector<MenuMeta> menus{dvMenu(), slMenu(), bkMenu()};
    const auto index = DeskNavigationRailState::activeIndexFor(location, menus);
    QCOMPARE(index.value_or(-1), active);
}

void DeskNavigationTest::entryAnimationState() {
    UnitRailNavigationState state;
    auto c = state.update(3, std::nullopt);
    QVERIFY(c.recreated);
    QCOMPARE(state.initialValues, (std::vector<double>{1, 0, 0}));  // the first when none is active
    c = state.update(3, 2);
    QVERIFY(!c.recreated);
    QCOMPARE(c.from, std::optional<int>());
    QCOMPARE(c.to, std::optional<int>(2));
    c = state.update(3, 1);
    QCOMPARE(c.from, std::optional<int>(2));
    QCOMPARE(c.to, std::optional<int>(1));
    c = state.update(2, 1);
    QVERIFY(c.recreated);
    QCOMPARE(state.initialValues, (std::vector<double>{0, 1}));
    QCOMPARE(UnitRailNavigationState::widthAt(0), 130 * 0.82);
    QCOMPARE(UnitRailNavigationState::widthAt(1), 130 * 0.95);
    QCOMPARE(UnitRailNavigationState::iconSizeAt(0.5), 19.0);
}

void DeskNavigationTest::settingsIconSelectsBkAndPushesSettings() {
    Desk desk;
    desk.decoded({&desk.holder.planDicObserverIOS, &desk.holder.planDicObserverIOSSl});
    desk.scheduler.runAll();
    QTest::mouseClick(desk.rail()->navigation()->entries()[1], Qt::LeftButton);
    QVERIFY(desk.holder.logParsePlanAppType == LogParsePlanObserverAppType::logParsePlanObserverAppTypeSl);
    QCOMPARE(desk.root.router().location(), QStringLiteral("/log_parse_sl"));
    QVERIFY(desk.rail()->navigation()->entries()[1]->selected());

    QTest::mouseClick(desk.rail()->settingsIcon(), Qt::LeftButton);
    QVERIFY(desk.holder.logParsePlanAppType == LogParsePlanObserverAppType::logParsePlanObserverAppTypeBk);
    QCOMPARE(desk.root.router().shellStack(), (std::vector<QString>{"/log_parse_sl", "/settings"}));
    for (auto* e : desk.rail()->navigation()->entries()) QVERIFY(!e->selected());
}

void DeskNavigationTest::themeSwitchFlipsMode() {
    Desk desk;
    desk.configBloc.changeThemeMode(ThemeModeSetting::dark);
    QVERIFY(ThemeController::instance().isDark());
    QTest::mouseClick(desk.rail()->themeSwitch(), Qt::LeftButton);
    QCOMPARE(desk.configBloc.state().themeMode, ThemeModeSetting::light);
    QVERIFY(!ThemeController::instance().isDark());
    QTest::mouseClick(desk.rail()->themeSwitch(), Qt::LeftButton);
    QCOMPARE(desk.configBloc.state().themeMode, ThemeModeSetting::dark);
    QCOMPARE(ThemeModelSwitchIcon::glyphFor(true), char16_t(0xE746));
    QCOMPARE(ThemeModelSwitchIcon::glyphFor(false), char16_t(0xE72F));
}

void DeskNavigationTest::formSendsTheRequest() {
    Desk desk;
    UserInputView* form = desk.rail()->userInputView();
    QCOMPARE(form->userIdField()->placeholderText(), QStringLiteral("用户ID"));
    QCOMPARE(form->dateField()->placeholderText(), QStringLiteral("日期"));
    QCOMPARE(form->startButton()->text(), QStringLiteral("开始解析"));
    QCOMPARE(form->dateField()->text(), QString::fromStdString(todayText()));

    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    QVERIFY(std::holds_alternative<LogParseErrorState>(desk.userInputBloc.state()));
    QVERIFY(desk.repository.requests.empty());

    QTest::keyClicks(form->userIdField(), "20231234");
    form->dateField()->setText("2024-01-15");
    QTest::mouseClick(form->startButton(), Qt::LeftButton);
    QCOMPARE(desk.repository.requests.size(), std::size_t(1));
    QCOMPARE(desk.repository.requests[0].second, std::string("20240115"));
    QCOMPARE(form->dateField()->text(), QStringLiteral("2024-01-15"));
}

void DeskNavigationTest::tabUnderlineGeometry() {
    DeskAppTopBar bar({"iOS", "Android"}, nullptr);
    const QFont f = bar.tabStrip()->font();
    const auto rects = bar.state().tabRects(f);
    QCOMPARE(rects.size(), std::size_t(2));
    QCOMPARE(rects[0].left(), 0.0);
    QCOMPARE(rects[1].left(), rects[0].right());
    const QFontMetricsF bold(DeskAppTopBarState::labelFont(f, true));
    QCOMPARE(rects[1].width(), 12 + bold.horizontalAdvance("Android"));

    int selected = -1;
    DeskAppTopBar tapped({"iOS", "Android"}, [&](int i) { selected = i; });
    tapped.resize(600, 64);
    tapped.show();
    QTest::mouseClick(tapped.tabStrip(), Qt::LeftButton, {}, rects[1].center().toPoint());
    QCOMPARE(selected, 1);
    const QLineF line = tapped.state().underline(f);
    // Along the bottom of the selected tab, inside it by half the 3-unit width.
    QCOMPARE(line.y1(), rects[1].bottom() - 1.5);
    QCOMPARE(line.y2(), line.y1());
    QCOMPARE(line.x1(), rects[1].left() + 1.5);
    QCOMPARE(line.x2(), rects[1].right() - 1.5);
}

void DeskNavigationTest::windowButtons() {
    QCOMPARE(WindowButtonsState::minimizeAction(Qt::WindowMinimized), WindowAction::restore);
    QCOMPARE(WindowButtonsState::minimizeAction(Qt::WindowNoState), WindowAction::minimize);
    QCOMPARE(WindowButtonsState::maximizeAction(Qt::WindowMaximized), WindowAction::restore);
    QCOMPARE(WindowButtonsState::maximizeAction(Qt::WindowNoState), WindowAction::maximize);

    QWidget window;
    auto* buttons = new WindowButtons(&window);
    window.show();
    QCOMPARE(buttons->maximizeButton()->size(), QSize(30, 30));
    QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
    QVERIFY(window.windowState().testFlag(Qt::WindowMaximized));
    QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
    QVERIFY(!window.windowState().testFlag(Qt::WindowMaximized));
    QTest::mouseClick(buttons->closeButton(), Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void DeskNavigationTest::dragStripMovesAndIgnoresDoubleClick() {
    QWidget window;
    auto* strip = new DragToMoveAreaNoDouble(new QLabel("title"), &window);
    strip->resize(300, 40);
    int moves = 0;
    strip->setStartMove([&](QWindow*) { ++moves; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(50, 20));
    QCOMPARE(moves, 0);
    QCOMPARE(window.windowState(), Qt::WindowNoState);

    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(50, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 20), strip->mapToGlobal(QPointF(90, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(90, 20));
    QCOMPARE(moves, 1);
}

void DeskNavigationTest::windowCentredAndSized() {
    QCOMPARE(WindowsAdapter::centredRect(QRect(0, 0, 1920, 1080), QSize(920, 680)),
             QRect(500, 200, 920, 680));
    QCOMPARE(WindowsAdapter::centredRect(QRect(1920, 24, 1280, 776), QSize(920, 680)),
             QRect(2100, 72, 920, 680));
    QWidget window;
    WindowsAdapter::setSize(&window);
    QCOMPARE(window.minimumSize(), QSize(920, 690));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(window.width(), 920);
    QVERIFY(window.height() >= 690);
}

// Esc leaves a pushed page, as its back control does, and does nothing on
// the bottom page.
void DeskNavigationTest::escapePopsPushedPages() {
    Desk desk;
    QVERIFY(QTest::qWaitForWindowExposed(&desk.root));
    desk.rail()->state().onAction(ActionType::settings);
    QCOMPARE(desk.root.router().shellStack(), (std::vector<QString>{"/log_parse_dv", "/settings"}));
    QTest::keyClick(desk.root.frame(), Qt::Key_Escape);
    QCOMPARE(desk.root.router().shellStack(), std::vector<QString>{"/log_parse_dv"});
    QTest::keyClick(desk.root.frame(), Qt::Key_Escape);
    QCOMPARE(desk.root.router().shellStack(), std::vector<QString>{"/log_parse_dv"});
}

QTEST_MAIN(DeskNavigationTest)
#include "desk_navigation_test.moc"
