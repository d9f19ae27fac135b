#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "logparse/entity/client_app.h"
#include "logparse/entity/log_item_entity.h"
#include "logparse/entity/log_parse_irc_entity.h"
#include "logparse/entity/observable.h"
#include "logparse/entity/ordered_map.h"
#include "logparse/entity/register_item_entity.h"
#include "logparse/entity/session_finding.h"
#include "utils/text_buffer.h"

namespace pellomar {

using LogItemArr = std::vector<LogItemPtr>;
// Sorts records by clits, ascending; records with equal clits keep their order.
void sortByClits(LogItemArr& list);
// folder name -> records in log order
using FolderDic = OrderedMap<LogItemArr>;
// session ID (or "other") -> folders, in first-seen order
using PlanDic = OrderedMap<FolderDic>;

inline constexpr std::string_view kOtherPlan = "other";

// What a store's panel shows.
enum class TipStatus {
    prompt = -1,  // nothing requested yet: the input prompt
    loading = 0,  // the request or the download is under way
    results = 1,  // decoded; the sessions are in planDic
    message = 2,  // a final message in tipString ("未查询到相关日志", a failure)
};
// The number the command line prints for a status.
constexpr int toInt(TipStatus status) {
    return static_cast<int>(status);
}

// The result store of one client app on one platform.
class PlanDicObserver : public Observable {
  public:
    bool parseStarted = false;
    TipStatus tipStatus = TipStatus::prompt;
    bool isParsing = false;
    std::string tipString;
    const LogParseConfigInfo* configInfo = nullptr;
    SharedText logText;  // the platform's one downloaded text, shared
    std::string rtcLogUrl;
    std::string userId;
    std::vector<std::string> deviceInfoArr;
    std::vector<std::string> rtcPlanIdArr;
    StringMap<std::vector<std::string>> planDeviceDic;
    PlanDic planDic;
    StringMap<std::string> planPatternNameDic;
    StringMap<std::string> metadataDic;
    LogItemArr heartArr;
    int foregroundSuccessCount = 0;
    int backgroundSuccessCount = 0;
    int foregroundFailureCount = 0;
    int backgroundFailureCount = 0;
    StringMap<LogItemArr> planLifeCycleDic;
    StringMap<LogItemArr> planHeartDic;
    // Session ID -> what the session analyses found in it, in time order.
    StringMap<FindingList> planFindingsDic;
    // Progress of the platform's log download while loading: bytes
    // received and the announced total (-1 when the server gave none).
    std::int64_t downloadReceived = 0;
    std::int64_t downloadTotal = -1;
    // Moves when the content changes: a decode result applied, or the store
    // cleared. Progress and the isParsing flag leave it alone, so listeners
    // can tell a content change from a progress tick.
    std::uint64_t contentRevision = 0;
    void markContentChanged() { ++contentRevision; }

    std::string_view logTextView() const { return textOf(logText); }

    void showObserverTipString(const std::string& tip, TipStatus status);
    void clearAllData();

    void resetObserverInfo() { showObserverTipString("未查询到相关日志", TipStatus::prompt); }
    void showObserverLoading() { showObserverTipString("未查询到相关日志", TipStatus::loading); }
    void showObserverInputUserId() { showObserverTipString("请输入用户ID", TipStatus::prompt); }
    void showObserveNoResult() { showObserverTipString("未查询到相关日志", TipStatus::message); }
    void showObserverCheckInputUserId() { showObserverTipString("请检查输入的用户的ID", TipStatus::message); }

    // planDic["other"], or nothing.
    const FolderDic* otherDic() const { return planDic.find(kOtherPlan); }
    // The "other" session's network records, or an empty list.
    const LogItemArr& httpStringArr() const;
    bool hasIJKLog() const;

    // Session analyses, run by the session list and the session cards. They
    // change the store silently; the views rebuild themselves.

    // Scans the session's network records once (planHeartDic is the cache)
    // and returns the number of heartbeat reports. `platform` is "iOS" or
    // "Android".
    int getHeartCount(const std::string& planId, std::string_view platform);
    // Class pattern and session details from a class-entry reply.
    void savePlanPatternName(std::string_view reply, const std::string& planId);
    // The interaction events of the session's playback metadata reply.
    std::vector<LogParseIrcEntity> getCurMetadataArr(const std::string& planId) const;
    // Heartbeat and lifecycle records sorted by time; sets the four counters.
    LogItemArr getHeartArr(const std::string& planId);

    // Positions in httpStringArr() of the records getHeartCount acts on, by
    // session: heartbeats by their text planId, metadata and class-entry
    // replies by their integer planId; each with the record, so a list
    // reordered in place since (exports sort folders) is noticed.
    struct HttpRecordIndex {
        using Entries = std::vector<std::pair<std::size_t, const LogItemEntity*>>;
        StringMap<Entries> heartbeatsByPlanText;
        std::unordered_map<std::int64_t, Entries> repliesByPlanNumber;
    };
    // Built once per content revision and list (and again when the list
    // changed under it).
    const HttpRecordIndex& httpRecordIndex(bool rebuild = false);

  private:
    std::shared_ptr<const HttpRecordIndex> m_httpIndex;
    std::uint64_t m_httpIndexRevision = 0;
    const LogItemArr* m_httpIndexSource = nullptr;
    std::size_t m_httpIndexSize = 0;

  public:
};

enum class LogParsePlanObserverAppType {
    logParsePlanObserverAppTypeDv,
    logParsePlanObserverAppTypeSl,
    logParsePlanObserverAppTypeBk
};

std::string_view toString(LogParsePlanObserverAppType type);

// Holds the six stores and the client app selected in the rail.
class LogParsePlanObserver : public Observable {
  public:
    LogParsePlanObserver();

    LogParsePlanObserverAppType logParsePlanAppType =
        LogParsePlanObserverAppType::logParsePlanObserverAppTypeDv;
    PlanDicObserver planDicObserverIOS;
    PlanDicObserver planDicObserverAndriod;
    PlanDicObserver planDicObserverIOSSl;
    PlanDicObserver planDicObserverAndriodSl;
    PlanDicObserver planDicObserverIOSBk;
    PlanDicObserver planDicObserverAndriodBk;

    // The store of one app on one platform.
    PlanDicObserver& store(ClientApp app, LogPlatform platform);
    const PlanDicObserver& store(ClientApp app, LogPlatform platform) const;
    // The platform's three stores in DV, SL, BK order.
    std::array<PlanDicObserver*, 3> storesOf(LogPlatform platform);

    // The iOS store of the selected app.
    PlanDicObserver& planDicObserver();
    // DV iOS, DV Android, SL iOS, SL Android, BK iOS, BK Android.
    std::vector<PlanDicObserver*> allStores();
};

}  // namespace pellomar
