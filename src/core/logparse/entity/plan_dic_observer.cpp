/*
 * Resets result stores and routes callers to the right one of six. A store is cleared and given
 * its tip in one call, which then notifies listeners. The outer observer keeps the stores as named
 * members and reaches them through a table of member pointers, so the lookups by app, by platform
 * and by the selected app share one mapping.
 */
#include "logparse/entity/plan_dic_observer.h"

#include <algorithm>
#include <cstddef>

#include "logparse/manager/register_log_manager.h"

namespace pellomar {

void sortByClits(LogItemArr& list) {
    // Each pointer is dereferenced, so the list must hold no null records.
    std::stable_sort(list.begin(), list.end(),
                     [](const LogItemPtr& a, const LogItemPtr& b) { return a->clits < b->clits; });
}

void PlanDicObserver::showObserverTipString(const std::string& tip, TipStatus status) {
    // Clearing comes first because it empties tipString and would wipe the new tip. Listeners are
    // told last, when the status and the text agree.
    clearAllData();
    tipStatus = status;
    tipString = tip;
    notifyListeners();
}

// Clears silently: the caller notifies. configInfo is left alone, since it is set once in the
// LogParsePlanObserver constructor and the store still needs it for the next log.
void PlanDicObserver::clearAllData() {
    parseStarted = false;
    tipString.clear();
    logText.reset();
    rtcLogUrl.clear();
    userId.clear();
    deviceInfoArr.clear();
    planDic.clear();
    planPatternNameDic.clear();
    metadataDic.clear();
    foregroundSuccessCount = 0;
    backgroundSuccessCount = 0;
    foregroundFailureCount = 0;
    backgroundFailureCount = 0;
    planLifeCycleDic.clear();
    planHeartDic.clear();
    planFindingsDic.clear();
    downloadReceived = 0;
    downloadTotal = -1;
    // Moves the revision even if the store was already empty, so whatever was built for the old
    // content counts as stale.
    markContentChanged();
}

const LogItemArr& PlanDicObserver::httpStringArr() const {
    // A static list, so the returned reference is valid even without an "other" session. A
    // reference to a real list lasts only until planDic is cleared.
    static const LogItemArr empty;
    const FolderDic* other = otherDic();
    if (other == nullptr) return empty;
    const LogItemArr* list = other->find(kHttpFolder);
    return list ? *list : empty;
}

bool PlanDicObserver::hasIJKLog() const {
    const FolderDic* other = otherDic();
    return other != nullptr && other->contains("PSIJKPlayer播放器");
}

std::string_view toString(LogParsePlanObserverAppType type) {
    switch (type) {
        case LogParsePlanObserverAppType::logParsePlanObserverAppTypeDv:
            return "LogParsePlanObserverAppType.logParsePlanObserverAppTypeDv";
        case LogParsePlanObserverAppType::logParsePlanObserverAppTypeSl:
            return "LogParsePlanObserverAppType.logParsePlanObserverAppTypeSl";
        case LogParsePlanObserverAppType::logParsePlanObserverAppTypeBk:
            return "LogParsePlanObserverAppType.logParsePlanObserverAppTypeBk";
    }
    // Reached only by a value outside the enum; the result is then an empty view.
    return {};
}

namespace {

// The store members by app (DV, SL, BK) and platform (iOS, Android).
using StoreMember = PlanDicObserver LogParsePlanObserver::*;
// The row is the numeric value of ClientApp, so the rows must follow that enum's order. Column 0
// is iOS and column 1 takes any other platform.
constexpr StoreMember kStoreMembers[3][2] = {
    {&LogParsePlanObserver::planDicObserverIOS, &LogParsePlanObserver::planDicObserverAndriod},
    {&LogParsePlanObserver::planDicObserverIOSSl, &LogParsePlanObserver::planDicObserverAndriodSl},
    {&LogParsePlanObserver::planDicObserverIOSBk, &LogParsePlanObserver::planDicObserverAndriodBk},
};

StoreMember storeMember(ClientApp app, LogPlatform platform) {
    return kStoreMembers[static_cast<std::size_t>(app)][platform == LogPlatform::iOS ? 0 : 1];
}

ClientApp clientAppOf(LogParsePlanObserverAppType type) {
    switch (type) {
        case LogParsePlanObserverAppType::logParsePlanObserverAppTypeSl:
            return ClientApp::SL;
        case LogParsePlanObserverAppType::logParsePlanObserverAppTypeBk:
            return ClientApp::BK;
        default:
            return ClientApp::DV;
    }
}

}  // namespace

// Each store keeps a pointer to the registry's lookups, not a copy, so those must outlive the
// stores.
LogParsePlanObserver::LogParsePlanObserver() {
    const auto& registry = RegisterLogManager::registerManager();
    for (ClientApp app : kClientApps)
        for (LogPlatform platform : kLogPlatforms)
            store(app, platform).configInfo = &registry.configFor(app, platform);
}

PlanDicObserver& LogParsePlanObserver::store(ClientApp app, LogPlatform platform) {
    return this->*storeMember(app, platform);
}

const PlanDicObserver& LogParsePlanObserver::store(ClientApp app, LogPlatform platform) const {
    return this->*storeMember(app, platform);
}

std::array<PlanDicObserver*, 3> LogParsePlanObserver::storesOf(LogPlatform platform) {
    return {&store(ClientApp::DV, platform), &store(ClientApp::SL, platform),
            &store(ClientApp::BK, platform)};
}

// Follows logParsePlanAppType at the time of the call, so a reference kept across a change of app
// still names the former app's store.
PlanDicObserver& LogParsePlanObserver::planDicObserver() {
    return store(clientAppOf(logParsePlanAppType), LogPlatform::iOS);
}

std::vector<PlanDicObserver*> LogParsePlanObserver::allStores() {
    std::vector<PlanDicObserver*> stores;
    stores.reserve(kClientApps.size() * kLogPlatforms.size());
    for (ClientApp app : kClientApps)
        for (LogPlatform platform : kLogPlatforms) stores.push_back(&store(app, platform));
    return stores;
}

}  // namespace pellomar
