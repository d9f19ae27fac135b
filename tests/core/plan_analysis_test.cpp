/*
 * Checks the analyses that a session store derives from recorded requests: heartbeat counts and
 * lists, pattern names with their details, RTC sessions and the metadata timeline. Most tests fill
 * the store's session and folder lists by hand, call getHeartCount, which also fills the pattern
 * and metadata dictionaries, and then read those dictionaries. Because that call keeps its result
 * per session, records have to be in place before the first call for their session. The last test
 * decodes whole sample days and compares analyses prepared on the decode result with the same
 * analyses run on a store.
 */
#include <gtest/gtest.h>

#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/log_plan_manager.h"
#include "logparse/manager/register_log_manager.h"
#include "test_support.h"
#include "utils/time_text.h"

namespace pellomar {
namespace {

// Records own their texts through a keep-alive list, as decoded ones do
// through their arena.
class Analysis : public ::testing::Test {
  protected:
    // The zone is set before localTimeZoneChanged() is called, and the config is loaded before a
    // test builds its first record.
    void SetUp() override {
        setenv("TZ", "Asia/Shanghai", 1);
        localTimeZoneChanged();
        test::loadFixtureConfig();
    }
    // Builds a record as a decoder would leave it: it views its texts and points at its parameters
    // without owning them. The fixture's two lists own both, so a record from here must not be
    // used after the fixture is gone. The parameters have to be a JSON object, and whether planId
    // is written as text or as a number matters to the tests.
    LogItemPtr request(const std::string& url, const std::string& paramsJson,
                       const std::string& response = "",
                       const std::string& eventId = "DVHttpResponseSuccessfulData", std::int64_t clits = 0,
                       bool foreground = true, const std::string& logtype = "") {
        // The object is copied out of the parsed value, which is a temporary and ends with this
        // statement.
        auto* params = new json::object(json::parse(paramsJson).as_object());
        objects.emplace_back(params);
        // Each text sits in its own heap string, and growing the list moves the pointers but not
        // the strings. Stored directly in the vector, a short text would move with its string
        // object and leave the earlier views dangling.
        strings.push_back(std::make_unique<std::string>(url));
        std::string_view u = *strings.back();
        strings.push_back(std::make_unique<std::string>(response));
        std::string_view r = *strings.back();
        strings.push_back(std::make_unique<std::string>(eventId));
        std::string_view e = *strings.back();
        strings.push_back(std::make_unique<std::string>(logtype));
        std::string_view l = *strings.back();
        // Designated initializers have to follow the order in which the fields are declared.
        // Fields not named here keep their defaults.
        return makeLogItem({.eventId = e,
                            .isForeground = foreground,
                            .clits = clits,
                            .logtype = l,
                            .url = u,
                            .response = r,
                            .params = params});
    }
    // The pattern is written as a JSON integer. The counselor's name is empty, which lets the
    // tests check that no line is made for it. The extra text goes inside "data" after
    // "counselorInfo" and has to start with a comma.
    static std::string enterReply(int pattern, const std::string& extra = "") {
        return R"({"data":{"planInfo":{"pattern":)" + std::to_string(pattern) +
               R"(,"startTime":"2024-03-05 19:00:00","endTime":"2024-03-05 20:30:00","subjectName":"数学","name":"第3讲"},"teacherInfo":{"name":"A"},"counselorInfo":{"name":""})" +
               extra + "}}";
    }
    std::vector<std::unique_ptr<json::object>> objects;
    std::vector<std::unique_ptr<std::string>> strings;
    // Declared after the two owning lists and so destroyed before them: the records it holds go
    // away while their texts and parameters still exist.
    PlanDicObserver store;
};

// The address decides what a request is used for: an enter reply gives the pattern name, a
// duration push is a heartbeat, and a metadata reply gives the timeline.
constexpr const char* kEnter = "https://api/v1/student/classroom/plan/enter";
constexpr const char* kHeart = "https://api/v1/student/duration/push";
constexpr const char* kMeta = "https://api/v1/student/playback/metadata/get";

TEST_F(Analysis, IOSSessionsPickTheirOwnRepliesFromTheOtherBucket) {
    auto& http = store.planDic["other"]["HTTP请求"];
    http.push_back(request(kEnter, R"({"planId":1001})", enterReply(15)));
    http.push_back(request(kEnter, R"({"planId":1002})", enterReply(1)));
    http.push_back(request(kHeart, R"({"planId":"1001"})"));
    http.push_back(request(kHeart, R"({"planId":1001})"));  // integer form: not this session's heartbeat
    http.push_back(request(kHeart, R"({"planId":"1002"})"));
    // Naming the folder is enough to create the session with an empty list. The session has no
    // requests of its own, so what it finds must come from the "other" bucket.
    store.planDic["1001"]["IRC"];
    store.planDic["1002"]["IRC"];
    // The two kinds of request compare planId in opposite ways. Heartbeats match by text, so of
    // the two pushes for 1001 the one with "1001" counts and the integer is passed over; enter
    // replies match by the integer.
    EXPECT_EQ(store.getHeartCount("1001", "iOS"), 1);
    EXPECT_EQ(store.getHeartCount("1002", "iOS"), 1);
    // rfind with position 0 can match at the start alone, so this asks whether the text begins
    // with the pattern name and a line break.
    EXPECT_EQ(store.planPatternNameDic.at("1001").rfind("半身3v3录直播\n", 0), 0u);
    EXPECT_EQ(store.planPatternNameDic.at("1002").rfind("三分屏\n", 0), 0u);
    EXPECT_EQ(store.rtcPlanIdArr, (std::vector<std::string>{"1001"}));
}

TEST_F(Analysis, WorkedPatternExampleHasFourLinesAndRtcOnce) {
    store.savePlanPatternName(enterReply(15), "1001");
    store.savePlanPatternName(enterReply(15), "1001");
    // Traced from the reply: subject and name are joined with "-", the start keeps month, day,
    // hour and minute, and the end adds its time of day, so 19:00:00 to 20:30:00 gives "03/05
    // 19:00-20:30". The teacher gets a line and the empty counselor name gets none. Saving the
    // same reply twice replaces the text and does not repeat the RTC session.
    EXPECT_EQ(store.planPatternNameDic.at("1001"),
              "半身3v3录直播\n学科: 数学-第3讲\n时间: 03/05 19:00-20:30\n主讲：A");
    EXPECT_EQ(store.rtcPlanIdArr, (std::vector<std::string>{"1001"}));
    store.savePlanPatternName(enterReply(7), "7");
    // A pattern without a known name gives "pattern" and its number and nothing else, although
    // this reply carries the same subject, times and teacher as the one above.
    EXPECT_EQ(store.planPatternNameDic.at("7"), "pattern7");
}

TEST_F(Analysis, PatternTable) {
    struct Case {
        int pattern;
        const char* name;
        bool rtc;
    } cases[] = {{1, "三分屏", false},        {6, "半身", false},          {11, "半身3v3", true},
                 {15, "半身3v3录直播", true}, {22, "半身录播兜底", false}, {23, "三分屏录播兜底", false},
                 {35, "小班课", true},        {38, "素质4:3直播", true},   {39, "素质4:3录直播", true},
                 {40, "新录播", false},       {2, "pattern2", false}};
    for (const auto& c : cases) {
        // A fresh store for each case, so the size of its RTC list answers for that one pattern.
        PlanDicObserver s;
        s.savePlanPatternName(enterReply(c.pattern), "9");
        // The length is counted in bytes, not characters, on both sides. Cutting the text to the
        // length of the name drops the detail lines that known patterns add.
        EXPECT_EQ(s.planPatternNameDic.at("9").substr(0, std::string(c.name).size()), c.name) << c.pattern;
        EXPECT_EQ(s.rtcPlanIdArr.size(), c.rtc ? 1u : 0u) << c.pattern;
    }
}

TEST_F(Analysis, DetailsLeaveOutEmptyPartsAndKeepUnreadableTimes) {
    store.savePlanPatternName(
        R"({"data":{"planInfo":{"pattern":6,"startTime":"soon","name":"n","subjectName":"s"},"counselorInfo":{"name":"C"}}})",
        "1");
    // "soon" cannot be read as a time and is shown as it came. There is no end time, so no "-"
    // follows it, and without "teacherInfo" there is no line for the teacher.
    EXPECT_EQ(store.planPatternNameDic.at("1"), "半身\n学科: s-n\n时间: soon\n辅导：C");
}

TEST_F(Analysis, UnexpectedRepliesStoreNothing) {
    test::DebugCapture debug;
    // The replies fail at different depths: not JSON, not an object, "data" null or empty,
    // "planInfo" an array, and a pattern of the wrong kind. Both "15" and 1.0 are refused, so the
    // pattern has to be a JSON integer.
    const char* replies[] = {
        "not json",
        "[]",
        R"({"data":null})",
        R"({"data":{"planInfo":[1]}})",
        R"({"data":{"planInfo":{"pattern":"15"}}})",
        R"({"data":{"planInfo":{"pattern":1.0}}})",
        R"({"data":{}})",
    };
    for (const char* r : replies) store.savePlanPatternName(r, "1");
    EXPECT_TRUE(store.planPatternNameDic.empty());
    EXPECT_TRUE(debug.contains("enter数据有问题"));
    // Members of other kinds are read as absent; the session still gets its name.
    store.savePlanPatternName(R"({"data":{"planInfo":{"pattern":40,"name":5},"teacherInfo":"x"}})", "2");
    // The subject line is written even when both of its halves are absent, which leaves the bare
    // "-". The time and name lines are left out.
    EXPECT_EQ(store.planPatternNameDic.at("2"), "新录播\n学科: -");
}

TEST_F(Analysis, HeartCountIsCachedPerSession) {
    store.planDic["other"]["HTTP请求"].push_back(request(kHeart, R"({"planId":"5"})"));
    store.planDic["other"]["HTTP请求"].push_back(request(kEnter, R"({"planId":5})", enterReply(11)));
    EXPECT_EQ(store.getHeartCount("5", "iOS"), 1);
    // A value put in by hand as a marker: if the second call ran the analysis again, the enter
    // reply would overwrite it.
    store.planPatternNameDic["5"] = "changed";
    store.planDic["other"]["HTTP请求"].push_back(request(kHeart, R"({"planId":"5"})"));
    // Still 1 although the list now holds two heartbeats: the first call for a session fixes its
    // count.
    EXPECT_EQ(store.getHeartCount("5", "iOS"), 1);
    EXPECT_EQ(store.planPatternNameDic.at("5"), "changed");
    // The cache is kept per session. Session 6 is not in the store at all, and asking for it gives
    // 0.
    EXPECT_EQ(store.getHeartCount("6", "iOS"), 0);
}

TEST_F(Analysis, AndroidUsesTheSessionsOwnRequestsWhenItHasThem) {
    store.planDic["other"]["HTTP请求"].push_back(request(kHeart, R"({"planId":"5"})"));
    store.planDic["5"]["HTTP请求"].push_back(request(kHeart, R"({"planId":"5"})"));
    store.planDic["5"]["HTTP请求"].push_back(request(kHeart, R"({"planId":"5"})"));
    store.planDic["6"]["IRC"];
    // The answer is 2 and not 3: the session's own requests replace those in the other bucket and
    // are not added to them.
    EXPECT_EQ(store.getHeartCount("5", "Android"), 2);
    EXPECT_EQ(store.getHeartCount("6", "Android"), 0);  // no own requests: the other bucket has none for 6
    // A second store is needed because the first has already cached its count for session 5 and
    // would repeat it whatever platform is named.
    PlanDicObserver ios;
    ios.planDic = store.planDic;
    EXPECT_EQ(ios.getHeartCount("5", "iOS"), 1);  // iOS always reads the other bucket
}

TEST_F(Analysis, MetadataTimeline) {
    // Times are in seconds and hours do not roll over at 24: 3725 is 1 h 2 min 5 s, so "01:02:05";
    // 36610 gives "10:10:10"; 450189 is 125 h and 189 s, so "125:03:09".
    store.planDic["other"]["HTTP请求"].push_back(request(kMeta, R"({"planId":42})",
                                                         R"({"data":{"event":[
            {"beginTime":3725,"endTime":36610,"category":"红包","properties":{"interactionId":"i1","isRob":false}},
            {"beginTime":450189,"category":"投票","properties":{"interactId":"i2"}},
            {"beginTime":5,"category":"nothing known","properties":{"isRob":false}},
            "not an event",
            {"beginTime":"x","category":7}
        ]}})"));
    // Called for its side effect: it stores the metadata reply that getCurMetadataArr reads on the
    // next line.
    store.getHeartCount("42", "iOS");
    auto events = store.getCurMetadataArr("42");
    // Four of the five elements remain. The plain text is dropped, while the object whose members
    // are of the wrong kind stays as an event with empty fields.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].startTimeString, "01:02:05");
    EXPECT_EQ(events[0].endTimeString, "10:10:10");
    EXPECT_EQ(events[0].interactId, "i1");
    EXPECT_TRUE(events[0].isRob);  // an ID is given: isRob is not read
    EXPECT_EQ(events[0].folderName, "红包");
    EXPECT_EQ(events[1].startTimeString, "125:03:09");
    EXPECT_EQ(events[1].endTimeString, "");
    EXPECT_EQ(events[1].interactId, "i2");
    EXPECT_EQ(events[1].folderName, "投票");
    // Without an interaction ID the isRob member is read, so the same false that was ignored for
    // the first event counts here.
    EXPECT_FALSE(events[2].isRob);
    EXPECT_EQ(events[2].folderName, "未知");
    EXPECT_EQ(events[3].startTimeString, "");
    EXPECT_TRUE(events[3].pub);
    EXPECT_TRUE(store.getCurMetadataArr("43").empty());
    // Put straight into the dictionary, past the request lists, to give the timeline a reply that
    // is not JSON. The result is an empty list and a debug line.
    store.metadataDic["44"] = "oops";
    test::DebugCapture debug;
    EXPECT_TRUE(store.getCurMetadataArr("44").empty());
    EXPECT_TRUE(debug.contains("回放metadata数据有问题"));
}

TEST_F(Analysis, HeartArrSortsAndCountsByTheFirstMatchingRule) {
    auto& http = store.planDic["other"]["HTTP请求"];
    http.push_back(request(kHeart, R"({"planId":"9"})", "", "DVHttpResponseFailureData", 50, true));
    http.push_back(request(kHeart, R"({"planId":"9"})", "", "DVHttpResponseSuccessfulData", 10, false));
    http.push_back(
        request(kHeart, R"({"planId":"9"})", "", "debug_http_response_log_v1", 30, true, "pmSuccess"));
    http.push_back(
        request(kHeart, R"({"planId":"9"})", "", "debug_http_response_log_v1", 40, false, "pmFail"));
    http.push_back(request(kHeart, R"({"planId":"9"})", "", "other_event", 20, true));
    // A lifecycle record from the session's own folder. It joins the list that getHeartArr returns
    // but is no heartbeat, which is why the count below is 5 and the list has six times.
    store.planDic["9"]["直播控制器生命周期"].push_back(
        makeLogItem({.eventId = "DVLiveBaseRoomControllerInit", .clits = 5}));
    EXPECT_EQ(store.getHeartCount("9", "iOS"), 5);
    LogItemArr list = store.getHeartArr("9");
    std::vector<std::int64_t> times;
    for (const auto& r : list) times.push_back(r->clits);
    // The requests went in with times 50, 10, 30, 40, 20, so this order comes from sorting and not
    // from the lists.
    EXPECT_EQ(times, (std::vector<std::int64_t>{5, 10, 20, 30, 40, 50}));
    // Success and failure come from the event ID, or from logtype when the event is
    // "debug_http_response_log_v1"; the foreground flag picks the half. So 30 is a foreground
    // success, 10 a background success, 50 a foreground failure and 40 a background failure. The
    // records at 20 and 5 are listed but counted nowhere.
    EXPECT_EQ(store.foregroundSuccessCount, 1);
    EXPECT_EQ(store.backgroundSuccessCount, 1);
    EXPECT_EQ(store.foregroundFailureCount, 1);
    EXPECT_EQ(store.backgroundFailureCount, 1);
    // A session without reports right after: empty and all zero.
    EXPECT_TRUE(store.getHeartArr("10").empty());
    // The four counters belong to the latest getHeartArr call, which has to clear them even when
    // it finds nothing. Read them before asking for another session.
    EXPECT_EQ(store.foregroundSuccessCount + store.backgroundSuccessCount + store.foregroundFailureCount +
                  store.backgroundFailureCount,
              0);
}

// The shared network list is indexed once for all sessions; each session
// still sees exactly its own records in list order: later replies overwrite
// earlier ones, a session ID read as a number ("007") finds integer planIds,
// and a list sorted in place after the index was built (as exports do) is
// read in its new order.
TEST_F(Analysis, IndexedNetworkListKeepsTheScansOrderAndRules) {
    auto& http = store.planDic["other"]["HTTP请求"];
    http.push_back(request(kMeta, R"({"planId":7})", "first", "e", 30));
    http.push_back(request(kHeart, R"({"planId":"7"})", "", "e", 10));
    http.push_back(request(kHeart, R"({"planId":"8"})", "", "e", 11));
    http.push_back(request(kMeta, R"({"planId":7})", "second", "e", 20));
    http.push_back(request(kMeta, R"({"planId":"7"})", "text planId: ignored", "e", 40));
    http.push_back(request(kMeta, R"({"planId":9})", "nine, first in the list", "e", 50));
    http.push_back(request(kMeta, R"({"planId":9})", "nine, earlier in time", "e", 5));
    store.planDic["7"]["IRC"];
    store.planDic["007"]["IRC"];
    store.planDic["9"]["IRC"];

    EXPECT_EQ(store.getHeartCount("7", "iOS"), 1);
    // Position in the list decides, not time: "second" has time 20 and "first" has 30, yet the
    // later entry wins. The reply with "7" as text comes after both and is passed over, since
    // metadata matches the integer.
    EXPECT_EQ(store.metadataDic.at("7"), "second");
    EXPECT_EQ(store.getHeartCount("007", "iOS"), 0);  // no heartbeat with the text "007"
    EXPECT_EQ(store.metadataDic.at("007"), "second");
    EXPECT_EQ(store.getHeartCount("8", "iOS"), 1);

    // Sorted by time in place, as the whole-log export does with every folder.
    sortByClits(http);
    EXPECT_EQ(store.getHeartCount("9", "iOS"), 0);
    // Before the sort the last reply for 9 was the one with time 5. Sorting puts it ahead of the
    // one with time 50, which now wins. An index that trusted its old positions would give the
    // wrong reply.
    EXPECT_EQ(store.metadataDic.at("9"), "nine, first in the list");
    // A record added later (same content revision) is seen too.
    http.push_back(request(kMeta, R"({"planId":9})", "nine, appended", "e", 60));
    // The count of 0 for session 9 is cached like any other. Without this erase the next call
    // would return it at once and the appended reply would not be read.
    store.planHeartDic.erase("9");
    store.getHeartCount("9", "iOS");
    EXPECT_EQ(store.metadataDic.at("9"), "nine, appended");
}

// The analyses prepared beside a decode leave each store as running them on
// the store after applying the result would: the same heartbeat lists (the
// same records), lifecycle lists, pattern texts, metadata replies and RTC
// sessions, for every app of every sample day.
TEST_F(Analysis, PreparedBesideTheDecodeEqualsRunOnTheStore) {
    RegisterLogManager::registerManager().registerAll();
    const std::vector<test::SampleDay> days = test::sampleDays();
    ASSERT_GE(days.size(), 6u);
    // Totals over the whole run, checked at the end.
    std::size_t sessions = 0, hearts = 0, patterns = 0, metadata = 0, lifecycles = 0;
    for (const test::SampleDay& day : days) {
        SCOPED_TRACE(day.path.filename().string());
        const LogPlatform platform = day.platform;
        PlatformDecodeResult result =
            decodePlatform(platform, makeSharedText(test::readFile(day.path)), day.user);
        prepareSessionAnalyses(result);
        for (ClientApp app : kClientApps) {
            SCOPED_TRACE(static_cast<int>(app));
            // The analyses have to be ready for exactly the apps that matched. This is read before
            // applyDecodeResult, which hands them to the store and leaves the result's own marked
            // as not ready.
            const bool matched = result.app(app).matched;
            EXPECT_EQ(result.app(app).analyses.ready, matched);
            PlanDicObserver prepared;
            prepared.rtcPlanIdArr = {"earlier"};  // kept, and not repeated
            applyDecodeResult(prepared, result, app);
            EXPECT_FALSE(result.app(app).analyses.ready);
            if (!matched) continue;

            // The same sessions, analysed on the store.
            PlanDicObserver direct;
            // Seeded like the prepared store, so the two RTC lists can be compared whole, earlier
            // entry and order included.
            direct.rtcPlanIdArr = {"earlier"};
            // The copy holds the same record pointers, so comparing the heartbeat lists below
            // compares the records themselves and not just equal contents.
            direct.planDic = prepared.planDic;
            std::vector<int> counts;
            for (const auto& [id, folders] : direct.planDic) {
                // The other bucket collects records without a session and is not one to analyse.
                if (id == kOtherPlan) continue;
                ++sessions;
                counts.push_back(direct.getHeartCount(id, platform == LogPlatform::iOS ? "iOS" : "Android"));
            }
            EXPECT_EQ(prepared.planHeartDic, direct.planHeartDic);
            EXPECT_EQ(prepared.planLifeCycleDic, direct.planLifeCycleDic);
            EXPECT_EQ(prepared.planPatternNameDic, direct.planPatternNameDic);
            EXPECT_EQ(prepared.metadataDic, direct.metadataDic);
            EXPECT_EQ(prepared.rtcPlanIdArr, direct.rtcPlanIdArr);
            // And the list finds the counts done.
            std::size_t i = 0;
            for (const auto& [id, folders] : prepared.planDic) {
                if (id == kOtherPlan) continue;
                EXPECT_EQ(prepared.getHeartCount(id, platform == LogPlatform::iOS ? "iOS" : "Android"),
                          counts[i++]);
            }
            for (const auto& [id, list] : direct.planHeartDic) hearts += list.size();
            patterns += direct.planPatternNameDic.size();
            metadata += direct.metadataDic.size();
            lifecycles += direct.planLifeCycleDic.size();
        }
    }
    // The days hold every kind of analysis, so the comparison is not empty.
    EXPECT_GT(sessions, 10u);
    EXPECT_GT(hearts, 0u);
    EXPECT_GT(patterns, 0u);
    EXPECT_GT(metadata, 0u);
    EXPECT_GT(lifecycles, 0u);
}

}  // namespace
}  // namespace pellomar
