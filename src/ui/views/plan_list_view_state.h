#pragma once

// The logic of a platform's session list and of its cards: which buttons a
// store and a session show, the card's text, the export display. Plain
// values; the widgets in plan_list_view.h only draw them.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/log_parse_irc_entity.h"
#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/class_time.h"
#include "logparse/manager/session_findings.h"

namespace pellomar {

// What the list shows for the store's tipStatus.
enum class PlanListContent { nothing, loading, message, sessions };

// The buttons of the list's top bar, left to right.
struct PlanListTopBar {
    bool otherLog = false;    // "其他日志": the "other" bucket has more than one folder
    bool deviceList = false;  // "设备列表": the store has device lines
    bool rtcLog = false;      // "RTC日志": the store has an RTC archive address
    bool operator==(const PlanListTopBar&) const = default;
};

// The buttons of a session card, top to bottom, in this order.
enum class PlanCellButton {
    ircLog,
    heartAnalysis,
    diagnosis,
    learningReport,
    businessLog,
    playback,
    rtcMonitor,
    psPlayer
};

QString planCellButtonText(PlanCellButton button);

// The platform a session list's tab names ("iOS", "Android").
LogPlatform logPlatformOf(const QString& platform);

class PlanListViewState {
  public:
    // 0 nothing to report, 1 the last export succeeded, 2 it failed.
    int exportResult = 0;
    // 1 while an export runs.
    int exportLoading = 0;

    static PlanListContent content(const PlanDicObserver& store);
    static PlanListTopBar topBar(const PlanDicObserver& store);
    // Sessions of the store: keys of planDic less "other", in the map's order.
    static std::vector<std::string> sessionIds(const PlanDicObserver& store);
    static int getPlanInfoCount(const PlanDicObserver& store);
    // Runs getHeartCount for every session, so that pattern names, metadata
    // and heartbeat lists exist before any card is shown. Returns the ids.
    static std::vector<std::string> prepareSessions(PlanDicObserver& store, const QString& platform);

    // The text over the list while an export runs or after it ended; empty
    // when there is nothing to show.
    QString overlayText() const;

    void exportStarted() { exportLoading = 1; }
    void exportSucceeded() {
        exportLoading = 0;
        exportResult = 1;
    }
    void exportFailed() {
        exportLoading = 0;
        exportResult = 2;
    }
    // A second after a reported outcome.
    void clearResult() { exportResult = 0; }
};

struct PlanListCellState {
    // "场次: " id " \n模式: " pattern (or "未知"), then "\n设备：" and the
    // devices, one per line, every one after the first indented by ten blanks.
    static QString cardText(const PlanDicObserver& store, const std::string& planId);
    static QString deviceText(const PlanDicObserver& store, const std::string& planId);
    // The buttons a session shows, in order; `hasMetadata` is whether
    // getCurMetadataArr(planId) is not empty.
    static std::vector<PlanCellButton> buttons(const PlanDicObserver& store, const std::string& planId,
                                               bool hasMetadata);
    // The card's diagnosis line ("诊断：心跳静默 2 · 切到后台 1"): from the
    // store's findings of the session, or, while it has none for it, from
    // findings computed now.
    static DiagnosisLine diagnosisLine(const PlanDicObserver& store, const std::string& planId,
                                       LogPlatform platform);
    // The card's accessible description: the diagnosis line, then the
    // class-time bar's summary when the card has one.
    static QString description(const DiagnosisLine& line, const QString& classTimeBar);
};

// One playback interaction on the class-time bar.
struct ClassTimeMark {
    double fraction = 0;      // 0 at the class start, 1 at its end
    std::int64_t at = 0;      // class start + the interaction's recording position
    std::uint32_t color = 0;  // LogParseIrcEntity::getInterColor of its kind, 0xAARRGGBB
    bool beyondEnd = false;   // its position lies past the class end; drawn at the end
    QString text;             // as the interaction list reads it: "00:12:30 投票  互动id7"
    bool operator==(const ClassTimeMark&) const = default;
};

// The thin bar of a session card's class time, without widgets: the class
// time read from the card's pattern text ("时间: MM/dd HH:mm-HH:mm"), and the
// session's playback interactions as marks at class start plus their
// recording position, in their kind's colour. Interactions the interaction
// list shows no cell for ("未知") and positions that cannot be read are left
// out. A session without a readable class time has no bar.
class ClassTimeBarState {
  public:
    // How far from a mark, in pixels, a pointer still hits it.
    static constexpr double kHitTolerance = 4;

    ClassTimeBarState() = default;
    ClassTimeBarState(std::optional<ClassTime> classTime, const std::vector<LogParseIrcEntity>& interactions);
    // The bar of a session card: the class time from the session's pattern
    // text, dated by the session's records; `interactions` are the session's
    // (getCurMetadataArr).
    static ClassTimeBarState forSession(const PlanDicObserver& store, const std::string& planId,
                                        const std::vector<LogParseIrcEntity>& interactions);

    bool hasBar() const { return m_classTime.has_value(); }
    const std::optional<ClassTime>& classTime() const { return m_classTime; }
    const std::vector<ClassTimeMark>& marks() const { return m_marks; }

    static double xOf(double fraction, double left, double width) { return left + fraction * width; }
    // The marks within `tolerance` pixels of `x`, in list order.
    std::vector<int> marksAt(double x, double left, double width, double tolerance = kHitTolerance) const;
    // The texts of the marks at `x`, one a line ("（课时外）" after one past
    // the class end); empty where there is none.
    QString toolTipAt(double x, double left, double width) const;

    // "19:00"; the end "次日 00:30" when the class ends the next day.
    const QString& startText() const { return m_startText; }
    const QString& endText() const { return m_endText; }
    // "课时 03/15 19:00 - 20:30，互动 2 个：00:12:30 投票  互动id7；..."
    QString description() const;

  private:
    std::optional<ClassTime> m_classTime;
    std::vector<ClassTimeMark> m_marks;
    QString m_startText;
    QString m_endText;
};

}  // namespace pellomar
