/*
 * Builds Android log lines from small JSON entries, decodes them for the DV, SL and BK apps and
 * checks what lands in each app's store. The entry and data helpers write the JSON; the fixture's
 * decode step then prepares the three stores, hands them one shared text and leaves sessions,
 * folders, records and device lines for the assertions. Other tests go straight to the line
 * splitter, the plan ID lookup or the separate per-app decoders. Time zone and configuration are
 * set before each test, as the expected times are local ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "logparse/manager/log_plan_manager.h"
#include "test_support.h"
#include "utils/time_text.h"

namespace pellomar {
namespace {

using test::androidLine;
using test::records;
using test::sessionKeys;

constexpr const char* kUser = "u1";

// Builds one log entry. An empty userid leaves the key out altogether, which is how tests make
// entries that name no user. The arguments are pasted in unescaped, so data must already be valid
// JSON members without the outer braces. The default clits is in milliseconds and falls on
// 2024-03-15 10:00:00 in Shanghai.
std::string entry(const std::string& appid, const std::string& userid, const std::string& data,
                  long long clits = 1710468000000, const std::string& extra = "") {
    std::string e = R"({"appid":")" + appid + "\"";
    if (!userid.empty()) e += R"(,"userid":")" + userid + "\"";
    e += R"(,"sessid":"sess","clits":)" + std::to_string(clits) + extra + R"(,"data":{)" + data + "}}";
    return e;
}

// The usual data members, with an event that is filed under "IRC". The text in more is appended as
// it stands and so has to begin with a comma.
std::string general(const std::string& device = "Mi 10", const std::string& more = "") {
    return R"("devicename":")" + device +
           R"(","systemVersion":"11","version":"5.1","subversion":"5.1.2","eventid":"irc_message_receive","attachment":"hello")" +
           more;
}

class AndroidDecode : public ::testing::Test {
  protected:
    void SetUp() override {
        // TZ must hold the new value before localTimeZoneChanged() is called, and both come before
        // any time is formatted.
        setenv("TZ", "Asia/Shanghai", 1);
        localTimeZoneChanged();
        test::loadFixtureConfig();
    }
    // Puts every store into the state of a request under way for kUser, then decodes once for all
    // three. The text stays in a member so that tests can check that the stores hold this very
    // text and not a copy.
    void decode(const std::string& text) {
        sharedText = makeSharedText(text);
        for (auto* s : {&dv(), &sl(), &bk()}) {
            s->resetObserverInfo();
            s->showObserverLoading();
            s->userId = kUser;
        }
        decodePlatformInto(LogPlatform::Android, sharedText, kUser, dv(), sl(), bk());
    }
    PlanDicObserver& dv() { return holder.planDicObserverAndriod; }
    PlanDicObserver& sl() { return holder.planDicObserverAndriodSl; }
    PlanDicObserver& bk() { return holder.planDicObserverAndriodBk; }
    LogParsePlanObserver holder;
    SharedText sharedText;
};

// A record handed out by a store keeps the texts it points into alive: the
// shared log text for values taken as they stand, the decode's arena for
// values that had to be unescaped. Everything else is let go first; under
// AddressSanitizer a dangling view fails here.
TEST_F(AndroidDecode, RecordsOutliveTheTextTheDecodeAndTheStore) {
    // Declared outside the block, so these record pointers are all that is left once the block has
    // released everything else.
    std::vector<LogItemPtr> kept;
    {
        SharedText text = makeSharedText(androidLine(
            {entry("1305801", kUser, general()),
             entry(
                 "1305801", kUser,
                 R"("devicename":"Mi 10","systemVersion":"11","version":"5.1","subversion":"5.1.2","eventid":"irc_message_receive","attachment":"say \u0068i")")}));
        // Result and store are on the heap so that each can be destroyed at a chosen moment,
        // before the records are read.
        auto result =
            std::make_unique<PlatformDecodeResult>(decodePlatform(LogPlatform::Android, text, kUser));
        auto store = std::make_unique<PlanDicObserver>();
        // This store is made by hand, outside the fixture's holder, so it is given the DV
        // configuration before the result is applied.
        store->configInfo = holder.planDicObserverAndriod.configInfo;
        applyDecodeResult(*store, *result, ClientApp::DV);
        for (const auto& [session, folders] : store->planDic)
            for (const auto& [folder, list] : folders) kept.insert(kept.end(), list.begin(), list.end());
        store->clearAllData();
        store.reset();
        result.reset();
        text.reset();
    }
    ASSERT_EQ(kept.size(), 2u);
    std::vector<std::string> attachments;
    // Reads the texts back through the records, which is where a view into freed memory would
    // show. The attachments are copied into strings, so sorting them no longer depends on the
    // records.
    for (const LogItemPtr& r : kept) {
        attachments.emplace_back(r->attachment());
        EXPECT_EQ(r->deviceMode(), kept.front()->deviceMode());
        EXPECT_FALSE(r->toString().empty());
    }
    std::sort(attachments.begin(), attachments.end());
    EXPECT_EQ(attachments, (std::vector<std::string>{"hello", "say hi"}));
}

TEST_F(AndroidDecode, EmptyTextMatchesNothing) {
    test::DebugCapture debug;
    decode("");
    for (auto* s : {&dv(), &sl(), &bk()}) {
        EXPECT_EQ(s->tipStatus, TipStatus::message);
        EXPECT_EQ(s->tipString, "未匹配到日志数据");
        EXPECT_TRUE(s->planDic.empty());
        EXPECT_TRUE(s->deviceInfoArr.empty());
        EXPECT_FALSE(s->parseStarted);
        EXPECT_FALSE(s->isParsing);
        EXPECT_EQ(s->logText, sharedText);  // Android keeps the text even without a match
    }
    EXPECT_TRUE(debug.contains("Dorvane用户Android 日志解析完成 共0条, 耗时==>:"));
    EXPECT_TRUE(debug.contains("logParse,Strell数据解析开始 时间==>:"));
}

// Each app files one record, yet the count each one logs is 3: it covers the entries of all apps.
TEST_F(AndroidDecode, EachAppFilesOnlyItsOwnEntriesAndCountsAll) {
    test::DebugCapture debug;
    decode(androidLine({entry("1305801", kUser, general()), entry("1005538", kUser, general()),
                        entry("2201337", kUser, general())}));
    for (auto* s : {&dv(), &sl(), &bk()}) {
        EXPECT_EQ(s->tipStatus, TipStatus::results);
        EXPECT_TRUE(s->parseStarted);
        EXPECT_EQ(test::recordCount(*s), 1u);
        EXPECT_EQ(s->logText, sharedText);
        EXPECT_EQ(s->logText.get(), dv().logText.get());  // one copy for the platform
    }
    EXPECT_TRUE(debug.contains("Dorvane用户Android 日志解析完成 共3条"));
    EXPECT_TRUE(debug.contains("Strell用户Android 日志解析完成 共3条"));
    EXPECT_TRUE(debug.contains("Belisk用户Android 日志解析完成 共3条"));
}

// A and B name no user and come before the first entry of u1, so they are skipped. C matches; D
// names nobody but follows the match and is kept; E belongs to u2 and is dropped; F matches again.
TEST_F(AndroidDecode, UserFilterSkipsUntilTheFirstEntryOfTheUser) {
    decode(androidLine({entry("1305801", "", general("A")), entry("1305801", "", general("B")),
                        entry("1305801", kUser, general("C")), entry("1305801", "", general("D")),
                        entry("1305801", "u2", general("E")), entry("1305801", kUser, general("F"))}));
    std::string devices;
    for (const auto* r : records(dv(), "other", "IRC")) devices += std::string(r->deviceMode()) + ",";
    EXPECT_EQ(devices, "C,D,F,");
}

// A device is compared with the one just before it, not with all seen so far: A, A, B, A gives
// three lines, for A, B and A again.
TEST_F(AndroidDecode, DeviceLinesOnEveryChange) {
    decode(androidLine({entry("1305801", kUser, general("A"), 1710468000000),
                        entry("1305801", kUser, general("A")), entry("1305801", kUser, general("B")),
                        entry("1305801", kUser, general("A"))}));
    ASSERT_EQ(dv().deviceInfoArr.size(), 3u);
    EXPECT_EQ(dv().deviceInfoArr[0],
              "2024-03-15 10:00:00 设备型号:A  系统:11  系统版本:11  APP版本:5.1  用户ID:u1");
}

// An empty device name shows as "unknown device" in both apps, and the numeric systemVersion 11
// prints like the string "11". Only the missing app version differs.
TEST_F(AndroidDecode, DeviceValuesSlShowsNullDvShowsNothing) {
    std::string noVersion = R"("devicename":"","systemVersion":11,"eventid":"irc_message_receive")";
    decode(androidLine({entry("1305801", kUser, noVersion), entry("1005538", kUser, noVersion)}));
    // Skips the 19 characters of the time and the space after it.
    EXPECT_EQ(dv().deviceInfoArr.at(0).substr(20),
              "设备型号:unknown device  系统:11  系统版本:11  APP版本:  用户ID:u1");
    EXPECT_EQ(sl().deviceInfoArr.at(0).substr(20),
              "设备型号:unknown device  系统:11  系统版本:11  APP版本:null  用户ID:u1");
}

TEST_F(AndroidDecode, SessionIdsPerApp) {
    // The request parameters are JSON inside JSON strings. The empty object in rq_hr_param offers
    // no planId, so the ID comes from rq_param_json.
    std::string network =
        R"("devicename":"P","systemVersion":"12","subversion":"9.9","eventid":"debug_http_response_log_v1","url":"u","rq_hr_param":"{}","rq_param_json":"{\"planId\":12}","result":"{\"a\":1}")";
    decode(androidLine({
        entry("1005538", kUser, general()),     // SL, no liveid: other, no description
        entry("1305801", kUser, network),       // DV: planId from the request: 12
        entry("1305801", kUser, general("Q")),  // DV, not a request: other, with description
        entry("1305801", kUser, general("R", R"(,"liveid":"")")),  // DV, empty liveid: other, no description
        entry("1005538", kUser, general("S", R"(,"liveid":"777")")),  // SL live class
    }));
    EXPECT_EQ(sessionKeys(sl()), (std::vector<std::string>{"other", "777"}));
    EXPECT_FALSE(sl().planDeviceDic.count("other"));
    EXPECT_EQ(sl().planDeviceDic.at("777"), (std::vector<std::string>{"S (11 11) app版本5.1.2"}));
    EXPECT_EQ(sessionKeys(dv()), (std::vector<std::string>{"12", "other"}));
    EXPECT_EQ(records(dv(), "12", "HTTP请求").size(), 1u);
    EXPECT_EQ(dv().planDeviceDic.at("12"), (std::vector<std::string>{"P (12 12) app版本9.9"}));
    // The entry of device R is in this session too but adds no description, so only Q is listed,
    // while the line below counts records of both.
    EXPECT_EQ(dv().planDeviceDic.at("other"), (std::vector<std::string>{"Q (11 11) app版本5.1.2"}));
    EXPECT_EQ(records(dv(), "other", "IRC").size(), 2u);
}

// A liveid is used whatever the event; the request parameters count only for the HTTP response
// event, and rq_param_json goes before rq_param, hence 12 and not 13. Text that is no JSON ends as
// "other", whereas valid JSON that is not an object, such as [1], gives an empty ID.
TEST_F(AndroidDecode, TryParsePlanIdOrder) {
    struct Case {
        const char* data;
        const char* event;
        const char* expected;
    } cases[] = {
        {R"({"liveid":5})", "x", "5"},
        {R"({"rq_param_json":"{\"planId\":12}"})", "other_event", "other"},
        {R"({"rq_param_json":"{\"planId\":12}","rq_param":"{\"planId\":13}"})", "debug_http_response_log_v1",
         "12"},
        {R"({"rq_param":"{\"planId\":\"13\"}"})", "debug_http_response_log_v1", "13"},
        {R"({"rq_hr_param":"{\"planId\":14}"})", "debug_http_response_log_v1", "14"},
        {R"({"rq_hr_param":""})", "debug_http_response_log_v1", "other"},
        {R"({})", "debug_http_response_log_v1", "other"},
        {R"({"rq_param":"not json"})", "debug_http_response_log_v1", "other"},
        {R"({"rq_param":"[1]"})", "debug_http_response_log_v1", ""},
        {R"({"rq_param":"{\"planId\":1.5}"})", "debug_http_response_log_v1", "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tryParsePlanId(json::parse(c.data).as_object(), c.event), c.expected) << c.data;
    // Capturing starts after the table, so the message has to come from the unterminated object
    // below.
    test::DebugCapture debug;
    tryParsePlanId(json::parse(R"({"rq_param":"{bad"})").as_object(), "debug_http_response_log_v1");
    EXPECT_TRUE(debug.contains("解析场次 Id 异常："));
}

// The appid 9 is neither DV's nor SL's, and such an entry lands in the BK store.
TEST_F(AndroidDecode, BkUsesTheSlConfiguration) {
    decode(androidLine({entry("9", kUser, R"("devicename":"D","eventid":"picture_book_open")")}));
    EXPECT_EQ(records(bk(), "other", "绘本").size(), 1u);
    EXPECT_EQ(records(bk(), "other", "绘本")[0]->folderName(), "绘本");
}

// Session b is seen first and stays ahead of a. Within a, the unknown event zzz arrives before the
// IRC one, so "other" comes first; it gets no fixed place at the end.
TEST_F(AndroidDecode, SessionsAndFoldersKeepFirstSeenOrder) {
    decode(androidLine({entry("1005538", kUser, general("A", R"(,"liveid":"b")")),
                        entry("1005538", kUser, R"("devicename":"A","eventid":"zzz","liveid":"a")"),
                        entry("1005538", kUser, general("A", R"(,"liveid":"a")")),
                        entry("1005538", kUser, R"("devicename":"A","eventid":"zzz","liveid":"b")")}));
    EXPECT_EQ(sessionKeys(sl()), (std::vector<std::string>{"b", "a"}));
    std::vector<std::string> folders;
    for (const auto& [f, list] : *sl().planDic.find("a")) folders.push_back(f);
    EXPECT_EQ(folders, (std::vector<std::string>{"other", "IRC"}));
}

// Three entries give four parts, as the text before the first key is a part as well. The keys are
// cut out, but the quotes around an entry and the comma or brace behind it stay on. An empty line
// still gives one part.
TEST_F(AndroidDecode, MiddlePartIsRepairedToTheBareEntry) {
    const std::string line = androidLine({"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"});
    auto parts = splitAndroidLine(line);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0], "{");
    EXPECT_EQ(parts[1], "\"{\"a\":1}\",");
    EXPECT_EQ(parts[3], "\"{\"c\":3}\"}");
    EXPECT_EQ(splitAndroidLine("").size(), 1u);
    EXPECT_EQ(splitAndroidLine("\"s_l\":x\"s_lx\":").size(), 1u);  // needs digits
}

// Part keys are found wherever they stand in a long line: across every
// alignment, in the last bytes, next to look-alikes that share the quote and
// the 'l'.
TEST_F(AndroidDecode, PartKeysFoundAtEveryPlace) {
    // A plain byte-by-byte splitter that serves as the reference, so no expected parts have to be
    // written out for the thousands of lines below.
    auto naiveSplit = [](std::string_view line) {
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        for (std::size_t i = 0; i + 4 <= line.size();) {
            // j runs over the digits. For "s_l12": at i it stops at i + 6, on the closing quote;
            // the colon follows, and the next part begins at i + 8. The test j > i + 4 demands at
            // least one digit.
            std::size_t j = i + 4;
            while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
            if (line.substr(i, 4) == "\"s_l" && j > i + 4 && j + 1 < line.size() && line[j] == '"' &&
                line[j + 1] == ':') {
                parts.push_back(line.substr(start, i - start));
                start = i = j + 2;
            } else {
                ++i;
            }
        }
        // The rest is added even when empty, so a line without keys comes back as a single part.
        parts.push_back(line.substr(start));
        return parts;
    };
    // Near misses: a wrong letter, no digits, no colon. The last one is a real key behind an extra
    // quote, which a search must not lose by skipping too far after the first quote.
    const std::string decoys[] = {"\"x_l", "\"s_x", "\"sxl", "\"s_l\":", "\"s_l1\"", "\"\"s_l2\":"};
    for (std::size_t length : {3u, 18u, 19u, 20u, 35u, 64u, 100u}) {
        // Runs at from 0 up to length, so the key stands at every place, the very end included.
        for (std::size_t at = 0; at + 7 <= length + 7; ++at) {
            for (const std::string& decoy : decoys) {
                std::string line(length, 'a');
                line.insert(std::min(at, line.size()), "\"s_l12\":");
                // Puts the decoy 0 to 22 bytes before the end. It may land inside the key: with
                // length 20 and at 11 it goes in at 17, between the 2 and the closing quote. The
                // reference sees the same line, so this needs no special care.
                line.insert(line.size() - std::min<std::size_t>(at % 23, line.size()), decoy);
                SCOPED_TRACE(line);
                EXPECT_EQ(splitAndroidLine(line), naiveSplit(line));
            }
        }
    }
}

// A line without part keys is decoded as one whole entry, and the carriage return at its end does
// no harm.
TEST_F(AndroidDecode, PlainObjectLineIsOnePart) {
    decode(entry("1305801", kUser, general()) + "\r");
    EXPECT_EQ(test::recordCount(dv()), 1u);
}

// Four kinds of damage: a part that can't be parsed, a line that is no JSON at all, an array in
// place of an object, and a clits that is not a number. The good entries A and B between them must
// still be filed.
TEST_F(AndroidDecode, MalformedPartsAreDroppedAndDecodingGoesOn) {
    test::DebugCapture debug;
    std::string text = androidLine({"{broken", entry("1305801", kUser, general("A"))}) + "\n" +
                       "garbage \x01\x02 not json\n" +
                       androidLine({"[1,2]", entry("1305801", kUser, general("B"))}) + "\n" +
                       androidLine({R"({"appid":"1305801","userid":"u1","clits":"bad","data":{}})"});
    decode(text);
    EXPECT_EQ(records(dv(), "other", "IRC").size(), 2u);
    EXPECT_TRUE(debug.contains("Dorvane 异常日志 "));
    EXPECT_TRUE(debug.contains("Dorvane logParse, Exception===============>"));
    EXPECT_EQ(dv().tipStatus, TipStatus::results);
}

// The numeric device name makes the entry fail after its user ID has matched. The store therefore
// reports results although it holds no records.
TEST_F(AndroidDecode, FailureAfterTheUserMatchStillCountsAsMatched) {
    decode(androidLine({R"({"appid":"1005538","userid":"u1","clits":1,"data":{"devicename":5}})"}));
    EXPECT_EQ(sl().tipStatus, TipStatus::results);
    EXPECT_TRUE(sl().parseStarted);
    EXPECT_TRUE(sl().planDic.empty());
}

// The mix varies every input the decoders keep state about: the app rotates with i % 3, every
// seventh entry names no user, the device changes at multiples of 5 and the session cycles through
// four IDs. Each line also carries a broken part and a plain DV entry.
TEST_F(AndroidDecode, OnePassEqualsThreeSeparateDecoders) {
    std::string text;
    for (int i = 0; i < 30; ++i) {
        text +=
            androidLine({entry(i % 3 == 0   ? "1305801"
                               : i % 3 == 1 ? "1005538"
                                            : "77",
                               i % 7 == 0 ? "" : kUser,
                               general(i % 5 ? "A" : "B", R"(,"liveid":")" + std::to_string(i % 4) + "\""),
                               1710468000000 + i * 1000),
                         "{bad", entry("1305801", kUser, R"("devicename":"X","eventid":"e")")}) +
            "\n";
    }
    decode(text);
    LogParsePlanObserver separate;
    // The separate decoders get a text of their own, so the two runs share no log text.
    SharedText t = makeSharedText(text);
    LogPlanManager(separate.planDicObserverAndriod, kUser).logParseDVAndroid(t);
    LogPlanManager(separate.planDicObserverAndriodSl, kUser).logParseSLAndroid(t);
    LogPlanManager(separate.planDicObserverAndriodBk, kUser).logParseBKAndroid(t);
    EXPECT_EQ(test::dumpStore(dv()), test::dumpStore(separate.planDicObserverAndriod));
    EXPECT_EQ(test::dumpStore(sl()), test::dumpStore(separate.planDicObserverAndriodSl));
    EXPECT_EQ(test::dumpStore(bk()), test::dumpStore(separate.planDicObserverAndriodBk));
    // Two empty dumps would be equal as well; this makes sure that the comparison covered real
    // records.
    EXPECT_GT(test::recordCount(dv()), 10u);
}

}  // namespace
}  // namespace pellomar
