// The heartbeat analysis page: its logic (filters, counts, slot rules per
// platform, the Android forms, lifecycle records, row texts) driven through
// HeartListViewState with tables of cases; the timeline's logic (ticks,
// report interval, silences, merged marks, hit tests, the row a report leads
// to) through HeartTimelineState; the list model under
// QAbstractItemModelTester; and the page itself through its widgets: filter
// buttons, the timeline strip (click, hover, keys), the text pane, copying,
// the back control, accessibility, bad input, theme changes and screenshots
// in each theme.

#include "ui/views/heart_list_view.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolTip>

#include "ui/settings/settings_common.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/views/heart_list_delegate.h"
#include "ui/views/heart_list_model.h"
#include "ui/views/list_with_text_pane.h"
#include "utils/time_text.h"

// Drives the heartbeat page from the bottom up. Small builders make log records, fillStore files
// them in a PlanDicObserver, and the tests read the result back through the logic classes, the
// list model or a shown page. Most cases come from tables: a slot ending in _data fills the rows
// and the slot of the same name fetches them one at a time. The config, the navigator and the
// theme controller are shared by all tests and put back before each, while stores and pages are
// local to a test. Expected texts hold times in Asia/Shanghai, so the time zone has to be set
// before anything is formatted. This declaration lets a LogItemPtr travel in a table column.
Q_DECLARE_METATYPE(pellomar::LogItemPtr)

using namespace pellomar;

namespace {

// The url a record gets unless the case sets another. lifecycle() empties it, as does one record
// of badInput, while the controller records built with makeRecord directly keep it, so the url
// alone does not tell the two kinds of record apart here.
constexpr const char* kHeartUrl = "https://api.example/v1/student/duration/push";
// Has to stay equal to the planId inside the default paramsJson and to the plan fillStore asks
// for. Android reports are filed and looked up under this id, so changing one place alone would
// separate the records from the plan that is analysed.
constexpr const char* kPlan = "1001";
// 2024-03-15 19:00:00 in Asia/Shanghai (the tests' TZ).
constexpr std::int64_t kT0 = 1710500400000;

// What a record of the test stores is made of.
struct RecordFields {
    std::string eventId;
    std::string logtype;
    // With the defaults left alone a record is a live one in the foreground, stamped kT0, with no
    // log type. On an Android page that combination is listed under the third filter, which
    // matters for cases that name only a few fields.
    bool foreground = true;
    bool playback = false;
    std::int64_t clits = kT0;
    std::string attachment;
    std::string response;
    // Has to be the text of a JSON object, because makeRecord parses it and takes the result as an
    // object. A record without parameters therefore passes "{}" and not an empty string.
    std::string paramsJson = R"({"planId":"1001"})";
    std::string url = kHeartUrl;
};

// A record that owns its texts, as a decoded one shares its log text.
LogItemPtr makeRecord(const RecordFields& fields) {
    // Keeps the texts and the parsed parameters of one record together in a single heap block, so
    // that one shared pointer keeps alive everything the log item is built from.
    struct Owned {
        RecordFields fields;
        json::object params;
    };
    // The copy is made before anything is taken from it. Callers pass a braced temporary that is
    // gone at the end of their statement, so a pointer into `fields` would dangle; what is handed
    // on below is read from the heap copy instead.
    auto owned = std::make_shared<const Owned>(Owned{fields, json::parse(fields.paramsJson).as_object()});
    const RecordFields& s = owned->fields;
    // The parameters go in as a plain pointer into the owner, which is why the owner itself is
    // passed as the second argument. Dropping that argument would destroy the block when this
    // function returns and leave the pointer behind.
    return makeLogItem({.eventId = s.eventId,
                        .attachment = s.attachment,
                        .isForeground = s.foreground,
                        .isPlayback = s.playback,
                        .clits = s.clits,
                        .logtype = s.logtype,
                        .url = s.url,
                        .response = s.response,
                        .params = &owned->params},
                       owned);
}

// On iOS the outcome is carried by the event id; the log type stays empty. The response body
// changes along with it so that texts look plausible, but the rows of slotRules tell the two apart
// under the success and failure filters without naming a log type.
LogItemPtr iosHeart(bool success, bool foreground, std::int64_t clits) {
    return makeRecord({.eventId = success ? "DVHttpResponseSuccessfulData" : "DVHttpResponseFailureData",
                       .foreground = foreground,
                       .clits = clits,
                       .response = success ? R"({"code":0})" : R"({"code":500})"});
}

// On Android both outcomes share one event id and differ in the log type, pmSuccess or pmError.
// Read on an iOS page such a record is expected to be an ordinary status line and to get no tick,
// which slotRules and timelineState both check.
LogItemPtr androidHeart(bool success, bool foreground, std::int64_t clits, bool playback = false) {
    return makeRecord({.eventId = "debug_http_response_log_v1",
                       .logtype = success ? "pmSuccess" : "pmError",
                       .foreground = foreground,
                       .playback = playback,
                       .clits = clits,
                       .response = success ? R"({"code":0})" : R"({"code":500,"msg":"超时"})"});
}

// A live-controller lifecycle record: no log type, in the foreground.
LogItemPtr lifecycle(std::int64_t clits) {
    // Because it has no log type and keeps the default foreground flag, an Android page lists this
    // record under its third filter too. Tests that fill an Android store therefore expect one row
    // more there than the button's number: three rows beside a count of 2 in fillAndroid.
    return makeRecord({.eventId = "DVLiveBaseRoomControllerInit",
                       .clits = clits,
                       .attachment = "直播间控制器创建",
                       .paramsJson = "{}",
                       .url = ""});
}

// A store the way a session card leaves it before it pushes the page: the
// session's reports and lifecycle records analysed, heartArr set.
void fillStore(PlanDicObserver& store, const QString& platform, const LogItemArr& reports,
               const LogItemArr& lifecycles = {}) {
    // Only the exact word "Android" takes the Android path. Any other platform name files its
    // reports the way iOS does, so a test can hand in an unknown platform without a special case.
    const bool android = platform == QLatin1String("Android");
    // Android reports go under the plan's own key, the others under "other". The iOS counts still
    // have to come out for kPlan, so the tests on iOS stores also cover finding reports that are
    // not filed by plan.
    store.planDic[android ? kPlan : "other"]["HTTP请求"] = reports;
    // Indexing the map creates the entry, so the test for emptiness keeps a session without
    // lifecycle records free of an empty group.
    if (!lifecycles.empty()) store.planDic[kPlan]["直播控制器生命周期"] = lifecycles;
    // The analysis for the plan and platform runs first, then its list is read back and placed in
    // heartArr. stateIsASnapshot later clears both the store's data and this list to show that an
    // open page depends on neither.
    store.getHeartCount(kPlan, platform.toStdString());
    store.heartArr = store.getHeartArr(kPlan);
}

// Android: two foreground failures, one background failure, one foreground
// and one background success (played back), and a lifecycle record first.
void fillAndroid(PlanDicObserver& store) {
    // The records come out in time order, so tests can name them by index: 0 is the lifecycle
    // record, 1 and 4 the foreground failures, 2 the foreground success, 3 the background failure
    // and 5 the background success. Inserting a record or moving a time shifts these indices and
    // breaks the positions expected in androidFailureFilters.
    fillStore(store, "Android",
              {androidHeart(false, true, kT0 + 30000), androidHeart(true, true, kT0 + 60000),
               androidHeart(false, false, kT0 + 90000), androidHeart(false, true, kT0 + 120000),
               androidHeart(true, false, kT0 + 150000, true)},
              {lifecycle(kT0)});
}

// iOS: two foreground successes, a foreground and a background failure, and
// a lifecycle record first.
void fillIos(PlanDicObserver& store) {
    // Gives counts of 2, 1, 0 and 1 for the four narrow filters. There is deliberately room for an
    // empty one: no background success exists, so the fourth filter shows a page with nothing
    // listed while the others have rows.
    fillStore(store, "iOS",
              {iosHeart(true, true, kT0 + 1000), iosHeart(true, true, kT0 + 2000),
               iosHeart(false, true, kT0 + 3000), iosHeart(false, false, kT0 + 4000)},
              {lifecycle(kT0)});
}

// The shape a word of describe() stands for.
HeartRowShape shapeOf(const QString& word) {
    // The counterpart of describe() for row heights. "cell:Android+detail" yields a card with both
    // a params line and a detail line, "cell:iOS+detail" one with the detail line alone, and
    // "status" the default shape with neither. The word "-" must not be passed, since a skipped
    // slot has no row and would be read as a card here.
    if (word == QLatin1String("status")) return {};
    return {.heartCell = true,
            .paramsLine = word.startsWith(QLatin1String("cell:Android")),
            .detailLine = word.endsWith(QLatin1String("+detail"))};
}

// Reports for the timeline tables: one letter per record, S / F a success /
// failure in the foreground, s / f in the background, L a lifecycle record;
// `seconds` after kT0 each.
LogItemArr timelineRecords(const QString& kinds, const QList<int>& seconds, HeartPlatform platform) {
    // Index i of `kinds` pairs with index i of `seconds`. QList::value gives 0 past the end, so a
    // list that is too short puts the remaining records at kT0 instead of reading out of bounds.
    LogItemArr list;
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const QChar k = kinds[i];
        const std::int64_t clits = kT0 + 1000LL * seconds.value(i);
        // A lifecycle record takes a place in the list although it gets no tick, so tick numbers
        // and record numbers drift apart after it: in "SLSSS" the second tick belongs to record 2.
        if (k == QLatin1Char('L')) {
            list.push_back(lifecycle(clits));
            continue;
        }
        // The letter gives the outcome and its case the foreground. For 'f' toUpper() yields 'F',
        // so it is no success, and isUpper() is false, so it is in the background. Letters other
        // than S and L would come out as failures.
        const bool success = k.toUpper() == QLatin1Char('S');
        const bool foreground = k.isUpper();
        list.push_back(platform == HeartPlatform::android ? androidHeart(success, foreground, clits)
                                                          : iosHeart(success, foreground, clits));
    }
    return list;
}

// Ticks as "x:R" with R the role (S success, F failure), lower case when
// hollow: "0:S 0.5:f 1:F".
QString describeTicks(const HeartTimelineState& state) {
    // Four significant digits keep the expected strings short: a report 10 s into a span of 70 s
    // is 0.142857 and prints as 0.1429, while whole numbers print as plain 0 and 1. A state
    // without ticks gives an empty string.
    QStringList parts;
    for (const HeartTick& t : state.ticks()) {
        QString role = t.role == HeartTickRole::failure ? "F" : "S";
        if (!t.filled) role = role.toLower();
        parts << QString::number(t.x, 'g', 4) + ":" + role;
    }
    return parts.join(' ');
}

// Stands in for the application's navigation: each call is written down as a word and nothing else
// happens, so a test can compare the whole history at once. The log grows until init() clears it.
class RecordingNavigator : public Navigator {
  public:
    void go(const QString& path) override { log << "go " + path; }
    void push(const QString& path) override { log << "push " + path; }
    void pop() override { log << "pop"; }
    QString location() const override { return "/log_parse_dv"; }
    QStringList log;
};

// A slot as a short word for the tables: "-" (skipped), "status",
// "cell:iOS", "cell:Android", with "+detail" when the detail line follows.
QString describe(const std::optional<HeartSlot>& slot) {
    // Emptiness is tested before the slot is read. A status line returns early, so its form and
    // detail flag do not show in the word; "+detail" appears on cards alone.
    if (!slot) return "-";
    if (slot->kind == HeartSlotKind::statusLine) return "status";
    QString s = slot->form == HeartPlatform::android ? "cell:Android" : "cell:iOS";
    if (slot->detailLine) s += "+detail";
    return s;
}

// Asks for the slot of one record under filters 0 to 4 in turn, so the position of a word is the
// number of the filter. "cell:iOS - - cell:iOS -" says that the record is listed under filters 0
// and 3.
QString describeAll(const LogItemPtr& record, HeartPlatform platform) {
    QStringList parts;
    for (int f = 0; f < HeartListViewState::kFilterCount; ++f)
        parts << describe(HeartListViewState::slotFor(*record, platform, f));
    return parts.join(' ');
}

// Accepts a string when each high surrogate is followed by a low one and no low one stands alone.
// The replacement character is refused as well, because decoding UTF-8 that was cut inside a
// character puts one there, and that is the damage the cutting tests look for.
bool isValidUtf16(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate()) {
            // The length is tested before the next unit is read, so a high surrogate at the very
            // end counts as broken. After a good pair the extra step skips its second half, which
            // would otherwise be taken for a stray low surrogate.
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (s[i].isLowSurrogate() || s[i] == QChar::ReplacementCharacter) {
            return false;
        }
    }
    return true;
}

// Pixels of `image` inside `area` within `tolerance` of `color`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 40) {
    // Counts a pixel when red, green and blue each differ by less than the tolerance, so a
    // tolerance of 4 lets through differences of up to 3. The area is first clipped to the image;
    // a rectangle wholly outside leaves nothing to loop over and gives 0. Alpha is not compared.
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) < tolerance &&
                std::abs(c.green() - color.green()) < tolerance &&
                std::abs(c.blue() - color.blue()) < tolerance)
                ++n;
        }
    return n;
}

}  // namespace

// The test class. Qt Test calls each private slot in the order declared, once per row when a table
// belongs to it, with init() before each run. The slots go from pure logic to the model and then
// to shown pages, so the first failure in a run tends to point at the lowest layer that broke.
class HeartListViewTest : public QObject {
    Q_OBJECT

  private:
    // The theme controller is attached to this object from initTestCase to cleanupTestCase. It is
    // a member so that it outlives that attachment; a local config would be gone while the
    // controller still followed it.
    AppConfigBloc m_config;
    // Each page is constructed with this one navigator, so calls from any page end up in the same
    // log. backPops compares the full log and relies on init() having emptied it.
    RecordingNavigator m_nav;

    // Switches through the config, as a user's setting would, and checks that the controller
    // followed at once. A failing QCOMPARE leaves this helper but not the slot that called it, so
    // the calling test is marked as failed and still runs on.
    void useTheme(bool dark) {
        m_config.changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
        QCOMPARE(ThemeController::instance().isDark(), dark);
    }

  private slots:
    void initTestCase() {
        // The zone is set before the time helpers are told to take it up. In another order, or
        // without it, kT0 would not read 19:00:00 and nearly all expected texts would fail on
        // machines in other zones.
        qputenv("TZ", "Asia/Shanghai");
        localTimeZoneChanged();
        loadApplicationFonts();
        // With a cross-fade, colours would pass through values in between after a switch.
        // followsThemeChanges and screenshot read palettes and pixels right after useTheme(), so
        // the change has to be complete when it returns.
        ThemeController::instance().setCrossFadeDurationMs(0);
        // A fixed answer for the system's own dark mode keeps the desktop setting of the machine
        // out of the results. It is in place before the controller is attached below.
        ThemeController::instance().setSystemDarkProbe([] { return false; });
        ThemeController::instance().attach(m_config);
    }
    // Runs once after the last test, while m_config still exists, and ends the controller's tie to
    // it before the test object is destroyed.
    void cleanupTestCase() { ThemeController::instance().detach(); }
    // Runs before each test and before each row of a table. A dark row of screenshot leaves the
    // dark theme behind, so without this the next row or test would start in whatever theme was
    // used last.
    void init() {
        m_nav.log.clear();
        useTheme(false);
    }

    // ---- HeartListViewState ----

    void filterCounts_data() {
        QTest::addColumn<QString>("platform");
        // Chooses the store: 0 leaves it empty, 1 calls fillIos and 2 calls fillAndroid. It is
        // separate from the platform name, which goes to the state object.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("listed");  // slots under "全部"
        QTest::newRow("empty") << "iOS" << 0
                               << QStringList{"全部 0", "前台成功 0", "前台失败 0", "后台成功 0",
                                              "后台失败 0"}
                               << 0;
        // The five records of fillIos include one lifecycle record. It takes a row under the first
        // filter but is in no count, hence 4 in the title and 5 listed; the other four numbers, 2,
        // 1, 0 and 1, add up to the 4.
        QTest::newRow("iOS") << "iOS" << 1
                             << QStringList{"全部 4", "前台成功 2", "前台失败 1", "后台成功 0", "后台失败 1"}
                             << 5;
        // The lifecycle record is listed but counted nowhere, so "全部" says 5
        // beside six rows.
        QTest::newRow("Android") << "Android" << 2
                                 << QStringList{"全部 5", "前台成功 1", "前台失败 2", "后台成功 1",
                                                "后台失败 1"}
                                 << 6;
    }
    void filterCounts() {
        QFETCH(QString, platform);
        QFETCH(int, which);
        QFETCH(QStringList, titles);
        QFETCH(int, listed);
        PlanDicObserver store;
        if (which == 1) fillIos(store);
        if (which == 2) fillAndroid(store);
        HeartListViewState state(store, platform);
        QCOMPARE(state.selectedIndex(), 0);
        QStringList shown;
        for (int i = 0; i < HeartListViewState::kFilterCount; ++i) shown << state.filterTitle(i);
        QCOMPARE(shown, titles);
        QCOMPARE(int(state.listed().size()), listed);
        // Valid filters are 0 to 4. An index past either end is refused with false and must leave
        // the current selection alone, so a caller can pass a bad index without losing the list it
        // shows.
        QVERIFY(!state.selectFilter(5));
        QVERIFY(!state.selectFilter(-1));
        QCOMPARE(state.selectedIndex(), 0);
    }

    // What each filter makes of one record, per platform: the five filters
    // left to right.
    void slotRules_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<LogItemPtr>("record");
        // Five words in the order of the buttons: everything, foreground success, foreground
        // failure, background success, background failure. A report fills exactly the first and
        // one of the other four, so "cell:iOS - cell:iOS+detail - -" is a foreground failure whose
        // detail line shows only under the narrow filter.
        QTest::addColumn<QString>("expected");
        QTest::newRow("iOS success fg") << "iOS" << iosHeart(true, true, kT0) << "cell:iOS cell:iOS - - -";
        QTest::newRow("iOS success bg") << "iOS" << iosHeart(true, false, kT0) << "cell:iOS - - cell:iOS -";
        QTest::newRow("iOS failure fg")
            << "iOS" << iosHeart(false, true, kT0) << "cell:iOS - cell:iOS+detail - -";
        QTest::newRow("iOS failure bg")
            << "iOS" << iosHeart(false, false, kT0) << "cell:iOS - - - cell:iOS+detail";
        // On iOS a record that is no report stays out of the four narrow filters. The Android rows
        // further down differ: there the same record is also listed among the failures.
        QTest::newRow("iOS lifecycle") << "iOS" << lifecycle(kT0) << "status - - - -";
        // An Android report read on an iOS page is no heartbeat there.
        QTest::newRow("iOS page, Android record")
            << "iOS" << androidHeart(true, true, kT0) << "status - - - -";
        QTest::newRow("Android success fg")
            << "Android" << androidHeart(true, true, kT0) << "cell:Android cell:Android - - -";
        QTest::newRow("Android success bg")
            << "Android" << androidHeart(true, false, kT0, true) << "cell:Android - - cell:Android -";
        // Filter 2 draws the card in the iOS form.
        QTest::newRow("Android failure fg")
            << "Android" << androidHeart(false, true, kT0) << "cell:Android - cell:iOS+detail - -";
        QTest::newRow("Android failure bg")
            << "Android" << androidHeart(false, false, kT0) << "cell:Android - - - cell:Android+detail";
        // No log type and in the foreground: listed under "前台失败" as well.
        QTest::newRow("Android lifecycle") << "Android" << lifecycle(kT0) << "status - cell:iOS+detail - -";
        // The background twin of the row above: without a log type it joins the failures of its
        // own side, here the last filter, and is drawn there in the Android form with a detail
        // line. The foreground one is drawn in the iOS form.
        QTest::newRow("Android lifecycle bg")
            << "Android" << makeRecord({.eventId = "DVLiveBaseRoomControllerDealloc", .foreground = false})
            << "status - - - cell:Android+detail";
        // An unknown platform lists nothing, not even under the first filter, whatever kind of
        // record it meets. badInput checks the same on a whole page with a store full of Android
        // records.
        QTest::newRow("other platform") << "Web" << iosHeart(true, true, kT0) << "- - - - -";
        QTest::newRow("empty platform") << "" << androidHeart(true, true, kT0) << "- - - - -";
    }
    void slotRules() {
        QFETCH(QString, platform);
        QFETCH(LogItemPtr, record);
        QFETCH(QString, expected);
        QCOMPARE(describeAll(record, heartPlatformOf(platform)), expected);
    }

    // The edge case engineers meet most: Android, two foreground failures and
    // one background failure, with a lifecycle record in the session.
    void androidFailureFilters() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListViewState state(store, "Android");
        QVERIFY(state.selectFilter(2));
        QCOMPARE(state.filterTitle(2), QString("前台失败 2"));
        // The two foreground failures and, uncounted, the lifecycle record.
        QCOMPARE(int(state.listed().size()), 3);
        const std::vector<int> positions = [&] {
            std::vector<int> v;
            for (const HeartSlot& s : state.listed()) v.push_back(s.record);
            return v;
        }();
        // Record 0 is the lifecycle record and 1 and 4 are the failures at 30 and 120 seconds.
        // Record 3 is also a failure but in the background, and so belongs to the last filter.
        QCOMPARE(positions, (std::vector<int>{0, 1, 4}));
        for (const HeartSlot& s : state.listed()) {
            QCOMPARE(s.form, HeartPlatform::iOS);
            QVERIFY(s.detailLine);
            // Drawn in the iOS form, an Android report always reads "失败".
            const HeartListCell cell = HeartListCell::make(*(*state.records())[s.record], s.form);
            // The iOS form has no playback word and no params line, so both texts must be empty
            // although the record has parameters. A delegate that drew them anyway would need more
            // room than the row shape checked below gives it.
            QCOMPARE(cell.status, QString("失败"));
            QVERIFY(cell.playback.isEmpty());
            QVERIFY(cell.params.isEmpty());
        }
        for (const HeartSlot& s : state.listed())
            QCOMPARE(HeartRowShape::of(s),
                     (HeartRowShape{.heartCell = true, .paramsLine = false, .detailLine = true}));
        QVERIFY(state.selectFilter(4));
        QCOMPARE(state.filterTitle(4), QString("后台失败 1"));
        QCOMPARE(int(state.listed().size()), 1);
        // The background failure at 90 seconds. The lifecycle record is in the foreground and so
        // does not join it: this filter's count and its number of rows agree, unlike those of the
        // foreground one.
        QCOMPARE(state.listed()[0].record, 3);
        QCOMPARE(state.listed()[0].form, HeartPlatform::android);
        QCOMPARE(HeartRowShape::of(state.listed()[0]),
                 (HeartRowShape{.heartCell = true, .paramsLine = true, .detailLine = true}));
    }

    void cellTexts_data() {
        QTest::addColumn<LogItemPtr>("record");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("texts");  // time, playback, foreground, status, params
        QTest::newRow("iOS success") << iosHeart(true, true, kT0) << "iOS"
                                     << QStringList{"  2024-03-15 19:00:00", "", "前台", "成功", ""};
        // 61999 ms after kT0 is 1 minute 1.999 seconds. The expected 19:01:01 shows that the
        // milliseconds are dropped and not rounded up to 19:01:02.
        QTest::newRow("iOS failure bg") << iosHeart(false, false, kT0 + 61999) << "iOS"
                                        << QStringList{"  2024-03-15 19:01:01", "", "后台", "失败", ""};
        QTest::newRow("Android playback")
            << androidHeart(true, false, kT0, true) << "Android"
            << QStringList{"  2024-03-15 19:00:00", "回放", "后台", "成功", "params:{planId: 1001}"};
        // Covers how each JSON type is written: strings lose their quotes, numbers keep their kind
        // so that 2.0 does not turn into 2, and booleans, null, nested objects and arrays are
        // spelled out with a space after each colon and comma. The keys stay in the order of the
        // source text. The unset fields make it a live record in the foreground.
        QTest::newRow("Android live failure")
            << makeRecord(
                   {.eventId = "debug_http_response_log_v1",
                    .logtype = "pmError",
                    .paramsJson = R"({"planId":"1001","n":2,"r":0.5,"ok":true,"o":{"a":[1,2.0,null]}})"})
            << "Android"
            << QStringList{"  2024-03-15 19:00:00", "直播", "前台", "失败",
                           "params:{planId: 1001, n: 2, r: 0.5, ok: true, o: {a: [1, 2.0, null]}}"};
        // Without a known platform the time and the foreground word are still given, while
        // playback, status and params stay empty, because the outcome is read by platform.
        QTest::newRow("other platform")
            << iosHeart(true, true, kT0) << "Web" << QStringList{"  2024-03-15 19:00:00", "", "前台", "", ""};
    }
    void cellTexts() {
        QFETCH(LogItemPtr, record);
        QFETCH(QString, form);
        QFETCH(QStringList, texts);
        const HeartListCell cell = HeartListCell::make(*record, heartPlatformOf(form));
        // The inner parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas between the five texts would otherwise be read as further macro arguments.
        QCOMPARE((QStringList{cell.time, cell.playback, cell.foreground, cell.status, cell.params}), texts);
        QCOMPARE(cell.androidForm, form == "Android");
    }

    void lineTexts_data() {
        QTest::addColumn<LogItemPtr>("record");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("detailLine");
        // The two halves of the detail line are written differently: the parameters come from the
        // parsed object and lose their quotes, while the response is the logged text as it stands,
        // quotes included.
        QTest::newRow("heartbeat") << makeRecord({.eventId = "DVHttpResponseFailureData",
                                                  .attachment = "POST /push",
                                                  .response = R"({"code":500})",
                                                  .paramsJson = R"({"planId":"1001","ts":1710500400})"})
                                   << "2024-03-15 19:00:00| POST /push"
                                   << R"(params:{planId: 1001, ts: 1710500400}; response:{"code":500})";
        // Missing texts leave their labels and separators standing, so the line keeps its shape.
        // The status line ends in a space after the bar, which the expected string has to include.
        QTest::newRow("empty texts") << makeRecord({.paramsJson = "{}"}) << "2024-03-15 19:00:00| "
                                     << "params:{}; response:";
        // A clock far off the calendar shows its raw stamp rather than failing.
        QTest::newRow("clits out of range")
            << makeRecord({.clits = std::int64_t{9000000000000000}, .attachment = "x", .paramsJson = "{}"})
            << "9000000000000000| x"
            << "params:{}; response:";
    }
    void lineTexts() {
        QFETCH(LogItemPtr, record);
        QFETCH(QString, statusLine);
        QFETCH(QString, detailLine);
        QCOMPARE(HeartListViewState::statusLineText(*record), statusLine);
        QCOMPARE(HeartListViewState::detailLineText(*record), detailLine);
    }

    // Long texts are cut for painting at a character boundary, with an
    // ellipsis, and kept whole for the pane and copying.
    void longTextsAreCutForPainting_data() {
        QTest::addColumn<QByteArray>("piece");
        QTest::newRow("ascii") << QByteArray("x");
        QTest::newRow("chinese") << QByteArray("心");              // three bytes
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x92\x93");  // four bytes, a surrogate pair
    }
    void longTextsAreCutForPainting() {
        QFETCH(QByteArray, piece);
        // Grows in whole pieces until it reaches at least 102400 bytes, so the source text is
        // itself well formed. Damage found later can then only come from the cut.
        std::string big;
        while (big.size() < 100 * 1024) big += piece.toStdString();
        const LogItemPtr record = makeRecord({.attachment = big, .response = big, .paramsJson = "{}"});
        // Neighbouring limits make the cut fall at different places inside a character. After the
        // 21 bytes of time and bar, a limit of 100 leaves 79 bytes: 26 three-byte characters and
        // one byte over, or 19 four-byte ones and three over.
        for (std::size_t limit : {std::size_t{100}, std::size_t{101}, std::size_t{2048}}) {
            const QString status = HeartListViewState::statusLineText(*record, limit);
            const QString detail = HeartListViewState::detailLineText(*record, limit);
            for (const QString& s : {status, detail}) {
                QVERIFY(s.endsWith(QChar(0x2026)));
                // chopped(1) takes off the ellipsis, which is one UTF-16 unit, so that the check
                // sees the cut text itself.
                QVERIFY(isValidUtf16(s.chopped(1)));
                // The ellipsis takes three bytes in UTF-8 and may come on top of the limit.
                // Stepping back to a character boundary loses at most three bytes, so the lower
                // bound below also notices a cut that throws away more than it must. For a limit
                // of 100 the two lines together allow 94 to 103 bytes.
                QVERIFY(s.toUtf8().size() <= qsizetype(limit + 3));
                QVERIFY(s.toUtf8().size() > qsizetype(limit - 4 - 3));
            }
        }
        const QString whole = HeartListViewState::detailLineText(*record);
        // Without a limit nothing is lost: the 20 bytes of "params:{}; response:" and the whole
        // response. The sizes are compared in UTF-8 because `big` is counted in bytes.
        QCOMPARE(whole.toUtf8().size(), qsizetype(std::string("params:{}; response:").size() + big.size()));
        QVERIFY(!whole.endsWith(QChar(0x2026)));
        // Each control character becomes one space and runs are not collapsed, so "\r\n" leaves
        // two spaces between b and c.
        QCOMPARE(HeartListViewState::oneLine("a\nb\r\nc\td"), QString("a b  c d"));
    }

    // The whole text of a slot: the pane, copying and screen readers use it.
    void slotTexts() {
        const LogItemPtr record = androidHeart(false, false, kT0, true);
        // The Android card gives its head line and its params line, and the flag adds the detail
        // line below. The parameters thus appear twice, and the time has no leading spaces here,
        // unlike in the card's own time text.
        QCOMPARE(HeartListViewState::slotText(
                     *record,
                     {.kind = HeartSlotKind::heartCell, .form = HeartPlatform::android, .detailLine = true}),
                 QString("2024-03-15 19:00:00 回放 后台 失败\n"
                         "params:{planId: 1001}\n"
                         R"(params:{planId: 1001}; response:{"code":500,"msg":"超时"})"));
        // The same record in the iOS form: the playback word and the params line go, although the
        // record was played back. The text follows the slot's form and not the platform that
        // logged it.
        QCOMPARE(HeartListViewState::slotText(*record,
                                              {.kind = HeartSlotKind::heartCell, .form = HeartPlatform::iOS}),
                 QString("2024-03-15 19:00:00 后台 失败"));
        QCOMPARE(HeartListViewState::slotText(*lifecycle(kT0), {.kind = HeartSlotKind::statusLine}),
                 QString("2024-03-15 19:00:00| 直播间控制器创建"));
    }

    // The page keeps what it took when it opened, whatever the store does
    // afterwards (a new request empties it).
    void stateIsASnapshot() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListViewState state(store, "Android");
        // The store is emptied while the state object lives on. Counts taken earlier must stand,
        // and choosing another filter afterwards has to work from the kept records: the foreground
        // success at 60 seconds is still found and reads 19:01:00.
        store.clearAllData();
        store.heartArr.clear();
        QCOMPARE(state.filterTitle(0), QString("全部 5"));
        QVERIFY(state.selectFilter(1));
        QCOMPARE(int(state.listed().size()), 1);
        QCOMPARE(HeartListViewState::timeText(*(*state.records())[state.listed()[0].record]),
                 QString("2024-03-15 19:01:00"));
    }

    // ---- HeartTimelineState ----

    // Ticks, the report interval and the silences of one session.
    void timelineState_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QList<int>>("seconds");
        // Separates how the records were logged from the platform the page believes in. Left empty
        // the two agree; filled in, it makes the row where Android records meet an iOS page.
        QTest::addColumn<QString>("recordsOf");  // how the reports are logged; the page's platform when empty
        QTest::addColumn<QString>("ticks");
        // Minus one stands for no interval at all, which is the case with fewer than two ticks.
        // Zero is a real value, found when several reports carry the same time, and is compared as
        // such.
        QTest::addColumn<double>("interval");   // seconds, -1: none
        // The first number is the tick before the gap, counted among ticks and not among records;
        // the other two are its ends on the same scale of 0 to 1 as the ticks.
        QTest::addColumn<QString>("silences");  // "before:start-end", fractions
        QTest::newRow("no reports") << "iOS"
                                    << "" << QList<int>{} << ""
                                    << "" << -1.0 << "";
        QTest::newRow("only lifecycle records") << "iOS"
                                                << "LL" << QList<int>{0, 5} << ""
                                                << "" << -1.0 << "";
        QTest::newRow("one report, in the middle") << "iOS"
                                                   << "S" << QList<int>{7} << ""
                                                   << "0.5:S" << -1.0 << "";
        QTest::newRow("two reports, the ends") << "iOS"
                                               << "Sf" << QList<int>{0, 30} << ""
                                               << "0:S 1:f" << 30.0 << "";
        QTest::newRow("equal times: no interval to tell a silence by") << "iOS"
                                                                       << "SSF" << QList<int>{4, 4, 4} << ""
                                                                       << "0.5:S 0.5:S 0.5:F" << 0.0 << "";
        // Gaps 10, 20, 10: the middle one.
        QTest::newRow("odd number of gaps") << "iOS"
                                            << "SSSS" << QList<int>{0, 10, 30, 40} << ""
                                            << "0:S 0.25:S 0.75:S 1:S" << 10.0 << "";
        // Gaps 10, 20, 30, 10: the mean of 10 and 20.
        QTest::newRow("even number of gaps") << "iOS"
                                             << "SSSSS" << QList<int>{0, 10, 30, 60, 70} << ""
                                             << "0:S 0.1429:S 0.4286:S 0.8571:S 1:S" << 15.0 << "";
        // Gaps 10, 10, 10, 30: three intervals exactly is no silence yet.
        QTest::newRow("silence of exactly three intervals")
            << "iOS"
            << "SSSSS" << QList<int>{0, 10, 20, 30, 60} << ""
            << "0:S 0.1667:S 0.3333:S 0.5:S 1:S" << 10.0 << "";
        // One second more than the row above. The gaps are 10, 10, 10 and 31, the middle value is
        // still 10, and 31 is over three times that. 30 of 61 seconds gives the start at 0.4918.
        QTest::newRow("silence longer than three intervals")
            << "iOS"
            << "SSSSS" << QList<int>{0, 10, 20, 30, 61} << ""
            << "0:S 0.1639:S 0.3279:S 0.4918:S 1:S" << 10.0 << "3:0.4918-1";
        // The ticks lie at 0, 10, 20, 30, 100, 110 and 200 s, so the gaps are 10, 10, 10, 70, 10
        // and 90 with a median of 10. Both 70 and 90 exceed 30. The lifecycle record at 5 s
        // neither splits a gap nor takes a number, so the silences follow ticks 3 and 5.
        QTest::newRow("two silences, lifecycle records between")
            << "iOS"
            << "SLSSSsFF" << QList<int>{0, 5, 10, 20, 30, 100, 110, 200} << ""
            << "0:S 0.05:S 0.1:S 0.15:S 0.5:s 0.55:F 1:F" << 10.0 << "3:0.15-0.5 5:0.55-1";
        QTest::newRow("iOS: failure and background") << "iOS"
                                                     << "SsFf" << QList<int>{0, 10, 20, 30} << ""
                                                     << "0:S 0.3333:s 0.6667:F 1:f" << 10.0 << "";
        QTest::newRow("Android: failure and background") << "Android"
                                                         << "fFsSL" << QList<int>{0, 10, 20, 30, 35} << ""
                                                         << "0:f 0.3333:F 0.6667:s 1:S" << 10.0 << "";
        // Reports of the other platform's kind are no reports here.
        QTest::newRow("iOS page, Android records") << "iOS"
                                                   << "SF" << QList<int>{0, 10} << "Android"
                                                   << "" << -1.0 << "";
        QTest::newRow("unknown platform") << "Web"
                                          << "SS" << QList<int>{0, 10} << ""
                                          << "" << -1.0 << "";
    }
    void timelineState() {
        QFETCH(QString, platform);
        QFETCH(QString, kinds);
        QFETCH(QList<int>, seconds);
        QFETCH(QString, recordsOf);
        QFETCH(QString, ticks);
        QFETCH(double, interval);
        QFETCH(QString, silences);
        const HeartPlatform form = heartPlatformOf(platform);
        const HeartPlatform logged = recordsOf.isEmpty() ? form : heartPlatformOf(recordsOf);
        // The builder knows two kinds of record, so an unknown platform is given iOS ones. The
        // state is still asked with the unknown form, and that is why the "Web" row expects no
        // ticks.
        const auto records = std::make_shared<const LogItemArr>(
            timelineRecords(kinds, seconds, logged == HeartPlatform::android ? logged : HeartPlatform::iOS));
        const HeartTimelineState state(records, form);
        QCOMPARE(describeTicks(state), ticks);
        // Every tick names its own record, in time order; records without a
        // tick lead to none.
        for (std::size_t i = 0; i < state.ticks().size(); ++i) {
            const HeartTick& t = state.ticks()[i];
            // Together these checks tie ticks and records in both directions: a tick's record is a
            // report with the same time, and looking that record up leads back to the same tick.
            // The loop below covers the rest, where the lookup has to come back empty.
            QVERIFY(isHeartbeatReport(*(*records)[t.record], form));
            QCOMPARE(t.clits, (*records)[t.record]->clits);
            QCOMPARE(state.tickOfRecord(t.record).value_or(-1), int(i));
        }
        for (int r = 0; r < int(records->size()); ++r)
            if (!isHeartbeatReport(*(*records)[r], form)) QVERIFY(!state.tickOfRecord(r));
        if (interval < 0) {
            QVERIFY(!state.interval());
        } else {
            QVERIFY(state.interval());
            // The table is in seconds and the state in milliseconds, hence the factor. Presence is
            // checked first, since reading an empty optional is undefined.
            QCOMPARE(*state.interval(), interval * 1000);
        }
        QStringList shown;
        for (const HeartSilence& s : state.silences()) {
            shown << QString("%1:%2-%3")
                         .arg(s.before)
                         .arg(QString::number(s.start, 'g', 4), QString::number(s.end, 'g', 4));
            // A silence runs from one tick to the very next one, so its length in milliseconds is
            // the difference of their times. s.before + 1 is a valid index because a silence needs
            // a tick on either side.
            QCOMPARE(s.length, state.ticks()[s.before + 1].clits - state.ticks()[s.before].clits);
        }
        QCOMPARE(shown.join(' '), silences);
        // The counts the description gives agree with the ticks.
        int failures = 0, background = 0;
        // Counted afresh from the ticks, with each true comparison adding one. Successes and
        // foreground reports are then the remainder, so the four counts are held to two sums over
        // the same total.
        for (const HeartTick& t : state.ticks()) {
            failures += t.role == HeartTickRole::failure;
            background += !t.filled;
        }
        QCOMPARE(state.failureCount(), failures);
        QCOMPARE(state.successCount(), int(state.ticks().size()) - failures);
        QCOMPARE(state.backgroundCount(), background);
        QCOMPARE(state.foregroundCount(), int(state.ticks().size()) - background);
    }

    // The card and the timeline read success and the foreground alike.
    void timelineReadsRecordsAsTheCardsDo() {
        // Uses one report of each combination of outcome and foreground, in both forms. The tick's
        // role and filling are compared with the words on the card, so a change to how either side
        // reads a record shows up here as a disagreement.
        for (HeartPlatform form : {HeartPlatform::iOS, HeartPlatform::android}) {
            const auto records =
                std::make_shared<const LogItemArr>(timelineRecords("SsFf", {0, 10, 20, 30}, form));
            const HeartTimelineState state(records, form);
            QCOMPARE(int(state.ticks().size()), 4);
            for (int i = 0; i < 4; ++i) {
                const HeartTick& t = state.ticks()[i];
                const HeartListCell cell = HeartListCell::make(*(*records)[t.record], form);
                QCOMPARE(cell.status == "成功", t.role == HeartTickRole::success);
                QCOMPARE(cell.foreground == "前台", t.filled);
                QCOMPARE(state.tickText(i), HeartListViewState::timeText(*(*records)[t.record]) + " " +
                                                cell.foreground + " " + cell.status);
            }
        }
        // A state made without records has to answer as well: no text for a tick that does not
        // exist and a sentence of its own instead of a row of zeros.
        const HeartTimelineState none;
        QCOMPARE(none.tickText(0), QString());
        QCOMPARE(none.description(), QString("没有心跳上报"));
    }

    void timelineTexts_data() {
        QTest::addColumn<qint64>("millis");
        QTest::addColumn<QString>("text");
        QTest::newRow("under a minute") << qint64(45400) << "45秒";
        // Rounding to whole seconds has to come before the split into units. 59600 ms rounds to 60
        // s and so reads 1分00秒; splitting first would give 60秒. After a larger unit the smaller
        // ones are padded to two digits.
        QTest::newRow("rounded up") << qint64(59600) << "1分00秒";
        QTest::newRow("minutes") << qint64(320000) << "5分20秒";
        QTest::newRow("hours") << qint64(3723000) << "1时02分03秒";
        QTest::newRow("nothing") << qint64(0) << "0秒";
    }
    void timelineTexts() {
        QFETCH(qint64, millis);
        QFETCH(QString, text);
        QCOMPARE(HeartTimelineState::durationText(millis), text);
    }

    void timelineDescriptionAndSilenceText() {
        // The gaps are 30, 30, 30, 320, 30 and 30 s. The median is 30, so only the 320 s between
        // 90 and 410 s is a silence, from 19:01:30 to 19:06:50. Four of the letters are an S of
        // either case and five are capitals, which gives the counts in the description.
        const auto records = std::make_shared<const LogItemArr>(
            timelineRecords("SSSsFFf", {0, 30, 60, 90, 410, 440, 470}, HeartPlatform::iOS));
        const HeartTimelineState state(records, HeartPlatform::iOS);
        QCOMPARE(int(state.silences().size()), 1);
        QCOMPARE(state.silenceText(0), QString("静默 5分20秒（19:01:30 - 19:06:50）"));
        // There is one silence, numbered 0. The next number gives an empty text, just as an
        // unknown tick does.
        QCOMPARE(state.silenceText(1), QString());
        QCOMPARE(state.tickClock(0), QString("19:00:00"));
        QCOMPARE(state.description(),
                 QString("心跳 7 次：成功 4，失败 3；前台 5，后台 2；静默 1 段，最长 5分20秒"));
        const HeartTimelineState quiet(
            std::make_shared<const LogItemArr>(timelineRecords("SS", {0, 30}, HeartPlatform::iOS)),
            HeartPlatform::iOS);
        QCOMPARE(quiet.description(), QString("心跳 2 次：成功 2，失败 0；前台 2，后台 0；无静默"));
    }

    // Ticks on one pixel column are painted once per role, failures after
    // successes; a merged mark is hollow when one of its reports was in the
    // background.
    void timelineMarksMergePerColumn() {
        // 0 and 1 s share column 10 (left 10, 1000 s over 100 px); 500 s is
        // column 60, 1000 s column 110.
        const auto records = std::make_shared<const LogItemArr>(
            timelineRecords("SFSfSsF", {0, 1, 1, 500, 500, 500, 1000}, HeartPlatform::iOS));
        const HeartTimelineState state(records, HeartPlatform::iOS);
        const std::vector<HeartTickMark> marks = state.marks(10, 100);
        // One pixel stands for 10 s. At column 10 both successes are in the foreground, so the
        // mark is filled; at column 60 an S and an s meet and the success is hollow. Successes
        // come first and failures last, so a failure is painted over a success on the same column.
        const std::vector<HeartTickMark> expected{
            {.column = 10, .role = HeartTickRole::success, .filled = true},
            {.column = 60, .role = HeartTickRole::success, .filled = false},
            {.column = 10, .role = HeartTickRole::failure, .filled = true},
            {.column = 60, .role = HeartTickRole::failure, .filled = false},
            {.column = 110, .role = HeartTickRole::failure, .filled = true},
        };
        QCOMPARE(marks, expected);
        // Far apart, every mark is a run of its own.
        QCOMPARE(HeartTimelineState::runsOf(marks, 6).size(), marks.size());

        // 20,000 reports on 800 pixels: at most two marks a column.
        LogItemArr many;
        for (int i = 0; i < 20000; ++i) many.push_back(iosHeart(i % 7 != 0, i % 3 != 0, kT0 + 30000LL * i));
        const HeartTimelineState dense(std::make_shared<const LogItemArr>(std::move(many)),
                                       HeartPlatform::iOS);
        const std::vector<HeartTickMark> merged = dense.marks(0, 800);
        // Both ends of the track carry a mark, so a width of 800 has 801 columns, each with at
        // most one success and one failure. The bound of 1602 keeps the painting work tied to the
        // width and not to the number of reports.
        QVERIFY2(merged.size() <= 2 * 801, qPrintable(QString::number(merged.size())));
        bool failures = false;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            // Turns true at the first failure and stays so, which lets one pass check that no
            // success follows. Columns must rise strictly while the role stays the same, so a
            // repeated column fails too.
            failures = failures || merged[i].role == HeartTickRole::failure;
            // Never a success after a failure, never a column twice per role.
            QVERIFY(!(failures && merged[i].role == HeartTickRole::success));
            if (i > 0 && merged[i - 1].role == merged[i].role)
                QVERIFY(merged[i - 1].column < merged[i].column);
        }
        // Without a failure among the marks, the check on their order above would hold for
        // nothing. This makes sure that it was put to use.
        QVERIFY(failures);
    }

    // Ticks narrow where reports lie closer than a tick is wide.
    void timelineTickWidth_data() {
        QTest::addColumn<int>("reports");  // 10 s apart
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("tickWidth");
        QTest::newRow("one report") << 1 << 100.0 << 5;
        QTest::newRow("two reports") << 2 << 100.0 << 5;
        QTest::newRow("10 px a report") << 11 << 100.0 << 5;
        QTest::newRow("6 px a report") << 11 << 60.0 << 5;
        // Eleven reports make ten gaps, so 40 px leave 4 px a report and the tick shrinks from 5
        // to 3. At 2 px it is down to 1, and the last row, with far less than a pixel a report,
        // stays at 1 and does not reach zero.
        QTest::newRow("4 px a report") << 11 << 40.0 << 3;
        QTest::newRow("2 px a report") << 11 << 20.0 << 1;
        QTest::newRow("20,000 on 800 px") << 20000 << 800.0 << 1;
    }
    void timelineTickWidth() {
        QFETCH(int, reports);
        QFETCH(double, width);
        QFETCH(int, tickWidth);
        LogItemArr list;
        for (int i = 0; i < reports; ++i) list.push_back(iosHeart(true, true, kT0 + 10000LL * i));
        const HeartTimelineState state(std::make_shared<const LogItemArr>(std::move(list)),
                                       HeartPlatform::iOS);
        QCOMPARE(state.tickWidth(width, 5), tickWidth);
        const HeartTimelineState same(
            std::make_shared<const LogItemArr>(timelineRecords("SS", {3, 3}, HeartPlatform::iOS)),
            HeartPlatform::iOS);
        // Both reports are at 3 s, which makes the interval 0. Treated as a spacing it would
        // shrink the tick, so this case has to keep the full width at each table width.
        QCOMPARE(same.tickWidth(width, 5), 5);  // no interval: all on one spot
    }

    // Marks that overlap or touch (less than `join` columns apart) are one
    // run per role and form; a mark of another form, or a gap, ends a run.
    void timelineRuns() {
        using R = HeartTickRole;
        const std::vector<HeartTickMark> marks{
            {.column = 10, .role = R::success, .filled = true},
            {.column = 13, .role = R::success, .filled = true},
            {.column = 14, .role = R::success, .filled = false},
            {.column = 18, .role = R::success, .filled = true},  // 5 after 13: joins
            {.column = 24, .role = R::success, .filled = true},  // 6 after 18: a new run
            {.column = 16, .role = R::failure, .filled = true},
            {.column = 17, .role = R::failure, .filled = true},
        };
        // With a join of 6, 10, 13 and 18 are 3 and 5 apart and form one run, while 24 is 6 away
        // and starts another. The hollow mark at 14 lies between them without splitting the filled
        // run, as each form is followed on its own. Within a role the runs are listed by their
        // first column.
        const std::vector<HeartTickRun> expected{
            {.first = 10, .last = 18, .role = R::success, .filled = true},
            {.first = 14, .last = 14, .role = R::success, .filled = false},
            {.first = 24, .last = 24, .role = R::success, .filled = true},
            {.first = 16, .last = 17, .role = R::failure, .filled = true},
        };
        QCOMPARE(HeartTimelineState::runsOf(marks, 6), expected);
        // With no joining every mark stands alone.
        QCOMPARE(HeartTimelineState::runsOf(marks, 1).size(), marks.size());
        QVERIFY(HeartTimelineState::runsOf({}, 6).empty());

        // 20,000 reports on 800 pixels come down to a few runs.
        LogItemArr many;
        // Each seventh report fails and the first 15000 are in the foreground. About 25 reports
        // fall on one column, so each role has marks close enough to join, and what is left is
        // roughly one run per role and form.
        for (int i = 0; i < 20000; ++i) many.push_back(iosHeart(i % 7 != 0, i < 15000, kT0 + 30000LL * i));
        const HeartTimelineState dense(std::make_shared<const LogItemArr>(std::move(many)),
                                       HeartPlatform::iOS);
        const std::vector<HeartTickRun> runs = HeartTimelineState::runsOf(dense.marks(0, 800), 6);
        QVERIFY2(runs.size() <= 6, qPrintable(QString::number(runs.size())));
        // A successful foreground run up to three quarters, then background.
        QCOMPARE(runs.front().first, 0);
        QVERIFY(runs.front().filled);
        // Report 15000 of 19999 lies at column 600. A column where foreground and background meet
        // is hollow, so the filled run may end one column earlier, and one column either way is
        // allowed.
        QVERIFY(std::abs(runs.front().last - 600) <= 1);
    }

    // The tick under the pointer: the nearest within the tolerance, a
    // failure where it shares its column with successes.
    void timelineHitTest_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("tick");  // -1: none
        // Track from 10, 100 px wide, 100 s: ticks at 10, 40, 40.4 (a
        // failure on the same column), 70 and 110.
        QTest::newRow("on the first") << 10.0 << 0;
        QTest::newRow("within the tolerance") << 13.9 << 0;
        QTest::newRow("beyond it") << 25.0 << -1;
        QTest::newRow("left of the track, near the first") << 7.0 << 0;
        QTest::newRow("far left") << -50.0 << -1;
        // The success lies exactly at 40 and the failure at 40.4, so by distance alone tick 1
        // would win. Both fall on column 40, where the failure is painted on top, and the hit has
        // to name what the user sees.
        QTest::newRow("a column with a failure") << 40.0 << 2;
        QTest::newRow("far from both neighbours") << 90.0 << -1;
        QTest::newRow("near the last") << 107.0 << 4;
    }
    void timelineHitTest() {
        QFETCH(double, x);
        QFETCH(int, tick);
        LogItemArr list{iosHeart(true, true, kT0), iosHeart(true, true, kT0 + 30000),
                        iosHeart(false, true, kT0 + 30400), iosHeart(true, true, kT0 + 60000),
                        iosHeart(true, false, kT0 + 100000)};
        const HeartTimelineState state(std::make_shared<const LogItemArr>(list), HeartPlatform::iOS);
        QCOMPARE(state.tickAt(x, 10, 100).value_or(-1), tick);
        // Two ticks equally near: the earlier one.
        const HeartTimelineState two(
            std::make_shared<const LogItemArr>(timelineRecords("SS", {0, 6}, HeartPlatform::iOS)),
            HeartPlatform::iOS);
        // The two ticks are at 0 and 6 with the pointer at 3, the same distance from each. The
        // call names no tolerance, so this also shows that 3 px lie within the usual one.
        QCOMPARE(two.tickAt(3, 0, 6).value_or(-1), 0);
        QVERIFY(!HeartTimelineState().tickAt(0, 0, 100));
    }

    void timelineKeyboardSteps() {
        HeartTimelineState state(
            std::make_shared<const LogItemArr>(timelineRecords("SSS", {0, 10, 20}, HeartPlatform::iOS)),
            HeartPlatform::iOS);
        // Minus one means that no tick is current yet. step() and setCurrent() return whether the
        // mark moved, so a refused move at either end or to a number out of range gives false and
        // leaves the mark where it was.
        QCOMPARE(state.current(), -1);
        QVERIFY(state.step(-1));  // from none, back goes to the last
        QCOMPARE(state.current(), 2);
        QVERIFY(!state.step(1));  // stops at the end
        QVERIFY(state.step(-1));
        QCOMPARE(state.current(), 1);
        QVERIFY(!state.setCurrent(3));
        QVERIFY(!state.setCurrent(-1));
        QCOMPARE(state.current(), 1);
        QVERIFY(state.setCurrent(0));
        QVERIFY(!state.step(-1));
        HeartTimelineState fresh(
            std::make_shared<const LogItemArr>(timelineRecords("SSS", {0, 10, 20}, HeartPlatform::iOS)),
            HeartPlatform::iOS);
        QVERIFY(fresh.step(1));  // from none, forward goes to the first
        QCOMPARE(fresh.current(), 0);
        HeartTimelineState empty;
        QVERIFY(!empty.step(1));
        QCOMPARE(empty.current(), -1);
    }

    // The row a report leads to under a filter: its own, or the nearest
    // listed one in time.
    void timelineListedRow_data() {
        QTest::addColumn<QList<int>>("listed");  // records listed, in order
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("row");
        // Records 0..5 at 0, 10, 20, 30, 40, 41 s.
        QTest::newRow("listed") << QList<int>{0, 2, 5} << 2 << 1;
        QTest::newRow("hidden, nearer the later") << QList<int>{0, 2, 5} << 4 << 2;
        // Record 3 is at 30 s, with rows at 20 s and 40 s on either side. A tie goes to the
        // earlier row, which is row 1; the row before it shows the plain case, where 40 s is
        // closer to 41 s than to 20 s.
        QTest::newRow("hidden, equally near: the earlier") << QList<int>{0, 2, 4} << 3 << 1;
        QTest::newRow("before the first listed") << QList<int>{3, 4} << 1 << 0;
        QTest::newRow("after the last listed") << QList<int>{0, 1} << 5 << 1;
        // With an empty filter there is no row to lead to. Callers get -1 and have to test for it
        // before they use it as a row.
        QTest::newRow("nothing listed") << QList<int>{} << 2 << -1;
    }
    void timelineListedRow() {
        QFETCH(QList<int>, listed);
        QFETCH(int, record);
        QFETCH(int, row);
        const LogItemArr records = timelineRecords("SSSSSS", {0, 10, 20, 30, 40, 41}, HeartPlatform::iOS);
        std::vector<HeartSlot> listedSlots;
        // Only the record number and the kind are set. The lookup is therefore checked from the
        // slot's record and that record's time, without the form or the detail line having a say.
        for (int r : listed) listedSlots.push_back({.record = r, .kind = HeartSlotKind::heartCell});
        QCOMPARE(HeartTimelineState::listedRowFor(listedSlots, records, record), row);
    }

    // ---- The timeline strip on the page ----

    // A click on a tick selects the report's row and scrolls the list to it;
    // under a filter that hides the report, the nearest listed row.
    void timelineClickShowsTheReport() {
        PlanDicObserver store;
        LogItemArr reports;
        // Reports 9, 19, 29 and so on fail, and from 150 on they are in the background. The
        // lifecycle record one second before the first report takes record 0, so tick i belongs to
        // record i + 1 and the two numbers cannot be mixed up unnoticed.
        for (int i = 0; i < 200; ++i) reports.push_back(iosHeart(i % 10 != 9, i < 150, kT0 + 30000LL * i));
        fillStore(store, "iOS", reports, {lifecycle(kT0 - 1000)});
        HeartListView page(store, "iOS", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        HeartTimelineStrip* strip = page.timeline();
        QVERIFY(strip);
        QCOMPARE(int(strip->state().ticks().size()), 200);
        QVERIFY(strip->y() > page.filterButton(0)->geometry().bottom());
        // The list sits deeper in the widget tree, so its own y is relative to another parent.
        // Mapping its corner to the page makes it comparable with the strip's geometry.
        QVERIFY(strip->geometry().bottom() < page.listView()->mapTo(&page, QPoint(0, 0)).y());

        auto clickTick = [&](int tick) {
            QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tickCentre(tick).toPoint());
        };
        // Gives the record behind the list's current row, or -1 without one. Comparing records and
        // not rows keeps the checks meaningful when a filter gives the same report another row.
        auto shownRecord = [&]() {
            const QModelIndex current = page.listView()->currentIndex();
            return current.isValid() ? current.data(HeartListModel::RecordRole).toInt() : -1;
        };
        // Setting the current row is not enough for the click to be useful; the row has to overlap
        // the visible part of the list. Row and viewport are both in viewport coordinates, so they
        // can be compared directly.
        auto rowIsVisible = [&]() {
            const QRect r = page.listView()->visualRect(page.listView()->currentIndex());
            return page.listView()->viewport()->rect().intersects(r);
        };
        // The last report, far down the list under "全部".
        clickTick(199);
        QCOMPARE(shownRecord(), strip->state().ticks()[199].record);
        QVERIFY(rowIsVisible());
        QCOMPARE(page.listView()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(page.textPane()->toPlainText(),
                 page.model()->fullText(page.listView()->currentIndex().row()));
        QCOMPARE(strip->state().current(), 199);
        // A failure (every tenth) at the top again.
        clickTick(9);
        QCOMPARE(shownRecord(), strip->state().ticks()[9].record);
        QVERIFY(rowIsVisible());

        // "前台成功" hides report 9 (a failure): the nearest listed one is
        // report 8 (report 10 is as near; the earlier wins).
        QTest::mouseClick(page.filterButton(1), Qt::LeftButton);
        // Report 9 is not listed here, and reports 8 and 10 are each 30 s away. The filter must
        // stay as it is: the click chooses a row within it and does not switch to one that would
        // show the report.
        clickTick(9);
        QCOMPARE(page.state().selectedIndex(), 1);
        QCOMPARE(shownRecord(), strip->state().ticks()[8].record);
        // Under "后台失败" (reports 159, 169, ...) report 20 leads to 159.
        QTest::mouseClick(page.filterButton(4), Qt::LeftButton);
        clickTick(20);
        QCOMPARE(shownRecord(), strip->state().ticks()[159].record);
        QVERIFY(rowIsVisible());
        // A click beside every tick changes nothing.
        const int before = shownRecord();
        // A point at the left edge near the bottom of the strip, away from the ticks. A miss has
        // to keep the selection and must not clear it.
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(2, strip->height() - 3));
        QCOMPARE(shownRecord(), before);
        // The mark follows the list's current row: report 169 is row 1 here.
        page.listView()->setCurrentIndex(page.model()->index(1, 0));
        // The other direction: until now the strip moved the list, and here the list moves the
        // strip. The rows under this filter are reports 159, 169 and so on, so row 1 is 169.
        QCOMPARE(strip->state().current(), 169);
        // A lifecycle record (no tick) leaves it where it is.
        QTest::mouseClick(page.filterButton(0), Qt::LeftButton);
        page.listView()->setCurrentIndex(page.model()->index(0, 0));
        QCOMPARE(page.model()->index(0, 0).data(HeartListModel::SlotKindRole).toInt(),
                 int(HeartSlotKind::statusLine));
        QCOMPARE(strip->state().current(), 169);
    }

    void timelineToolTips() {
        PlanDicObserver store;
        // The gaps are 30, 30, 30 and 510 s with a median of 30, so the last one is the only
        // silence and reads 8分30秒. Reports 1 and 4 are in the background, which puts 后台 in their
        // texts.
        fillStore(store, "iOS",
                  {iosHeart(true, true, kT0), iosHeart(false, false, kT0 + 30000),
                   iosHeart(true, true, kT0 + 60000), iosHeart(true, true, kT0 + 90000),
                   iosHeart(true, false, kT0 + 600000)});
        HeartListView page(store, "iOS", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        HeartTimelineStrip* strip = page.timeline();
        const QString failure = "2024-03-15 19:00:30 后台 失败";
        QCOMPARE(strip->toolTipAt(strip->tickCentre(1).toPoint()), failure);
        // Three pixels beside the tick still counts as the tick. The last report also ends the
        // silence, so this shows that the report's text wins over the silence's near its edge.
        QCOMPARE(strip->toolTipAt(strip->tickCentre(4).toPoint() + QPoint(-3, 0)),
                 QString("2024-03-15 19:10:00 后台 成功"));
        // Inside the silence between 19:01:30 and 19:10:00, away from ticks.
        const QPoint inSilence((strip->tickCentre(3).toPoint().x() + strip->tickCentre(4).toPoint().x()) / 2,
                               strip->tickCentre(3).toPoint().y());
        QCOMPARE(strip->toolTipAt(inSilence), QString("静默 8分30秒（19:01:30 - 19:10:00）"));
        // Under the ticks (the times row) nothing.
        QCOMPARE(strip->toolTipAt(QPoint(strip->tickCentre(1).toPoint().x(), strip->height() - 2)),
                 QString());

        // The real hover event shows the text.
        QHelpEvent hover(QEvent::ToolTip, strip->tickCentre(1).toPoint(),
                         strip->mapToGlobal(strip->tickCentre(1).toPoint()));
        QApplication::sendEvent(strip, &hover);
        // The tip may appear a little after the event has been handled, so this waits for it. It
        // is hidden again at the end so that it does not hang over into the next test.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), failure);
        QToolTip::hideText();
    }

    void timelineKeys() {
        PlanDicObserver store;
        fillStore(store, "iOS",
                  {iosHeart(true, true, kT0), iosHeart(false, true, kT0 + 30000),
                   iosHeart(true, false, kT0 + 60000)},
                  {lifecycle(kT0 + 45000)});
        // The lifecycle record at 45 s lies between the last two reports. The keys must step over
        // it, which is why the tests below ask the tick for its record and do not count.
        HeartListView page(store, "iOS", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        HeartTimelineStrip* strip = page.timeline();
        // Tab from the last filter reaches the strip.
        page.filterButton(4)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), strip);
        auto shownRecord = [&]() {
            const QModelIndex current = page.listView()->currentIndex();
            return current.isValid() ? current.data(HeartListModel::RecordRole).toInt() : -1;
        };
        QCOMPARE(shownRecord(), -1);
        QTest::keyClick(strip, Qt::Key_Right);
        QCOMPARE(strip->state().current(), 0);
        QTest::keyClick(strip, Qt::Key_Right);
        QTest::keyClick(strip, Qt::Key_Right);
        // Four presses for three reports: the first goes from none to tick 0, the next two to 1
        // and 2, and the last one changes nothing and does not wrap round.
        QTest::keyClick(strip, Qt::Key_Right);  // stays on the last
        QCOMPARE(strip->state().current(), 2);
        QTest::keyClick(strip, Qt::Key_Left);
        QCOMPARE(strip->state().current(), 1);
        // Moving only moves the mark; Enter shows the report.
        QCOMPARE(shownRecord(), -1);
        QTest::keyClick(strip, Qt::Key_Return);
        QCOMPARE(shownRecord(), strip->state().ticks()[1].record);
        QTest::keyClick(strip, Qt::Key_End);
        QCOMPARE(strip->state().current(), 2);
        QTest::keyClick(strip, Qt::Key_Enter);
        QCOMPARE(shownRecord(), strip->state().ticks()[2].record);
        QTest::keyClick(strip, Qt::Key_Home);
        // Home leaves the mark on tick 0 and Space shows it. Return, Enter and Space thus each get
        // a turn, on a different report each time, so that a key without effect cannot pass on the
        // row shown before.
        QTest::keyClick(strip, Qt::Key_Space);
        QCOMPARE(shownRecord(), strip->state().ticks()[0].record);
        // The focus stays on the strip for the next step.
        QCOMPARE(QApplication::focusWidget(), strip);

        // For screen readers: a named list of the reports, summed up.
        QAccessible::setActive(true);
        // Accessibility is switched on for the whole process, so the test turns it off again when
        // it is done.
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(strip);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), QString("心跳时间线"));
        QCOMPARE(iface->text(QAccessible::Description),
                 QString("心跳 3 次：成功 2，失败 1；前台 2，后台 1；无静默"));
        QCOMPARE(iface->role(), QAccessible::List);
        QVERIFY(iface->state().focusable);
        // The children are the reports in tick order. The lifecycle record in the session has no
        // tick and is no child, so a child's number is also the number of the tick.
        QCOMPARE(iface->childCount(), 3);
        QCOMPARE(iface->child(1)->text(QAccessible::Name), QString("2024-03-15 19:00:30 前台 失败"));
        // Home put the mark on the first report, and that item is the one reported as focused
        // although the keyboard focus belongs to the strip itself.
        QCOMPARE(iface->focusChild(), iface->child(0));
        // The press action of an item shows its report.
        iface->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shownRecord(), strip->state().ticks()[2].record);
        QCOMPARE(strip->state().current(), 2);
        QAccessible::setActive(false);
    }

    // ---- HeartListModel ----

    void model() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListViewState state(store, "Android");
        HeartListModel model;
        // Watches the model for the rest of the test and reports a broken contract, such as rows
        // changing without the right signals, as a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.rowCount(), 0);
        // On an empty model index(0, 0) is invalid. Asking for data with it has to give a null
        // value and must not reach into the rows.
        QVERIFY(model.data(model.index(0, 0)).isNull());
        for (int f = 0; f < HeartListViewState::kFilterCount; ++f) {
            QVERIFY(state.selectFilter(f));
            model.setRows(state.records(), state.listed());
            QCOMPARE(model.rowCount(), int(state.listed().size()));
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex index = model.index(row, 0);
                const HeartSlot& slot = state.listed()[row];
                const LogItemEntity& record = *(*state.records())[slot.record];
                const QString whole = HeartListViewState::slotText(record, slot);
                QCOMPARE(index.data(Qt::DisplayRole).toString(), whole);
                QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), whole);
                QCOMPARE(index.data(HeartListModel::FullTextRole).toString(), whole);
                QCOMPARE(index.data(HeartListModel::RecordRole).toInt(), slot.record);
                QCOMPARE(index.data(HeartListModel::SlotKindRole).toInt(), int(slot.kind));
                // The row's own shape, whatever the other rows are.
                QCOMPARE(index.data(HeartListModel::RowShapeRole).value<HeartRowShape>(),
                         HeartRowShape::of(slot));
                QCOMPARE(model.rowShape(row), HeartRowShape::of(slot));
                if (slot.kind == HeartSlotKind::heartCell) {
                    QCOMPARE(index.data(HeartListModel::CellRole).value<HeartListCell>(),
                             HeartListCell::make(record, slot.form));
                    // A row answers either for a card or for a status line and gives null for the
                    // other role, so the delegate can tell the two apart. The other branch checks
                    // the reverse.
                    QVERIFY(index.data(HeartListModel::StatusLineRole).isNull());
                } else {
                    QVERIFY(index.data(HeartListModel::CellRole).isNull());
                    QCOMPARE(index.data(HeartListModel::StatusLineRole).toString(),
                             HeartListViewState::statusLineText(record));
                }
                // The detail role gives an empty string and not the text when the slot does not
                // show it. screenshot relies on this to decide whether a detail line was drawn.
                QCOMPARE(index.data(HeartListModel::DetailLineRole).toString(),
                         slot.detailLine ? HeartListViewState::detailLineText(record) : QString());
                QVERIFY(model.flags(index).testFlag(Qt::ItemIsSelectable));
            }
        }
        // One reset for each call of setRows so far. It has to be compared here, because the calls
        // further down add to the number.
        QCOMPARE(resets.count(), HeartListViewState::kFilterCount);
        QCOMPARE(model.fullText(-1), QString());
        QCOMPARE(model.fullText(model.rowCount()), QString());
        // Painted texts stay one short line, however long the record.
        std::string big(100 * 1024, 'y');
        big[10] = '\n';
        LogItemArr records{makeRecord({.attachment = big})};
        model.setRows(std::make_shared<const LogItemArr>(records), {{.record = 0}});
        const QString painted = model.index(0, 0).data(HeartListModel::StatusLineRole).toString();
        QVERIFY(!painted.contains('\n'));
        // The text is plain ASCII, so bytes and characters agree, and the one extra character is
        // the ellipsis. The line break put at position 10 lies inside the painted part, which
        // makes the check above it count.
        QVERIFY(painted.size() <= int(HeartListModel::kPaintedBytes) + 1);
        // The display text is whole: 21 characters of time, bar and space, then the complete
        // attachment with its line break. Copying and the pane depend on this while painting uses
        // the shortened role.
        QCOMPARE(model.index(0, 0).data().toString().size(), qsizetype(21 + big.size()));
        // A slot pointing past the records yields nothing instead of reading
        // out of bounds.
        model.setRows(std::make_shared<const LogItemArr>(records), {{.record = 3}});
        QVERIFY(model.index(0, 0).data().isNull());
    }

    // ---- HeartListView ----

    void filterButtonsSwitchTheList() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListView page(store, "Android", m_nav);
        QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.titleBar()->titleLabel()->text(), QString("心跳分析"));
        const QStringList titles{"全部 5", "前台成功 1", "前台失败 2", "后台成功 1", "后台失败 1"};
        for (int i = 0; i < 5; ++i) QCOMPARE(page.filterButton(i)->text(), titles[i]);
        QVERIFY(page.filterButton(0)->isSelected());
        QCOMPARE(page.model()->rowCount(), 6);
        // Equal widths, on one row.
        for (int i = 1; i < 5; ++i) {
            // Five equal shares of a width seldom come out even, so neighbours may differ by a
            // pixel.
            QVERIFY(std::abs(page.filterButton(i)->width() - page.filterButton(0)->width()) <= 1);
            QCOMPARE(page.filterButton(i)->y(), page.filterButton(0)->y());
        }

        QTest::mouseClick(page.filterButton(2), Qt::LeftButton);
        QCOMPARE(page.state().selectedIndex(), 2);
        QVERIFY(page.filterButton(2)->isSelected());
        QVERIFY(!page.filterButton(0)->isSelected());
        QCOMPARE(page.model()->rowCount(), 3);

        // From the keyboard: Return and Space press a filter too.
        page.filterButton(4)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.filterButton(4), Qt::Key_Return);
        QCOMPARE(page.state().selectedIndex(), 4);
        QCOMPARE(page.model()->rowCount(), 1);
        page.filterButton(3)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.filterButton(3), Qt::Key_Space);
        QCOMPARE(page.state().selectedIndex(), 3);
        QCOMPARE(page.model()->rowCount(), 1);
        // The only background success is the one at 150 s, hence 19:02:30, and the only record
        // that was played back. Without the detail line its text ends after the params.
        QCOMPARE(page.model()->index(0, 0).data().toString(),
                 QString("2024-03-15 19:02:30 回放 后台 成功\nparams:{planId: 1001}"));

        // Pressing the selected filter again keeps it.
        QTest::mouseClick(page.filterButton(3), Qt::LeftButton);
        QVERIFY(page.filterButton(3)->isSelected());
        QCOMPARE(page.model()->rowCount(), 1);

        // Each row takes its own height, also after a filter switch.
        QVERIFY(!page.listView()->uniformItemSizes());
        QTest::mouseClick(page.filterButton(1), Qt::LeftButton);
        // Taken from the laid-out list after the switch and compared with the delegate's own
        // figure for that shape, using the same font. Heights kept from the previous filter's rows
        // would show here.
        const int h = page.listView()->visualRect(page.model()->index(0, 0)).height();
        const QFontMetrics metrics(HeartListDelegate::rowFont(page.listView()->font()));
        QCOMPARE(h, HeartListDelegate::rowHeight(HeartRowShape::of(page.state().listed()[0]), metrics));
    }

    // Each row of the laid-out list is as tall as what it shows: under "全部"
    // the lifecycle record's status line stays a line high beside the cards,
    // and a card is as tall as its own making (params line, detail line),
    // whatever the tallest row of the filter is. Per platform and filter.
    void rowsTakeTheirOwnHeight_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("rows");  // describe() of each listed slot
        const QString ios = "cell:iOS";
        const QString android = "cell:Android";
        const QString iosDetail = "cell:iOS+detail";
        QTest::newRow("iOS 全部") << "iOS" << 0 << QStringList{"status", ios, ios, ios, ios};
        QTest::newRow("iOS 前台成功") << "iOS" << 1 << QStringList{ios, ios};
        QTest::newRow("iOS 前台失败") << "iOS" << 2 << QStringList{iosDetail};
        // An empty list is a valid row of the table: the model must have no rows, the loop over
        // them does not run, and the comparisons of heights after the loop still apply.
        QTest::newRow("iOS 后台成功") << "iOS" << 3 << QStringList{};
        QTest::newRow("iOS 后台失败") << "iOS" << 4 << QStringList{iosDetail};
        QTest::newRow("Android 全部")
            << "Android" << 0 << QStringList{"status", android, android, android, android, android};
        QTest::newRow("Android 前台成功") << "Android" << 1 << QStringList{android};
        // Two failures and the lifecycle record, all three as cards in the iOS form with a detail
        // line. The same lifecycle record is a one-line status row under the first filter, so its
        // height depends on the filter.
        QTest::newRow("Android 前台失败") << "Android" << 2 << QStringList{iosDetail, iosDetail, iosDetail};
        QTest::newRow("Android 后台成功") << "Android" << 3 << QStringList{android};
        QTest::newRow("Android 后台失败") << "Android" << 4 << QStringList{"cell:Android+detail"};
    }
    void rowsTakeTheirOwnHeight() {
        QFETCH(QString, platform);
        QFETCH(int, filter);
        QFETCH(QStringList, rows);
        PlanDicObserver store;
        if (platform == QLatin1String("iOS"))
            fillIos(store);
        else
            fillAndroid(store);
        HeartListView page(store, platform, m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.selectFilter(filter);
        QListView* list = page.listView();
        QCOMPARE(page.model()->rowCount(), int(rows.size()));
        const QFontMetrics metrics(HeartListDelegate::rowFont(list->font()));
        // The default shape is the status line. Its height is the yardstick that each card in the
        // loop has to exceed.
        const int statusHeight = HeartListDelegate::rowHeight({}, metrics);
        int previousBottom = -1;
        for (int row = 0; row < rows.size(); ++row) {
            const QModelIndex index = page.model()->index(row, 0);
            // Checks the kind of the row before its height. If the slots were wrong, the heights
            // could still agree by chance, and the message would point at the layout instead of
            // the rules.
            QCOMPARE(describe(*page.model()->slotAt(row)), rows[row]);
            const QRect r = list->visualRect(index);
            const QString where = rows[row] + " in row " + QString::number(row);
            QVERIFY2(r.height() == HeartListDelegate::rowHeight(shapeOf(rows[row]), metrics),
                     qPrintable(where + ": " + QString::number(r.height())));
            // A status line is one line high; every card is taller.
            if (rows[row] == QLatin1String("status"))
                QVERIFY2(r.height() == statusHeight && r.height() < metrics.height() * 2, qPrintable(where));
            else
                QVERIFY2(r.height() > statusHeight, qPrintable(where));
            // The rows follow each other without gaps.
            if (previousBottom >= 0) QCOMPARE(r.top(), previousBottom + 1);
            previousBottom = r.bottom();
        }
        // The making decides: a params line or a detail line adds height.
        QVERIFY(HeartListDelegate::rowHeight(shapeOf("cell:Android"), metrics) >
                HeartListDelegate::rowHeight(shapeOf("cell:iOS"), metrics));
        QVERIFY(HeartListDelegate::rowHeight(shapeOf("cell:iOS+detail"), metrics) >
                HeartListDelegate::rowHeight(shapeOf("cell:iOS"), metrics));
    }

    // The heights are measured once per font: a new family measures them
    // again, and the rows take the new heights.
    void rowHeightsFollowTheFont() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListView page(store, "Android", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QListView* list = page.listView();
        const QModelIndex status = page.model()->index(0, 0);
        const QModelIndex card = page.model()->index(1, 0);
        // Measured before the font changes, for the last check of this test. Without it, heights
        // that stayed the same in both the list and the delegate would agree with each other and
        // pass.
        const int cardBefore = list->visualRect(card).height();
        QFont font = list->font();
        font.setFamilies({"BalooBhai2"});
        list->setFont(font);
        const QFontMetrics metrics(HeartListDelegate::rowFont(list->font()));
        // Both kinds of row are read straight after setFont, without a filter switch or a new
        // model. The change of font alone has to make the list lay out its rows again.
        QCOMPARE(list->visualRect(status).height(), HeartListDelegate::rowHeight({}, metrics));
        QCOMPARE(list->visualRect(card).height(),
                 HeartListDelegate::rowHeight(HeartRowShape::of(*page.model()->slotAt(1)), metrics));
        QVERIFY2(list->visualRect(card).height() != cardBefore, qPrintable(QString::number(cardBefore)));
    }

    // Only the heartbeat list gives up one height for all rows: the lists
    // made without asking (the record lists) keep it.
    void listsKeepUniformRowsUnlessAsked() {
        HeartListModel model;
        HeartListDelegate delegate;
        for (const ListRowHeights heights : {ListRowHeights::uniform, ListRowHeights::perRow}) {
            const ListWithTextPane parts =
                makeListWithTextPane("t", "t", QFont(), &model, &delegate, {}, heights);
            QCOMPARE(parts.list->uniformItemSizes(), heights == ListRowHeights::uniform);
            // Removed by hand in each round, while the model and the delegate, which are locals
            // here, still exist. A view kept past the end of the function would point at both
            // after they are gone.
            delete parts.splitter;
        }
        const ListWithTextPane byDefault = makeListWithTextPane("t", "t", QFont(), &model, &delegate, {});
        QVERIFY(byDefault.list->uniformItemSizes());
        delete byDefault.splitter;
    }

    void paneShowsTheSelectedRow() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListView page(store, "Android", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.textPane()->isReadOnly());
        QVERIFY(page.textPane()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        QCOMPARE(page.textPane()->toPlainText(), QString());

        page.selectFilter(4);
        const QModelIndex first = page.model()->index(0, 0);
        // The click goes to the viewport, because visualRect() gives its rectangle in viewport
        // coordinates and that is the widget that receives the mouse in a scrolling view. The text
        // expected next is the background failure at 90 s, with its detail line.
        QTest::mouseClick(page.listView()->viewport(), Qt::LeftButton, {},
                          page.listView()->visualRect(first).center());
        QCOMPARE(page.listView()->currentIndex(), first);
        QCOMPARE(page.textPane()->toPlainText(), QString("2024-03-15 19:01:30 直播 后台 失败\n"
                                                         "params:{planId: 1001}\n"
                                                         "params:{planId: 1001}; response:"
                                                         R"({"code":500,"msg":"超时"})"));
        // A new filter starts without a selection.
        page.selectFilter(0);
        QCOMPARE(page.textPane()->toPlainText(), QString());
        // Sets the current row from code, without a mouse. The pane has to follow the current row
        // itself and not clicks alone, which is also what a click on the timeline counts on.
        page.listView()->setCurrentIndex(page.model()->index(0, 0));
        QCOMPARE(page.textPane()->toPlainText(), QString("2024-03-15 19:00:00| 直播间控制器创建"));
    }

    void copyCopiesTheSelectedRowsWhole() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListView page(store, "Android", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.selectFilter(2);
        QItemSelectionModel* selection = page.listView()->selectionModel();
        // Selected out of order: copied in list order.
        selection->select(page.model()->index(2, 0), QItemSelectionModel::Select);
        selection->select(page.model()->index(0, 0), QItemSelectionModel::Select);
        const QString expected = page.model()->fullText(0) + "\n" + page.model()->fullText(2);
        QVERIFY(expected.contains("直播间控制器创建") ==
                false);  // lifecycle rows show the card, not the line
        // Each selected row brings its own detail line, so the word must occur twice. This guards
        // the expected text itself, which comes from the model and not from the test.
        QVERIFY(expected.count("response:") == 2);

        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // The shortcut is sent to the list, which therefore needs the focus first. The menu's
        // action is triggered on its own below, and both ways have to give the same text.
        page.listView()->setFocus();
        QTest::keyClick(page.listView(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), expected);

        clipboard->clear();
        QCOMPARE(page.listView()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(page.listView()->actions().contains(page.copyAction()));
        QCOMPARE(page.copyAction()->text(), QString("复制"));
        page.copyAction()->trigger();
        QCOMPARE(clipboard->text(), expected);

        // Nothing selected: the clipboard keeps what it had.
        selection->clearSelection();
        // A known text is put in after the selection is cleared, so that an empty copy would be
        // seen to replace it.
        clipboard->setText("kept");
        QTest::keyClick(page.listView(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QString("kept"));
    }

    void backPops() {
        PlanDicObserver store;
        HeartListView page(store, "iOS", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(page.titleBar()->backButton(), Qt::LeftButton);
        // Compares the whole log, so a back control that popped twice or pushed something as well
        // would fail. The keyboard press below adds exactly one more entry.
        QCOMPARE(m_nav.log, QStringList{"pop"});
        page.titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.titleBar()->backButton(), Qt::Key_Return);
        QCOMPARE(m_nav.log, (QStringList{"pop", "pop"}));
    }

    void accessibleNamesRolesAndKeys() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListView page(store, "Android", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QAccessible::setActive(true);

        const QStringList titles{"全部 5", "前台成功 1", "前台失败 2", "后台成功 1", "后台失败 1"};
        for (int i = 0; i < 5; ++i) {
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(page.filterButton(i));
            QVERIFY(button);
            // One of five exclusive choices, named as it reads.
            QCOMPARE(button->role(), QAccessible::RadioButton);
            QCOMPARE(button->text(QAccessible::Name), titles[i]);
            QVERIFY(button->state().checkable);
            // The state flags are bit-fields, and QCOMPARE takes its arguments by reference and
            // wants one type on both sides. The cast to bool makes a plain value of the flag.
            QCOMPARE(bool(button->state().checked), i == 0);
            QVERIFY(button->state().focusable);
        }
        // Pressing through the accessible action selects the filter.
        QAccessibleInterface* third = QAccessible::queryAccessibleInterface(page.filterButton(2));
        QVERIFY(third->actionInterface());
        third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Waits for the result, since a press made through the accessible action may take effect
        // only after the call has returned. The checked states are read once it is known to have
        // happened.
        QTRY_COMPARE(page.state().selectedIndex(), 2);
        QVERIFY(third->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(page.filterButton(0))->state().checked);

        QAccessibleInterface* back = QAccessible::queryAccessibleInterface(page.titleBar()->backButton());
        QCOMPARE(back->role(), QAccessible::Button);
        QCOMPARE(back->text(QAccessible::Name), QString("返回"));

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.listView());
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QString("心跳列表"));
        QCOMPARE(list->childCount(), page.model()->rowCount());
        QAccessibleInterface* row = list->child(0);
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Name), page.model()->fullText(0));

        QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(page.textPane());
        QCOMPARE(pane->role(), QAccessible::EditableText);
        QCOMPARE(pane->text(QAccessible::Name), QString("所选记录全文"));
        QVERIFY(pane->state().readOnly);
        QAccessible::setActive(false);

        // Tab walks back control, the five filters, the timeline, the list
        // and the pane.
        page.titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> visited;
        // Eight steps for the five filters, the strip, the list and the pane. Each Tab goes to
        // whichever widget has the focus at that moment, so a widget that swallowed the key would
        // show up twice in the list.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, (QList<QWidget*>{page.filterButton(0), page.filterButton(1), page.filterButton(2),
                                           page.filterButton(3), page.filterButton(4), page.timeline(),
                                           page.listView(), page.textPane()}));
    }

    // Nothing the log holds may freeze or crash the page.
    void badInput_data() {
        QTest::addColumn<QString>("platform");
        // 0 leaves the store empty, 1 fills it with very long texts and 2 fills it with ordinary
        // Android records for a page that is told another platform.
        QTest::addColumn<int>("which");
        QTest::newRow("empty iOS") << "iOS" << 0;
        QTest::newRow("empty Android") << "Android" << 0;
        QTest::newRow("100 KB texts") << "Android" << 1;
        QTest::newRow("unknown platform") << "Web" << 2;
    }
    void badInput() {
        QFETCH(QString, platform);
        QFETCH(int, which);
        PlanDicObserver store;
        std::string big;
        while (big.size() < 100 * 1024) big += "心跳{\"k\":[1,2]}\n";
        if (which == 1) {
            // Not a raw string: moc reads those as plain ones, and the odd quotes
            // of this one would hide the test class from it.
            std::string params = "{\"planId\":\"1001\",\"blob\":\"" + std::string(100 * 1024, 'p') + "\"}";
            // The first report is a background failure and is the one row expected under the last
            // filter. The second has no log type and is in the foreground, so it joins the other
            // failures, as does the lifecycle record with its long attachment.
            fillStore(
                store, platform,
                {makeRecord({.eventId = "debug_http_response_log_v1",
                             .logtype = "pmError",
                             .foreground = false,
                             .attachment = big,
                             .response = big,
                             .paramsJson = params}),
                 makeRecord({.eventId = "debug_http_response_log_v1", .paramsJson = R"({"planId":"1001"})"})},
                {makeRecord({.eventId = "x", .attachment = big, .paramsJson = "{}", .url = ""})});
        }
        if (which == 2) fillAndroid(store);
        HeartListView page(store, platform, m_nav);
        QAbstractItemModelTester tester(page.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (int f = 0; f < 5; ++f) {
            QTest::mouseClick(page.filterButton(f), Qt::LeftButton);
            // Grabbing makes the page paint now, so long texts really pass through the delegate.
            // It is repeated after a row is chosen, when the selection and the pane's text are
            // drawn too.
            QVERIFY(!page.grab().isNull());  // paints every visible row
            if (page.model()->rowCount() > 0) {
                page.listView()->setCurrentIndex(page.model()->index(0, 0));
                QCOMPARE(page.textPane()->toPlainText(), page.model()->fullText(0));
                QVERIFY(!page.grab().isNull());
            }
        }
        if (which == 0) {
            for (int f = 0; f < 5; ++f) QVERIFY(page.filterButton(f)->text().endsWith(" 0"));
        }
        // An empty store and an unknown platform both list nothing. In the second case the store
        // does hold records, and it is the page's platform that keeps them out.
        if (which != 1) {
            for (int f = 0; f < 5; ++f) {
                page.selectFilter(f);
                QCOMPARE(page.model()->rowCount(), 0);
            }
        } else {
            page.selectFilter(4);
            QCOMPARE(page.model()->rowCount(), 1);
            // The params line and the detail line each repeat the parameters, whose blob alone has
            // 102400 characters, so the total passes 204800 before the response is counted. The
            // whole text must reach the pane uncut.
            QVERIFY(page.model()->fullText(0).size() > 200 * 1024);
        }
    }

    // 20,000 reports (a long class): the page opens and switches filters.
    // Speed is measured in bench/heart_list_bench.cpp; here only that it works.
    void twentyThousandReports() {
        PlanDicObserver store;
        LogItemArr reports;
        // The divisors 7, 3 and 11 share no factor, so each mix of outcome, foreground and
        // playback occurs among the reports.
        for (int i = 0; i < 20000; ++i)
            reports.push_back(androidHeart(i % 7 != 0, i % 3 != 0, kT0 + 30000LL * i, i % 11 == 0));
        fillStore(store, "Android", reports, {lifecycle(kT0)});
        HeartListView page(store, "Android", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.model()->rowCount(), 20001);
        int listed = 0;
        for (int f = 1; f < 5; ++f) {
            QTest::mouseClick(page.filterButton(f), Qt::LeftButton);
            listed += page.model()->rowCount();
            // A filter's rows equal its count, except for the foreground failures, which also list
            // the uncounted lifecycle record. Each record falls under exactly one of these four
            // filters, so their rows add up to 20001 while the total count stays at 20000.
            QCOMPARE(page.model()->rowCount(), page.state().count(f) + (f == 2 ? 1 : 0));
        }
        QCOMPARE(listed, 20001);
        QCOMPARE(page.state().count(0), 20000);
        // Goes to the far end before painting, so that the rows with the highest numbers are laid
        // out and drawn and not just the first screen.
        page.listView()->scrollToBottom();
        QVERIFY(!page.grab().isNull());
    }

    void followsThemeChanges() {
        PlanDicObserver store;
        fillAndroid(store);
        HeartListView page(store, "Android", m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.textPane()->palette().color(QPalette::Base).rgba(), 0xFFFFFFFFu);
        // The page is already on screen when the theme changes. The palettes are read right after,
        // without waiting, so the widgets must have taken the new colours by the time the switch
        // returns.
        useTheme(true);
        QCOMPARE(page.textPane()->palette().color(QPalette::Base).rgba(), 0xFF181818u);
        QCOMPARE(page.textPane()->palette().color(QPalette::Text).rgba(), 0xFFD6D6D6u);
        QCOMPARE(page.listView()->palette().color(QPalette::Base).rgba(), 0xFF010201u);
        QCOMPARE(page.titleBar()->titleLabel()->palette().color(QPalette::WindowText).rgba(), 0xFFCCCCCCu);
        const Theme& dark = ThemeController::instance().theme();
        // rgba() is laid out as alpha, red, green, blue. 0x66 is an opacity of 40 percent and 0x33
        // one of 20, so both filter colours let the page background through, and the same value
        // looks different in each theme.
        QCOMPARE(dark.heartFilterSelected.rgba(), 0x664CAF50u);
        QCOMPARE(dark.heartFilterNormal.rgba(), 0x339E9E9Eu);
        QCOMPARE(dark.heartStatusLineText.rgba(), 0xFF4CAF50u);
        QCOMPARE(dark.heartDetailText.rgba(), 0xFFD6D6D6u);
        const Theme& light = ThemeController::instance().lightTheme();
        QCOMPARE(light.heartFilterSelected.rgba(), 0x664CAF50u);
        QCOMPARE(light.heartFilterNormal.rgba(), 0x339E9E9Eu);
        QCOMPARE(light.heartStatusLineText.rgba(), 0xFF4CAF50u);
        QCOMPARE(light.heartDetailText.rgba(), 0xFF000000u);
        useTheme(false);
        QCOMPARE(page.textPane()->palette().color(QPalette::Base).rgba(), 0xFFFFFFFFu);
    }

    // The page in each theme, written to the build folder for a look by eye,
    // with a few checks that the texts are actually drawn in their colours.
    void screenshot_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("filter");
        QTest::newRow("light-all") << false << 0;
        QTest::newRow("dark-all") << true << 0;
        QTest::newRow("light-background-failures") << false << 4;
        QTest::newRow("dark-background-failures") << true << 4;
        QTest::newRow("light-foreground-failures") << false << 2;
        QTest::newRow("dark-foreground-failures") << true << 2;
    }
    void screenshot() {
        QFETCH(bool, dark);
        QFETCH(int, filter);
        useTheme(dark);
        PlanDicObserver store;
        LogItemArr reports;
        // Reports 2, 5, 8 and 11 fail, 2 and 8 in the foreground and 5 and 11 in the background.
        // With the lifecycle record of the matching side both failure filters have three rows, so
        // rows 1 and 2 used below exist under each filter in the table.
        for (int i = 0; i < 14; ++i) {
            const bool failed = i % 3 == 2;
            LogItemPtr r = makeRecord(
                {.eventId = "debug_http_response_log_v1",
                 .logtype = failed ? "pmError" : "pmSuccess",
                 .foreground = i % 2 == 0,
                 .playback = i % 5 == 4,
                 // Five quiet minutes after the ninth report: a silence.
                 .clits = kT0 + 30000LL * (i + 1) + (i >= 9 ? 300000 : 0),
                 .response = failed ? R"({"code":500,"msg":"网络超时，请稍后重试","data":null})" : "{}",
                 .paramsJson = R"({"planId":"1001","duration":)" + std::to_string(30 * (i + 1)) +
                               R"(,"source":"live","device":{"model":"Pixel 7","os":"Android 14"}})"});
            reports.push_back(r);
        }
        // The second lifecycle record lies at 480 s, inside the silence from 270 to 600 s. It
        // appears in the list but must not break the silence in two, so exactly one is expected
        // below.
        fillStore(store, "Android", reports,
                  {lifecycle(kT0), makeRecord({.eventId = "DVLiveBaseRoomControllerDealloc",
                                               .foreground = false,
                                               .clits = kT0 + 480000,
                                               .attachment = "直播间控制器销毁",
                                               .paramsJson = "{}"})});
        HeartListView page(store, "Android", m_nav);
        page.resize(900, 620);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(page.filterButton(filter), Qt::LeftButton);
        // Row 1 takes the selection so that row 2, which is examined below, is drawn in its
        // ordinary colours.
        page.listView()->setCurrentIndex(page.model()->index(1, 0));
        const QImage image = page.grab().toImage();
        const QString name = QString("heart-%1-f%2.png").arg(dark ? "dark" : "light").arg(filter);
        // Saved before the checks, so the picture is there to look at when one of them fails.
        // Theme and filter are part of the name, so the rows of the table do not overwrite each
        // other.
        QVERIFY(image.save(QDir(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT)).filePath(name)));

        const Theme& theme = ThemeController::instance().theme();
        // Row rectangles come in viewport coordinates while the image covers the whole page.
        // Adding this offset puts them on the picture.
        const QPoint origin = page.listView()->viewport()->mapTo(&page, QPoint(0, 0));
        const QFontMetrics metrics(HeartListDelegate::rowFont(page.listView()->font()));
        // The page background shows its theme.
        QCOMPARE(image.pixelColor(2, page.filterButton(0)->geometry().bottom() + 3).lightness() < 128, dark);
        // Row 2 (not the selected one): its texts carry their colours.
        const QModelIndex index = page.model()->index(2, 0);
        QRect row = page.listView()->visualRect(index).translated(origin);
        const auto kind = HeartSlotKind(index.data(HeartListModel::SlotKindRole).toInt());
        if (kind == HeartSlotKind::statusLine) {
            QVERIFY(pixelsNear(image, row, theme.heartStatusLineText) > 20);
        } else {
            const bool detail = !index.data(HeartListModel::DetailLineRole).toString().isEmpty();
            const bool android = index.data(HeartListModel::CellRole).value<HeartListCell>().androidForm;
            // Asks the delegate where it puts each part of a row, with the row already moved to
            // page coordinates. The rectangles can then be sampled in the image as they are and
            // follow changes to the layout.
            const auto g = HeartListDelegate::geometry(row, android, detail, metrics);
            // The two pixels taken off each side keep the card's edge out of the sample. The card
            // is one flat colour, so a narrow tolerance of 4 will do, while text has blended edges
            // and is matched with 60.
            QVERIFY(pixelsNear(image, g.card.adjusted(2, 2, -2, -2), theme.heartCardColor, 4) > 100);
            QVERIFY(pixelsNear(image, g.time, theme.listTextColor, 60) > 20);
            QVERIFY(pixelsNear(image, g.status, theme.listTextColor, 60) > 10);
            if (detail) QVERIFY(pixelsNear(image, g.detail, theme.heartDetailText, 60) > 20);
            // Everything the card holds lies inside the row.
            QVERIFY(row.contains(g.card));
            if (detail) QVERIFY(row.contains(g.detail));
            // The time must end before the next text begins. That is the playback word in the
            // Android form and the foreground word in the iOS form, which has no playback.
            QVERIFY(g.time.right() < (android ? g.playback.left() : g.foreground.left()));
        }
        // The timeline: the silence's band, a failure's and a success's tick.
        HeartTimelineStrip* strip = page.timeline();
        const HeartTimelineState& timeline = strip->state();
        QCOMPARE(int(timeline.silences().size()), 1);
        const QPoint stripAt = strip->mapTo(&page, QPoint(0, 0));
        const HeartSilence& silence = timeline.silences().front();
        const QPoint a = strip->tickCentre(silence.before).toPoint() + stripAt;
        const QPoint b = strip->tickCentre(silence.before + 1).toPoint() + stripAt;
        const QColor band = theme.heartTimelineSilence;
        const double alpha = band.alphaF();
        const QColor under = theme.pageBackground;
        // The band is translucent, so the picture holds the mix and not the theme's value: the
        // band's share is alpha and the background's is 1 - alpha. At an alpha of 0.25 a channel
        // would be a quarter band and three quarters page.
        const QColor shaded = QColor::fromRgbF(band.redF() * alpha + under.redF() * (1 - alpha),
                                               band.greenF() * alpha + under.greenF() * (1 - alpha),
                                               band.blueF() * alpha + under.blueF() * (1 - alpha));
        // Samples a strip above the tick centres and stays 8 px clear of the ticks at both ends,
        // so that their colours are not counted and a missing band is not hidden by them.
        QVERIFY(pixelsNear(image, QRect(a.x() + 8, a.y() - 9, b.x() - a.x() - 16, 6), shaded, 10) > 50);
        for (int i = 0; i < int(timeline.ticks().size()); ++i) {
            const QColor color = timeline.ticks()[i].role == HeartTickRole::failure
                                     ? theme.heartTimelineFailure
                                     : theme.heartTimelineSuccess;
            const QPoint c = strip->tickCentre(i).toPoint() + stripAt;
            // Looks in a box of 7 by 15 pixels round the centre of each tick. Ten matching pixels
            // are enough for narrow or hollow ticks as well, and the tick's number in the message
            // tells which one is missing.
            QVERIFY2(pixelsNear(image, QRect(c.x() - 3, c.y() - 7, 7, 15), color, 30) >= 10,
                     qPrintable(QString::number(i)));
        }
        // The selected filter button carries its green, the others their grey.
        const QRect selected = page.filterButton(filter)->geometry();
        // Any button but the selected one will do: the first, or the second when the first is
        // selected. The sample is taken 4 px from the left edge, beside the text, so that the
        // fills are compared and not the letters.
        const QRect other = page.filterButton(filter == 0 ? 1 : 0)->geometry();
        QVERIFY(image.pixelColor(selected.left() + 4, selected.center().y()) !=
                image.pixelColor(other.left() + 4, other.center().y()));
    }
};

// Creates the QApplication that widgets need and runs the slots. The class carries Q_OBJECT and is
// defined in a source file, so the generated code has to be included after it, or the test will
// not link.
QTEST_MAIN(HeartListViewTest)
#include "heart_list_view_test.moc"
