/*
 * Turns the parsed log store into plain values for a session list and its cards, with no widget
 * involved. prepareSessions has to run before the cards are described, because the store's
 * getHeartCount fills in data that the card text and buttons read. Every other function here takes
 * the store as const and returns copies, so a result does not follow later changes of the store.
 * ClassTimeBarState does its time arithmetic once, in its constructor; hit tests, tooltips and the
 * description then work from the stored marks.
 */
#include "ui/views/plan_list_view_state.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "ui/views/interact_list_view_state.h"
#include "utils/time_text.h"

namespace pellomar {

QString planCellButtonText(PlanCellButton button) {
    switch (button) {
        case PlanCellButton::ircLog:
            return QStringLiteral("Irc日志");
        case PlanCellButton::heartAnalysis:
            return QStringLiteral("心跳分析");
        case PlanCellButton::diagnosis:
            return QStringLiteral("诊断");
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
    // Reached only by a value outside the enumerators. The switch has no default, so compilers
    // that check enum switches can report a button added without a text.
    return {};
}

// The comparison is exact and case-sensitive: "android" or an empty text counts as iOS.
LogPlatform logPlatformOf(const QString& platform) {
    return platform == QLatin1String("Android") ? LogPlatform::Android : LogPlatform::iOS;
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

// The store may have no "other" bucket at all, in which case otherDic() is null and the button
// stays hidden. A bucket with a single folder hides it too.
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

// Gives the size sessionIds would have without building the list: 5 keys including kOtherPlan
// count as 4, 5 keys without it as 5.
int PlanListViewState::getPlanInfoCount(const PlanDicObserver& store) {
    const int keys = static_cast<int>(store.planDic.size());
    return store.planDic.contains(kOtherPlan) ? keys - 1 : keys;
}

// The ids are copied out before the loop because getHeartCount works on a mutable store; iterating
// planDic itself during those calls would depend on them leaving the map alone.
std::vector<std::string> PlanListViewState::prepareSessions(PlanDicObserver& store, const QString& platform) {
    std::vector<std::string> ids = sessionIds(store);
    const std::string platformText = platform.toStdString();
    for (const std::string& id : ids) store.getHeartCount(id, platformText);
    return ids;
}

QString PlanListViewState::overlayText() const {
    // The running state is tested first because exportStarted leaves exportResult as it was. A
    // second export begun while "导出成功" is still up must show as running, not as the earlier
    // success.
    if (exportLoading == 1) return QStringLiteral("导出中，请稍后...");
    if (exportResult == 1) return QStringLiteral("导出成功");
    if (exportResult == 2) return QStringLiteral("导出失败，请重试");
    return {};
}

// Each device ends with a line break, the last one included, and the blanks go before the second
// and later ones. Devices A and B give "A\n", ten blanks, then "B\n". A session without an entry
// gives an empty text.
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
    // Testing the text rather than the map entry also drops the heading for a session whose device
    // list exists but is empty. When devices are present, the card text ends with the line break
    // of the last one.
    const QString devices = deviceText(store, planId);
    if (!devices.isEmpty()) text += QStringLiteral("\n设备：") + devices;
    return text;
}

DiagnosisLine PlanListCellState::diagnosisLine(const PlanDicObserver& store, const std::string& planId,
                                               LogPlatform platform) {
    // An entry counts even if it holds no findings, so a session already examined is not examined
    // again. Without an entry the findings are computed on each call and not kept, as the store is
    // const here. The pellomar:: prefix is needed: this member has the same name as the free
    // function and would hide it.
    if (auto it = store.planFindingsDic.find(planId); it != store.planFindingsDic.end())
        return pellomar::diagnosisLine(it->second);
    return pellomar::diagnosisLine(sessionFindings(store, planId, platform));
}

QString PlanListCellState::description(const DiagnosisLine& line, const QString& classTimeBar) {
    QString text = QString::fromStdString(line.text);
    if (!classTimeBar.isEmpty()) text += QStringLiteral("；") + classTimeBar;
    return text;
}

// The order of the push_back calls is the order on the card and has to follow PlanCellButton. Four
// buttons are unconditional, so the result is never empty.
std::vector<PlanCellButton> PlanListCellState::buttons(const PlanDicObserver& store,
                                                       const std::string& planId, bool hasMetadata) {
    std::vector<PlanCellButton> shown;
    const FolderDic* folders = store.planDic.find(planId);
    if (folders != nullptr && folders->contains("IRC")) shown.push_back(PlanCellButton::ircLog);
    shown.push_back(PlanCellButton::heartAnalysis);
    shown.push_back(PlanCellButton::diagnosis);
    shown.push_back(PlanCellButton::learningReport);
    shown.push_back(PlanCellButton::businessLog);
    if (hasMetadata) shown.push_back(PlanCellButton::playback);
    const bool rtcSession =
        std::find(store.rtcPlanIdArr.begin(), store.rtcPlanIdArr.end(), planId) != store.rtcPlanIdArr.end();
    // Both conditions are needed: the archive address belongs to the whole store, while
    // rtcPlanIdArr says which sessions it concerns. The player button after it depends on the
    // store alone, so it appears on every card or on none.
    if (!store.rtcLogUrl.empty() && rtcSession) shown.push_back(PlanCellButton::rtcMonitor);
    if (store.hasIJKLog()) shown.push_back(PlanCellButton::psPlayer);
    return shown;
}

// ---- ClassTimeBarState ----

ClassTimeBarState ClassTimeBarState::forSession(const PlanDicObserver& store, const std::string& planId,
                                                const std::vector<LogParseIrcEntity>& interactions) {
    std::optional<ClassTime> classTime = sessionClassTime(store, planId);
    // The default state has no class time, so hasBar() is false and the interactions are not
    // looked at.
    if (!classTime) return {};
    return ClassTimeBarState(classTime, interactions);
}

ClassTimeBarState::ClassTimeBarState(std::optional<ClassTime> classTime,
                                     const std::vector<LogParseIrcEntity>& interactions)
    : m_classTime(classTime) {
    // A class of zero or negative length is treated as having no class time. This also keeps the
    // division by the length below from dividing by zero.
    if (!m_classTime || m_classTime->end <= m_classTime->start) {
        m_classTime.reset();
        return;
    }
    m_startText = QString::fromStdString(localTimeText(m_classTime->start, "HH:mm").value_or(std::string()));
    m_endText = QString::fromStdString(localTimeText(m_classTime->end, "HH:mm").value_or(std::string()));
    // Local dates are compared, not durations: 23:00 to 00:30 gets the prefix although it lasts 90
    // minutes.
    if (localTimeText(m_classTime->start, "yyyy-MM-dd") != localTimeText(m_classTime->end, "yyyy-MM-dd"))
        m_endText = QStringLiteral("次日 ") + m_endText;
    const double length = static_cast<double>(m_classTime->end - m_classTime->start);
    for (const LogParseIrcEntity& event : interactions) {
        const InteractCell cell = interactCell(event);
        // Skipped here so that the marks, and the count in description(), match the cells of the
        // interaction list.
        if (cell.kind == InteractCellKind::none) continue;
        const std::optional<std::int64_t> seconds = pellomar::recordingSeconds(event.startTimeString);
        if (!seconds) continue;
        // Class times are in milliseconds and recording positions in seconds. In a 90-minute class
        // (5,400,000 ms) an interaction at 00:12:30 is 750 s, so 750,000 ms, and its fraction is
        // about 0.139.
        const std::int64_t offset = *seconds * 1000;
        ClassTimeMark mark;
        mark.at = m_classTime->start + offset;
        // A position past the class end (the recording ran on) is drawn at
        // the end of the bar and says so in its tooltip.
        mark.beyondEnd = static_cast<double>(offset) > length;
        // A position exactly at the class end also gets 1.0 but is not marked as beyond it. The
        // mark's time `at` keeps the real position in both cases.
        mark.fraction = mark.beyondEnd ? 1.0 : static_cast<double>(offset) / length;
        mark.color = event.textColor();
        mark.text = QString::fromStdString(cell.firstLine);
        m_marks.push_back(std::move(mark));
    }
}

// Returns indices into marks(), and both edges of the tolerance count as hits. With left 50 and
// width 400, a mark at fraction 0.5 sits at x = 250 and is hit from 246 to 254 with the default
// tolerance. Marks keep the order of the interactions and are not sorted by time, so the scan
// covers them all.
std::vector<int> ClassTimeBarState::marksAt(double x, double left, double width, double tolerance) const {
    std::vector<int> hit;
    for (std::size_t i = 0; i < m_marks.size(); ++i)
        if (std::abs(xOf(m_marks[i].fraction, left, width) - x) <= tolerance)
            hit.push_back(static_cast<int>(i));
    return hit;
}

// Marks closer together than the tolerance are all named, so one that is painted over by another
// can still be read.
QString ClassTimeBarState::toolTipAt(double x, double left, double width) const {
    QStringList lines;
    for (int i : marksAt(x, left, width)) {
        const ClassTimeMark& mark = m_marks[static_cast<std::size_t>(i)];
        lines << (mark.beyondEnd ? mark.text + QStringLiteral("（课时外）") : mark.text);
    }
    return lines.join(QLatin1Char('\n'));
}

QString ClassTimeBarState::description() const {
    if (!m_classTime) return {};
    const QString day =
        QString::fromStdString(localTimeText(m_classTime->start, "MM/dd").value_or(std::string()));
    // The three texts go in through one arg call, so a percent sign inside one of them is not
    // taken for a placeholder. The count then fills the %4 that is left.
    QString text =
        QStringLiteral("课时 %1 %2 - %3，互动 %4 个").arg(day, startText(), endText()).arg(m_marks.size());
    // Without marks the text ends after the count of 0, with no colon leading to an empty list.
    if (m_marks.empty()) return text;
    QStringList lines;
    for (const ClassTimeMark& mark : m_marks)
        lines << (mark.beyondEnd ? mark.text + QStringLiteral("（课时外）") : mark.text);
    return text + QStringLiteral("：") + lines.join(QStringLiteral("；"));
}

}  // namespace pellomar
