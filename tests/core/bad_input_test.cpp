/*
 * Decodes Android and iOS log texts in which good entries stand beside broken ones, and checks
 * that the good ones still come out. The tests build a text around a bad piece and pass it to
 * goodRecords, which decodes it into a fresh set of observers and counts the records that carry
 * the marker attachment. What becomes of the bad piece itself is not checked, just that its
 * neighbours on the same line and on other lines are not lost with it.
 */
#include <gtest/gtest.h>

#include "logparse/manager/log_plan_manager.h"
#include "test_support.h"

namespace pellomar {
namespace {

// The attachment "ok" is the marker goodRecords counts by; no bad piece below carries it.
constexpr const char* kGoodAndroid =
    R"({"appid":"1305801","userid":"u1","sessid":"s","clits":1710468000000,"data":{"devicename":"D","eventid":"irc_message_receive","attachment":"ok"}})";
constexpr const char* kGoodIOS =
    R"({"userid":"u1","clientid":"quality","clits":1710468000000,"isForeground":true,"sessid":"s","data":{"label":"DVIrcMessageLabel","version":"1","systemname":"iOS","machineinfo":"iPhone13,2","systemversion":"17","eventId":"e","attachment":"ok"}})";

// The holder is local, so counts from one text never add to those of the next. The platform picks
// which three of its observers the decode fills.
std::size_t goodRecords(LogPlatform platform, const std::string& text) {
    LogParsePlanObserver holder;
    auto& dv = platform == LogPlatform::Android ? holder.planDicObserverAndriod : holder.planDicObserverIOS;
    auto& sl =
        platform == LogPlatform::Android ? holder.planDicObserverAndriodSl : holder.planDicObserverIOSSl;
    auto& bk =
        platform == LogPlatform::Android ? holder.planDicObserverAndriodBk : holder.planDicObserverIOSBk;
    decodePlatformInto(platform, makeSharedText(text), "u1", dv, sl, bk);
    std::size_t n = 0;
    // Only the first observer is searched. A bad entry that still decodes to an IRC record has no
    // "ok" and leaves the count unchanged.
    for (const auto* r : test::records(dv, "other", "IRC")) n += r->attachment() == "ok" ? 1 : 0;
    return n;
}

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override { test::loadFixtureConfig(); }
};

// Each bad piece sits between two good entries; both good ones must survive.
TEST_F(BadInput, AndroidBadPartsNeverCostAValidEntry) {
    std::string manyMB(5 * 1024 * 1024, 'x');
    const std::string bad[] = {
        "not json at all",
        R"({"appid":5,"userid":"u1","clits":1,"data":{}})",
        R"({"appid":"1305801","userid":["u1"],"clits":1,"data":{}})",
        R"({"appid":"1305801","userid":"u1","clits":1.5,"data":{"devicename":"D"}})",
        R"({"appid":"1305801","userid":"u1","clits":1,"data":{"eventid":"debug_http_response_log_v1","rq_hr_param":"{oops","result":"{}"}})",
        R"({"appid":"1305801","userid":"u1","clits":1,"data":{"eventid":"debug_http_response_log_v1","rq_hr_param":"{}","rq_param":"[","result":"{}"}})",
        R"({"appid":"1305801","userid":"u1","clits":99999999999999999,"data":{"devicename":"Z","eventid":"irc_message_receive"}})",
        "{\"appid\":\"1305801\",\"userid\":\"u1\",\"note\":\"" + manyMB + "\"",
        std::string("\x01\x02\x7f\t\t{{{{]]]]\"\"\"", 16),
        "[]",
        "",
        "\"s_l",
    };
    // The bad piece stands both between two good entries and alone on the next line. The third
    // good entry, on the last line, shows that decoding goes on after it, hence 3.
    for (const auto& b : bad) {
        std::string text = test::androidLine({kGoodAndroid, b, kGoodAndroid}) + "\n" + b + "\n" +
                           test::androidLine({kGoodAndroid});
        EXPECT_EQ(goodRecords(LogPlatform::Android, text), 3u) << b.substr(0, 80);
    }
}

TEST_F(BadInput, IOSBadEntriesAndLinesNeverCostAValidEntry) {
    std::string manyMB(5 * 1024 * 1024, 'y');
    const std::string bad[] = {
        "7",
        "\"text\"",
        R"({"userid":"u1","clientid":"quality"})",
        R"({"userid":"u1","clientid":"quality","clits":1,"data":{"label":"DVHttpRequestSuccess","version":"1","systemname":"iOS","machineinfo":"m","systemversion":"1"}})",
        R"({"userid":"u1","clientid":"quality","clits":1,"data":{"label":"DVLiveRoomLifeCycleLabel","version":"1","systemname":"iOS","machineinfo":"m","systemversion":"1","eventId":"x","attachment":"planId 1"}})",
        "{\"userid\":\"u1\",\"clientid\":\"quality\",\"pad\":\"" + manyMB + "\"}",
    };
    // Two good entries share the array with the bad one, and a third follows a line of garbage, so
    // 3 must survive.
    for (const auto& b : bad) {
        std::string text =
            std::string("[") + kGoodIOS + "," + b + "," + kGoodIOS + "]\n\x01garbage\x02\n[" + kGoodIOS + "]";
        EXPECT_EQ(goodRecords(LogPlatform::iOS, text), 3u) << b.substr(0, 80);
    }
    // Here the long string is the last element, after the good entry. One good entry on this line
    // and one on the next make 2.
    std::string hugeLine = "[" + std::string(kGoodIOS) + ",\"" + manyMB + "\"]\n[" + kGoodIOS + "]";
    EXPECT_EQ(goodRecords(LogPlatform::iOS, hugeLine), 2u);
}

}  // namespace
}  // namespace pellomar
