/*
 * Checks three things: the colours of interaction kinds, the splitting of record lists into groups
 * keyed by interaction ID, and the addresses of outside pages. The groups land in one process-wide
 * map behind the InteractDataManager singleton, so the fixture clears it before and after each
 * test to keep groups from leaking between them. Grouping is first run directly on hand-made
 * record lists, then through getPlanListDetail, which sorts a session's folders by time before it
 * groups the configured one.
 */
#include <gtest/gtest.h>

#include "logparse/entity/interact_data_manager.h"
#include "logparse/manager/log_interact_manager.h"
#include "test_support.h"

namespace pellomar {
namespace {

// Kinds match by their exact text: "投票" has a colour of its own, while "投票 " with a trailing blank
// falls back to 0xFF000000, just like an unknown or empty kind.
TEST(InterColor, AllRulesInOrder) {
    struct Case {
        const char* kind;
        std::uint32_t color;
    } cases[] = {
        {"未来课件", 0xFF2196F3},     {"投票", 0xFFFFEB3B},     {"大题互动", 0xFF2196F3},
        {"自传互动题", 0xFF2196F3},   {"红包", 0xFFF44336},     {"抢红包", 0xFFF44336},
        {"卡牌", 0xFFF44336},         {"宝箱", 0xFFF44336},     {"切流", 0xFFFF9800},
        {"闪光时刻", 0xFF4CAF50},     {"朗读时刻", 0xFF4CAF50}, {"辩论会", 0xFF9C27B0},
        {"辩论赛", 0xFF9C27B0},       {"顺次发言", 0xFF9C27B0}, {"轮流发言", 0xFF9C27B0},
        {"一起读书", 0xFF9C27B0},     {"一起阅读", 0xFF9C27B0}, {"举手发言", 0xFF9E9E9E},
        {"单人上台", 0xFF9E9E9E},     {"点名发言", 0xFF9E9E9E}, {"同时发言", 0xFF9E9E9E},
        {"语音发言练习", 0xFF9C27B0}, {"视频连麦", 0xFF9E9E9E}, {"语音连麦", 0xFF9E9E9E},
        {"快问快答", 0xFF9E9E9E},     {"", 0xFF000000},         {"投票 ", 0xFF000000},
        {"未知", 0xFF000000},
    };
    for (const auto& c : cases) EXPECT_EQ(LogParseIrcEntity::getInterColor(c.kind), c.color) << c.kind;
    // An entity takes its colour from folderName through the same rules, so "切流" must give the
    // value of its table row.
    LogParseIrcEntity e{.folderName = "切流"};
    EXPECT_EQ(colorText(e.textColor()), "0xFFFF9800");
}

// The uneven separators, four equals signs after the first two names and one after the others, are
// part of the expected form, and an unset end time still prints its name.
TEST(IrcEntity, TextForm) {
    LogParseIrcEntity e{.interactId = "7", .pub = false, .startTimeString = "00:01:00"};
    EXPECT_EQ(e.toString(), "interactId====7 pub====false startTimeString=00:01:00 endTimeString=");
}

class Grouping : public ::testing::Test {
  protected:
    void SetUp() override { dic().clear(); }
    void TearDown() override { dic().clear(); }
    static OrderedMap<LogItemArr>& dic() { return InteractDataManager::_singleton().interactDataDic; }
    static LogItemPtr rec(const char* event, const char* attachment, std::int64_t clits = 0) {
        return makeLogItem({.eventId = event, .attachment = attachment, .clits = clits});
    }
    // Gives an empty list both for an absent ID and for an ID with no records, so a test that must
    // prove absence asks dic().contains() instead.
    static std::vector<std::string> attachments(std::string_view id) {
        std::vector<std::string> out;
        if (const auto* list = dic().find(id))
            for (const auto& r : *list) out.emplace_back(r->attachment());
        return out;
    }
};

// A begin record closes the group before it and is itself the first record of the next one. "x"
// precedes any begin and so goes under the empty ID, and the last group is stored when the list
// ends. Blanks around the colon, as in the record for 8, do not hide the ID.
TEST_F(Grouping, BeginRecordsSplitTheFolderByInteraction) {
    LogItemArr records = {rec("step", "x"), rec("begin", R"({"interactId":"7","k":1})"), rec("step", "y"),
                          rec("begin", R"({"interactId" : "8"})"), rec("step", "z")};
    LogInteractManager().getDetailArr(records, "interactId", "begin");
    EXPECT_EQ(attachments(""), (std::vector<std::string>{"x"}));
    EXPECT_EQ(attachments("7"), (std::vector<std::string>{R"({"interactId":"7","k":1})", "y"}));
    EXPECT_EQ(attachments("8"), (std::vector<std::string>{R"({"interactId" : "8"})", "z"}));
    EXPECT_EQ(dic().size(), 3u);
}

// The first begin sets the ID to 3 and opens a group. The second has no ID, so it closes that
// group under 3 and opens another that still belongs to 3; storing it at the end overwrites the
// first instead of adding to it.
TEST_F(Grouping, BeginWithoutIdKeepsTheCurrentIdAndLaterGroupsReplace) {
    LogItemArr records = {rec("begin", "id=3,"), rec("begin", "no id"), rec("step", "a")};
    LogInteractManager().getDetailArr(records, "id=", "begin");
    EXPECT_EQ(attachments("3"),
              (std::vector<std::string>{"no id", "a"}));  // the second group replaced the first
}

// Unlike getDetailArr, this variant drops a group without an ID when a begin record follows it.
// The last group is stored regardless, which is why the lone "only" record appears under the empty
// ID. When an attachment names two IDs, the first one counts, here 5 and not 9.
TEST_F(Grouping, ExplicitEndsStoreOnlyKnownIdsExceptTheLastGroup) {
    LogItemArr records = {rec("step", "before"), rec("begin", "interactId:5, x interactId:9"),
                          rec("close", "c")};
    LogInteractManager().getDetailInterIdEndArr(records, "interactId", "begin");
    EXPECT_FALSE(dic().contains(""));  // the records before the first begin have no ID
    EXPECT_EQ(attachments("5"), (std::vector<std::string>{"interactId:5, x interactId:9", "c"}));
    LogItemArr tail = {rec("step", "only")};
    LogInteractManager().getDetailInterIdEndArr(tail, "interactId", "begin");
    EXPECT_EQ(attachments(""), (std::vector<std::string>{"only"}));
}

TEST_F(Grouping, SessionCardSortsItsFoldersAndGroupsConfiguredOnes) {
    test::loadFixtureConfig();
    LogParsePlanObserver holder;
    PlanDicObserver& store =
        holder.planDicObserverAndriod;  // its fixture folder 单人上台 begins with single_stage_publish
    auto& stage = store.planDic["77"]["单人上台"];
    // The times are out of order on purpose. Sorted they run 10, 30, 40, which puts "end" between
    // the two begin records and so into the group of s1. Unsorted, "end" would come before any
    // begin and have no ID.
    stage = {rec("single_stage_close", "end", 30), rec("single_stage_publish", R"({"interactId":"s1"})", 10),
             rec("single_stage_publish", R"({"interactId":"s2"})", 40)};
    store.planDic["77"]["未配置"] = {rec("x", "b", 2), rec("x", "a", 1)};
    getPlanListDetail(store, "77");  // no IRC folder: a tap does nothing
    EXPECT_TRUE(dic().empty());
    // The presence of this folder is what lets the second call do its work; the other folders are
    // the same as before.
    store.planDic["77"]["IRC"] = {rec("irc_message_receive", "m", 5)};
    getPlanListDetail(store, "77");
    EXPECT_EQ(stage.front()->clits, 10);  // sorted in place
    // A folder without a grouping rule is still sorted: "a" at time 1 now precedes "b" at time 2.
    EXPECT_EQ(store.planDic["77"]["未配置"].front()->attachment(), "a");
    EXPECT_EQ(attachments("s1"), (std::vector<std::string>{R"({"interactId":"s1"})", "end"}));
    EXPECT_EQ(attachments("s2"), (std::vector<std::string>{R"({"interactId":"s2"})"}));
}

TEST(OutsidePages, AddressesKeepTheirStructure) {
    EXPECT_EQ(liveMonitorUrl("https://monitor.example"), "https://monitor.example/#/livemonitor");
    EXPECT_EQ(
        learningReportUrl("https://report.example", "20231234", "1001"),
        "https://report.example/watcher/tools/task/index?stuId=20231234&planId=1001&clickTab=4&templateId=0");
    // Reserved characters in either value are percent-encoded, so "a&b=c" stays one parameter and
    // "#" does not start a fragment. A blank becomes %20, not a plus sign.
    EXPECT_EQ(
        learningReportUrl("https://r", "a&b=c", "1#2/ 3"),
        "https://r/watcher/tools/task/index?stuId=a%26b%3Dc&planId=1%232%2F%203&clickTab=4&templateId=0");
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // address begins with this text.
    std::string search = logSearchUrl("https://kibana.example", "2023");
    EXPECT_EQ(
        search.rfind("https://kibana.example/app/kibana#/discover?_g=(refreshInterval:(pause:!t,value:0)", 0),
        0u);
    EXPECT_NE(search.find("filters:!((2023:(store:appState)"), std::string::npos);
    EXPECT_NE(search.find("value:2023),query:(match:(pridata.uid:(query:2023,type:phrase)))))"),
              std::string::npos);
    // Parentheses nest the parts of this query, so a raw ")" in the user ID would close a group
    // too early. Both must appear encoded.
    std::string odd = logSearchUrl("https://k", "u)(x");
    EXPECT_EQ(odd.find("u)(x"), std::string::npos);
    EXPECT_NE(odd.find("u%29%28x"), std::string::npos);
}

}  // namespace
}  // namespace pellomar
