/*
 * Feeds hand-built iOS log text to the decoders and checks what the three stores hold afterwards:
 * records by session and folder, device lines, status and source text. entry() and lifeCycle()
 * each build one JSON object, the tests put such objects into bracketed array lines, and decode()
 * resets the stores before it runs decodePlatformInto for one user. The client ID picks the store:
 * "quality" fills dv(), "strell" fills sl() and "read" fills bk(). The last test compares this
 * single pass with three separate decoders.
 */
#include <gtest/gtest.h>

#include "logparse/manager/log_plan_manager.h"
#include "test_support.h"
#include "utils/time_text.h"

namespace pellomar {
namespace {

using test::records;
using test::sessionKeys;

constexpr const char* kUser = "u1";

// The arguments are pasted in unescaped. Extra data follows the eventId field, so a non-empty
// value must bring its own leading comma, as in ,"kfliveid":7.
std::string entry(const std::string& client, const std::string& user, const std::string& data,
                  bool withLabel = true, const std::string& label = "DVIrcMessageLabel",
                  const std::string& machine = "iPhone13,2") {
    std::string e = R"({"userid":")" + user + R"(","clientid":")" + client +
                    R"(","clits":1710468000000,"isForeground":true,"sessid":"s","data":{)";
    // Without a label the key is left out altogether, which is a different case from an empty
    // label.
    if (withLabel) e += R"("label":")" + label + "\",";
    e += R"("version":"6.0","systemname":"iOS","machineinfo":")" + machine +
         R"(","systemversion":"17.2","eventId":"irc")" + data + "}}";
    return e;
}

class IOSDecode : public ::testing::Test {
  protected:
    void SetUp() override {
        // Device lines print local time, so the zone is fixed: the clits value 1710468000000 is
        // 02:00 UTC and must show as 10:00:00. The notification follows setenv so that it can pick
        // up the new value.
        setenv("TZ", "Asia/Shanghai", 1);
        localTimeZoneChanged();
        test::loadFixtureConfig();
    }
    // May run several times in one test, since the reset drops what the previous run stored. The
    // text is kept in a member so that tests can compare a store's logText with it.
    void decode(const std::string& text) {
        sharedText = makeSharedText(text);
        for (auto* s : {&dv(), &sl(), &bk()}) {
            s->resetObserverInfo();
            s->showObserverLoading();
        }
        decodePlatformInto(LogPlatform::iOS, sharedText, kUser, dv(), sl(), bk());
    }
    PlanDicObserver& dv() { return holder.planDicObserverIOS; }
    PlanDicObserver& sl() { return holder.planDicObserverIOSSl; }
    PlanDicObserver& bk() { return holder.planDicObserverIOSBk; }
    // Owns the three stores that the accessors return by reference. GoogleTest builds a new
    // fixture object for each test, so no records carry over.
    LogParsePlanObserver holder;
    SharedText sharedText;
};

TEST_F(IOSDecode, EmptyTextLeavesLogTextUnchanged) {
    decode("");
    for (auto* s : {&dv(), &sl(), &bk()}) {
        EXPECT_EQ(s->tipStatus, TipStatus::message);
        EXPECT_EQ(s->tipString, "未匹配到日志数据");
        EXPECT_EQ(s->logText, nullptr);
    }
}

// The first line is a valid object but not an array, so it is skipped like the plain text and the
// blank line. In the last array the number and the string are passed over and the object after
// them still counts, which makes two records.
TEST_F(IOSDecode, LinesThatAreNotArraysAreSkipped) {
    decode(entry("quality", kUser, "") + "\n[" + entry("quality", kUser, "") + "]\nnot json\n\n[1,\"x\"," +
           entry("quality", kUser, "") + "]");
    EXPECT_EQ(records(dv(), "other", "IRC").size(), 2u);
    EXPECT_EQ(dv().tipStatus, TipStatus::results);
    EXPECT_EQ(dv().logText, sharedText);
}

// Five entries go in and three are filed: an empty client ID and an unknown one belong to no
// store. None carries a kfliveid, so they go under the session "other".
TEST_F(IOSDecode, EachDecoderFilesItsOwnClient) {
    decode("[" + entry("quality", kUser, "") + "," + entry("strell", kUser, "", true, "SLIrcMessageLabel") +
           "," + entry("read", kUser, "", true, "BKIrcMessageLabel") + "," + entry("", kUser, "") + "," +
           entry("other", kUser, "") + "]");
    EXPECT_EQ(records(dv(), "other", "IRC").size(), 1u);
    EXPECT_EQ(records(sl(), "other", "IRC").size(), 1u);
    EXPECT_EQ(records(bk(), "other", "IRC").size(), 1u);
}

// DV and BK turn the machine code iPhone13,2 into the name iPhone 12, while SL prints the code as
// it stands.
TEST_F(IOSDecode, DeviceNamesPerApp) {
    decode("[" + entry("quality", kUser, "") + "," + entry("strell", kUser, "") + "," +
           entry("read", kUser, "") + "]");
    EXPECT_EQ(dv().deviceInfoArr.at(0),
              "2024-03-15 10:00:00 设备型号:iPhone 12  系统:iOS  系统版本:17.2  APP版本:6.0  用户ID:u1");
    // The time takes 19 characters and the blank after it one more, so 20 skips to the device
    // part.
    EXPECT_EQ(sl().deviceInfoArr.at(0).substr(20),
              "设备型号:iPhone13,2  系统:iOS  系统版本:17.2  APP版本:6.0  用户ID:u1");
    EXPECT_EQ(bk().deviceInfoArr.at(0).substr(20),
              "设备型号:iPhone 12  系统:iOS  系统版本:17.2  APP版本:6.0  用户ID:u1");
}

// The SL entry without a label is filed under the folder "other" with an empty label, whereas the
// DV entry is dropped.
TEST_F(IOSDecode, LabelRequiredExceptForSl) {
    decode("[" + entry("strell", kUser, "", false) + "," + entry("quality", kUser, "", false) + "]");
    EXPECT_EQ(records(sl(), "other", "other").size(), 1u);
    EXPECT_EQ(records(sl(), "other", "other")[0]->label(), "");
    EXPECT_TRUE(dv().planDic.empty());
    EXPECT_EQ(dv().tipStatus, TipStatus::results);  // dropped after the user matched
}

// The attachment sits inside a JSON string, so callers pass its quotes already escaped. The fixed
// kfliveid k9 matches no planId used here, which shows where a session ID came from.
std::string lifeCycle(const std::string& client, const std::string& label, const std::string& attachment) {
    return entry(client, kUser, R"(,"kfliveid":"k9","attachment":")" + attachment + "\"", true, label);
}

// No DV record lands under k9 although each entry carries it: this label takes the ID from the
// attachment, with "other" as the fallback. An unquoted number with blanks around it is read too,
// so "planId" : 42 gives the session 42.
TEST_F(IOSDecode, LifeCycleSessionIdComesFromTheAttachment) {
    decode("[" + lifeCycle("quality", "DVLiveRoomLifeCycleLabel", R"({\"planId\":\"123456\",\"room\":1})") +
           "," + lifeCycle("quality", "DVLiveRoomLifeCycleLabel", "no id here") + "," +
           lifeCycle("read", "DVLiveRoomLifeCycleLabel", R"({\"planId\": 5, \"x\":1})") + "," +
           lifeCycle("read", "DVReadClassRoomLifeCycleLabel", R"({\"planId\" : 42 , \"x\":1})") + "," +
           lifeCycle("quality", "DVLiveRoomLifeCycleLabel", R"({\"planId\":\"9\"})") + "]");
    EXPECT_EQ(sessionKeys(dv()), (std::vector<std::string>{"123456", "other"}));
    EXPECT_EQ(records(dv(), "123456", "直播控制器生命周期").size(), 1u);
    EXPECT_EQ(records(dv(), "other", "直播控制器生命周期").size(), 1u);
    // The fallback session gets no device list; only the session with a real ID has one.
    EXPECT_FALSE(dv().planDeviceDic.count("other"));
    EXPECT_EQ(dv().planDeviceDic.at("123456"), (std::vector<std::string>{"iPhone 12 (iOS 17.2) app版本6.0"}));
    // BK: its own lifecycle label reads the attachment; the DV label uses kfliveid.
    EXPECT_EQ(sessionKeys(bk()), (std::vector<std::string>{"k9", "42"}));
}

TEST_F(IOSDecode, UserFilterAndDeviceLineChanges) {
    decode("[" + entry("quality", "u0", "") + "," + entry("quality", kUser, "") + "," +
           entry("quality", "", "") + "," + entry("quality", "u2", "") + "," +
           entry("quality", kUser, "", true, "DVIrcMessageLabel", "iPad6,11") + "," +
           entry("quality", kUser, "") + "]");
    // Of the six entries, those of u0 and u2 are dropped, while the one with an empty user ID is
    // kept along with the three of u1.
    EXPECT_EQ(records(dv(), "other", "IRC").size(), 4u);
    // u1, then "" (the user ID is part of the line), the iPad, back to the iPhone
    EXPECT_EQ(dv().deviceInfoArr.size(), 4u);
}

// Each bad entry breaks one field: a time given as text, data that is an array, a numeric user ID,
// a numeric kfliveid. It stands before a good entry in the same array, so a count of one shows
// that it is dropped without taking its neighbour along.
TEST_F(IOSDecode, RequiredFieldsOfAnEntry) {
    std::string bad[] = {
        R"({"userid":"u1","clientid":"quality","clits":"1","data":{}})",
        R"({"userid":"u1","clientid":"quality","clits":1,"data":[]})",
        R"({"userid":1,"clientid":"quality","clits":1,"data":{}})",
        entry("quality", kUser, R"(,"kfliveid":7)"),
    };
    for (const auto& b : bad) {
        decode("[" + b + "," + entry("quality", kUser, "") + "]");
        EXPECT_EQ(test::recordCount(dv()), 1u) << b;
    }
}

TEST_F(IOSDecode, OnePassEqualsThreeSeparateDecoders) {
    std::string text;
    const char* clients[] = {"quality", "strell", "read"};
    // The remainders vary the input: the two entries of a line belong to different clients, the
    // lifecycle label alternates, and session IDs repeat so that records from several lines meet
    // in one session. Every sixth line starts with an entry that has no user ID.
    for (int i = 0; i < 40; ++i) {
        text += "[" +
                entry(clients[i % 3], i % 6 == 0 ? "" : kUser,
                      R"(,"kfliveid":")" + std::to_string(i % 5) + "\"") +
                "," +
                lifeCycle(clients[(i + 1) % 3],
                          i % 2 ? "DVLiveRoomLifeCycleLabel" : "DVReadClassRoomLifeCycleLabel",
                          R"({\"planId\":\")" + std::to_string(i % 4) + R"(\",\"a\":1})") +
                "]\n";
    }
    decode(text);
    // A second set of stores keeps the separate decoders' results apart from those of the single
    // pass.
    LogParsePlanObserver separate;
    SharedText t = makeSharedText(text);
    LogPlanManager(separate.planDicObserverIOS, kUser).logParseDVIOS(t);
    LogPlanManager(separate.planDicObserverIOSSl, kUser).logParseSLIOS(t);
    LogPlanManager(separate.planDicObserverIOSBk, kUser).logParseBKIOS(t);
    EXPECT_EQ(test::dumpStore(dv()), test::dumpStore(separate.planDicObserverIOS));
    EXPECT_EQ(test::dumpStore(sl()), test::dumpStore(separate.planDicObserverIOSSl));
    EXPECT_EQ(test::dumpStore(bk()), test::dumpStore(separate.planDicObserverIOSBk));
    // Two empty stores would compare equal as well, so this makes sure that there was something to
    // compare. The text holds 26 entries for this client.
    EXPECT_GT(test::recordCount(bk()), 10u);
}

}  // namespace
}  // namespace pellomar
