#pragma once

// The session analyses that tell what a session's records show: every record
// of the session in one time order, its class window, the findings of the
// rules below, and the summary an engineer pastes into a ticket. Pure: they
// read a store and change nothing in it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/client_app.h"
#include "logparse/entity/plan_dic_observer.h"
#include "logparse/entity/session_finding.h"
#include "logparse/manager/class_time.h"
#include "logparse/manager/heart_rules.h"

namespace pellomar {

// The bounds of the rules, in milliseconds (compared unrounded).
namespace finding_rules {
// A stretch in the background this long is told (as a note) ...
inline constexpr std::int64_t kBackgroundNoteMs = 10'000;
// ... and from this long as a warning.
inline constexpr std::int64_t kBackgroundWarningMs = 60'000;
// Two consecutive records further apart than this, during the class: a gap.
inline constexpr std::int64_t kLogGapMs = 120'000;
// Failed heartbeat reports in a row: a warning from this many, an alert from
// the next bound.
inline constexpr int kFailureWarningRun = 2;
inline constexpr int kFailureAlertRun = 3;
// Heartbeat silences: see kHeartSilenceIntervals.
}  // namespace finding_rules

// Every record of a session once, in time order: the records of its folders,
// then its heartbeat and lifecycle records not among them. Ties keep folder
// order, then record order. `folders` names the folders; `folderOf[i]` is the
// folder of `records[i]` (the heartbeat and lifecycle records that are not in
// a folder of the session go under their own folder name).
struct SessionTimeline {
    std::vector<std::string> folders;
    LogItemArr records;
    std::vector<std::uint32_t> folderOf;
    // Records per folder, parallel to `folders`.
    std::vector<std::size_t> folderCounts;
};
SessionTimeline sessionTimeline(const PlanDicObserver& store, const std::string& planId);

// The session's heartbeat list as the heartbeat page shows it (its heartbeat
// and lifecycle records by time), without touching the store's counters.
LogItemArr sessionHeartList(const PlanDicObserver& store, const std::string& planId);

// When the class ran: from the session's class-time line, or else from its
// first to its last record (clits > 0).
struct ClassWindow {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool fromClassTime = false;
    bool operator==(const ClassWindow&) const = default;
};
// One record of a session in time order, with what the rules read of it,
// taken once while the session's records are gathered: a later pass reads
// these side by side instead of the records scattered over memory.
struct SessionEntry {
    const LogItemPtr* record = nullptr;
    std::int64_t clits = 0;
    const RecordTags* tags = nullptr;
    std::uint32_t folder = 0;
    bool foreground = true;
};

std::optional<ClassWindow> classWindowOf(const std::optional<ClassTime>& classTime,
                                         const std::vector<SessionEntry>& timeOrdered);

// What the rules read. `records` point into the store's lists (or a test's):
// the material is used while they do not change.
struct SessionMaterial {
    std::vector<SessionEntry> records;          // the timeline's records, in time order
    LogItemArr heartList;                       // sessionHeartList
    std::vector<const LogItemPtr*> ircRecords;  // the session's "IRC" folder, in time order
    std::optional<ClassWindow> window;
    HeartPlatform platform = HeartPlatform::other;
};
SessionMaterial sessionMaterial(const PlanDicObserver& store, const std::string& planId,
                                LogPlatform platform);

// The findings of the material (its records in time order, as
// sessionMaterial gives them), in time order (ties in kind order).
FindingList findSessionFindings(const SessionMaterial& material);
// The findings of a session of a store.
FindingList sessionFindings(const PlanDicObserver& store, const std::string& planId, LogPlatform platform);

// Fills the store's planFindingsDic for every session (not "other").
void computeAllFindings(PlanDicObserver& store, LogPlatform platform);

// The findings of a session with what the summary heads them with.
struct SessionDiagnosis {
    std::string planId;
    std::optional<ClassWindow> window;
    std::vector<std::string> devices;  // the card's device lines
    HeartCounts heartCounts;
    FindingList findings;
};
// Uses the store's planFindingsDic when it holds the session, else computes.
SessionDiagnosis diagnoseSession(const PlanDicObserver& store, const std::string& planId,
                                 LogPlatform platform);

// "Dorvane", "Strell", "Belisk"; "iOS", "Android"; "dv", "sl", "bk".
std::string_view clientAppName(ClientApp app);
std::string_view logPlatformName(LogPlatform platform);
std::string_view clientAppKey(ClientApp app);

// A moment as local text in `pattern`, or its raw milliseconds when it cannot
// be shown.
std::string momentText(std::int64_t millis, std::string_view pattern);

// The plain-text summary for a ticket:
//   Pellomar 诊断 · 用户 {user} · {app} {platform} · 场次 {plan ID}
//   课时：...
//   设备：...
//   心跳：共 n，前台成功 a，前台失败 b，后台成功 c，后台失败 d
//   发现 k 处：
//   - HH:mm:ss–HH:mm:ss text
// Only warnings and alerts are listed; with none the last lines read
// "未发现异常".
std::string diagnosisSummary(const SessionDiagnosis& diagnosis, std::string_view userId, ClientApp app,
                             LogPlatform platform);

// "诊断：心跳静默 2 · 切到后台 1", or "诊断：未发现异常"; `hasAlert` tells
// whether any alert is among the counted findings.
struct DiagnosisLine {
    std::string text;
    bool hasAlert = false;
};
DiagnosisLine diagnosisLine(const FindingList& findings);

}  // namespace pellomar
