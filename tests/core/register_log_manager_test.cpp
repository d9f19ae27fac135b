/*
 * Feeds small JSON arrays to registerConfigText and reads back the maps it fills: label to folder,
 * label to parser name, folder to item and category to item. Later tests turn to the shared
 * manager, which holds one configuration per app and platform; registerAll fills it, and the
 * stores of a LogParsePlanObserver point into it. The test that loads the manager clears it before
 * and after, while the tests that compare addresses need no loaded data.
 */
#include "logparse/manager/register_log_manager.h"

#include <gtest/gtest.h>

#include "logparse/entity/plan_dic_observer.h"
#include "test_support.h"

namespace pellomar {
namespace {

TEST(RegisterConfig, NetworkFolderMapsBothLabelsToTheNetworkParser) {
    LogParseConfigInfo info;
    // The return value reports whether the whole text was accepted, so a caller that ignores it
    // cannot tell a partly registered text from a complete one.
    EXPECT_TRUE(RegisterLogManager::registerConfigText(
        info, R"([{"FolderName":"HTTP请求","LabelString":["DVHttpRequestSuccess","DVHttpRequestStatus"]}])"));
    for (const char* label : {"DVHttpRequestSuccess", "DVHttpRequestStatus"}) {
        EXPECT_EQ(info.labelToFolder.at(label), "HTTP请求");
        EXPECT_EQ(info.labelToParser.at(label), "LogNetworkParser");
    }
    // ASSERT ends the test here if the folder is missing, because at() on the next line would
    // throw.
    ASSERT_TRUE(info.folderToItem.count("HTTP请求"));
    EXPECT_EQ(info.folderToItem.at("HTTP请求")->labelString.size(), 2u);
    // An entry without a Category adds no key at all, not even an empty one.
    EXPECT_TRUE(info.categoryToItem.empty());
}

TEST(RegisterConfig, ParserNamesFollowTheFolder) {
    LogParseConfigInfo info;
    // The parser name is chosen by folder: the first entry has a folder with a parser of its own,
    // while IRC falls back to LogGeneralParser. The third entry has no FolderName and still
    // registers, under an empty folder name.
    RegisterLogManager::registerConfigText(info, R"([
        {"FolderName":"直播控制器生命周期","LabelString":["life"]},
        {"FolderName":"IRC","LabelString":["irc",""]},
        {"LabelString":["nofolder"]}])");
    EXPECT_EQ(info.labelToParser.at("life"), "LogLiveCircleParser");
    EXPECT_EQ(info.labelToParser.at("irc"), "LogGeneralParser");
    EXPECT_EQ(info.labelToParser.at(""), "LogGeneralParser");  // empty labels register too
    EXPECT_EQ(info.labelToFolder.at("nofolder"), "");
    EXPECT_TRUE(info.folderToItem.count(""));
}

TEST(RegisterConfig, CategoriesSplitAtCommasKeepingEmptyPieces) {
    LogParseConfigInfo info;
    // "a,,b" becomes three pieces with an empty one in the middle, and a trailing comma gives an
    // empty last piece. The second entry has no IrcKeyString, which ends up as a list of one empty
    // piece rather than an empty list.
    RegisterLogManager::registerConfigText(info, R"([
        {"FolderName":"红包","Category":"红包,抢红包","IrcKeyString":"a,,b","LabelString":["rp"]},
        {"FolderName":"投票","Category":"投票,","LabelString":["vote"]}])");
    EXPECT_EQ(info.categoryToItem.at("红包")->folderName, "红包");
    EXPECT_EQ(info.categoryToItem.at("抢红包")->folderName, "红包");
    EXPECT_EQ(info.categoryToItem.at("投票")->folderName, "投票");
    // The empty piece after the trailing comma stays in the item's own category list but does not
    // become a lookup key.
    EXPECT_FALSE(info.categoryToItem.count(""));
    EXPECT_EQ(info.folderToItem.at("红包")->ircKeyString, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(info.folderToItem.at("投票")->category, (std::vector<std::string>{"投票", ""}));
    EXPECT_EQ(info.folderToItem.at("投票")->ircKeyString, (std::vector<std::string>{""}));
}

TEST(RegisterConfig, LaterEntryWinsForTheSameLabel) {
    LogParseConfigInfo info;
    // Entries are applied in order, and the later one has to replace both the folder and the
    // parser of the label. If only one map changed, the label would pair one folder with another
    // folder's parser.
    RegisterLogManager::registerConfigText(info, R"([
        {"FolderName":"IRC","LabelString":["shared"]},
        {"FolderName":"HTTP请求","LabelString":["shared"]}])");
    EXPECT_EQ(info.labelToFolder.at("shared"), "HTTP请求");
    EXPECT_EQ(info.labelToParser.at("shared"), "LogNetworkParser");
}

TEST(RegisterConfig, BadEntryStopsTheFileKeepingEarlierEntries) {
    struct Case {
        const char* text;
        // Counts the labels registered before the bad entry. In the first row B has no
        // LabelString, so only "a" is kept and the valid entry C after it is not reached: 1, not
        // 2.
        std::size_t labelsKept;
        bool fails;
    } cases[] = {
        {R"([{"FolderName":"A","LabelString":["a"]},{"FolderName":"B"},{"FolderName":"C","LabelString":["c"]}])",
         1, true},
        {R"([{"FolderName":"A","LabelString":["a"]},{"FolderName":"B","LabelString":[1]}])", 1, true},
        {R"([{"FolderName":"A","LabelString":["a"]},{"FolderName":5,"LabelString":["b"]}])", 1, true},
        {R"([{"FolderName":"A","LabelString":["a"]},"not an object"])", 1, true},
        {R"({"FolderName":"A","LabelString":["a"]})", 0, true},
        {R"(not json)", 0, true},
        {R"([{"FolderName":null,"Category":null,"LabelString":["a"],"Other":1}])", 1, false},
    };
    // The failing rows cover a missing or wrongly typed field, an element that is no object, a top
    // level that is no array, and text that is not JSON. The last row succeeds: null FolderName
    // and Category are accepted, and so is an unknown key.
    for (const auto& c : cases) {
        LogParseConfigInfo info;
        // Each case gets its own capture, so a message from one rejected text does not count for
        // the next.
        test::DebugCapture debug;
        EXPECT_EQ(RegisterLogManager::registerConfigText(info, c.text), !c.fails) << c.text;
        EXPECT_EQ(info.labelToFolder.size(), c.labelsKept) << c.text;
        // A rejected text must leave at least one debug line and an accepted one none.
        EXPECT_EQ(debug.lines.empty(), !c.fails) << c.text;
    }
}

TEST(RegisterConfig, UnreadableFileFailsTheLoad) {
    LogParseConfigInfo info;
    // Bad text is reported by a false return value, but a path that cannot be read throws, so
    // callers have two kinds of failure to handle.
    EXPECT_THROW(RegisterLogManager::registerConfig(info, "/nonexistent/ios_dv_log_config.json"),
                 std::runtime_error);
}

TEST(RegisterConfig, ShippedFilesCoverWhatTheAnalysesName) {
    auto& r = RegisterLogManager::registerManager();
    // Starts from an empty manager, so that entries left by another test in the same process
    // cannot satisfy the checks below.
    r.clear();
    r.registerAll();
    for (const LogParseConfigInfo* c : {&r.dvIOSConfig, &r.slIOSConfig, &r.bkIOSConfig})
        for (const char* label : {"DVHttpRequestSuccess", "DVHttpRequestStatus"})
            EXPECT_EQ(c->labelToParser.at(label), "LogNetworkParser");
    EXPECT_EQ(r.dvIOSConfig.labelToParser.at("DVLiveRoomLifeCycleLabel"), "LogLiveCircleParser");
    EXPECT_EQ(r.slIOSConfig.labelToParser.at("DVLiveRoomLifeCycleLabel"), "LogLiveCircleParser");
    EXPECT_EQ(r.bkIOSConfig.labelToParser.at("DVReadClassRoomLifeCycleLabel"), "LogLiveCircleParser");
    for (const LogParseConfigInfo* c : {&r.dvAndroidConfig, &r.slAndroidConfig})
        EXPECT_EQ(c->labelToParser.at("debug_http_response_log_v1"), "LogNetworkParser");
    for (const char* folder : {"IRC", "PSIJKPlayer播放器", "单人上台", "红包", "语音连麦"}) {
        ASSERT_TRUE(r.dvIOSConfig.folderToItem.count(folder)) << folder;
        ASSERT_TRUE(r.dvAndroidConfig.folderToItem.count(folder)) << folder;
    }
    // These folders also need their interaction strings on DV iOS; an item that merely exists is
    // not enough.
    for (const char* folder : {"单人上台", "红包", "语音连麦"}) {
        EXPECT_FALSE(r.dvIOSConfig.folderToItem.at(folder)->interactIdString.empty()) << folder;
        EXPECT_FALSE(r.dvIOSConfig.folderToItem.at(folder)->interactBeginKeyString.empty()) << folder;
    }
    for (const char* category : {"未来课件", "投票", "红包", "切流", "单人上台", "语音连麦"})
        EXPECT_TRUE(r.dvIOSConfig.categoryToItem.count(category)) << category;
    // Leaves the shared manager empty for whichever test runs next.
    r.clear();
}

TEST(RegisterConfig, StoresReferToTheirAppsConfigurationAndBkAndroidToSl) {
    auto& r = RegisterLogManager::registerManager();
    // Only addresses are compared, so the links must be in place as soon as the holder is built,
    // without registerAll.
    LogParsePlanObserver holder;
    EXPECT_EQ(holder.planDicObserverIOS.configInfo, &r.dvIOSConfig);
    EXPECT_EQ(holder.planDicObserverAndriod.configInfo, &r.dvAndroidConfig);
    EXPECT_EQ(holder.planDicObserverIOSSl.configInfo, &r.slIOSConfig);
    EXPECT_EQ(holder.planDicObserverAndriodSl.configInfo, &r.slAndroidConfig);
    EXPECT_EQ(holder.planDicObserverIOSBk.configInfo, &r.bkIOSConfig);
    EXPECT_EQ(holder.planDicObserverAndriodBk.configInfo, &r.slAndroidConfig);
}

TEST(RegisterConfig, ConfigurationOfEachAppAndPlatform) {
    const auto& r = RegisterLogManager::registerManager();
    const struct {
        ClientApp app;
        LogPlatform platform;
        const LogParseConfigInfo* expected;
    } cases[] = {
        {ClientApp::DV, LogPlatform::iOS, &r.dvIOSConfig},
        {ClientApp::DV, LogPlatform::Android, &r.dvAndroidConfig},
        {ClientApp::SL, LogPlatform::iOS, &r.slIOSConfig},
        {ClientApp::SL, LogPlatform::Android, &r.slAndroidConfig},
        {ClientApp::BK, LogPlatform::iOS, &r.bkIOSConfig},
        // There is no Belisk Android file: Strell Android labels those logs.
        {ClientApp::BK, LogPlatform::Android, &r.slAndroidConfig},
    };
    LogParsePlanObserver holder;
    for (const auto& c : cases) {
        // Folds the pair into one number for the failure message: an app value of 1 with a
        // platform value of 1 prints 3.
        SCOPED_TRACE(static_cast<int>(c.app) * 2 + static_cast<int>(c.platform));
        EXPECT_EQ(&r.configFor(c.app, c.platform), c.expected);
        // The manager and the store must name the same object, or a store would look up its labels
        // in another app's configuration.
        EXPECT_EQ(holder.store(c.app, c.platform).configInfo, c.expected);
    }
}

}  // namespace
}  // namespace pellomar
