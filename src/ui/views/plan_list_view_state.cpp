#include "ui/views/plan_list_view_state.h"

#include <algorithm>

namespace pellomar {

QString planCellButtonText(PlanCellButton button) {
    switch (button) {
        case PlanCellButton::ircLog:
            return QStringLiteral("Irc日志");
        case PlanCellButton::heartAnalysis:
            return QStringLiteral("心跳分析");
        case PlanCellButton::learningReport:
            return QStringLiteral("学习报告");
        case PlanCellButton::businessLog:
            return QStringLiteral("业务分析");
        case PlanCellButton::playback:
            return QStringLiteral("回放");
        case PlanCellButton::rtcMonitor:
            return QStringLiteral("RTC监控");
        case PlanCellButton::psPlayer:
            return QStringLiteral("PS播放器");
    }
    return {};
}

PlanListContent PlanListViewState::content(const PlanDicObserver& store) {
    switch (store.tipStatus) {
        case TipStatus::loading:
            return PlanListContent::loading;
        case TipStatus::message:
            return PlanListContent::message;
        case TipStatus::results:
            return PlanListContent::sessions;
        default:
            return PlanListContent::nothing;
    }
}

PlanListTopBar PlanListViewState::topBar(const PlanDicObserver& store) {
    PlanListTopBar bar;
    const FolderDic* other = store.otherDic();
    bar.otherLog = other != nullptr && other->size() > 1;
    bar.deviceList = !store.deviceInfoArr.empty();
    bar.rtcLog = !store.rtcLogUrl.empty();
    return bar;
}

std::vector<std::string> PlanListViewState::sessionIds(const PlanDicObserver& store) {
    std::vector<std::string> ids;
    ids.reserve(store.planDic.size());
    for (const auto& [key, folders] : store.planDic)
        if (key != kOtherPlan) ids.push_back(key);
    return ids;
}

int PlanListViewState::getPlanInfoCount(const PlanDicObserver& store) {
    const int keys = static_cast<int>(store.planDic.size());
    return store.planDic.contains(kOtherPlan) ? keys - 1 : keys;
}

std::vector<std::string> PlanListViewState::prepareSessions(PlanDicObserver& store, const QString& platform) {
    std::vector<std::string> ids = sessionIds(store);
    const std::string platformText = platform.toStdString();
    for (const std::string& id : ids) store.getHeartCount(id, platformText);
    return ids;
}

QString PlanListViewState::overlayText() const {
    if (exportLoading == 1) return QStringLiteral("导出中，请稍后...");
    if (exportResult == 1) return QStringLiteral("导出成功");
    if (exportResult == 2) return QStringLiteral("导出失败，请重试");
    return {};
}

QString PlanListCellState::deviceText(const PlanDicObserver& store, const std::string& planId) {
    QString text;
    auto it = store.planDeviceDic.find(planId);
    if (it == store.planDeviceDic.end()) return text;
    bool first = true;
    for (const std::string& device : it->second) {
        if (!first) text += QStringLiteral("          ");  // ten blanks
        first = false;
        text += QString::fromStdString(device) + QLatin1Char('\n');
    }
    return text;
}

QString PlanListCellState::cardText(const PlanDicObserver& store, const std::string& planId) {
    auto pattern = store.planPatternNameDic.find(planId);
    QString text = QStringLiteral("场次: ") + QString::fromStdString(planId) + QStringLiteral(" \n模式: ") +
                   (pattern != store.planPatternNameDic.end() ? QString::fromStdString(pattern->second)
                                                              : QStringLiteral("未知"));
    const QString devices = deviceText(store, planId);
    if (!devices.isEmpty()) text += QStringLiteral("\n设备：") + devices;
    return text;
}

std::vector<PlanCellButton> PlanListCellState::buttons(const PlanDicObserver& store,
                                                       const std::string& planId, bool hasMetadata) {
    std::vector<PlanCellButton> shown;
    const FolderDic* folders = store.planDic.find(planId);
    if (folders != nullptr && folders->contains("IRC")) shown.push_back(PlanCellButton::ircLog);
    shown.push_back(PlanCellButton::heartAnalysis);
    shown.push_back(PlanCellButton::learningReport);
    shown.push_back(PlanCellButton::businessLog);
    if (hasMetadata) shown.push_back(PlanCellButton::playback);
    const bool rtcSession =
        std::find(store.rtcPlanIdArr.begin(), store.rtcPlanIdArr.end(), planId) != store.rtcPlanIdArr.end();
    if (!store.rtcLogUrl.empty() && rtcSession) shown.push_back(PlanCellButton::rtcMonitor);
    if (store.hasIJKLog()) shown.push_back(PlanCellButton::psPlayer);
    return shown;
}

}  // namespace pellomar
