#include "logparse/entity/plan_dic_observer.h"

#include "logparse/manager/register_log_manager.h"

namespace pellomar {

void PlanDicObserver::showObserverTipString(const std::string& tip, int status) {
    clearAllData();
    tipStatus = status;
    tipString = tip;
    notifyListeners();
}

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
    downloadReceived = 0;
    downloadTotal = -1;
    markContentChanged();
}

const LogItemArr& PlanDicObserver::httpStringArr() const {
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
    return {};
}

LogParsePlanObserver::LogParsePlanObserver() {
    auto& registry = RegisterLogManager::registerManager();
    planDicObserverIOS.configInfo = &registry.dvIOSConfig;
    planDicObserverAndriod.configInfo = &registry.dvAndroidConfig;
    planDicObserverIOSSl.configInfo = &registry.slIOSConfig;
    planDicObserverAndriodSl.configInfo = &registry.slAndroidConfig;
    planDicObserverIOSBk.configInfo = &registry.bkIOSConfig;
    // BK Android logs are labelled with the SL Android configuration.
    planDicObserverAndriodBk.configInfo = &registry.slAndroidConfig;
}

PlanDicObserver& LogParsePlanObserver::planDicObserver() {
    switch (logParsePlanAppType) {
        case LogParsePlanObserverAppType::logParsePlanObserverAppTypeSl: return planDicObserverIOSSl;
        case LogParsePlanObserverAppType::logParsePlanObserverAppTypeBk: return planDicObserverIOSBk;
        default: return planDicObserverIOS;
    }
}

std::vector<PlanDicObserver*> LogParsePlanObserver::allStores() {
    return {&planDicObserverIOS,   &planDicObserverAndriod,   &planDicObserverIOSSl,
            &planDicObserverAndriodSl, &planDicObserverIOSBk, &planDicObserverAndriodBk};
}

}  // namespace pellomar
