// Label configuration files: the reader (registerConfigText) and everything
// that follows the labels it registers. A configuration folder can be chosen
// at start-up, so its files are input like any other. Each input is read as a
// configuration; its lookups are checked for consistency, then it labels a
// short class day of both platforms, and the session analyses and the
// interaction grouping run on the result.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "label_config_logs.h"
#include "logparse/entity/interact_data_manager.h"
#include "logparse/manager/log_interact_manager.h"
#include "logparse/manager/log_plan_manager.h"
#include "logparse/manager/register_log_manager.h"

namespace {

using namespace pellomar;

constexpr const char* kUser = "20231234";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "label_config_fuzz: %s\n", what);
    std::abort();
}

std::string_view expectedParser(std::string_view folder) {
    if (folder == kHttpFolder) return kLogNetworkParser;
    if (folder == kLifeCycleFolder) return kLogLiveCircleParser;
    return kLogGeneralParser;
}

// What the decoders rely on: every label has a folder and a parser that fit
// each other, and every folder named by a label or category has its entry.
void checkLookups(const LogParseConfigInfo& info) {
    if (info.labelToFolder.size() != info.labelToParser.size()) fail("labels without a parser");
    for (const auto& [label, folder] : info.labelToFolder) {
        auto parser = info.labelToParser.find(label);
        if (parser == info.labelToParser.end()) fail("a label without a parser");
        if (parser->second != expectedParser(folder)) fail("a label's parser does not fit its folder");
        auto item = info.folderToItem.find(folder);
        if (item == info.folderToItem.end() || !item->second) fail("a label's folder has no entry");
    }
    for (const auto& [folder, item] : info.folderToItem)
        if (!item || item->folderName != folder) fail("a folder entry under another name");
    for (const auto& [category, item] : info.categoryToItem)
        if (category.empty() || !item) fail("an empty category or a category without an entry");
}

struct Samples {
    SharedText ios = makeSharedText(fuzz::kConfigSampleIOS);
    SharedText android = makeSharedText(fuzz::kConfigSampleAndroid);
};

// Decodes both samples with the configuration in the registry and runs what
// a tap on each session does. Returns the number of sessions with IRC
// records.
std::size_t labelSamples(const Samples& samples) {
    std::size_t ircSessions = 0;
    LogParsePlanObserver holder;
    for (LogPlatform platform : kLogPlatforms) {
        auto stores = holder.storesOf(platform);
        decodePlatformInto(platform, platform == LogPlatform::iOS ? samples.ios : samples.android, kUser,
                           *stores[0], *stores[1], *stores[2]);
        const char* platformName = platform == LogPlatform::iOS ? "iOS" : "Android";
        for (PlanDicObserver* store : stores) {
            std::vector<std::string> sessions;
            for (const auto& [session, folders] : store->planDic) sessions.push_back(session);
            for (const std::string& session : sessions) {
                if (const FolderDic* folders = store->planDic.find(session);
                    folders && folders->contains("IRC"))
                    ++ircSessions;
                store->getHeartCount(session, platformName);
                store->getHeartArr(session);
                store->getCurMetadataArr(session);
                getPlanListDetail(*store, session);
            }
        }
    }
    InteractDataManager::_singleton().interactDataDic.clear();
    return ircSessions;
}

void installEverywhere(const LogParseConfigInfo& info) {
    auto& registry = RegisterLogManager::registerManager();
    for (LogParseConfigInfo* slot : {&registry.dvIOSConfig, &registry.dvAndroidConfig, &registry.slIOSConfig,
                                     &registry.slAndroidConfig, &registry.bkIOSConfig})
        *slot = info;
}

const Samples& samples() {
    static const Samples s = [] {
        Samples loaded;
        // With the shipped configuration the samples must reach the grouping,
        // or this target would fuzz less than it claims.
        RegisterLogManager::registerManager().registerAll();
        if (labelSamples(loaded) == 0) fail("the samples have no class with IRC records");
        RegisterLogManager::registerManager().clear();
        return loaded;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Samples& s = samples();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    LogParseConfigInfo info;
    RegisterLogManager::registerConfigText(info, text);
    checkLookups(info);
    // Entries registered before a bad one stay, so a partly read file labels
    // records too.
    if (info.labelToFolder.empty() && info.folderToItem.empty()) return 0;
    installEverywhere(info);
    labelSamples(s);
    return 0;
}
