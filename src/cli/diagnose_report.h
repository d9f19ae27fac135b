#pragma once

// What 'diagnose' writes: the diagnosis of every session of a store as JSON or
// as ticket summaries, and the sweep's one line per user. Plain C++: the
// sweep's request flow hands its final stores to these.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/session_findings.h"

namespace pellomar::cli {

// The sessions of a store in planDic order, without "other".
std::vector<std::string> diagnosedSessions(const PlanDicObserver& store);

// Runs what a diagnosis reads where the store lacks it: the heartbeat count of
// each session (planHeartDic, planLifeCycleDic, planPatternNameDic), then its
// findings (planFindingsDic). Sessions the decode worker already analysed are
// left as they are.
void prepareDiagnosis(PlanDicObserver& store, LogPlatform platform);

// {"classWindow": {"start","end","fromClassTime"} or null, "devices": [...],
//  "heartCounts": {...}, "findings": [{"kind","severity","start","end","count","text"}]}
void appendDiagnosisJson(std::string& out, const SessionDiagnosis& diagnosis);
// {"planId": diagnosis, ...} for every session of the store, in planDic order.
void appendStoreDiagnosisJson(std::string& out, const PlanDicObserver& store, LogPlatform platform);
// The ticket summary of every session of the store, in planDic order.
std::vector<std::string> storeSummaries(const PlanDicObserver& store, ClientApp app, LogPlatform platform);

// How one user of a sweep ended.
enum class SweepStatus { ok, noLogs, error };
std::string_view sweepStatusKey(SweepStatus status);  // "ok", "noLogs", "error"

struct SweepVerdict {
    SweepStatus status = SweepStatus::ok;
    std::string message;  // for an error
};
// Reads the six final stores of a request: every store with the tip
// "未查询到相关日志" is noLogs; a platform whose stores end with another
// message than that or "未匹配到日志数据" (the log holds no entry of the
// user) failed, and makes the user an error; else ok.
SweepVerdict sweepVerdict(const LogParsePlanObserver& holder);

// The sweep's line for a user (without the line break): "user", "date",
// "status", "message" (errors only), then for every app key "dv", "sl", "bk"
// an object {"ios": SESSIONS, "android": SESSIONS} with SESSIONS = {"planId":
// {"newLogSession": n, ... (each of the seven kinds), "findings": [{"kind",
// "severity","start","end"}]}} over the sessions of the platform's decoded
// store. The stores (absent for an error before any request) must hold their
// findings (prepareDiagnosis).
std::string sweepLine(std::string_view userId, std::string_view date, const SweepVerdict& verdict,
                      const LogParsePlanObserver* holder);

// A users file: one user ID a line.
struct UserLine {
    std::size_t line = 0;  // from 1
    std::string userId;
};
struct RefusedUserLine {
    std::size_t line = 0;
    std::string text;    // the line as it was (without its line break)
    std::string reason;  // why it is not a user ID
};
struct UsersList {
    std::vector<UserLine> users;
    std::vector<RefusedUserLine> refused;
};
// Splits the text into lines ("\n" or "\r\n"). Blank lines are skipped; the
// rest lose the blanks around them and must be one word of valid UTF-8
// without control characters, and then pass `check` (which returns the
// refusal's reason, or nothing for a user ID it accepts).
UsersList parseUsersList(std::string_view text,
                         const std::function<std::optional<std::string>(const std::string&)>& check);

}  // namespace pellomar::cli
