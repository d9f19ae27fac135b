#pragma once

#include <string>
#include <string_view>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

// Groups the records of one interaction folder by interaction ID into
// InteractDataManager. Records arrive sorted by time; a record whose eventId
// is `beginKey` starts a new interaction, its ID read from the attachment
// after `idKey`.
class LogInteractManager {
  public:
    void getDetailArr(const LogItemArr& records, std::string_view idKey, std::string_view beginKey);
    // The same walk for the folders that also log the end of an interaction:
    // a group is kept only under a known ID (the last one always).
    void getDetailInterIdEndArr(const LogItemArr& records, std::string_view idKey, std::string_view beginKey);
};

// What a tap on a session card does: groups its interactions when it has IRC
// records.
void getPlanListDetail(PlanDicObserver& store, const std::string& planId);
// Sorts each folder of the session by time and groups the configured
// interaction folders.
void getInterListDetail(PlanDicObserver& store, const std::string& planId);

// Outside pages of a session card. Site addresses come from the settings
// (scheme and host, no trailing slash); values from the log are
// percent-encoded so they cannot change the address's structure.
std::string liveMonitorUrl(std::string_view monitorSite);
std::string logSearchUrl(std::string_view logSearchSite, std::string_view userId);
std::string learningReportUrl(std::string_view reportSite, std::string_view userId, std::string_view planId);

// Percent-encodes every byte except those `keep` accepts.
std::string percentEncode(std::string_view text, bool (*keep)(unsigned char));
bool isUnreservedUrlChar(unsigned char c);
bool isAsciiAlnum(unsigned char c);

}  // namespace pellomar
