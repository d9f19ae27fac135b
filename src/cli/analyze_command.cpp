/*
 * Decodes a log text, then puts each of the three apps through the queries of a session list and
 * prints the results as one JSON object. runAnalyze settles the input and fills the stores;
 * writeApp takes one store at a time, counts the heartbeats of its sessions and has writeSession
 * query and print each one. Interaction records take a side path: they are read from a singleton
 * after the app's sessions are done, so the order of these calls shapes the output.
 */
#include <cstdio>

#include "cli_args.h"
#include "commands.h"
#include "decode_command.h"
#include "logparse/entity/interact_data_manager.h"
#include "logparse/manager/log_interact_manager.h"
#include "store_json.h"
#include "utils/json_text.h"

namespace pellomar::cli {

namespace {

const char* kAnalyzeHelp =
    "usage: pellomar-cli analyze --platform android|ios|auto --user USER_ID [--config-dir DIR]\n"
    "                            [--threads N] [FILE]\n"
    "\n"
    "Decodes like 'decode', then runs for each app what the session list runs: the heartbeat count of\n"
    "every session, then per session the heartbeat list, the playback timeline and the interaction\n"
    "grouping. Prints {\"dv\": APP, \"sl\": APP, \"bk\": APP} with APP = {\"rtcPlanIdArr\", \"sessions\",\n"
    "\"interactDataDic\"}.\n";

void writeSession(std::string& o, PlanDicObserver& store, const std::string& planId, int heartCount) {
    // All three store calls run before anything is appended, so the members read below, such as
    // the pattern name and the counts, show the store as these calls leave it.
    LogItemArr hearts = store.getHeartArr(planId);
    std::vector<LogParseIrcEntity> metadata = store.getCurMetadataArr(planId);
    getInterListDetail(store, planId);

    o += "{\"heartCount\":" + std::to_string(heartCount) + ",\"patternName\":";
    auto pattern = store.planPatternNameDic.find(planId);
    // Looked up with find because operator[] would add an empty entry for a missing session. No
    // entry prints null; an empty name prints an empty string.
    if (pattern == store.planPatternNameDic.end()) {
        o += "null";
    } else {
        appendJsonString(o, pattern->second);
    }
    bool rtc =
        std::find(store.rtcPlanIdArr.begin(), store.rtcPlanIdArr.end(), planId) != store.rtcPlanIdArr.end();
    o += rtc ? ",\"rtc\":true" : ",\"rtc\":false";
    o += ",\"heartArr\":[";
    for (std::size_t i = 0; i < hearts.size(); ++i) {
        if (i) o += ',';
        o += "{\"clits\":" + std::to_string(hearts[i]->clits) + ",\"eventId\":";
        appendJsonString(o, hearts[i]->eventId());
        o += hearts[i]->isForeground ? ",\"isForeground\":true}" : ",\"isForeground\":false}";
    }
    // The four counts are single values of the store, not keyed by session, so they have to be
    // read here, before the calls for the next session run.
    o += "],\"counts\":{\"foregroundSuccess\":" + std::to_string(store.foregroundSuccessCount) +
         ",\"backgroundSuccess\":" + std::to_string(store.backgroundSuccessCount) +
         ",\"foregroundFailure\":" + std::to_string(store.foregroundFailureCount) +
         ",\"backgroundFailure\":" + std::to_string(store.backgroundFailureCount) + "},\"metadata\":[";
    for (std::size_t i = 0; i < metadata.size(); ++i) {
        const LogParseIrcEntity& m = metadata[i];
        if (i) o += ',';
        o += "{\"folderName\":";
        appendJsonString(o, m.folderName);
        o += ",\"interactId\":";
        appendJsonString(o, m.interactId);
        o += ",\"startTimeString\":";
        appendJsonString(o, m.startTimeString);
        o += ",\"endTimeString\":";
        appendJsonString(o, m.endTimeString);
        o += m.isRob ? ",\"isRob\":true" : ",\"isRob\":false";
        o += m.pub ? ",\"pub\":true" : ",\"pub\":false";
        o += ",\"color\":";
        appendJsonString(o, colorText(m.textColor()));
        o += '}';
    }
    o += "]}";
}

void writeApp(JsonOut& out, PlanDicObserver& store, std::string_view platformTitle) {
    auto& interactions = InteractDataManager::_singleton().interactDataDic;
    // All three apps read the same singleton; without this, records of dv could show up again
    // under sl.
    interactions.clear();
    std::vector<std::pair<std::string, int>> sessions;
    // The IDs are copied out, so the store calls that follow do not run inside a loop over
    // planDic. The kOtherPlan entry gets no session object.
    for (const auto& [planId, folders] : store.planDic)
        if (planId != kOtherPlan) sessions.emplace_back(planId, 0);
    for (auto& [planId, count] : sessions) count = store.getHeartCount(planId, platformTitle);

    std::string& o = out.buf();
    // Sessions are built in a string of their own: rtcPlanIdArr precedes them in the output, yet
    // it is read, like the interaction records, only once every session has been processed.
    std::string sessionsJson = "{";
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        if (i) sessionsJson += ',';
        appendJsonString(sessionsJson, sessions[i].first);
        sessionsJson += ':';
        writeSession(sessionsJson, store, sessions[i].first, sessions[i].second);
    }
    sessionsJson += '}';

    o += "{\"rtcPlanIdArr\":[";
    for (std::size_t i = 0; i < store.rtcPlanIdArr.size(); ++i) {
        if (i) o += ',';
        appendJsonString(o, store.rtcPlanIdArr[i]);
    }
    o += "],\"sessions\":" + sessionsJson + ",\"interactDataDic\":{";
    bool first = true;
    for (const auto& [id, records] : interactions) {
        if (!first) o += ',';
        first = false;
        appendJsonString(o, id);
        o += ":[";
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i) o += ',';
            appendJsonString(o, records[i]->toString());
            out.maybeFlush();
        }
        o += ']';
    }
    o += "}}";
}

}  // namespace

int runAnalyze(const std::vector<std::string>& argv) {
    Args args(argv, {"platform", "user", "config-dir", "threads"}, {});
    if (args.help()) {
        std::fputs(kAnalyzeHelp, stdout);
        return 0;
    }
    DecodeInput input = decodeInput(args);
    loadConfiguration(input.configDir);
    SharedText text = readInput(input);
    static LogParsePlanObserver holder;
    decodeIntoStores(holder, input.platform, input.userId, text, input.threads);

    JsonOut out(stdout);
    const char* keys[3] = {"dv", "sl", "bk"};
    // Picked after readInput, which sets the platform when it was given as auto.
    auto stores = holder.storesOf(input.platform);
    const char* title = input.platform == LogPlatform::iOS ? "iOS" : "Android";
    out.buf() += '{';
    for (std::size_t i = 0; i < 3; ++i) {
        if (i) out.buf() += ',';
        out.buf() += std::string("\"") + keys[i] + "\":";
        writeApp(out, *stores[i], title);
    }
    out.buf() += "}\n";
    out.flush();
    return 0;
}

}  // namespace pellomar::cli
