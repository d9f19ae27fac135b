// The session findings: one table per rule, the class window, the timeline's
// order, the summary and the diagnosis line. Times are local (TZ is set by
// the test runner: Asia/Shanghai).

#include "logparse/manager/session_findings.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "logparse/manager/register_log_manager.h"
#include "test_support.h"
#include "utils/time_text.h"

namespace pellomar {
namespace {

constexpr std::string_view kPlan = "4242";
constexpr std::string_view kIosOk = "DVHttpResponseSuccessfulData";
constexpr std::string_view kIosFail = "DVHttpResponseFailureData";
constexpr std::string_view kAndroidResponse = "debug_http_response_log_v1";
constexpr std::string_view kHeartUrl = "https://h/v1/student/duration/push";

std::int64_t at(const char* text) {
    return parseLocalDateTime(text).value();
}

// Base: 2024-03-15 10:00:00 local.
std::int64_t base() {
    return at("2024-03-15 10:00:00");
}

// The defaults describe a foreground record of one log session on one device, so a case names just
// the fields its rule looks at. The time is the exception: a record left at 0 takes part in no
// rule, so cases set it. Designated initializers must follow the order of these fields. The views
// do not own their text, so pass literals or strings that outlive the call to make.
struct Rec {
    std::int64_t clits = 0;
    bool foreground = true;
    std::string_view sessionId = "s1";
    std::string_view deviceMode = "iPad8,1";
    std::string_view eventId = "evt";
    std::string_view logtype = "";
    std::string_view url = "";
};

LogItemPtr make(const Rec& r, std::string_view folder = "F") {
    return makeLogItem({.eventId = r.eventId,
                        .deviceMode = r.deviceMode,
                        .sessionId = r.sessionId,
                        .folderName = folder,
                        .isForeground = r.foreground,
                        .clits = r.clits,
                        .logtype = r.logtype,
                        .url = r.url});
}

// A store with one session: `records` in folder "F", `reports` (iOS
// heartbeats) filed under "other" and listed in planHeartDic, an optional
// class-time line.
struct SessionFixture {
    PlanDicObserver store;
    std::string plan{kPlan};

    void addRecords(const std::vector<Rec>& records, std::string_view folder = "F") {
        // Indexing creates the session and the folder on first use, and a second call for the same
        // folder appends to it. Records stay in the order given, unsorted, which lets tests store
        // them out of time order.
        auto& list = store.planDic[plan][std::string(folder)];
        for (const Rec& r : records) list.push_back(make(r, folder));
    }
    void addIosReports(const std::vector<std::pair<std::int64_t, bool>>& reports, bool foreground = true) {
        auto& other = store.planDic[std::string(kOtherPlan)]["HTTP请求"];
        for (auto [clits, ok] : reports) {
            LogItemPtr r = make({.clits = clits, .foreground = foreground, .eventId = ok ? kIosOk : kIosFail},
                                "HTTP请求");
            // The same pointer goes into both lists, so one report is reachable by two paths. Code
            // that merges them must recognise it as one record; two separate copies would hide
            // double counting.
            other.push_back(r);
            store.planHeartDic[plan].push_back(r);
        }
    }
    // The time line is put after a mode line, so the reader has to find it inside a text of
    // several lines. A second call replaces the earlier text.
    void setClassLine(std::string line) { store.planPatternNameDic[plan] = "模式: 小班\n" + std::move(line); }
    FindingList findings(LogPlatform platform = LogPlatform::iOS) const {
        return sessionFindings(store, plan, platform);
    }
};

// Keeps the order of the findings, so the indexes used by the tests follow the order in which the
// rules reported them. Filtering by kind also keeps a test independent of other rules that its
// records may trigger.
std::vector<Finding> ofKind(const FindingList& all, FindingKind kind) {
    std::vector<Finding> out;
    for (const Finding& f : all)
        if (f.kind == kind) out.push_back(f);
    return out;
}

// Halves round up: 499 ms gives 0 seconds and 500 ms gives 1. Once a larger unit appears, the
// smaller ones have two digits: 3,905,000 ms is 3,905 s, which is 1 hour, 05 minutes and 05
// seconds. A negative length reads as zero.
TEST(DurationText, RoundsToWholeSecondsInThreeForms) {
    const struct {
        std::int64_t ms;
        const char* text;
    } cases[] = {{0, "0秒"},
                 {499, "0秒"},
                 {500, "1秒"},
                 {45'000, "45秒"},
                 {65'000, "1分05秒"},
                 {3'905'000, "1时05分05秒"},
                 {3'900'000, "1时05分00秒"},
                 {-5'000, "0秒"}};
    for (const auto& c : cases) EXPECT_EQ(durationText(c.ms), c.text) << c.ms;
    // Only the presence of a text is asked for here. The largest value is the edge case for
    // rounding, since adding 500 before dividing would overflow.
    EXPECT_FALSE(durationText(std::numeric_limits<std::int64_t>::max()).empty());
}

// A background run: from its first record to the next foreground record, or
// to its own last record; 10,000 ms makes a note, 60,000 ms a warning.
TEST(Findings, BackgroundRunsByLengthAndEnd) {
    const std::int64_t t0 = base();
    const struct {
        const char* name;
        std::int64_t length;    // from the run's first record to what ends it
        bool endsInForeground;  // a foreground record ends the run (else its own last record)
        std::optional<FindingSeverity> severity;
    } cases[] = {{"just short", 9'999, true, std::nullopt},
                 {"note at the bound", 10'000, true, FindingSeverity::note},
                 {"still a note", 59'999, true, FindingSeverity::note},
                 {"warning at the bound", 60'000, true, FindingSeverity::warning},
                 {"to its own last record", 60'000, false, FindingSeverity::warning},
                 {"own last record, short", 9'999, false, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        // The run starts at t0 + 1000, not at t0, because the first record is in the foreground.
        // With a length of 10,000 the closing record lies at t0 + 11,000. The second background
        // record must extend the run and not start another.
        std::vector<Rec> recs = {{.clits = t0},
                                 {.clits = t0 + 1000, .foreground = false},
                                 {.clits = t0 + 1500, .foreground = false}};
        if (c.endsInForeground) {
            recs.push_back({.clits = t0 + 1000 + c.length});
        } else {
            recs.push_back({.clits = t0 + 1000 + c.length, .foreground = false});
        }
        f.addRecords(recs);
        const auto found = ofKind(f.findings(), FindingKind::background);
        if (!c.severity) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        // ASSERT, unlike EXPECT, leaves the test function at once, so found[0] is not read from an
        // empty vector.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].severity, *c.severity);
        EXPECT_EQ(found[0].start, t0 + 1000);
        EXPECT_EQ(found[0].end, t0 + 1000 + c.length);
        // The count covers background records only. A closing foreground record sets the end of
        // the run but is not part of it, so the count is 2; a closing background record is the
        // run's third member.
        EXPECT_EQ(found[0].count, c.endsInForeground ? 2 : 3);
        EXPECT_EQ(found[0].text, "切到后台 " + durationText(c.length));
        EXPECT_EQ(found[0].record->clits, t0 + 1000);
    }
}

// Two consecutive records more than 120,000 ms apart, where the gap meets the
// class window.
TEST(Findings, LogGapsByLengthAndWindow) {
    const std::int64_t t0 = base();  // the class runs 10:00-11:00
    // Both limits are strict. A gap of 120,000 ms is no finding and 120,001 ms is one. A gap that
    // merely touches the start or end of the class does not count, while an overlap of a single
    // millisecond does, as with the gap ending at t0 + 1.
    const struct {
        const char* name;
        std::int64_t a, b;
        bool found;
    } cases[] = {{"exactly two minutes", t0 + 600'000, t0 + 720'000, false},
                 {"a millisecond more", t0 + 600'000, t0 + 720'001, true},
                 {"before the class", t0 - 900'000, t0 - 600'000, false},
                 {"ends when the class starts", t0 - 300'000, t0, false},
                 {"runs into the class", t0 - 300'000, t0 + 1, true},
                 {"starts when the class ends", t0 + 3'600'000, t0 + 3'900'000, false},
                 {"runs out of the class", t0 + 3'599'999, t0 + 3'900'000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        // The line names no year, yet the window has to fall on the same day in 2024 as the
        // records for these cases to hold.
        f.setClassLine("时间: 03/15 10:00-11:00");
        f.addRecords({{.clits = c.a}, {.clits = c.b}});
        const auto found = ofKind(f.findings(), FindingKind::logGap);
        ASSERT_EQ(found.size(), c.found ? 1u : 0u);
        if (!c.found) continue;
        EXPECT_EQ(found[0].severity, FindingSeverity::warning);
        // A gap that sticks out of the class is reported at its full length, from record to
        // record, and is not clipped to the window. The one from t0 - 300,000 to t0 + 1 therefore
        // keeps both its ends.
        EXPECT_EQ(found[0].start, c.a);
        EXPECT_EQ(found[0].end, c.b);
        EXPECT_EQ(found[0].text, durationText(c.b - c.a) + " 无日志");
    }
}

// A gap between reports longer than three median intervals, and the stretch
// from the last report to the class end (only with a class-time line).
TEST(Findings, HeartSilencesAtThreeIntervals) {
    // Ten reports have nine intervals: eight of 1,000 ms and the long one. Their median stays
    // 1,000, so the bound is 3,000 ms and must be exceeded. In the trailing cases the inner gap is
    // held at 3,000, so that just the stretch to the class end can be reported.
    const struct {
        const char* name;
        std::int64_t gap;  // the one long gap, after five reports 1,000 ms apart
        bool classLine;
        std::int64_t tailToEnd;  // from the last report to the class end
        int silences;
        bool trailing;
    } cases[] = {{"exactly three intervals", 3'000, true, 1'000, 0, false},
                 {"a millisecond more", 3'001, true, 1'000, 1, false},
                 {"trailing at the bound", 3'000, true, 3'000, 0, false},
                 {"trailing past the bound", 3'000, true, 3'001, 1, true},
                 {"no class line, no trailing", 3'000, false, 600'000, 0, false}};
    const std::int64_t classEnd = at("2024-03-15 11:00:00");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        // Ten reports a second apart but for one long gap; the last lies
        // tailToEnd before the class end.
        std::vector<std::pair<std::int64_t, bool>> reports;
        std::int64_t t = classEnd - c.tailToEnd;
        // Reports are built backwards from the class end and inserted at the front, which leaves
        // the vector in time order. After the loop t is already one interval before the earliest
        // report so far.
        for (int i = 0; i < 5; ++i, t -= 1'000) reports.insert(reports.begin(), {t, true});
        // That interval is taken off the gap again. For a gap of 3,001 and a tail of 1,000, the
        // five newer reports reach back to classEnd - 5,000, t stands at classEnd - 6,000 and
        // moves to classEnd - 8,001, which is 3,001 ms earlier than the neighbouring report.
        t -= c.gap - 1'000;
        for (int i = 0; i < 5; ++i, t -= 1'000) reports.insert(reports.begin(), {t, true});
        f.addIosReports(reports);
        if (c.classLine) f.setClassLine("时间: 03/15 10:00-11:00");
        // Gives the session a folder of its own, since the reports themselves are filed under
        // kOtherPlan. Using the time of the first report leaves the session's time range
        // unchanged.
        f.addRecords({{.clits = reports.front().first}});
        const auto found = ofKind(f.findings(), FindingKind::heartSilence);
        ASSERT_EQ(found.size(), static_cast<std::size_t>(c.silences));
        for (const Finding& s : found) {
            EXPECT_EQ(s.severity, FindingSeverity::alert);
            EXPECT_EQ(s.count, 1);
            if (c.trailing) {
                EXPECT_EQ(s.start, reports.back().first);
                EXPECT_EQ(*s.end - s.start, c.tailToEnd);
                EXPECT_EQ(s.text, "心跳静默 " + durationText(c.tailToEnd) + "（至课程结束）");
            } else {
                // Indexes 0 to 4 hold the five older reports and 5 to 9 the newer ones, so 4 and 5
                // are the two sides of the gap.
                EXPECT_EQ(s.start, reports[4].first);
                EXPECT_EQ(s.end, reports[5].first);
                EXPECT_EQ(s.text, "心跳静默 " + durationText(c.gap));
                EXPECT_EQ(s.record->clits, reports[4].first);
            }
        }
    }
}

// Runs of failed reports: a note for one, a warning for two, an alert from
// three. Android reads the outcome from the log type.
TEST(Findings, HeartFailureRunsBySeverity) {
    // Each platform pass starts again from t0 with a new fixture, so both must give the same
    // finding for the same sequence of outcomes.
    const std::int64_t t0 = base();
    const struct {
        int run;
        FindingSeverity severity;
    } cases[] = {{1, FindingSeverity::note},
                 {2, FindingSeverity::warning},
                 {3, FindingSeverity::alert},
                 {5, FindingSeverity::alert}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        for (LogPlatform platform : kLogPlatforms) {
            SessionFixture f;
            std::int64_t t = t0;
            // Captures by reference: each call files one report at the current t and then moves t
            // on by a second. Calls must therefore be made in time order.
            auto add = [&](bool ok) {
                if (platform == LogPlatform::iOS) {
                    f.addIosReports({{t, ok}});
                } else {
                    // Android: in the session's own folder, and in the heartbeat list.
                    LogItemPtr r = make({.clits = t,
                                         .eventId = kAndroidResponse,
                                         .logtype = ok ? "pmSuccess" : "pmFail",
                                         .url = kHeartUrl},
                                        "网络");
                    f.store.planDic[f.plan]["网络"].push_back(r);
                    f.store.planHeartDic[f.plan].push_back(r);
                }
                t += 1'000;
            };
            // A success on both sides bounds the run, so the finding must begin and end at the
            // failures themselves. For three failures, they lie at t0 + 1,000, t0 + 2,000 and t0 +
            // 3,000, and a single failure has equal start and end.
            add(true);
            for (int i = 0; i < c.run; ++i) add(false);
            add(true);
            const auto found = ofKind(f.findings(platform), FindingKind::heartFailures);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].severity, c.severity);
            EXPECT_EQ(found[0].count, c.run);
            EXPECT_EQ(found[0].start, t0 + 1'000);
            EXPECT_EQ(found[0].end, t0 + c.run * 1'000);
            EXPECT_EQ(found[0].text, "心跳连续失败 " + std::to_string(c.run) + " 次");
        }
    }
}

TEST(Findings, NewLogSessionsAfterTheFirstId) {
    SessionFixture f;
    const std::int64_t t0 = base();
    // The first non-empty id, A, sets the baseline and is no finding. Empty ids are passed over.
    // The return to A at t0 + 5 is not reported either, because A was already seen; comparing with
    // the previous id alone would give three findings instead of two.
    f.addRecords({{.clits = t0, .sessionId = ""},
                  {.clits = t0 + 1, .sessionId = "A"},
                  {.clits = t0 + 2, .sessionId = "A"},
                  {.clits = t0 + 3, .sessionId = ""},
                  {.clits = t0 + 4, .sessionId = "B"},
                  {.clits = t0 + 5, .sessionId = "A"},
                  {.clits = t0 + 6, .sessionId = "C"}});
    const auto found = ofKind(f.findings(), FindingKind::newLogSession);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].start, t0 + 4);
    EXPECT_EQ(found[0].record->sessionId(), "B");
    EXPECT_EQ(found[1].start, t0 + 6);
    // A new log session is a moment, not a stretch of time, so its end stays empty. The summary
    // prints such a finding with one time instead of a range.
    EXPECT_FALSE(found[1].end.has_value());
    EXPECT_EQ(found[1].text, "新的日志会话（应用重启或重新登录）");
    EXPECT_EQ(found[1].severity, FindingSeverity::warning);
}

TEST(Findings, DeviceChangesSkipLifecycleAndEmptyModes) {
    SessionFixture f;
    const std::int64_t t0 = base();
    // Blank modes must not reset the comparison. The iPhone at t0 + 5 is compared with the iPad at
    // t0 + 3, across the blank at t0 + 4, and the repeated iPhone adds nothing.
    f.addRecords({{.clits = t0, .deviceMode = "iPad8,1"},
                  {.clits = t0 + 1, .deviceMode = " "},
                  {.clits = t0 + 2, .deviceMode = ""},
                  {.clits = t0 + 3, .deviceMode = "iPad8,1"},
                  {.clits = t0 + 4, .deviceMode = " "},
                  {.clits = t0 + 5, .deviceMode = "iPhone12,1"},
                  {.clits = t0 + 6, .deviceMode = "iPhone12,1"}});
    const auto found = ofKind(f.findings(), FindingKind::deviceChange);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].start, t0 + 5);
    EXPECT_EQ(found[0].text, "设备变化：iPad8,1 → iPhone12,1");
}

TEST(Findings, IrcReconnectsCountAttempts) {
    SessionFixture f;
    const std::int64_t t0 = base();
    // The attempt at t0 is the first connection and gives no finding. Letter case is ignored, so
    // the upper-case event at t0 + 40 counts, while the failed start at t0 + 30 does not although
    // its name contains "connect_start". The record at time 0 must be left out, or the attempts
    // after it would be numbered one too high.
    f.addRecords({{.clits = t0, .eventId = "irc_connect_start"},
                  {.clits = t0 + 10, .eventId = "irc_message"},
                  {.clits = t0 + 20, .eventId = "DVIrcReconnect"},
                  {.clits = t0 + 30, .eventId = "Connect_Start_Failed"},
                  {.clits = t0 + 40, .eventId = "IRC_CONNECT_START"},
                  {.clits = 0, .eventId = "irc_connect_start"}},
                 "IRC");
    // The same events in another folder are no attempts.
    f.addRecords({{.clits = t0 + 50, .eventId = "irc_connect_start"}}, "其他");
    const auto found = ofKind(f.findings(), FindingKind::ircReconnect);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].start, t0 + 20);
    // The count is the number of the attempt within the session, with the first connection
    // included. It is not the number of records in the finding, so the two reconnects carry 2 and
    // 3.
    EXPECT_EQ(found[0].count, 2);
    EXPECT_EQ(found[0].text, "IRC 重连（第 2 次）");
    EXPECT_EQ(found[1].start, t0 + 40);
    EXPECT_EQ(found[1].count, 3);
}

// Sessions a rule cannot read never crash and tell nothing false.
TEST(Findings, BadSessionsGiveFindingsOrNone) {
    const std::int64_t t0 = base();
    const std::int64_t far = 8'000'000'000'000'000;  // past the last showable date
    const struct {
        const char* name;
        std::vector<Rec> records;
        const char* classLine;
    } cases[] = {
        {"no records", {}, "时间: 03/15 10:00-11:00"},
        {"one record", {{.clits = t0}}, "时间: 03/15 10:00-11:00"},
        {"all at one time", {{.clits = t0}, {.clits = t0, .foreground = false}, {.clits = t0}}, ""},
        {"clits zero or below", {{.clits = 0}, {.clits = -5, .foreground = false}, {.clits = t0}}, ""},
        {"past the last date", {{.clits = t0}, {.clits = far}, {.clits = far + 1}}, ""},
        {"unreadable class line", {{.clits = t0}, {.clits = t0 + 1000}}, "时间: 13/45 25:00-99:99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        f.addRecords(c.records);
        // An empty text means that the fixture gets no class line at all, which differs from a
        // line that is present but unreadable.
        if (*c.classLine) f.setClassLine(c.classLine);
        const FindingList found = f.findings();
        for (const Finding& x : found) EXPECT_NE(x.record, nullptr);
        // Runs the full path from store to text, since the summary also has to format whatever
        // window and times such sessions produce.
        const SessionDiagnosis d = diagnoseSession(f.store, f.plan, LogPlatform::iOS);
        EXPECT_FALSE(diagnosisSummary(d, "1", ClientApp::DV, LogPlatform::iOS).empty());
    }
    // A session unknown to the store.
    PlanDicObserver empty;
    EXPECT_TRUE(sessionFindings(empty, "1", LogPlatform::Android).empty());
    // The far record makes a gap but no crash; records at or below zero take
    // part in no rule (no background run from the -5 record).
    SessionFixture f;
    // Were the -5 record used, its background run would last until t0, far beyond the 60,000 ms
    // bound. Were the record at 0 used, the stretch from it to t0 would be a second gap. One gap,
    // from t0 to the far record, has to remain.
    f.addRecords({{.clits = 0}, {.clits = -5, .foreground = false}, {.clits = t0}, {.clits = far}});
    const FindingList found = f.findings();
    EXPECT_TRUE(ofKind(found, FindingKind::background).empty());
    ASSERT_EQ(ofKind(found, FindingKind::logGap).size(), 1u);
}

TEST(ClassWindow, FromTheClassLineOrTheRecords) {
    SessionFixture f;
    // The record at 0 sits between the two real ones. Taken into account, it would pull the start
    // of the window back to the epoch.
    f.addRecords({{.clits = base() + 5'000}, {.clits = 0}, {.clits = base() + 65'000}});
    SessionMaterial m = sessionMaterial(f.store, f.plan, LogPlatform::iOS);
    EXPECT_EQ(m.window, (ClassWindow{base() + 5'000, base() + 65'000, false}));
    f.setClassLine("时间: 03/15 09:30-10:45");
    // The material is built anew because the class line changed in the store. The line wins over
    // the record times even though the records cover only a minute of the class, and the last
    // field of the window tells which source was used.
    m = sessionMaterial(f.store, f.plan, LogPlatform::iOS);
    EXPECT_EQ(m.window, (ClassWindow{at("2024-03-15 09:30:00"), at("2024-03-15 10:45:00"), true}));
}

// Every record once, in time order; ties keep folder order, then record
// order, then the heartbeat records that sit in no folder of the session.
TEST(SessionTimeline, MergesFoldersAndHeartbeatsOnce) {
    SessionFixture f;
    const std::int64_t t0 = base();
    // Both folders are stored out of time order, so simply joining them is not enough. Four
    // moments are distinct, and t0 + 20 is shared by a1, b1 and a heartbeat, which tests the order
    // among ties.
    f.addRecords({{.clits = t0 + 20, .eventId = "a1"}, {.clits = t0, .eventId = "a2"}}, "A");
    f.addRecords({{.clits = t0 + 20, .eventId = "b1"}, {.clits = t0 + 10, .eventId = "b2"}}, "B");
    f.addIosReports({{t0 + 20, true}, {t0 + 5, false}});
    // A lifecycle record that is in a folder of the session and in its list.
    LogItemPtr life = make({.clits = t0 + 15, .deviceMode = " ", .eventId = "life"}, "生命周期");
    f.store.planDic[f.plan]["生命周期"].push_back(life);
    // The second path to the same record. It must appear once in the timeline and add 1, not 2, to
    // the count of its folder.
    f.store.planLifeCycleDic[f.plan].push_back(life);

    const SessionTimeline t = sessionTimeline(f.store, f.plan);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < t.records.size(); ++i)
        order.push_back(std::string(t.records[i]->eventId()) + "@" + t.folders[t.folderOf[i]]);
    EXPECT_EQ(order,
              (std::vector<std::string>{"a2@A", std::string(kIosFail) + "@HTTP请求", "b2@B", "life@生命周期",
                                        "a1@A", "b1@B", std::string(kIosOk) + "@HTTP请求"}));
    // The heartbeat folder comes last because it is not a folder of this session but was brought
    // in through the heartbeat list. The counts in the next check follow the same order and add up
    // to the seven records.
    EXPECT_EQ(t.folders, (std::vector<std::string>{"A", "B", "生命周期", "HTTP请求"}));
    EXPECT_EQ(t.folderCounts, (std::vector<std::size_t>{2, 2, 1, 2}));
}

// The findings point at records, not positions: sorting a folder in place
// afterwards leaves them pointing at the same records.
TEST(Findings, PointAtRecordsNotPositions) {
    SessionFixture f;
    const std::int64_t t0 = base();
    // The later record is stored first. In time order the device goes from A to B, so the change
    // belongs to the record at position 0, which sorting then moves to position 1. An index kept
    // by the finding would now lead to the record of A.
    f.addRecords({{.clits = t0 + 300'000, .deviceMode = "B"}, {.clits = t0, .deviceMode = "A"}});
    const FindingList found = f.findings();
    ASSERT_EQ(ofKind(found, FindingKind::deviceChange).size(), 1u);
    const LogItemPtr pointed = ofKind(found, FindingKind::deviceChange)[0].record;
    sortByClits(f.store.planDic[f.plan]["F"]);
    EXPECT_EQ(pointed->deviceMode(), "B");
    EXPECT_EQ(pointed->clits, t0 + 300'000);
}

// The store's four counters keep their own rule (a lifecycle record or a
// response of another address is not counted), on every session of every
// sample day.
TEST(HeartCounts, MatchTheStoreCountersOnTheSampleDays) {
    RegisterLogManager::registerManager().registerAll();
    int sessions = 0;
    for (const test::SampleDay& day : test::sampleDays()) {
        SCOPED_TRACE(day.path.string());
        PlanDicObserver dv, sl, bk;
        decodePlatformInto(day.platform, makeSharedText(test::readFile(day.path)), day.user, dv, sl, bk);
        for (PlanDicObserver* store : {&dv, &sl, &bk}) {
            const std::string_view platform = day.platform == LogPlatform::iOS ? "iOS" : "Android";
            for (const auto& [id, folders] : store->planDic) {
                if (id == kOtherPlan) continue;
                // The result is left in four count fields of the store, which hold one session at
                // a time. They have to be compared below before the next session's call replaces
                // them.
                store->getHeartCount(id, platform);
                const LogItemArr list = store->getHeartArr(id);
                // The rule as the counters have always read it.
                HeartCounts expected;
                for (const LogItemPtr& r : list) {
                    // Foreground or background picks the pair of counters once, and the branches
                    // below choose only between success and failure. A record that fits no branch
                    // changes nothing.
                    int& ok = r->isForeground ? expected.foregroundSuccess : expected.backgroundSuccess;
                    int& bad = r->isForeground ? expected.foregroundFailure : expected.backgroundFailure;
                    if (r->eventId() == kIosFail)
                        ++bad;
                    else if (r->eventId() == kIosOk)
                        ++ok;
                    else if (r->url().find("/v1/student/duration/push") != std::string_view::npos &&
                             r->eventId() == kAndroidResponse)
                        ++(r->logtype() == "pmSuccess" ? ok : bad);
                }
                const HeartCounts counted = countHeartReports(sessionHeartList(*store, id));
                EXPECT_EQ(counted, expected) << id;
                EXPECT_EQ(store->foregroundSuccessCount, counted.foregroundSuccess);
                EXPECT_EQ(store->foregroundFailureCount, counted.foregroundFailure);
                EXPECT_EQ(store->backgroundSuccessCount, counted.backgroundSuccess);
                EXPECT_EQ(store->backgroundFailureCount, counted.backgroundFailure);
                // Adds 1 for a session that has at least one counted report, as the comparison
                // converts to 0 or 1.
                sessions += counted.total() > 0;
            }
        }
    }
    // Without this bound the test would also pass if decoding gave no sessions or no heartbeats,
    // since the loops would then compare nothing or just zeros.
    EXPECT_GT(sessions, 3);
}

// All sessions of a store at once (as the decode worker runs them, passing
// buffers from one session to the next) give what each session gives alone.
TEST(Findings, AllSessionsAtOnceMatchEachAlone) {
    RegisterLogManager::registerManager().registerAll();
    std::size_t compared = 0;
    for (const test::SampleDay& day : test::sampleDays()) {
        SCOPED_TRACE(day.path.string());
        PlanDicObserver dv, sl, bk;
        decodePlatformInto(day.platform, makeSharedText(test::readFile(day.path)), day.user, dv, sl, bk);
        const std::string_view platform = day.platform == LogPlatform::iOS ? "iOS" : "Android";
        for (PlanDicObserver* store : {&dv, &sl, &bk}) {
            // Done for the whole store before any findings are computed, so that the joint run and
            // the single runs below work on the same state of the store.
            for (const auto& [id, folders] : store->planDic)
                if (id != kOtherPlan) store->getHeartCount(id, platform);
            computeAllFindings(*store, day.platform);
            for (const auto& [id, folders] : store->planDic) {
                if (id == kOtherPlan) continue;
                const FindingList alone = sessionFindings(*store, id, day.platform);
                // at() throws when a session got no entry, so a session without findings still
                // needs an empty list of its own.
                const FindingList& all = store->planFindingsDic.at(id);
                ASSERT_EQ(all.size(), alone.size()) << id;
                for (std::size_t i = 0; i < all.size(); ++i) {
                    EXPECT_EQ(all[i].kind, alone[i].kind);
                    EXPECT_EQ(all[i].start, alone[i].start);
                    EXPECT_EQ(all[i].end, alone[i].end);
                    EXPECT_EQ(all[i].text, alone[i].text);
                    // Compares pointers, not contents: both runs must lead to the very same record
                    // in the store.
                    EXPECT_EQ(all[i].record, alone[i].record);
                }
                compared += all.size();
            }
        }
    }
    EXPECT_GT(compared, 10u);
}

// Builds a finding by hand for the two text functions. The record is null, so those functions have
// to work from the kind, severity, times and text alone.
Finding finding(FindingKind kind, FindingSeverity severity, std::int64_t start,
                std::optional<std::int64_t> end, std::string text) {
    return {.kind = kind,
            .severity = severity,
            .start = start,
            .end = end,
            .count = 1,
            .text = std::move(text),
            .record = nullptr};
}

TEST(DiagnosisSummary, ReadsAsATicketNote) {
    const std::int64_t t0 = base();
    SessionDiagnosis withLine{.planId = "4776656",
                              .window = ClassWindow{t0, t0 + 3'600'000, true},
                              .devices = {"iPad8,1 iOS 16.1", "iPhone12,1 iOS 17.0"},
                              .heartCounts = {.foregroundSuccess = 100,
                                              .foregroundFailure = 3,
                                              .backgroundSuccess = 7,
                                              .backgroundFailure = 1},
                              .findings = {}};
    const std::string head =
        "Pellomar 诊断 · 用户 20231234 · Dorvane iOS · 场次 4776656\n"
        "课时：03/15 10:00-11:00\n"
        "设备：iPad8,1 iOS 16.1、iPhone12,1 iOS 17.0\n"
        "心跳：共 111，前台成功 100，前台失败 3，后台成功 7，后台失败 1\n";
    // The head stays the same while the findings vary. In the third case three findings go in but
    // the heading says 2, as the note is dropped. Without an end, t0 + 65,000 prints as the single
    // time 10:01:05; with one, t0 + 3,000,000 to t0 + 3,600,000 prints as 10:50:00–11:00:00. A
    // time too large for a date falls back to its plain number.
    const struct {
        const char* name;
        FindingList findings;
        std::string tail;
    } cases[] = {
        {"none", {}, "未发现异常\n"},
        {"notes only",
         {finding(FindingKind::background, FindingSeverity::note, t0 + 60'000, t0 + 75'000, "切到后台 15秒")},
         "未发现异常\n"},
        {"warnings and alerts, notes left out",
         {finding(FindingKind::newLogSession, FindingSeverity::warning, t0 + 65'000, std::nullopt,
                  "新的日志会话（应用重启或重新登录）"),
          finding(FindingKind::background, FindingSeverity::note, t0 + 70'000, t0 + 80'000, "切到后台 10秒"),
          finding(FindingKind::heartSilence, FindingSeverity::alert, t0 + 3'000'000, t0 + 3'600'000,
                  "心跳静默 10分00秒（至课程结束）")},
         "发现 2 处：\n- 10:01:05 新的日志会话（应用重启或重新登录）\n- 10:50:00–11:00:00 心跳静默 "
         "10分00秒（至课程结束）\n"},
        {"an unshowable time",
         {finding(FindingKind::logGap, FindingSeverity::warning, t0, 9'000'000'000'000'000, "x 无日志")},
         "发现 1 处：\n- 10:00:00–9000000000000000 x 无日志\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDiagnosis d = withLine;
        d.findings = c.findings;
        EXPECT_EQ(diagnosisSummary(d, "20231234", ClientApp::DV, LogPlatform::iOS), head + c.tail);
    }
    // Without a class line: the first and last record times; no devices.
    SessionDiagnosis noLine{.planId = "7",
                            .window = ClassWindow{t0 + 1'000, t0 + 61'000, false},
                            .devices = {},
                            .heartCounts = {},
                            .findings = {}};
    EXPECT_EQ(diagnosisSummary(noLine, "5", ClientApp::BK, LogPlatform::Android),
              "Pellomar 诊断 · 用户 5 · Belisk Android · 场次 7\n"
              "课时：2024-03-15 10:00:01–2024-03-15 10:01:01\n"
              "设备：未知\n"
              "心跳：共 0，前台成功 0，前台失败 0，后台成功 0，后台失败 0\n"
              "未发现异常\n");
}

TEST(DiagnosisLine, CountsWarningsAndAlertsInKindOrder) {
    const std::int64_t t0 = base();
    // Kinds print in a fixed order, whatever the order of the input: in the third case the
    // silences come first in the list but the background run leads the text. Its count is 1
    // because the note beside it is left out, and the two silences are added up into one entry.
    const struct {
        const char* name;
        FindingList findings;
        std::string text;
        bool alert;
    } cases[] = {{"nothing", {}, "诊断：未发现异常", false},
                 {"a note only",
                  {finding(FindingKind::heartFailures, FindingSeverity::note, t0, t0, "")},
                  "诊断：未发现异常",
                  false},
                 {"kind order, alert",
                  {finding(FindingKind::heartSilence, FindingSeverity::alert, t0, t0, ""),
                   finding(FindingKind::background, FindingSeverity::warning, t0, t0, ""),
                   finding(FindingKind::heartSilence, FindingSeverity::alert, t0, t0, ""),
                   finding(FindingKind::background, FindingSeverity::note, t0, t0, "")},
                  "诊断：切到后台 1 · 心跳静默 2",
                  true},
                 {"warnings only",
                  {finding(FindingKind::ircReconnect, FindingSeverity::warning, t0, std::nullopt, ""),
                   finding(FindingKind::newLogSession, FindingSeverity::warning, t0, std::nullopt, "")},
                  "诊断：新日志会话 1 · IRC重连 1",
                  false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DiagnosisLine line = diagnosisLine(c.findings);
        EXPECT_EQ(line.text, c.text);
        // The flag needs a finding of alert severity; two warnings produce a text but leave it
        // false.
        EXPECT_EQ(line.hasAlert, c.alert);
    }
}

}  // namespace
}  // namespace pellomar
