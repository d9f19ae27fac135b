/*
 * Turns decoded stores into text: the JSON and the ticket summaries of single diagnoses, and the
 * one JSON line a sweep prints per user. Each step picks its sessions through diagnosedSessions,
 * so a store without results gives empty output everywhere. For a sweep, sweepVerdict reduces the
 * stores to one status, prepareDiagnosis must then fill planFindingsDic, and sweepLine only reads
 * that cache. The JSON writers append to a string owned by the caller and place their own commas.
 * parseUsersList stands apart and splits the sweep's input into accepted and refused lines.
 */
#include "diagnose_report.h"

#include <array>

#include "utils/body_decode.h"
#include "utils/json_text.h"

namespace pellomar::cli {

namespace {

// The store's tips after a request (PlanDicObserver::showObserveNoResult and
// the decode of a text without the user's entries).
constexpr std::string_view kNoLogTip = "未查询到相关日志";
// Compared as a whole with a store's tipString, so both texts must equal what the store is given.
// Any difference would make platformFailure report an empty result as an error.
constexpr std::string_view kNoMatchTip = "未匹配到日志数据";

// Indexed by the numeric value of ClientApp in sweepLine, so the order must follow that enum.
const char* const kAppKeys[3] = {"dv", "sl", "bk"};

void appendMillis(std::string& o, std::int64_t millis) {
    o += std::to_string(millis);
}

// An absent time is written as null instead of being left out, so the member is present in each
// finding.
void appendOptionalMillis(std::string& o, const std::optional<std::int64_t>& millis) {
    if (millis) {
        appendMillis(o, *millis);
    } else {
        o += "null";
    }
}

bool noLog(const PlanDicObserver& store) {
    return store.tipStatus == TipStatus::message && store.tipString == kNoLogTip;
}

// A platform's stores ended with a failure: the tip of the first such store.
std::optional<std::string> platformFailure(const LogParsePlanObserver& holder, LogPlatform platform) {
    // The order of kClientApps decides which tip is reported when several stores of the platform
    // failed with different texts.
    for (ClientApp app : kClientApps) {
        const PlanDicObserver& s = holder.store(app, platform);
        if (s.tipStatus == TipStatus::results) continue;
        // These two tips mean that there is nothing to show, not that the request failed, so the
        // search goes on to the next app.
        if (s.tipStatus == TipStatus::message && (s.tipString == kNoLogTip || s.tipString == kNoMatchTip))
            continue;
        if (s.tipStatus == TipStatus::message) return s.tipString;
        // Reached when the store has neither results nor a message. The request did not finish for
        // it, which counts as a failure with a text of its own.
        return std::string("no final state");
    }
    return std::nullopt;
}

}  // namespace

// The IDs are copies, so a caller can change the store while it walks through them.
std::vector<std::string> diagnosedSessions(const PlanDicObserver& store) {
    std::vector<std::string> ids;
    if (store.tipStatus != TipStatus::results) return ids;
    for (const auto& [planId, folders] : store.planDic)
        if (planId != kOtherPlan) ids.push_back(planId);
    return ids;
}

void prepareDiagnosis(PlanDicObserver& store, LogPlatform platform) {
    const std::string_view platformText = platform == LogPlatform::iOS ? "iOS" : "Android";
    for (const std::string& planId : diagnosedSessions(store)) {
        // An existing entry counts as analysed even when its list is empty. The heartbeat count is
        // then skipped as well.
        if (store.planFindingsDic.find(planId) != store.planFindingsDic.end()) continue;
        // Must come before sessionFindings, which works on the same store and reads what this call
        // leaves in it.
        store.getHeartCount(planId, platformText);
        store.planFindingsDic[planId] = sessionFindings(store, planId, platform);
    }
}

void appendDiagnosisJson(std::string& o, const SessionDiagnosis& d) {
    o += "{\"classWindow\":";
    if (d.window) {
        o += "{\"start\":";
        appendMillis(o, d.window->start);
        o += ",\"end\":";
        appendMillis(o, d.window->end);
        // Closes the window object too, so both branches end with the brace that the null case
        // does not need.
        o += d.window->fromClassTime ? ",\"fromClassTime\":true}" : ",\"fromClassTime\":false}";
    } else {
        o += "null";
    }
    o += ",\"devices\":[";
    for (std::size_t i = 0; i < d.devices.size(); ++i) {
        if (i) o += ',';
        appendJsonString(o, d.devices[i]);
    }
    const HeartCounts& c = d.heartCounts;
    o += "],\"heartCounts\":{\"foregroundSuccess\":" + std::to_string(c.foregroundSuccess) +
         ",\"foregroundFailure\":" + std::to_string(c.foregroundFailure) +
         ",\"backgroundSuccess\":" + std::to_string(c.backgroundSuccess) +
         ",\"backgroundFailure\":" + std::to_string(c.backgroundFailure) + "},\"findings\":[";
    for (std::size_t i = 0; i < d.findings.size(); ++i) {
        const Finding& f = d.findings[i];
        if (i) o += ',';
        o += "{\"kind\":";
        appendJsonString(o, findingKindKey(f.kind));
        o += ",\"severity\":";
        appendJsonString(o, findingSeverityKey(f.severity));
        o += ",\"start\":";
        appendMillis(o, f.start);
        o += ",\"end\":";
        appendOptionalMillis(o, f.end);
        o += ",\"count\":" + std::to_string(f.count) + ",\"text\":";
        appendJsonString(o, f.text);
        o += '}';
    }
    o += "]}";
}

// Takes the store as const and therefore cannot fill what is lacking; prepareDiagnosis has to run
// earlier where that is needed. A store without results gives {}.
void appendStoreDiagnosisJson(std::string& o, const PlanDicObserver& store, LogPlatform platform) {
    o += '{';
    bool first = true;
    for (const std::string& planId : diagnosedSessions(store)) {
        if (!first) o += ',';
        first = false;
        appendJsonString(o, planId);
        o += ':';
        appendDiagnosisJson(o, diagnoseSession(store, planId, platform));
    }
    o += '}';
}

std::vector<std::string> storeSummaries(const PlanDicObserver& store, ClientApp app, LogPlatform platform) {
    std::vector<std::string> summaries;
    for (const std::string& planId : diagnosedSessions(store))
        summaries.push_back(
            diagnosisSummary(diagnoseSession(store, planId, platform), store.userId, app, platform));
    return summaries;
}

std::string_view sweepStatusKey(SweepStatus status) {
    switch (status) {
        case SweepStatus::ok:
            return "ok";
        case SweepStatus::noLogs:
            return "noLogs";
        case SweepStatus::error:
            return "error";
    }
    // The switch names each status and has no default, so a compiler can warn about a new one. A
    // value outside the enum ends here and reads as an error.
    return "error";
}

SweepVerdict sweepVerdict(const LogParsePlanObserver& holder) {
    // Index 0 is iOS and index 1 Android. The loop below takes the names from kLogPlatforms by the
    // same index, so the two orders must agree.
    std::optional<std::string> failures[2] = {platformFailure(holder, LogPlatform::iOS),
                                              platformFailure(holder, LogPlatform::Android)};
    // One failed platform is enough for an error, even if the other one has results.
    if (failures[0] || failures[1]) {
        SweepVerdict v{SweepStatus::error, {}};
        // The same failure on both platforms is told once and without a platform name.
        if (failures[0] && failures[1] && *failures[0] == *failures[1]) {
            v.message = *failures[0];
            return v;
        }
        for (std::size_t i = 0; i < 2; ++i) {
            if (!failures[i]) continue;
            // The separator is added only after an earlier part. Failures "x" and "y" give "NAME:
            // x; NAME: y", while a failure of Android alone gives just "NAME: y".
            if (!v.message.empty()) v.message += "; ";
            v.message += logPlatformName(kLogPlatforms[i]);
            v.message += ": ";
            v.message += *failures[i];
        }
        return v;
    }
    // A single store with results or with the no-match tip makes this false. Five stores without
    // logs and one without a match are therefore ok, not noLogs.
    bool allNoLog = true;
    for (LogPlatform platform : kLogPlatforms)
        for (ClientApp app : kClientApps) allNoLog = allNoLog && noLog(holder.store(app, platform));
    return {allNoLog ? SweepStatus::noLogs : SweepStatus::ok, {}};
}

std::string sweepLine(std::string_view userId, std::string_view date, const SweepVerdict& verdict,
                      const LogParsePlanObserver* holder) {
    std::string o = "{\"user\":";
    appendJsonString(o, userId);
    o += ",\"date\":";
    appendJsonString(o, date);
    o += ",\"status\":";
    appendJsonString(o, sweepStatusKey(verdict.status));
    if (verdict.status == SweepStatus::error) {
        o += ",\"message\":";
        appendJsonString(o, verdict.message);
    }
    // Without stores the line ends after the status and message, and the app keys are left out
    // altogether.
    if (holder == nullptr) {
        o += '}';
        return o;
    }
    for (ClientApp app : kClientApps) {
        o += ",\"";
        o += kAppKeys[static_cast<std::size_t>(app)];
        o += "\":{";
        for (LogPlatform platform : kLogPlatforms) {
            // The comma relies on kLogPlatforms listing iOS first.
            if (platform == LogPlatform::Android) o += ',';
            o += platform == LogPlatform::iOS ? "\"ios\":{" : "\"android\":{";
            const PlanDicObserver& store = holder->store(app, platform);
            bool firstSession = true;
            for (const std::string& planId : diagnosedSessions(store)) {
                const auto found = store.planFindingsDic.find(planId);
                // A named static list lets both branches of the conditional yield a reference, so
                // the cached findings are not copied. A session without an entry is written with
                // zero counts and an empty array.
                static const FindingList none;
                const FindingList& findings = found == store.planFindingsDic.end() ? none : found->second;
                // The braces set each count to zero. The kind's numeric value is the index, so the
                // values must stay below kFindingKinds.size(). Three findings with values 0, 0 and
                // 2 give 2, 0, 1.
                std::array<int, kFindingKinds.size()> counts{};
                for (const Finding& f : findings) ++counts[static_cast<std::size_t>(f.kind)];
                if (!firstSession) o += ',';
                firstSession = false;
                appendJsonString(o, planId);
                o += ":{";
                for (FindingKind kind : kFindingKinds) {
                    appendJsonString(o, findingKindKey(kind));
                    o += ':';
                    o += std::to_string(counts[static_cast<std::size_t>(kind)]);
                    // No check for the last kind is needed, because "findings" follows in the same
                    // object.
                    o += ',';
                }
                o += "\"findings\":[";
                for (std::size_t i = 0; i < findings.size(); ++i) {
                    if (i) o += ',';
                    o += "{\"kind\":";
                    appendJsonString(o, findingKindKey(findings[i].kind));
                    o += ",\"severity\":";
                    appendJsonString(o, findingSeverityKey(findings[i].severity));
                    o += ",\"start\":";
                    appendMillis(o, findings[i].start);
                    o += ",\"end\":";
                    appendOptionalMillis(o, findings[i].end);
                    o += '}';
                }
                o += "]}";
            }
            o += '}';
        }
        o += '}';
    }
    o += '}';
    return o;
}

UsersList parseUsersList(std::string_view text,
                         const std::function<std::optional<std::string>(const std::string&)>& check) {
    UsersList list;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without a line break ends at the end of the text. For "a\nb" the second line
        // has end 3, at becomes 4 and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Counted before blank lines are skipped, so the reported numbers match the file.
        ++lineNumber;
        // Drops the one carriage return of a "\r\n" break. Another one inside the word is refused
        // below as a control character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto blank = [](char c) { return c == ' ' || c == '\t'; };
        std::string_view word = line;
        while (!word.empty() && blank(word.front())) word.remove_prefix(1);
        while (!word.empty() && blank(word.back())) word.remove_suffix(1);
        if (word.empty()) continue;

        std::optional<std::string> reason;
        if (!isValidUtf8(word)) {
            reason = "not UTF-8 text";
        } else {
            for (char c : word) {
                // Where char is signed, the bytes of non-ASCII characters are negative and would
                // pass the test for values below 0x20. The cast keeps such user IDs from being
                // refused.
                const auto byte = static_cast<unsigned char>(c);
                // The outer blanks are gone, so a blank here separates two words. A tab is also
                // below 0x20, so this test must come before the one for control characters.
                if (byte == ' ' || byte == '\t') {
                    reason = "more than one word";
                    break;
                }
                if (byte < 0x20 || byte == 0x7F) {
                    reason = "a control character";
                    break;
                }
            }
        }
        std::string userId(word);
        // Called only for a word that passed the tests above. An empty check function accepts each
        // such word.
        if (!reason && check) reason = check(userId);
        if (reason) {
            // Keeps the line with its outer blanks, not the trimmed word, so a message can show
            // what was typed.
            list.refused.push_back({lineNumber, std::string(line), *reason});
        } else {
            // Duplicates are kept: a user ID on two lines gives two entries.
            list.users.push_back({lineNumber, std::move(userId)});
        }
    }
    return list;
}

}  // namespace pellomar::cli
