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

// ---- ClassTimeBarState ----

namespace {

constexpr std::string_view kClassTimeLabel = "时间: ";

// `count` decimal digits at `text[at]`.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// A local date and time of day in milliseconds, or nothing for a date that
// does not exist.
std::optional<std::int64_t> localMillisOf(int year, int month, int day, int hour, int minute) {
    if (year < 0 || year > 9999) return std::nullopt;
    char text[64];  // room for any int, which the compiler cannot rule out
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    return parseLocalDateTime(text);
}

std::optional<std::string> localText(std::int64_t millis, std::string_view pattern) {
    try {
        return formatLocalTime(millis, pattern);
    } catch (const TimeRangeError&) {
        return std::nullopt;
    }
}

std::uint64_t distance(std::int64_t a, std::int64_t b) {
    return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                 : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

}  // namespace

std::optional<ClassTime> ClassTimeBarState::parseClassTime(std::string_view patternText,
                                                           std::int64_t nearMillis) {
    // The line that starts with the label; "MM/dd HH:mm-HH:mm" follows it.
    std::size_t at = 0;
    std::string_view line;
    bool found = false;
    while ((at = patternText.find(kClassTimeLabel, at)) != std::string_view::npos) {
        if (at == 0 || patternText[at - 1] == '\n') {
            line = patternText.substr(at + kClassTimeLabel.size());
            line = line.substr(0, line.find('\n'));
            found = true;
            break;
        }
        at += kClassTimeLabel.size();
    }
    if (!found) return std::nullopt;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() != 17 || line[2] != '/' || line[5] != ' ' || line[8] != ':' || line[11] != '-' ||
        line[14] != ':')
        return std::nullopt;
    const auto month = digitsAt(line, 0, 2), day = digitsAt(line, 3, 2);
    const auto startHour = digitsAt(line, 6, 2), startMinute = digitsAt(line, 9, 2);
    const auto endHour = digitsAt(line, 12, 2), endMinute = digitsAt(line, 15, 2);
    if (!month || !day || !startHour || !startMinute || !endHour || !endMinute) return std::nullopt;
    if (*startHour > 23 || *endHour > 23 || *startMinute > 59 || *endMinute > 59) return std::nullopt;
    const int startOfDay = *startHour * 60 + *startMinute;
    const int endOfDay = *endHour * 60 + *endMinute;
    if (startOfDay == endOfDay) return std::nullopt;

    const std::optional<std::string> yearText = localText(nearMillis, "yyyy");
    int nearYear = 0;
    if (!yearText ||
        std::from_chars(yearText->data(), yearText->data() + yearText->size(), nearYear).ec != std::errc())
        return std::nullopt;
    std::optional<int> year;
    std::optional<std::int64_t> start;
    for (int y = nearYear - 1; y <= nearYear + 1; ++y) {
        const std::optional<std::int64_t> candidate =
            localMillisOf(y, *month, *day, *startHour, *startMinute);
        if (candidate && (!start || distance(*candidate, nearMillis) < distance(*start, nearMillis))) {
            start = candidate;
            year = y;
        }
    }
    if (!start) return std::nullopt;  // no such date (02/30, or 02/29 around no leap year)

    // Over midnight: the end lies on the next calendar day.
    using namespace std::chrono;
    year_month_day endDate{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                           std::chrono::day(static_cast<unsigned>(*day))};
    if (endOfDay < startOfDay) endDate = year_month_day(sys_days(endDate) + days(1));
    const std::optional<std::int64_t> end = localMillisOf(
        static_cast<int>(endDate.year()), static_cast<int>(static_cast<unsigned>(endDate.month())),
        static_cast<int>(static_cast<unsigned>(endDate.day())), *endHour, *endMinute);
    if (!end || *end <= *start) return std::nullopt;
    return ClassTime{*start, *end};
}

std::optional<std::int64_t> ClassTimeBarState::recordingSeconds(std::string_view position) {
    const std::size_t colon = position.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon > 9 || position.size() != colon + 6 ||
        position[colon + 3] != ':')
        return std::nullopt;
    const auto hours = digitsAt(position, 0, colon);
    const auto minutes = digitsAt(position, colon + 1, 2);
    const auto seconds = digitsAt(position, colon + 4, 2);
    if (!hours || !minutes || !seconds || *minutes > 59 || *seconds > 59) return std::nullopt;
    return std::int64_t{*hours} * 3600 + *minutes * 60 + *seconds;
}

std::optional<std::int64_t> ClassTimeBarState::sessionTime(const PlanDicObserver& store,
                                                           const std::string& planId) {
    const FolderDic* folders = store.planDic.find(planId);
    if (folders == nullptr) return std::nullopt;
    std::optional<std::int64_t> earliest;
    for (const auto& [name, records] : *folders) {
        if (records.empty() || !records.front() || records.front()->clits <= 0) continue;
        const std::int64_t clits = records.front()->clits;
        if (!earliest || clits < *earliest) earliest = clits;
    }
    return earliest;
}

ClassTimeBarState ClassTimeBarState::forSession(const PlanDicObserver& store, const std::string& planId,
                                                const std::vector<LogParseIrcEntity>& interactions) {
    auto pattern = store.planPatternNameDic.find(planId);
    if (pattern == store.planPatternNameDic.end()) return {};
    const std::optional<std::int64_t> near = sessionTime(store, planId);
    if (!near) return {};
    return ClassTimeBarState(parseClassTime(pattern->second, *near), interactions);
}

ClassTimeBarState::ClassTimeBarState(std::optional<ClassTime> classTime,
                                     const std::vector<LogParseIrcEntity>& interactions)
    : m_classTime(classTime) {
    if (!m_classTime || m_classTime->end <= m_classTime->start) {
        m_classTime.reset();
        return;
    }
    m_startText = QString::fromStdString(localText(m_classTime->start, "HH:mm").value_or(std::string()));
    m_endText = QString::fromStdString(localText(m_classTime->end, "HH:mm").value_or(std::string()));
    if (localText(m_classTime->start, "yyyy-MM-dd") != localText(m_classTime->end, "yyyy-MM-dd"))
        m_endText = QStringLiteral("次日 ") + m_endText;
    const double length = static_cast<double>(m_classTime->end - m_classTime->start);
    for (const LogParseIrcEntity& event : interactions) {
        const InteractCell cell = interactCell(event);
        if (cell.kind == InteractCellKind::none) continue;
        const std::optional<std::int64_t> seconds = recordingSeconds(event.startTimeString);
        if (!seconds) continue;
        const std::int64_t offset = *seconds * 1000;
        ClassTimeMark mark;
        mark.at = m_classTime->start + offset;
        // A position past the class end (the recording ran on) is drawn at
        // the end of the bar and says so in its tooltip.
        mark.beyondEnd = static_cast<double>(offset) > length;
        mark.fraction = mark.beyondEnd ? 1.0 : static_cast<double>(offset) / length;
        mark.color = event.textColor();
        mark.text = QString::fromStdString(cell.firstLine);
        m_marks.push_back(std::move(mark));
    }
}

std::vector<int> ClassTimeBarState::marksAt(double x, double left, double width, double tolerance) const {
    std::vector<int> hit;
    for (std::size_t i = 0; i < m_marks.size(); ++i)
        if (std::abs(xOf(m_marks[i].fraction, left, width) - x) <= tolerance)
            hit.push_back(static_cast<int>(i));
    return hit;
}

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
        QString::fromStdString(localText(m_classTime->start, "MM/dd").value_or(std::string()));
    QString text =
        QStringLiteral("课时 %1 %2 - %3，互动 %4 个").arg(day, startText(), endText()).arg(m_marks.size());
    if (m_marks.empty()) return text;
    QStringList lines;
    for (const ClassTimeMark& mark : m_marks)
        lines << (mark.beyondEnd ? mark.text + QStringLiteral("（课时外）") : mark.text);
    return text + QStringLiteral("：") + lines.join(QStringLiteral("；"));
}

}  // namespace pellomar
