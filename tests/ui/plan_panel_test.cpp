// The client-app panels and the session lists: what a panel shows for the
// request state and its stores, the loading lines, the tabs and pages, the
// session list's top bar and cards, their buttons and actions, the class-time
// bar of a card (its logic in ClassTimeBarState, its tooltips on the card),
// the outside pages and the export display.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app/settings/app_config.h"
#include "logparse/entity/interact_data_manager.h"
#include "logparse/manager/register_log_manager.h"
#include "ui/navigation/desk_app_top_bar.h"
#include "ui/panels/desk_plan_info_panel.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "utils/debug_log.h"
#include "utils/time_text.h"

using namespace pellomar;

namespace {

// The kinds as plain ints, because the data tables carry them in int columns and the test compares
// them as such.
constexpr int kLoading = static_cast<int>(DeskPlanInfoPaneView::Kind::loading);
constexpr int kTip = static_cast<int>(DeskPlanInfoPaneView::Kind::tip);
constexpr int kResults = static_cast<int>(DeskPlanInfoPaneView::Kind::results);

// Ignores each request, so a press event moves the bloc into its started state and nothing arrives
// afterwards. The tests then set the stores by hand and know that no reply changes them in
// between.
class IdleRepository : public UserLogParseRepository {
  public:
    void getLogData(LogParsePlanObserver&, const std::string&, const std::string&) override {}
};

// Stands in for the app's navigation and writes down what is asked of it. Both push and pushPage
// log with the same "push " prefix, so the log alone doesn't tell a plain path from a page;
// pageTitles does, as it grows for pages with a title bar.
struct RecordingNavigator : Navigator {
    QStringList log;
    QStringList pageTitles;
    void go(const QString& path) override { log << "go " + path; }
    void push(const QString& path) override { log << "push " + path; }
    void pop() override { log << "pop"; }
    void pushPage(const QString& path, QWidget* page) override {
        log << "push " + path;
        // What a page shows in its title bar, with its kind.
        if (auto* bar = page->findChild<PageTitleBar*>())
            pageTitles
                << QString::fromLatin1(page->metaObject()->className()).section(QLatin1String("::"), -1) +
                       QLatin1Char(' ') + bar->titleLabel()->text();
        // This navigator takes over the page it is given. Nothing here shows or parents it, so it
        // is deleted at once, after its title has been read.
        delete page;
    }
    QString location() const override { return {}; }
};

// The default time is 2024-03-15 10:00 in Shanghai, the zone the tests run in. Records made
// without a time all share that moment, which matters where findings are computed from gaps
// between records.
LogItemPtr record(std::string_view eventId = "e", long long clits = 1710468000000) {
    return makeLogItem({.eventId = eventId, .clits = clits});
}

// A store holding results: `sessions` sessions "1001", "1002", ... each with
// an "IRC" folder, and an "other" bucket with the given folders.
void fillResults(PlanDicObserver& store, int sessions, std::vector<std::string> otherFolders = {"HTTP请求"}) {
    // Clearing first lets a test fill the same store again: going from three sessions to two must
    // not leave "1003" behind.
    store.clearAllData();
    store.parseStarted = true;
    store.tipStatus = TipStatus::results;
    store.userId = "20231234";
    for (int i = 0; i < sessions; ++i) store.planDic[std::to_string(1001 + i)]["IRC"].push_back(record());
    for (const auto& f : otherFolders) store.planDic["other"][f].push_back(record());
    // The maps are edited directly, so the change has to be announced once they are complete. A
    // test that edits them further calls this again or builds its view afterwards.
    store.markContentChanged();
}

// A session's pattern text as a class-entry reply leaves it.
constexpr const char* kPatternWithTime = "三分屏\n学科: 数学-第3讲\n时间: 03/15 19:00-20:00\n主讲：王老师";

// A playback metadata reply: a vote at 15 min, a stream switch at 30 min, a
// red packet past the class's hour and an event of no known kind.
constexpr const char* kMetadataReply =
    "{\"code\":0,\"data\":{\"event\":["
    "{\"beginTime\":900,\"endTime\":960,\"category\":\"vote\",\"properties\":{\"interactionId\":\"7\"}},"
    "{\"beginTime\":1800,\"category\":\"switch_stream\",\"properties\":{\"mode\":\"in-class\"}},"
    "{\"beginTime\":4000,\"endTime\":4100,\"category\":\"red_packet\",\"properties\":{\"isRob\":true}},"
    "{\"beginTime\":60,\"category\":\"mystery\",\"properties\":{}}]}}";

// Local time from "yyyy-MM-dd HH:mm", in milliseconds.
std::int64_t localMillis(const QString& text) {
    const std::optional<std::int64_t> millis = parseLocalDateTime(text.toStdString());
    return millis.value_or(0);
}

// The way back from localMillis, so that expected times in the tables can be compared as readable
// text instead of as milliseconds.
QString localText(std::int64_t millis) {
    return QString::fromStdString(formatLocalTime(millis, "yyyy-MM-dd HH:mm"));
}

// Exports that fail at once: no export folder.
struct NoFolderPlatform : ExportPlatform {
    void desktopFolder(FolderDone done) override { done(std::nullopt, "no desktop"); }
    void openFolder(const std::string&, std::function<void()> done) override { done(); }
    void download(const std::string&, const std::string&, Progress, DownloadDone done) override {
        done(0, "no network");
    }
};

// Exports that wait for the export folder until the test answers.
struct HeldFolderPlatform : ExportPlatform {
    // Holds the callback of the running export. Until the test calls it the export stays in
    // progress, which gives time to look at the display; a second request would replace the first
    // callback.
    FolderDone held;
    void desktopFolder(FolderDone done) override { held = std::move(done); }
    void openFolder(const std::string&, std::function<void()> done) override { done(); }
    void download(const std::string&, const std::string&, Progress, DownloadDone done) override {
        done(0, "no network");
    }
};

}  // namespace

class PlanPanelTest : public QObject {
    Q_OBJECT

    LogParsePlanObserver m_holder;
    IdleRepository m_repository;
    // Built on the holder and the repository, which are declared above it and so outlive it. It is
    // made anew for each test, because its state decides what a panel shows.
    std::unique_ptr<UserInputBloc> m_bloc;
    RecordingNavigator m_nav;

  private slots:
    void initTestCase() {
        // Fixes the zone for the whole run, ahead of the first conversion. The tables state local
        // times such as 19:00, and these would shift with the zone of the machine otherwise.
        qputenv("TZ", "Asia/Shanghai");
        // Has to follow the change of TZ: setting the variable alone doesn't tell code that
        // already knows a zone to look again.
        localTimeZoneChanged();
        // Interaction kinds come from the label configuration.
        RegisterLogManager::registerManager().registerAll();
    }
    // Runs before each test function and before each row of a data-driven one. The holder lives as
    // long as the test object, so its stores are reset here, or the content of one row would show
    // in the next.
    void init() {
        for (auto* s : m_holder.allStores()) s->resetObserverInfo();
        m_holder.logParsePlanAppType = LogParsePlanObserverAppType::logParsePlanObserverAppTypeDv;
        m_bloc = std::make_unique<UserInputBloc>(m_holder, m_repository);
        m_nav = {};
    }
    // The panels are locals of the test functions and gone by now, so none is left that refers to
    // the bloc.
    void cleanup() { m_bloc.reset(); }

    // The column iosTip is cast to TipStatus: 0 is loading and 2 a message, 1 goes with results,
    // and -1 is given where nothing was requested. The Android store has no such column; the test
    // derives its status from androidStarted.
    void panelDecides_data() {
        QTest::addColumn<int>("request");  // 0 none, 1 started, 2 refused
        QTest::addColumn<int>("iosTip");
        QTest::addColumn<QString>("iosTipString");
        QTest::addColumn<bool>("iosStarted");
        QTest::addColumn<bool>("androidStarted");
        QTest::addColumn<bool>("parsing");
        QTest::addColumn<int>("kind");  // DeskPlanInfoPaneView::Kind
        QTest::addColumn<QString>("tipText");
        QTest::addColumn<QStringList>("tabs");
        const int loading = kLoading, tip = kTip, results = kResults;
        QTest::newRow("before any request")
            << 0 << -1 << "" << false << false << false << tip << kInputPrompt << QStringList{};
        QTest::newRow("refused input")
            << 2 << -1 << "" << false << false << false << tip << "用户ID和日期不能为空" << QStringList{};
        QTest::newRow("list request running")
            << 1 << 0 << "" << false << false << false << loading << "" << QStringList{};
        QTest::newRow("list failed") << 1 << 2 << "未查询到相关日志" << false << false << false << tip
                                     << "未查询到相关日志" << QStringList{};
        // A platform gets its tab from having started to parse. iOS has failed with a message
        // here, yet the panel shows results because Android has some, and the message doesn't
        // appear.
        QTest::newRow("Android only") << 1 << 2 << "未查询到相关日志" << false << true << false << results
                                      << "" << QStringList{"Android"};
        QTest::newRow("both platforms, iOS first")
            << 1 << 1 << "" << true << true << false << results << "" << QStringList{"iOS", "Android"};
        QTest::newRow("iOS still loading, no logs yet")
            << 1 << 0 << "" << false << false << false << loading << "" << QStringList{};
        // Parsing outranks results: both stores have started and iOS is at status 1, but one store
        // still decoding is enough for the loading view with no tabs.
        QTest::newRow("decoding hides the tabs")
            << 1 << 1 << "" << true << true << true << loading << "" << QStringList{};
        // The request state is looked at before the stores. Without a request the input prompt
        // stays, even though the iOS store already holds results.
        QTest::newRow("results without a request state")
            << 0 << 1 << "" << true << false << false << tip << kInputPrompt << QStringList{};
    }
    void panelDecides() {
        QFETCH(int, request);
        QFETCH(int, iosTip);
        QFETCH(QString, iosTipString);
        QFETCH(bool, iosStarted);
        QFETCH(bool, androidStarted);
        QFETCH(bool, parsing);
        QFETCH(int, kind);
        QFETCH(QString, tipText);
        QFETCH(QStringList, tabs);
        // The state is read further down with no event loop turn between, so add() has to have
        // settled it on return.
        if (request == 1) m_bloc->add(InputParsePressEvent{"20231234", "20240315"});
        if (request == 2) m_bloc->add(InputParseErrorEvent{"用户ID和日期不能为空"});
        PlanDicObserver& ios = m_holder.planDicObserverIOS;
        PlanDicObserver& android = m_holder.planDicObserverAndriod;
        ios.tipStatus = static_cast<TipStatus>(iosTip);
        ios.tipString = iosTipString.toStdString();
        ios.parseStarted = iosStarted;
        android.parseStarted = androidStarted;
        android.tipStatus = androidStarted ? TipStatus::results : TipStatus::message;
        // Differs from the iOS text on purpose of the "list failed" row: both stores carry a
        // message there, and the expected one shows that the iOS message is picked.
        android.tipString = "加载失败 请重试";
        ios.isParsing = parsing;
        // Takes the holder and the app, and picks the stores of that app itself. The decision
        // needs no widget, which is why it is checked first and the panel only compared with it
        // afterwards.
        DeskPlanInfoPaneState state(m_holder, ClientApp::DV);
        const DeskPlanInfoPaneView view = state.decide(m_bloc->state());
        QCOMPARE(static_cast<int>(view.kind), kind);
        QCOMPARE(view.tipText, tipText);
        QCOMPARE(view.tabs, tabs);

        // The widget shows the same.
        DeskPlanInfoPanel panel(*m_bloc, m_nav, {});
        // The panel is built from the same bloc and stores, so its view has to equal the one
        // decided above, member by member.
        QCOMPARE(panel.view(), view);
        if (kind == kTip) QCOMPARE(panel.tipLabel()->text(), tipText);
        if (kind == kResults) {
            // lists() keeps one place for each tab, and that of a hidden tab may still be null.
            // The loop therefore asks list(i), whose result is used at once for the hidden tab
            // too.
            QCOMPARE(static_cast<int>(panel.lists().size()), tabs.size());
            for (int i = 0; i < tabs.size(); ++i) QCOMPARE(panel.list(i)->platform(), tabs[i]);
        }
    }

    void loadingLines_data() {
        QTest::addColumn<bool>("parsing");
        QTest::addColumn<int>("tipStatus");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("line");
        // A qint64 because the columns are declared so: Qt Test asserts when a value streamed into
        // a row has another type than its column. The casts around 0 and -1 below have the same
        // reason.
        const qint64 mb = 1024 * 1024;
        // 12 of 300 is 4 percent. Amounts from 10 MB up are shown whole and smaller ones with one
        // decimal, as the next row has it with 0.5 of 2.0.
        QTest::newRow("download with a total")
            << false << 0 << 12 * mb << 300 * mb << "iOS: 12 / 300 MB (4 %)";
        QTest::newRow("small download") << false << 0 << mb / 2 << 2 * mb << "iOS: 0.5 / 2.0 MB (25 %)";
        QTest::newRow("total unknown") << false << 0 << 40 * mb << qint64(-1) << "iOS: 40 MB";
        // While a store is parsing the byte counts are ignored: the download is complete at 300 of
        // 300, but the line names the decoding instead of 100 percent.
        QTest::newRow("decoding") << true << 0 << 300 * mb << 300 * mb << "iOS: 解析中";
        // Nothing received and no total known gives an empty line, so a platform that waits for
        // its turn takes no room under the indicator.
        QTest::newRow("download not started") << false << 0 << qint64(0) << qint64(-1) << "";
        QTest::newRow("finished with a message") << false << 2 << 3 * mb << 3 * mb << "";
    }
    void loadingLines() {
        QFETCH(bool, parsing);
        QFETCH(int, tipStatus);
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, line);
        PlanDicObserver store;
        store.isParsing = parsing;
        store.tipStatus = static_cast<TipStatus>(tipStatus);
        store.downloadReceived = received;
        store.downloadTotal = total;
        QCOMPARE(DeskPlanInfoPaneState::loadingLine(QStringLiteral("iOS"), store), line);
    }

    // Progress ticks update the lines under the indicator without building
    // the panel again; a content change does rebuild it.
    void progressUpdatesOnlyTheLines() {
        m_bloc->add(InputParsePressEvent{"20231234", "20240315"});
        PlanDicObserver& ios = m_holder.planDicObserverIOS;
        ios.showObserverLoading();
        DeskPlanInfoPanel panel(*m_bloc, m_nav, {});
        QCOMPARE(panel.view().kind, DeskPlanInfoPaneView::Kind::loading);
        // Taken after the first build, so the number of rebuilds before the ticks doesn't matter,
        // only that it stays the same during them.
        const int builds = panel.rebuildCount();
        QLabel* lines = panel.loadingLinesLabel();
        QVERIFY(lines);
        QCOMPARE(lines->text(), QString());
        // Five ticks, the last at 5 of 10 MB, which is where "5.0 / 10 MB (50 %)" comes from. Each
        // one is announced by the store's own listeners.
        for (int tick = 1; tick <= 5; ++tick) {
            ios.downloadReceived = tick * 1024 * 1024;
            ios.downloadTotal = 10 * 1024 * 1024;
            ios.notifyListeners();
        }
        QCOMPARE(panel.rebuildCount(), builds);
        // The same pointer as before the ticks: the text changed in a label that stayed in place,
        // which a rebuild would have replaced.
        QCOMPARE(panel.loadingLinesLabel(), lines);
        QCOMPARE(lines->text(), QStringLiteral("iOS: 5.0 / 10 MB (50 %)"));

        fillResults(ios, 2);
        // The content change is announced by the holder, not by the store as the ticks were. It
        // makes the panel decide its view again.
        m_holder.notifyListeners();
        // Greater rather than one more, so the panel may rebuild more than once for a change of
        // content.
        QVERIFY(panel.rebuildCount() > builds);
        QCOMPARE(panel.view().kind, DeskPlanInfoPaneView::Kind::results);
    }

    void tabsSwitchPages() {
        m_bloc->add(InputParsePressEvent{"20231234", "20240315"});
        fillResults(m_holder.planDicObserverIOS, 1);
        fillResults(m_holder.planDicObserverAndriod, 3);
        DeskPlanInfoPanel panel(*m_bloc, m_nav, {});
        QVERIFY(panel.topBar());
        QCOMPARE(panel.pageView()->currentIndex(), 0);
        // One session gives one card; the "other" bucket that fillResults adds is not a session
        // and gets none.
        QCOMPARE(panel.lists()[0]->cards().size(), std::size_t(1));
        // Choosing the tab also builds its list if that hasn't happened yet, so the list can be
        // used on the next lines without a wait.
        panel.switchTab(1);
        QCOMPARE(panel.pageView()->currentIndex(), 1);
        QCOMPARE(panel.lists()[1]->cards().size(), std::size_t(3));
        panel.switchTab(5);  // out of range: stays
        QCOMPARE(panel.pageView()->currentIndex(), 1);
    }

    // Applying results builds the shown tab's list at once and the hidden
    // tab's list in a later turn, or at once when its tab is chosen first.
    void hiddenTabListFollowsLater() {
        m_bloc->add(InputParsePressEvent{"20231234", "20240315"});
        fillResults(m_holder.planDicObserverIOS, 1);
        fillResults(m_holder.planDicObserverAndriod, 3);
        {
            // The braces end this panel before the next one is made, so two panels don't answer to
            // the same bloc and stores at once.
            DeskPlanInfoPanel panel(*m_bloc, m_nav, {});
            QVERIFY(panel.lists()[0]);
            QCOMPARE(panel.lists()[0]->platform(), QStringLiteral("iOS"));
            // Holds because no event loop turn has passed since the panel was built. The QTRY
            // macro after it runs the loop and so lets the postponed list be made.
            QVERIFY(!panel.lists()[1]);
            QTRY_VERIFY(panel.lists()[1]);
            QCOMPARE(panel.lists()[1]->platform(), QStringLiteral("Android"));
            QCOMPARE(panel.lists()[1]->cards().size(), std::size_t(3));
            // The late list has to land in the page of its own tab, as the pages were already in
            // the stack when it was built.
            QCOMPARE(panel.lists()[1]->parentWidget(), panel.pageView()->widget(1));
        }
        {
            // Chosen before the later turn: built now, and once only.
            DeskPlanInfoPanel panel(*m_bloc, m_nav, {});
            panel.switchTab(1);
            PlanListView* android = panel.lists()[1];
            QVERIFY(android);
            QCOMPARE(panel.pageView()->currentIndex(), 1);
            QCOMPARE(panel.pageView()->currentWidget(), android->parentWidget());
            // Lets the turn that was planned for the hidden list run. The tab was chosen before
            // it, so the turn has to find its work done; a second list would show as a different
            // pointer.
            QCoreApplication::processEvents();
            QCOMPARE(panel.lists()[1], android);

            // New content while Android is shown: the rebuild builds the
            // Android list first and keeps its tab; iOS waits.
            fillResults(m_holder.planDicObserverAndriod, 2);
            // The rebuild starts from the tab in view. Android is at index 1 and has its list at
            // once, now with two cards, while index 0 is null again until a later turn.
            m_holder.notifyListeners();
            QCOMPARE(panel.pageView()->currentIndex(), 1);
            QVERIFY(panel.lists()[1]);
            QCOMPARE(panel.lists()[1]->cards().size(), std::size_t(2));
            QVERIFY(!panel.lists()[0]);

            // Another rebuild before that turn: the stale turn builds nothing
            // into the replaced pages, the new one finishes the new pages.
            fillResults(m_holder.planDicObserverIOS, 4);
            // Comes with no event loop turn since the last rebuild, so the turn planned by that
            // one is still pending when its pages are replaced.
            m_holder.notifyListeners();
            // Read after the last rebuild: finishing the hidden list adds to the existing pages
            // and must not count as another rebuild.
            const int builds = panel.rebuildCount();
            QTRY_VERIFY(panel.lists()[0]);
            QCOMPARE(panel.rebuildCount(), builds);
            QCOMPARE(panel.lists()[0]->cards().size(), std::size_t(4));
            QCOMPARE(panel.lists()[0]->parentWidget(), panel.pageView()->widget(0));
        }
    }

    void sessionListTopBar_data() {
        QTest::addColumn<QStringList>("otherFolders");
        QTest::addColumn<bool>("devices");
        QTest::addColumn<QString>("rtcUrl");
        QTest::addColumn<bool>("otherLog");
        QTest::addColumn<bool>("deviceList");
        QTest::addColumn<bool>("rtcLog");
        // One folder under "other" isn't enough for the button of the other logs, while two are.
        // The third row has no such folder and shows that the device and RTC buttons depend on
        // their own data alone.
        QTest::newRow("one other folder")
            << QStringList{"HTTP请求"} << false << "" << false << false << false;
        QTest::newRow("two other folders")
            << QStringList{"HTTP请求", "启动"} << false << "" << true << false << false;
        QTest::newRow("devices and RTC")
            << QStringList{} << true << "http://x/rtc.zip" << false << true << true;
    }
    void sessionListTopBar() {
        QFETCH(QStringList, otherFolders);
        QFETCH(bool, devices);
        QFETCH(QString, rtcUrl);
        QFETCH(bool, otherLog);
        QFETCH(bool, deviceList);
        QFETCH(bool, rtcLog);
        PlanDicObserver store;
        std::vector<std::string> folders;
        for (const QString& f : otherFolders) folders.push_back(f.toStdString());
        fillResults(store, 1, folders);
        // Set after fillResults, which clears the store, and before the list is made, which reads
        // the store in its constructor.
        if (devices) store.deviceInfoArr = {"iPhone 13"};
        store.rtcLogUrl = rtcUrl.toStdString();
        // Empty actions and services are enough here, since the test looks for the buttons and
        // clicks none of them.
        PlanListView list(store, "iOS", {}, {});
        QCOMPARE(list.otherLogButton() != nullptr, otherLog);
        QCOMPARE(list.deviceListButton() != nullptr, deviceList);
        QCOMPARE(list.rtcLogButton() != nullptr, rtcLog);
        // Asked in each row: the App log button doesn't depend on devices, folders or the RTC
        // address.
        QVERIFY(list.appLogButton());
    }

    void onlyOtherShowsNoSessions() {
        PlanDicObserver store;
        // No session at all, so "other" is the one key in the store. It must be left out of the
        // count, which is why getPlanInfoCount gives 0 and the text about absent sessions appears,
        // while the button for its folders stays.
        fillResults(store, 0, {"HTTP请求", "启动"});
        PlanListView list(store, "Android", {}, {});
        QVERIFY(list.otherLogButton());
        QCOMPARE(list.centreText()->text(), QStringLiteral("暂无场次数据"));
        QVERIFY(list.cards().empty());
        QCOMPARE(PlanListViewState::getPlanInfoCount(store), 0);
    }

    void listTextsForStoreStatus_data() {
        QTest::addColumn<int>("tipStatus");
        QTest::addColumn<QString>("text");
        QTest::newRow("loading") << 0 << "加载中...";
        QTest::newRow("message") << 2 << "未匹配到日志数据";
    }
    void listTextsForStoreStatus() {
        QFETCH(int, tipStatus);
        QFETCH(QString, text);
        PlanDicObserver store;
        store.tipStatus = static_cast<TipStatus>(tipStatus);
        // Set in both rows. The loading row still expects its own text, which shows that the
        // status picks the text and that a message left in the store doesn't come through.
        store.tipString = "未匹配到日志数据";
        PlanListView list(store, "iOS", {}, {});
        QCOMPARE(list.centreText()->text(), text);
        QCOMPARE(list.centreText()->font().pixelSize(), 32);
    }

    void cardText_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("text");
        QTest::newRow("no pattern, no device") << "" << QStringList{} << "场次: 1001 \n模式: 未知";
        // The first device follows its label on the same line, the others stand below it, indented
        // by ten spaces, and a line break closes the block. Without a device the text ends after
        // the mode.
        QTest::newRow("three devices") << "三分屏" << QStringList{"iPhone 13", "iPad Air", "Mi 10"}
                                       << "场次: 1001 \n模式: 三分屏\n设备：iPhone 13\n          iPad Air\n"
                                          "          Mi 10\n";
    }
    void cardText() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, devices);
        QFETCH(QString, text);
        PlanDicObserver store;
        fillResults(store, 1);
        // An empty pattern leaves the session without an entry rather than with an empty one,
        // which is the case that reads as unknown mode.
        if (!pattern.isEmpty()) store.planPatternNameDic["1001"] = pattern.toStdString();
        for (const QString& d : devices) store.planDeviceDic["1001"].push_back(d.toStdString());
        // The text is checked twice, as the function returns it and as the label of a real card
        // shows it, so a card that adds or drops something is noticed.
        QCOMPARE(PlanListCellState::cardText(store, "1001"), text);
        PlanListView list(store, "iOS", {}, {});
        QCOMPARE(list.cards().front()->textLabel()->text(), text);
        QVERIFY(list.cards().front()->textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // ---- The class-time bar ----

    void classTimeParsing_data() {
        // In the rows without a class time the start and end are empty and "shown" is a bare bar,
        // because both texts are empty then. The test tells the two cases apart by the empty
        // start.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("near");   // a moment of the session's records
        QTest::addColumn<QString>("start");  // "" : no class time
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("shown");  // startText | endText
        QTest::newRow("in a pattern text") << kPatternWithTime << "2024-03-15 10:00"
                                           << "2024-03-15 19:00"
                                           << "2024-03-15 20:00"
                                           << "19:00|20:00";
        QTest::newRow("trailing blanks") << "时间: 03/15 19:00-20:30  \n"
                                         << "2024-03-15 21:00"
                                         << "2024-03-15 19:00"
                                         << "2024-03-15 20:30"
                                         << "19:00|20:30";
        // An end earlier than the start belongs to the next day: 23:30 to 00:45 ends on the 16th,
        // and the end text says so with its prefix.
        QTest::newRow("over midnight") << "半身\n时间: 03/15 23:30-00:45"
                                       << "2024-03-15 23:00"
                                       << "2024-03-15 23:30"
                                       << "2024-03-16 00:45"
                                       << "23:30|次日 00:45";
        // The year is the one that suits the records. At 00:20 on 2025-01-01 the class of 12/31
        // began 80 minutes ago if it is of 2024, and lies almost a year ahead if it is of 2025.
        // Taking the year of the record would choose the wrong one.
        QTest::newRow("over the year's end, records after midnight") << "时间: 12/31 23:00-01:00"
                                                                     << "2025-01-01 00:20"
                                                                     << "2024-12-31 23:00"
                                                                     << "2025-01-01 01:00"
                                                                     << "23:00|次日 01:00";
        // The same rule the other way round: records from 22:00 on 2024-12-31 are ten hours before
        // a class on 01/01 of 2025, so the class gets the later year.
        QTest::newRow("new year's class, records of the old year") << "时间: 01/01 08:00-09:00"
                                                                   << "2024-12-31 22:00"
                                                                   << "2025-01-01 08:00"
                                                                   << "2025-01-01 09:00"
                                                                   << "08:00|09:00";
        QTest::newRow("leap day") << "时间: 02/29 19:00-20:00"
                                  << "2024-02-29 12:00"
                                  << "2024-02-29 19:00"
                                  << "2024-02-29 20:00"
                                  << "19:00|20:00";
        // The day is refused rather than carried over into March, even though the records are of a
        // leap year.
        QTest::newRow("no such day") << "时间: 02/30 19:00-20:00"
                                     << "2024-02-29 12:00"
                                     << ""
                                     << ""
                                     << "|";
        QTest::newRow("no time line") << "三分屏\n学科: 数学-第3讲\n主讲：王老师"
                                      << "2024-03-15 10:00"
                                      << ""
                                      << ""
                                      << "|";
        QTest::newRow("pattern code only") << "pattern99"
                                           << "2024-03-15 10:00"
                                           << ""
                                           << ""
                                           << "|";
        QTest::newRow("no end time") << "半身\n时间: 03/15 19:00\n主讲：王老师"
                                     << "2024-03-15 10:00"
                                     << ""
                                     << ""
                                     << "|";
        QTest::newRow("start time not reformatted") << "时间: 2024-03-15T19:00:00-20:30"
                                                    << "2024-03-15 10:00"
                                                    << ""
                                                    << ""
                                                    << "|";
        QTest::newRow("month 13") << "时间: 13/15 19:00-20:30"
                                  << "2024-03-15 10:00"
                                  << ""
                                  << ""
                                  << "|";
        // Hour 24 is refused, not read as midnight of the next day.
        QTest::newRow("hour 24") << "时间: 03/15 24:00-01:00"
                                 << "2024-03-15 10:00"
                                 << ""
                                 << ""
                                 << "|";
        QTest::newRow("minute 60") << "时间: 03/15 19:60-20:30"
                                   << "2024-03-15 10:00"
                                   << ""
                                   << ""
                                   << "|";
        // Equal times are neither an empty class nor one of 24 hours; they give no class time.
        // This also keeps the length of a class, by which positions are divided, above zero.
        QTest::newRow("ends when it starts") << "时间: 03/15 19:00-19:00"
                                             << "2024-03-15 10:00"
                                             << ""
                                             << ""
                                             << "|";
        // The label counts at the start of a line. Here it follows another label, as it could in
        // the title of a lesson, and is left alone.
        QTest::newRow("label inside a line") << "学科: 时间: 03/15 19:00-20:30"
                                             << "2024-03-15 10:00"
                                             << ""
                                             << ""
                                             << "|";
    }
    void classTimeParsing() {
        QFETCH(QString, text);
        QFETCH(QString, near);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, shown);
        // The moment from the records goes in as milliseconds in local time, and it is what
        // settles the year.
        const std::optional<ClassTime> time = parseClassTime(text.toStdString(), localMillis(near));
        QCOMPARE(time.has_value(), !start.isEmpty());
        if (time) {
            QCOMPARE(localText(time->start), start);
            QCOMPARE(localText(time->end), end);
        }
        // No interactions are passed: whether there is a bar depends on the class time alone, and
        // a bar without marks is allowed.
        const ClassTimeBarState state(time, {});
        QCOMPARE(state.hasBar(), time.has_value());
        QCOMPARE(state.startText() + "|" + state.endText(), shown);
    }

    void recordingPositions_data() {
        // The positions are hours, minutes and seconds: 00:12:30 is 12 * 60 + 30 = 750. The hours
        // may have more than two digits, and 125:03:09 is 125 * 3600 + 3 * 60 + 9 = 450189.
        QTest::addColumn<QString>("position");
        QTest::addColumn<qint64>("seconds");  // -1: unreadable
        QTest::newRow("minutes") << "00:12:30" << qint64(750);
        QTest::newRow("start") << "00:00:00" << qint64(0);
        QTest::newRow("hours past 99") << "125:03:09" << qint64(125 * 3600 + 189);
        QTest::newRow("empty (no begin time)") << "" << qint64(-1);
        QTest::newRow("short parts") << "1:2:3" << qint64(-1);
        QTest::newRow("minute 60") << "00:60:00" << qint64(-1);
        QTest::newRow("negative") << "0-1:59:55" << qint64(-1);
        QTest::newRow("words") << "ab:cd:ef" << qint64(-1);
    }
    void recordingPositions() {
        QFETCH(QString, position);
        QFETCH(qint64, seconds);
        // A position is 0 or more, so -1 is free to stand for an unreadable one in the table.
        QCOMPARE(qint64(recordingSeconds(position.toStdString()).value_or(-1)), seconds);
    }

    // Where an interaction sits on a class of one hour, and in which colour.
    void classTimeMarks_data() {
        // The class lasts 3600 s, so a fraction is the position divided by that: 900 gives 0.25
        // and 2700 gives 0.75. At 3600 the mark is at 1.0 and still inside; one second later it
        // stays at 1.0 but counts as beyond the end.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("position");
        QTest::addColumn<double>("fraction");  // -1: left out
        QTest::addColumn<bool>("beyondEnd");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("vote at a quarter") << "投票"
                                           << "00:15:00" << 0.25 << false << "00:15:00 投票  互动id9";
        // A stream switch is described by where it switches to and has no interaction id in its
        // tooltip, unlike the other kinds in this table. It also covers a mark at fraction 0.
        QTest::newRow("stream switch at the start") << "切流"
                                                    << "00:00:00" << 0.0 << false << "00:00:00 切到辅导";
        QTest::newRow("quick answers at three quarters")
            << "快问快答"
            << "00:45:00" << 0.75 << false << "00:45:00 快问快答  互动id9";
        QTest::newRow("card at the very end") << "卡牌"
                                              << "01:00:00" << 1.0 << false << "01:00:00 卡牌  互动id9";
        QTest::newRow("past the end: at the end, said so")
            << "红包"
            << "01:00:01" << 1.0 << true << "01:00:01 普通红包  互动id9（课时外）";
        QTest::newRow("far past the end")
            << "宝箱"
            << "125:03:09" << 1.0 << true << "125:03:09 宝箱  互动id9（课时外）";
        QTest::newRow("unknown kind: no cell, no mark") << "未知"
                                                        << "00:10:00" << -1.0 << false << "";
        QTest::newRow("no begin time") << "投票"
                                       << "" << -1.0 << false << "";
    }
    void classTimeMarks() {
        QFETCH(QString, kind);
        QFETCH(QString, position);
        QFETCH(double, fraction);
        QFETCH(bool, beyondEnd);
        QFETCH(QString, toolTip);
        // The class runs from 19:00 for 3600000 ms. One entity per row is enough, as its kind and
        // its position are what the columns vary.
        const std::int64_t start = localMillis("2024-03-15 19:00");
        const LogParseIrcEntity event{.folderName = kind.toStdString(),
                                      .interactId = "9",
                                      .startTimeString = position.toStdString(),
                                      .isRob = false};
        const ClassTimeBarState state(ClassTime{start, start + 3600000}, {event});
        QVERIFY(state.hasBar());
        // The rows with -1 expect that the event is dropped while the bar remains, so they end
        // here; the checks after this need a mark.
        if (fraction < 0) {
            QVERIFY(state.marks().empty());
            return;
        }
        QCOMPARE(state.marks().size(), std::size_t(1));
        const ClassTimeMark& mark = state.marks().front();
        QCOMPARE(mark.fraction, fraction);
        QCOMPARE(mark.beyondEnd, beyondEnd);
        QCOMPARE(mark.color, LogParseIrcEntity::getInterColor(kind.toStdString()));
        // The moment is not held at the end as the fraction is: for 01:00:01 it is 3601 s after
        // the start although the mark is drawn at 1.0.
        QCOMPARE(mark.at, start + *recordingSeconds(position.toStdString()) * 1000);
        // Hovering over it on a track from 10, 200 pixels wide; nothing
        // beyond the tolerance.
        const double x = 10 + fraction * 200;
        QCOMPARE(state.toolTipAt(x + 3, 10, 200), toolTip);
        QCOMPARE(state.toolTipAt(x + 6, 10, 200), QString());
        // Without a class time there is no bar and nothing on it.
        const ClassTimeBarState none(std::nullopt, {event});
        QVERIFY(!none.hasBar());
        QVERIFY(none.marks().empty());
        QCOMPARE(none.description(), QString());
    }

    // Marks that lie on one another all show in the tooltip, in list order.
    void classTimeMarksTogether() {
        const std::int64_t start = localMillis("2024-03-15 19:00");
        const std::vector<LogParseIrcEntity> events{
            {.folderName = "投票", .interactId = "1", .startTimeString = "00:30:00"},
            {.folderName = "举手发言", .interactId = "2", .startTimeString = "00:30:05"},
            {.folderName = "投票", .interactId = "3", .startTimeString = "00:50:00"}};
        const ClassTimeBarState state(ClassTime{start, start + 3600000}, events);
        // On 200 pixels from 10, the first mark is at 110 and the second at about 110.3, since
        // five seconds of an hour are less than a third of a pixel. The third is near 176.7 and
        // out of reach. marksAt gives indices into the marks, not positions.
        QCOMPARE(state.marksAt(110, 10, 200), (std::vector<int>{0, 1}));
        QCOMPARE(state.toolTipAt(110, 10, 200),
                 QString("00:30:00 投票  互动id1\n00:30:05 举手发言  互动id2"));
        // The description lists each mark, also the one the pointer is not near, and it adds the
        // date, which the bar's own texts leave out.
        QCOMPARE(
            state.description(),
            QString(
                "课时 03/15 19:00 - 20:00，互动 3 个：00:30:00 投票  互动id1；00:30:05 举手发言  互动id2；"
                "00:50:00 投票  互动id3"));
    }

    // The cards: a bar under the text of a session with a class time, with
    // the session's interactions; none for a session without.
    void classTimeBarOnCards() {
        PlanDicObserver store;
        fillResults(store, 2);
        // Both sessions get the same metadata and differ in the time line of the pattern. The
        // second card having no bar is therefore due to the absent class time and not to absent
        // interactions.
        store.planPatternNameDic["1001"] = kPatternWithTime;
        store.metadataDic["1001"] = kMetadataReply;
        store.planPatternNameDic["1002"] = "三分屏\n学科: 数学-第4讲";
        store.metadataDic["1002"] = kMetadataReply;
        PlanListView list(store, "iOS", {}, {});
        // The list is sized and shown before anything is measured, because the layout gives the
        // widgets their final geometry then.
        list.resize(790, 640);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        PlanListCell* card = list.cards()[0];
        const ClassTimeBar* bar = card->classTimeBar();
        QVERIFY(bar);
        QVERIFY(!list.cards()[1]->classTimeBar());
        // The session's interactions as the interaction list has them.
        const ClassTimeBarState& state = bar->state();
        QCOMPARE(localText(state.classTime()->start), QString("2024-03-15 19:00"));
        QCOMPARE(localText(state.classTime()->end), QString("2024-03-15 20:00"));
        QCOMPARE(state.marks().size(), std::size_t(3));
        // As ARGB, in the order of the reply: vote, stream switch, red packet. The event of
        // unknown kind comes last in the reply and leaves no fourth mark.
        const std::vector<std::uint32_t> colours{0xFFFFEB3B, 0xFFFF9800, 0xFFF44336};
        const std::vector<double> fractions{0.25, 0.5, 1.0};
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(state.marks()[i].color, colours[i]);
            QCOMPARE(state.marks()[i].fraction, fractions[i]);
        }
        // Under the card's lines (in the room the text keeps at its foot),
        // beside the buttons, inside the card.
        QLabel* label = card->textLabel();
        // Mapped into the card's coordinates, as the label needn't be a direct child of the card.
        // The bar's geometry is used without mapping below because its parent is the card.
        const QRect text(label->mapTo(card, QPoint(0, 0)), label->size());
        // contentsRect leaves out the margin at the label's foot. The bar lives in that margin, so
        // it is inside the label's rectangle and still below its last line.
        const QRect lines = label->contentsRect().translated(text.topLeft());
        const QRect barRect = bar->geometry();
        QVERIFY(card->rect().contains(barRect));
        QVERIFY(text.contains(barRect));
        QCOMPARE(barRect.bottom(), text.bottom());
        QVERIFY(barRect.top() >= lines.bottom() + ClassTimeBar::kGap);
        // Making room for the bar must not cost the text any lines: the height the label asks for
        // at this width has to fit in what it got.
        QVERIFY(label->heightForWidth(label->width()) <= text.height());
        QVERIFY(barRect.width() > 200);
        QCOMPARE(barRect.height(), ClassTimeBar::kHeight);
        for (PlanCellButton b : card->shownButtons()) {
            QAbstractButton* button = card->button(b);
            QVERIFY(!QRect(button->mapTo(card, QPoint(0, 0)), button->size()).intersects(barRect));
        }
        // The card paints it: the vote's yellow at its mark.
        const QRectF track = bar->track();
        // The vote is at a quarter of the track. The track can be narrower than the bar's widget,
        // so the point is taken from the track and not from barRect.
        const QPoint vote(qRound(track.left() + 0.25 * track.width()), barRect.center().y());
        const QImage image = card->grab().toImage();
        // A grabbed image is in device pixels while the point is in logical ones. On a screen with
        // a ratio of 2 the pixel would be looked up at half the distance without the factor.
        const QColor yellow = image.pixelColor(vote * image.devicePixelRatio());
        // Ranges instead of the exact 0xFFEB3B, so smoothing at the edge of a narrow mark doesn't
        // fail the test: much red and green with little blue is still yellow.
        QVERIFY2(yellow.red() > 200 && yellow.green() > 200 && yellow.blue() < 120,
                 qPrintable(yellow.name()));
        // Hovering over the vote's mark names it; the card's description
        // holds the same for keyboard and screen-reader users.
        QCOMPARE(bar->toolTipAt(vote), QString("00:15:00 投票  互动id7"));
        // 4000 s are 01:06:40. The mark is held at the right end and the text says that it lies
        // outside the class; nothing follows the id label because the reply gave no id, and isRob
        // chose this name for the red packet.
        QCOMPARE(bar->toolTipAt(QPoint(qRound(track.right()), barRect.top() + 2)),
                 QString("01:06:40 手速红包  互动id（课时外）"));
        // At 0.4 the pointer is between the marks at 0.25 and 0.5, and too far from both.
        QCOMPARE(bar->toolTipAt(QPoint(qRound(track.left() + 0.4 * track.width()), barRect.top() + 2)),
                 QString());
        QCOMPARE(bar->toolTipAt(QPoint(vote.x(), barRect.top() - 3)), QString());  // above the bar
        // The pointer is over the text's widget there, which passes it on.
        QWidget* under = card->childAt(vote);
        // The bar lies over the label but doesn't take the pointer, so the text beneath can still
        // be selected. The tooltip event therefore has to be sent to the label.
        QCOMPARE(under, static_cast<QWidget*>(label));
        // The event carries two positions, one in the receiving widget and one on the screen. Both
        // are derived from the same point on the card.
        QHelpEvent hover(QEvent::ToolTip, under->mapFrom(card, vote), card->mapToGlobal(vote));
        QApplication::sendEvent(under, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("00:15:00 投票  互动id7"));
        // The tooltip is global to the application; hiding it keeps it from covering or confusing
        // what comes after.
        QToolTip::hideText();
        // After the diagnosis line.
        QCOMPARE(card->accessibleDescription(), QStringLiteral("诊断：未发现异常；") + state.description());
        QVERIFY(state.description().startsWith("课时 03/15 19:00 - 20:00，互动 3 个："));
    }

    void cardButtons_data() {
        QTest::addColumn<bool>("irc");
        QTest::addColumn<QString>("rtcUrl");
        QTest::addColumn<bool>("rtcSession");
        QTest::addColumn<bool>("ijk");
        QTest::addColumn<QStringList>("buttons");
        // Four buttons appear in each row. The IRC one needs an IRC folder in the session, the
        // player one a folder of its own under "other", and the RTC one needs both an archive
        // address and the session's id in the RTC list, which the last three rows take apart.
        QTest::newRow("plain session")
            << false << "" << false << false << QStringList{"心跳分析", "诊断", "学习报告", "业务分析"};
        QTest::newRow("IRC and player logs")
            << true << "" << false << true
            << QStringList{"Irc日志", "心跳分析", "诊断", "学习报告", "业务分析", "PS播放器"};
        QTest::newRow("RTC session without archive")
            << false << "" << true << false << QStringList{"心跳分析", "诊断", "学习报告", "业务分析"};
        QTest::newRow("RTC session with archive")
            << false << "http://x/rtc.zip" << true << false
            << QStringList{"心跳分析", "诊断", "学习报告", "业务分析", "RTC监控"};
        QTest::newRow("archive, not an RTC session")
            << false << "http://x/rtc.zip" << false << false
            << QStringList{"心跳分析", "诊断", "学习报告", "业务分析"};
    }
    void cardButtons() {
        QFETCH(bool, irc);
        QFETCH(QString, rtcUrl);
        QFETCH(bool, rtcSession);
        QFETCH(bool, ijk);
        QFETCH(QStringList, buttons);
        PlanDicObserver store;
        // No sessions are asked for, because fillResults would give each an IRC folder. The
        // session is made below with the one folder that the row wants.
        fillResults(store, 0, {"HTTP请求"});
        store.planDic["1001"][irc ? "IRC" : "启动"].push_back(record());
        if (ijk) store.planDic["other"]["PSIJKPlayer播放器"].push_back(record());
        store.rtcLogUrl = rtcUrl.toStdString();
        if (rtcSession) store.rtcPlanIdArr = {"1001"};
        QStringList shown;
        for (PlanCellButton b : PlanListCellState::buttons(store, "1001", false))
            shown << planCellButtonText(b);
        // Compared as lists, so the order counts as well as the set: it is the order in which the
        // card shows its buttons.
        QCOMPARE(shown, buttons);
        PlanListView list(store, "iOS", {}, {});
        QStringList widgets;
        for (PlanCellButton b : PlanListCellState::buttons(store, "1001", false)) {
            // Each button the state names has to exist on the card. The null check comes first, as
            // the text is read from the pointer right after.
            QAbstractButton* w = list.cards().front()->button(b);
            QVERIFY(w);
            widgets << w->text();
        }
        QCOMPARE(widgets, buttons);
    }

    // The diagnosis line of a card: in a label of its own under the text
    // (and under the class-time bar), from the store's findings or, while
    // the store has none for the session, from findings computed from its
    // records; in the alert colour when an alert is among the findings; in
    // the card's accessible description. "诊断" follows "心跳分析".
    // The list's style sheet is set before its cards are made and again
    // whenever the theme changes while it is shown: a list made in either
    // theme, and one that lives through a change, paint its top bar and its
    // buttons in the theme of the moment.
    void listStyleFollowsTheTheme() {
        PlanDicObserver store;
        fillResults(store, 3);
        AppConfigBloc config;
        // Without a cross-fade the theme has its final colours as soon as it is changed; a pixel
        // read halfway through a fade would match neither theme.
        ThemeController::instance().setCrossFadeDurationMs(0);
        ThemeController::instance().attach(config);
        // The controller is shared by the whole program, while config is a local. The guard is
        // declared after it and so runs first, on each way out including a failed check.
        auto detach = qScopeGuard([] { ThemeController::instance().detach(); });
        auto check = [](PlanListView& list) {
            const Theme& theme = ThemeController::instance().theme();
            auto* bar = list.findChild<QWidget*>(QStringLiteral("planListTopBar"));
            QVERIFY(bar);
            // A point near the bar's corner, clear of its buttons, shows the plain background.
            QCOMPARE(bar->grab().toImage().pixelColor(2, 2), theme.listTileColor);
            const PlanListCell* card = list.cards().front();
            const std::vector<PlanCellButton> shown = card->shownButtons();
            QAbstractButton* button = shown.empty() ? nullptr : card->button(shown.front());
            QVERIFY(button);
            QCOMPARE(button->palette().color(QPalette::ButtonText), theme.primaryColor);
        };
        config.changeThemeMode(ThemeModeSetting::light);
        // Copied, not bound to a reference, since the next change of mode replaces the
        // controller's theme and the two have to be compared side by side.
        const Theme light = ThemeController::instance().theme();
        config.changeThemeMode(ThemeModeSetting::dark);
        const Theme dark = ThemeController::instance().theme();
        // If the two themes shared these colours, the checks below would pass without showing that
        // the list follows a change.
        QVERIFY(light.listTileColor != dark.listTileColor && light.primaryColor != dark.primaryColor);
        for (bool startDark : {false, true}) {
            config.changeThemeMode(startDark ? ThemeModeSetting::dark : ThemeModeSetting::light);
            PlanListView list(store, "iOS", {}, {});
            list.resize(790, 640);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            check(list);
            // A failed QVERIFY inside the lambda leaves just the lambda. Asking for the failure
            // here ends the test before it goes on with a broken list.
            if (QTest::currentTestFailed()) return;
            config.changeThemeMode(startDark ? ThemeModeSetting::light : ThemeModeSetting::dark);
            // Lets updates that were posted by the change of theme reach the widgets before they
            // are looked at.
            QCoreApplication::processEvents();
            check(list);
            if (QTest::currentTestFailed()) return;
        }
    }

    void diagnosisLineOnCards_data() {
        QTest::addColumn<QString>("findings");  // kinds and severities in the store, or "-" for none
        QTest::addColumn<bool>("classTime");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("alert");
        // Findings are counted per kind and shown in an order of their own: the store has the two
        // silences first, but the switch to the background leads the line. One alert among them is
        // enough for the alert colour.
        QTest::newRow("alert and warnings") << "heartSilence:alert heartSilence:alert background:warning"
                                            << true << "诊断：切到后台 1 · 心跳静默 2" << true;
        QTest::newRow("warnings only, no class time")
            << "logGap:warning ircReconnect:warning newLogSession:warning" << false
            << "诊断：新日志会话 1 · 无日志 1 · IRC重连 1" << false;
        // Notes in the store make the line read as nothing found. The records of this test contain
        // a stretch in the background that would warn, so the row also shows that stored findings
        // are used instead of computed ones, not in addition.
        QTest::newRow("notes are not counted")
            << "background:note heartFailures:note" << true << "诊断：未发现异常" << false;
        QTest::newRow("computed from the records") << "-" << false << "诊断：切到后台 1" << false;
    }
    void diagnosisLineOnCards() {
        QFETCH(QString, findings);
        QFETCH(bool, classTime);
        QFETCH(QString, line);
        QFETCH(bool, alert);
        PlanDicObserver store;
        fillResults(store, 1);
        // In the foreground, then 79 s in the background: a warning when
        // computed.
        const long long t0 = 1710468000000;
        LogItemArr& folder = store.planDic["1001"]["启动"];
        // The app leaves the foreground at 1 s and is back at 80 s, which makes the 79 s; the
        // record at 71 s lies within that stretch. The times count from the same moment that
        // record() uses by default.
        for (const auto& [at, foreground] :
             std::vector<std::pair<long long, bool>>{{0, true}, {1000, false}, {71000, false}, {80000, true}})
            folder.push_back(makeLogItem({.eventId = "e", .isForeground = foreground, .clits = t0 + at}));
        if (classTime) store.planPatternNameDic["1001"] = kPatternWithTime;
        if (findings != "-") {
            // Creating the entry is what matters: once the store has a list for the session, the
            // card takes it. The row with "-" skips this, so the card has to compute its own.
            FindingList& list = store.planFindingsDic["1001"];
            list.clear();
            for (const QString& item : findings.split(' ')) {
                Finding f;
                // Finds the kind whose key equals the part before the colon. The keys come from
                // the code under test, so the table uses the same spelling as the rest of the
                // program.
                for (FindingKind k : kFindingKinds)
                    if (QString::fromUtf8(findingKindKey(k).data(), findingKindKey(k).size()) ==
                        item.section(':', 0, 0))
                        f.kind = k;
                const QString severity = item.section(':', 1);
                f.severity = severity == "alert"     ? FindingSeverity::alert
                             : severity == "warning" ? FindingSeverity::warning
                                                     : FindingSeverity::note;
                list.push_back(f);
            }
        }
        AppConfigBloc config;
        ThemeController::instance().setCrossFadeDurationMs(0);
        ThemeController::instance().attach(config);
        auto detach = qScopeGuard([] { ThemeController::instance().detach(); });
        for (bool dark : {false, true}) {
            config.changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
            QCOMPARE(ThemeController::instance().isDark(), dark);
            PlanListView list(store, "iOS", {}, {});
            list.resize(790, 640);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            PlanListCell* card = list.cards().front();
            QLabel* label = card->diagnosisLabel();
            QVERIFY(label && label->isVisible());
            QCOMPARE(label->text(), line);
            // Checked apart from the colour, so a wrong colour can be told from a wrong count of
            // alerts.
            QCOMPARE(card->diagnosisLine().hasAlert, alert);
            // The card's own text is the session's, without the line.
            QCOMPARE(card->textLabel()->text(), PlanListCellState::cardText(store, "1001"));
            QVERIFY(!card->textLabel()->text().contains(QStringLiteral("诊断")));
            const Theme& theme = ThemeController::instance().theme();
            const QColor expected = alert ? theme.findingAlert : theme.diagnosisLineText;
            // Read from the label's palette, which shows that the colour was chosen; the count of
            // pixels further down shows that it is also what gets painted.
            QCOMPARE(label->palette().color(QPalette::WindowText), expected);
            // If a theme used one colour for both, the comparison before this would say nothing
            // about alerts.
            QVERIFY(theme.findingAlert != theme.diagnosisLineText);
            // Under the text (and the bar at its foot), beside the buttons.
            const QRect text(card->textLabel()->mapTo(card, QPoint(0, 0)), card->textLabel()->size());
            const QRect lineRect(label->mapTo(card, QPoint(0, 0)), label->size());
            QVERIFY(lineRect.top() > text.bottom());
            QCOMPARE(lineRect.left(), text.left());
            // The line may wrap, so its height has to suit the width it got, or its end would be
            // cut off.
            QVERIFY(label->heightForWidth(label->width()) <= lineRect.height());
            QCOMPARE(card->classTimeBar() != nullptr, classTime);
            if (card->classTimeBar()) QVERIFY(lineRect.top() > card->classTimeBar()->geometry().bottom());
            QVERIFY(card->rect().contains(lineRect));
            for (PlanCellButton b : card->shownButtons()) {
                QAbstractButton* button = card->button(b);
                QVERIFY(!QRect(button->mapTo(card, QPoint(0, 0)), button->size()).intersects(lineRect));
            }
            // Painted: some of the line's pixels carry its colour.
            const QImage image = label->grab().toImage();
            int coloured = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // Glyph edges are smoothed into the background, so few pixels have the exact
                    // colour. A distance below 24 in each channel takes in the nearly full ones,
                    // and more than ten of them rule out a chance match.
                    const QColor c = image.pixelColor(x, y);
                    if (std::abs(c.red() - expected.red()) < 24 &&
                        std::abs(c.green() - expected.green()) < 24 &&
                        std::abs(c.blue() - expected.blue()) < 24)
                        ++coloured;
                }
            QVERIFY2(coloured > 10, qPrintable(QString::number(coloured)));
            // For the keyboard and screen readers: the card's description.
            const QString description =
                QAccessible::queryAccessibleInterface(card)->text(QAccessible::Description);
            QVERIFY2(description.startsWith(line), qPrintable(description));
            // With a class time the description goes on after the line with what the bar shows;
            // without one it is the line and nothing more. Comparing with the column checks both
            // ways.
            QCOMPARE(description.size() > line.size(), classTime);
            // "诊断" right under "心跳分析".
            const std::vector<PlanCellButton> shown = card->shownButtons();
            const auto heart = std::find(shown.begin(), shown.end(), PlanCellButton::heartAnalysis);
            // Both conditions are needed before the next line looks at heart + 1, which must not
            // be the end.
            QVERIFY(heart != shown.end() && heart + 1 != shown.end());
            QCOMPARE(*(heart + 1), PlanCellButton::diagnosis);
            QAbstractButton* heartButton = card->button(PlanCellButton::heartAnalysis);
            QAbstractButton* diagnosisButton = card->button(PlanCellButton::diagnosis);
            QCOMPARE(diagnosisButton->text(), QStringLiteral("诊断"));
            QCOMPARE(diagnosisButton->x(), heartButton->x());
            QVERIFY(diagnosisButton->y() > heartButton->geometry().bottom());
            for (PlanCellButton b : shown)
                if (b != PlanCellButton::heartAnalysis && b != PlanCellButton::diagnosis) {
                    // The two buttons share a column, and no other may lie between them in height.
                    // A button at the same height in another column would fail this too.
                    const int y = card->button(b)->y();
                    QVERIFY(y < heartButton->y() || y > diagnosisButton->y());
                }
        }
    }

    // The buttons do what they say: views open through the panel's
    // operations, outside pages through the opener.
    void cardAndTopBarActions() {
        PlanDicObserver store;
        fillResults(store, 1, {"HTTP请求", "启动"});
        store.deviceInfoArr = {"iPhone 13"};
        // Filled in beforehand, so that the click on the heartbeat button can be seen to replace
        // the list and not just to leave it empty.
        store.heartArr = {record()};
        QStringList calls;
        PlanListActions actions;
        actions.openIrcList = [&](std::string id) { calls << "irc " + QString::fromStdString(id); };
        actions.openHeartList = [&] { calls << "heart"; };
        actions.openBusinessLog = [&](std::string id) { calls << "business " + QString::fromStdString(id); };
        actions.openOtherLog = [&] { calls << "other"; };
        actions.openDeviceList = [&] { calls << "devices"; };
        actions.openDiagnosis = [&](std::string id) { calls << "diagnosis " + QString::fromStdString(id); };
        QList<QUrl> opened;
        PlanListServices services;
        services.reportSite = "https://report.example.test";
        // Returning true reports the address as opened. It also keeps the test from starting a
        // browser.
        services.openUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        PlanListView list(store, "iOS", actions, services);
        PlanListCell* card = list.cards().front();
        card->button(PlanCellButton::ircLog)->click();
        card->button(PlanCellButton::heartAnalysis)->click();
        QVERIFY(store.heartArr.empty());  // the session has no heartbeat: an empty list
        card->button(PlanCellButton::diagnosis)->click();
        card->button(PlanCellButton::businessLog)->click();
        list.otherLogButton()->click();
        list.deviceListButton()->click();
        // The callbacks run inside click(), so the list follows the order of the clicks, and each
        // action that takes a session gets the id of its card.
        QCOMPARE(calls,
                 (QStringList{"irc 1001", "heart", "diagnosis 1001", "business 1001", "other", "devices"}));
        card->button(PlanCellButton::learningReport)->click();
        QCOMPARE(opened.size(), 1);
        // The address is put together from the report site in the services, the user id in the
        // store and the card's session id. The user id is the one fillResults sets.
        QCOMPARE(
            opened.front().toString(),
            QStringLiteral("https://report.example.test/watcher/tools/task/index?stuId=20231234&planId=1001"
                           "&clickTab=4&templateId=0"));
    }

    void addressThatCannotOpenWritesADebugLine() {
        PlanDicObserver store;
        fillResults(store, 1);
        PlanListServices services;
        // False reports that nothing could open the address, the case that leads to the debug
        // line.
        services.openUrl = [](const QUrl&) { return false; };
        PlanListView list(store, "iOS", {}, services);
        std::vector<std::string> lines;
        setDebugEnabled(true);
        setDebugSink([&](std::string_view line) { lines.emplace_back(line); });
        list.launchURL(QStringLiteral("https://monitor.example.test/#/livemonitor"));
        // The sink refers to the local vector, so it is removed before that goes out of scope.
        // This happens ahead of the checks, because a failed one returns at once and would leave
        // the sink in place.
        setDebugSink({});
        setDebugEnabled(false);
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(lines.front()),
                 QStringLiteral("Could not launch https://monitor.example.test/#/livemonitor"));
    }

    // A whole-log export that cannot write shows the failure and ends the
    // progress display; one that succeeds shows "导出成功"; both clear a
    // second later.
    void exportDisplay_data() {
        QTest::addColumn<bool>("succeed");
        QTest::addColumn<QString>("text");
        QTest::newRow("written") << true << "导出成功";
        QTest::newRow("no export folder") << false << "导出失败，请重试";
    }
    void exportDisplay() {
        QFETCH(bool, succeed);
        QFETCH(QString, text);
        QTemporaryDir dir;
        // Writes into the temporary folder, which is deleted with everything in it when dir goes
        // out of scope. It is declared after dir and so is gone before it.
        DirectoryExportPlatform directory(dir.path().toStdString());
        NoFolderPlatform noFolder;
        PlanDicObserver store;
        fillResults(store, 1);
        // Gives the export something to write, so that the row that succeeds has a log to save.
        store.logText = makeSharedText("line\n");
        PlanListServices services;
        // The cast is needed for the conditional operator: pointers to two different derived
        // classes have no common type until one of them is turned into the base.
        services.exportPlatform = succeed ? static_cast<ExportPlatform*>(&directory) : &noFolder;
        PlanListView list(store, "iOS", {}, services);
        list.appLogButton()->click();
        // Both platforms answer inside the call, so the export is over when click() returns. The
        // result is 1 after success and 2 after failure, and 0 again once the message has gone.
        QCOMPARE(list.state().exportLoading, 0);
        QCOMPARE(list.state().exportResult, succeed ? 1 : 2);
        QCOMPARE(list.overlayLabel()->text(), text);
        // Three seconds of patience for a message that goes after one, which leaves room for a
        // slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(list.state().exportResult, 0, 3000);
    }

    // The export display is a message over the list on a surface of its own:
    // the theme's overlaySurfaceColor, clearly apart from the cards' colour,
    // with the cards' light shadow under it; it lies inside the list and its
    // text is whole, also when its text or font grows while it shows. In
    // both themes, with a picture of each beside the test program.
    void exportDisplaySurface_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void exportDisplaySurface() {
        QFETCH(bool, dark);
        AppConfigBloc config;
        ThemeController::instance().setCrossFadeDurationMs(0);
        ThemeController::instance().attach(config);
        const auto detach = qScopeGuard([] { ThemeController::instance().detach(); });
        config.changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
        const Theme& theme = ThemeController::instance().theme();
        QCOMPARE(theme.dark, dark);
        // A message over the cards has to stand out from them in either theme, so the two colours
        // must differ by at least 24 of the 255 steps of lightness.
        QVERIFY2(std::abs(theme.overlaySurfaceColor.lightness() - theme.listTileColor.lightness()) >= 24,
                 qPrintable(theme.overlaySurfaceColor.name() + " on " + theme.listTileColor.name()));

        PlanDicObserver store;
        fillResults(store, 3);
        store.planPatternNameDic["1002"] =
            "三分屏\n学科: 数学-第3讲 分数的加减法\n时间: 03/15 19:00-20:00\n主讲：王老师";
        store.logText = makeSharedText("line\n");
        // Keeps the export running until the test answers. A platform that answered at once would
        // skip the running state and its picture.
        HeldFolderPlatform folder;
        PlanListServices services;
        services.exportPlatform = &folder;
        PlanListView list(store, "iOS", {}, services);
        list.resize(790, 640);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The list as it looks before the display appears, taken as the reference for finding the
        // shadow later.
        const QImage without = list.grab().toImage();
        ExportOverlay* overlay = list.exportOverlay();
        QLabel* label = list.overlayLabel();
        QVERIFY(!overlay->isVisible());

        // Declared outside the lambda because the picture that check() takes is the one saved
        // afterwards.
        QImage image;
        auto check = [&](const QString& when) {
            QCoreApplication::processEvents();  // the contents' new size
            // surface() is in the overlay's own coordinates, and adding its position brings it
            // into those of the list. The overlay's geometry also has to hold the shadow, so it is
            // this outer rectangle that is tested against the list.
            const QRect surface = overlay->surface().translated(overlay->pos());
            QVERIFY2(list.rect().contains(overlay->geometry()), qPrintable(when));
            const QRect text(label->mapTo(&list, QPoint(0, 0)), label->size());
            QVERIFY2(surface.contains(text), qPrintable(when));
            // A label that is smaller than its size hint would cut its text. This is what catches
            // a display that keeps its old size when the text or the font grows.
            const QSize wanted = label->sizeHint();
            QVERIFY2(text.width() >= wanted.width() && text.height() >= wanted.height(),
                     qPrintable(when + QString(": %1x%2 for %3x%4")
                                           .arg(text.width())
                                           .arg(text.height())
                                           .arg(wanted.width())
                                           .arg(wanted.height())));
            // The surface in its own colour, where no text is.
            image = list.grab().toImage();
            // One radius in from the left is past the rounded corner, and four pixels down is
            // still above the text, so the plain surface colour is expected there.
            const QPoint inside(surface.left() + ExportOverlay::kRadius, surface.top() + 4);
            QCOMPARE(image.pixelColor(inside).rgb(), theme.overlaySurfaceColor.rgb());
            // The shadow just under the surface darkens or tints what lies
            // there without the display.
            const QPoint under(surface.center().x(), surface.bottom() + 2);
            QVERIFY2(image.pixelColor(under) != without.pixelColor(under), qPrintable(when));
        };
        // Running, with the busy bar; then the failure, the longest message.
        list.appLogButton()->click();
        // Shows that the export reached the platform and waits for the folder; the call further
        // down needs the callback to be set.
        QVERIFY(folder.held);
        QVERIFY(overlay->isVisible());
        QCOMPARE(label->text(), QString("导出中，请稍后..."));
        const QDir out(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT));
        const QString themeName = dark ? "dark" : "light";
        check("running");
        QVERIFY(image.save(out.filePath(QStringLiteral("export-running-%1.png").arg(themeName))));
        // Ends the waiting export with a failure, inside this call. The display stays and changes
        // its text, and that is the change of size the next check is about.
        folder.held(std::nullopt, "no desktop");
        QCOMPARE(label->text(), QString("导出失败，请重试"));
        check("failed");
        QVERIFY(image.save(out.filePath(QStringLiteral("export-failed-%1.png").arg(themeName))));
        // A larger font while it shows (a new family or size).
        label->setFont(pixelFont(30, true));
        check("larger font");
    }

    // Hundreds of sessions: the first cards at once, the rest in later turns
    // of the event loop; a tap on a card groups its interactions.
    // The panel's operations push the pages over it, under the app's path;
    // views still to come push a placeholder with their title.
    void panelPushesPages() {
        m_bloc->add(InputParsePressEvent{"20231234", "20240315"});
        // The stores of the other app are filled here, and those of the first stay empty. A panel
        // that looked at the wrong ones would have no list to click on.
        fillResults(m_holder.planDicObserverIOSSl, 1, {"HTTP请求", "启动"});
        m_holder.planDicObserverIOSSl.deviceInfoArr = {"iPhone 13"};
        DeskPlanInfoPanelSl panel(*m_bloc, m_nav, {});
        // One tab, since the Android store of this app has no results.
        QCOMPARE(panel.view().tabs, QStringList{"iOS"});
        PlanListView* list = panel.lists().front();
        PlanListCell* card = list->cards().front();
        // Each click makes the page at once; the navigator notes its path and title and deletes
        // it, so no page is left over the list for the next click.
        card->button(PlanCellButton::heartAnalysis)->click();
        card->button(PlanCellButton::ircLog)->click();
        card->button(PlanCellButton::businessLog)->click();
        list->otherLogButton()->click();
        list->deviceListButton()->click();
        card->button(PlanCellButton::diagnosis)->click();
        // The same paths as for the other app but under this app's own root, which the panel has
        // to put in front.
        QCOMPARE(m_nav.log, (QStringList{"push /log_parse_sl/heart_list", "push /log_parse_sl/irc_list",
                                         "push /log_parse_sl/business_log", "push /log_parse_sl/other_log",
                                         "push /log_parse_sl/device_list", "push /log_parse_sl/diagnosis"}));
        // Read from real pages, so these show that the page behind each path is of the right class
        // and that those for one session carry its id.
        QCOMPARE(m_nav.pageTitles, (QStringList{"HeartListView 心跳分析", "IrcListView irc日志",
                                                "MoreFunctionNavigationView 场次1001业务日志分析",
                                                "OtherLogNavigationView 其他日志", "DeviceListView 设备列表",
                                                "DiagnosisPage 场次1001诊断"}));
    }

    // Every control of the list reads as it shows; a card exposes its text.
    void accessibleNamesAndKeys() {
        PlanDicObserver store;
        fillResults(store, 1, {"HTTP请求", "启动"});
        store.deviceInfoArr = {"iPhone 13"};
        // Needed for the RTC button: without an address the top bar leaves it out, and the first
        // check in the loop would fail.
        store.rtcLogUrl = "http://x/rtc.zip";
        QStringList calls;
        PlanListActions actions;
        actions.openIrcList = [&](std::string) { calls << "irc"; };
        PlanListView list(store, "iOS", actions, {});
        list.resize(700, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        std::vector<std::pair<QAbstractButton*, QString>> controls{
            {list.otherLogButton(), "其他日志"},
            {list.deviceListButton(), "设备列表"},
            {list.appLogButton(), "App日志"},
            {list.rtcLogButton(), "RTC日志"},
        };
        PlanListCell* card = list.cards().front();
        for (PlanCellButton b : card->shownButtons())
            controls.emplace_back(card->button(b), planCellButtonText(b));
        for (const auto& [button, name] : controls) {
            // The pointer is tested before it is used, as most of the top bar's buttons depend on
            // what the store holds. The name is the message, so a failure tells which button it
            // was.
            QVERIFY2(button, qPrintable(name));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            QVERIFY(iface);
            QCOMPARE(iface->text(QAccessible::Name), name);
            QCOMPARE(iface->role(), QAccessible::Button);
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
        }
        QAccessibleInterface* cardIface = QAccessible::queryAccessibleInterface(card);
        // A card is reachable with the Tab key and is named by its whole text, so a screen reader
        // says what the label shows.
        QCOMPARE(cardIface->text(QAccessible::Name), PlanListCellState::cardText(store, "1001"));
        QVERIFY(card->focusPolicy() & Qt::TabFocus);
        // Space on a focused button presses it.
        card->button(PlanCellButton::ircLog)->setFocus();
        QTest::keyClick(card->button(PlanCellButton::ircLog), Qt::Key_Space);
        QCOMPARE(calls, QStringList{"irc"});
    }

    // The panel with its session lists in both themes, as PNGs beside the
    // test program (kept by CI), with the page background where no card is.
    void screenshots_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void screenshots() {
        QFETCH(bool, dark);
        AppConfigBloc config;
        ThemeController::instance().setCrossFadeDurationMs(0);
        ThemeController::instance().attach(config);
        config.changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
        m_bloc->add(InputParsePressEvent{"20231234", "20240315"});
        fillResults(m_holder.planDicObserverIOS, 2, {"HTTP请求", "启动"});
        // A full card for the picture: class-time bar, device line and several buttons, beside a
        // second one that has little.
        m_holder.planDicObserverIOS.planPatternNameDic["1001"] =
            "半身3v3\n学科: 数学-第3讲 分数的加减法\n时间: 03/15 19:00-20:00\n主讲：王老师";
        m_holder.planDicObserverIOS.metadataDic["1001"] = kMetadataReply;
        m_holder.planDicObserverIOS.planDeviceDic["1001"] = {"iPhone 12 (iOS 15.7.9) app版本6.18.0"};
        m_holder.planDicObserverIOS.deviceInfoArr = {"iPhone 12"};
        // Adds the second tab, so the pictures show the tab bar as well. The iOS page is the one
        // in view.
        fillResults(m_holder.planDicObserverAndriod, 1);
        {
            // The block ends the panel before the theme controller is detached from its config.
            DeskPlanInfoPanel panel(*m_bloc, m_nav, {});
            panel.resize(790, 690);
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            const QImage image = panel.grab().toImage();
            const QString path = QDir(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT))
                                     .filePath(QStringLiteral("panel-%1.png").arg(dark ? "dark" : "light"));
            QVERIFY(image.save(path));
            // The middle of the bottom edge, five pixels up. Two cards don't reach that far in a
            // panel of this height, so the page background has to show.
            const QColor corner = image.pixelColor(image.width() / 2, image.height() - 5);
            QCOMPARE(corner.rgb(), ThemeController::instance().theme().pageBackground.rgb());
        }
        ThemeController::instance().detach();
    }

    void manySessionsBuildInBatches() {
        PlanDicObserver store;
        fillResults(store, 500);
        PlanListView list(store, "iOS", {}, {});
        // Read before the event loop turns: just the first batch is there, and the rest is counted
        // as pending. Opening a long list stays quick this way.
        QCOMPARE(static_cast<int>(list.cards().size()), PlanListView::kFirstBatch);
        QVERIFY(list.pendingCards() > 0);
        QTRY_COMPARE(list.pendingCards(), 0);
        QCOMPARE(list.cards().size(), std::size_t(500));
        // The ids start at 1001, so the last of 500 is 1001 + 499 = 1500.
        QCOMPARE(list.cards().back()->planId(), std::string("1500"));
        // Laid out top to bottom in session order, across the batches.
        list.resize(700, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        int previousBottom = -1;
        for (std::size_t i = 0; i < list.cards().size(); ++i) {
            PlanListCell* card = list.cards()[i];
            // The batches have to be appended in the order of the sessions; a batch that came in
            // at the wrong place would show as a wrong id here.
            QCOMPARE(card->planId(), std::to_string(1001 + i));
            const QRect r(card->mapTo(&list, QPoint(0, 0)), card->size());
            // The first card is measured against -1, so it may start at the very top. QRect's
            // bottom is the last row inside the rectangle, so neighbours that touch also pass.
            QVERIFY2(r.top() >= previousBottom,
                     qPrintable(QString("card %1 overlaps the one before").arg(i)));
            QVERIFY(r.height() > 0);
            previousBottom = r.bottom();
        }
    }

    // Odd store content renders, and the window stays usable.
    void oddSessionsRender_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("session whose folders are empty") << 0;
        QTest::newRow("session without folders") << 1;
        QTest::newRow("100 KB pattern text") << 2;
        QTest::newRow("100 KB device line") << 3;
        QTest::newRow("100 KB text in one word") << 4;
    }
    void oddSessionsRender() {
        QFETCH(int, kind);
        PlanDicObserver store;
        fillResults(store, 1);
        switch (kind) {
            case 0:
                // Clears the records but keeps the folder's key, so the session has folders with
                // nothing in them.
                store.planDic["1001"]["IRC"].clear();
                // The index operator inserts an empty folder when there is none; the statement is
                // there for that effect alone.
                store.planDic["1001"]["HTTP请求"];
                break;
            case 1:
                // The session's key stays with no folder under it, and it still has to get its
                // card.
                store.planDic["1001"] = {};
                break;
            case 2: {
                // The size is counted in bytes of UTF-8, where each of these Chinese characters
                // takes three. The text has spaces and can wrap, unlike the unbroken runs in the
                // two cases below.
                std::string big;
                while (big.size() < 100 * 1024) big += "学科: 数学-第3讲 分数的加减法 ";
                store.planPatternNameDic["1001"] = big;
                break;
            }
            case 3:
                store.planDeviceDic["1001"] = {std::string(100 * 1024, 'd')};
                break;
            case 4:
                // One word without a place to break. If it set the label's width, the card would
                // grow far past the list and push its buttons out of reach.
                store.planPatternNameDic["1001"] = std::string(100 * 1024, 'w');
                break;
        }
        // The store was changed again after fillResults had announced its own changes, so this is
        // announced too, before the list reads it.
        store.markContentChanged();
        PlanListView list(store, "iOS", {}, {});
        list.resize(790, 640);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.cards().size(), std::size_t(1));
        PlanListCell* card = list.cards().front();
        // The long text is kept whole in the label and not shortened on the way, even where it
        // can't be seen at once.
        QCOMPARE(card->textLabel()->text(), PlanListCellState::cardText(store, "1001"));
        QVERIFY(!list.grab().isNull());
        // The card stays within the list's width: its buttons are reachable.
        QVERIFY(card->textLabel()->width() < list.width());
        for (PlanCellButton b : card->shownButtons()) {
            QAbstractButton* button = card->button(b);
            // The button's top left corner has to be inside the list and its right edge within the
            // width. Its bottom isn't checked, as a very tall card may reach below the window and
            // be scrolled.
            const QRect r(button->mapTo(&list, QPoint(0, 0)), button->size());
            QVERIFY2(list.rect().contains(r.topLeft()) && r.right() <= list.width(),
                     qPrintable(button->text()));
        }
    }

    // A card's text is measured once per width; the measure must still follow
    // the width and the font.
    void cardTextHeightFollowsWidthAndFont() {
        PlanDicObserver store;
        fillResults(store, 1);
        store.planPatternNameDic["1001"] =
            "三分屏\n学科: 英语-Unit 5 What's the matter? A rather long lesson title that wraps";
        PlanListView list(store, "iOS", {}, {});
        QLabel* text = list.cards().front()->textLabel();
        // The title fits at 900 pixels and wraps at 120, so the narrow height has to be the larger
        // one.
        const int wide = text->heightForWidth(900);
        const int narrow = text->heightForWidth(120);
        QVERIFY2(narrow > wide, qPrintable(QString("%1 vs %2").arg(narrow).arg(wide)));
        // Asks again for the first width after another was measured in between. A stored height
        // that ignored its width would give back the narrow one.
        QCOMPARE(text->heightForWidth(900), wide);
        QFont bigger = text->font();
        // Doubling works on a size in pixels, which the label's font has to be set by; pixelSize()
        // is -1 for a font given in points.
        bigger.setPixelSize(bigger.pixelSize() * 2);
        text->setFont(bigger);
        // The width is one that was measured before, so a stored height has to be dropped when the
        // font changes.
        QVERIFY(text->heightForWidth(900) > wide);
    }
};

QTEST_MAIN(PlanPanelTest)
#include "plan_panel_test.moc"
