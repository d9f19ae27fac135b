/*
 * Collects a session's interaction records into lists by interaction ID, and builds the addresses
 * of related web pages. getPlanListDetail lets sessions with an "IRC" folder through to
 * getInterListDetail, which sorts each folder and looks up its ID and begin keys in the store's
 * configuration. LogInteractManager then walks the list through group, which writes into the
 * dictionary of the InteractDataManager singleton, shared by all sessions and folders. Sorting
 * must come before grouping, because a group is a run of neighbouring records.
 */
#include "logparse/manager/log_interact_manager.h"

#include <algorithm>
#include <optional>

#include "logparse/entity/interact_data_manager.h"
#include "utils/debug_log.h"

namespace pellomar {
namespace {

// Removes quotes, colons, blanks and braces around an ID.
std::string cleanId(std::string_view piece) {
    // The listed characters are dropped wherever they stand, inside the piece as well: `":"12 34"`
    // gives 1234.
    std::string id;
    for (char c : piece)
        if (c != '"' && c != ':' && c != ' ' && c != '{' && c != '}') id += c;
    return id;
}

std::string_view beforeComma(std::string_view s) {
    // Without a comma, find returns npos and the whole text is kept.
    return s.substr(0, s.find(','));
}

// The second piece of the attachment split at every idKey. An empty key
// splits between characters, so the piece is the second character.
std::optional<std::string> idBySplitting(std::string_view attachment, std::string_view idKey) {
    if (idKey.empty()) {
        // Characters are counted in UTF-8: bytes of the form 10xxxxxx continue the character
        // before them and are stepped over. Fewer than two characters give no ID, and the caller
        // then keeps the one it had.
        if (attachment.empty()) return std::nullopt;
        std::size_t first = 1;
        while (first < attachment.size() && (static_cast<unsigned char>(attachment[first]) & 0xC0) == 0x80)
            ++first;
        if (first >= attachment.size()) return std::nullopt;
        std::size_t second = first + 1;
        while (second < attachment.size() && (static_cast<unsigned char>(attachment[second]) & 0xC0) == 0x80)
            ++second;
        return cleanId(beforeComma(attachment.substr(first, second - first)));
    }
    // The caller has checked that idKey occurs, so `at` is a real position.
    std::size_t at = attachment.find(idKey);
    std::string_view rest = attachment.substr(at + idKey.size());
    // The piece also ends at the next idKey: with the key "id", "id:5id:6" gives 5 here, while
    // IdRule::AfterFirst gives 5id6.
    std::size_t next = rest.find(idKey);
    return cleanId(beforeComma(rest.substr(0, next)));
}

std::string groupsText(const OrderedMap<LogItemArr>& groups) {
    std::string s = "{";
    bool first = true;
    for (const auto& [id, list] : groups) {
        if (!first) s += ", ";
        first = false;
        s += id + ": [" + std::to_string(list.size()) + " records]";
    }
    return s + "}";
}

enum class IdRule { Split, AfterFirst };

// The walk both groupings share.
void group(const LogItemArr& records, std::string_view idKey, std::string_view beginKey, IdRule rule,
           bool keepOnlyKnownIds, OrderedMap<LogItemArr>* seen) {
    auto& dic = InteractDataManager::_singleton().interactDataDic;
    LogItemArr current;
    std::string currentId;
    for (const LogItemPtr& record : records) {
        if (record->eventId() == beginKey) {
            // Records before the first begin record have an empty ID: keepOnlyKnownIds drops them
            // here, and otherwise they are stored under the empty ID.
            if (!current.empty() && (!keepOnlyKnownIds || !currentId.empty())) {
                dic[currentId] = current;
                if (seen) (*seen)[currentId] = current;
            }
            current.clear();
            // A local string, because idBySplitting works on views into it.
            const std::string attachment = record->attachment();
            if (attachment.find(idKey) != std::string_view::npos) {
                if (rule == IdRule::Split) {
                    if (auto id = idBySplitting(attachment, idKey)) currentId = *id;
                } else {
                    currentId =
                        cleanId(beforeComma(attachment.substr(attachment.find(idKey) + idKey.size())));
                }
            }
        }
        current.push_back(record);
    }
    // No begin record follows the last group, so it is stored here, without the checks made above.
    dic[currentId] = current;
    if (seen) (*seen)[currentId] = current;
}

}  // namespace

void LogInteractManager::getDetailArr(const LogItemArr& records, std::string_view idKey,
                                      std::string_view beginKey) {
    OrderedMap<LogItemArr> groups;
    // The second dictionary is filled for the debug line alone; a null pointer spares the extra
    // copies otherwise.
    group(records, idKey, beginKey, IdRule::Split, false, debugEnabled() ? &groups : nullptr);
    if (debugEnabled()) debugLog({"Detail数组=====", groupsText(groups)});
}

void LogInteractManager::getDetailInterIdEndArr(const LogItemArr& records, std::string_view idKey,
                                                std::string_view beginKey) {
    group(records, idKey, beginKey, IdRule::AfterFirst, true, nullptr);
}

void getInterListDetail(PlanDicObserver& store, const std::string& planId) {
    FolderDic* folders = store.planDic.find(planId);
    // An unknown session or a store without configuration is left untouched, unsorted as well.
    if (folders == nullptr || store.configInfo == nullptr) return;
    LogInteractManager manager;
    const auto& folderToItem = store.configInfo->folderToItem;
    for (auto& [folder, list] : *folders) {
        // Comes before the configuration lookup, so folders without an entry there end up sorted
        // too.
        sortByClits(list);
        auto item = folderToItem.find(folder);
        if (item == folderToItem.end()) continue;
        const RegisterItemEntity& entry = *item->second;
        if (folder == "单人上台" || folder == "红包" || folder == "语音连麦")
            manager.getDetailInterIdEndArr(list, entry.interactIdString, entry.interactBeginKeyString);
        manager.getDetailArr(list, entry.interactIdString, entry.interactBeginKeyString);
    }
}

void getPlanListDetail(PlanDicObserver& store, const std::string& planId) {
    const FolderDic* folders = store.planDic.find(planId);
    if (folders != nullptr && folders->contains("IRC")) getInterListDetail(store, planId);
}

bool isUnreservedUrlChar(unsigned char c) {
    return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// `keep` decides per byte, not per character, so a two-byte UTF-8 letter becomes two escapes such
// as "%C3%A9", and a space becomes "%20".
std::string percentEncode(std::string_view text, bool (*keep)(unsigned char)) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Made unsigned first: a byte above 127 could be negative as a char, and the shift would
        // then index outside `hex`.
        auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string liveMonitorUrl(std::string_view monitorSite) {
    return std::string(monitorSite) + "/#/livemonitor";
}

std::string logSearchUrl(std::string_view site, std::string_view userId) {
    // The user ID lands in three places of a nested expression with its own punctuation, so even
    // "-", ".", "_" and "~" are encoded: "a_1" becomes "a%5F1".
    const std::string user = percentEncode(userId, isAsciiAlnum);
    return std::string(site) +
           "/app/kibana#/"
           "discover?_g=(refreshInterval:(pause:!t,value:0),time:(from:now%2Fw,mode:quick,to:now%2Fw))&_a=("
           "columns:!(pridata.uid,pri,pridata.audio_clock,pridata.avgFps,pridata.afps),filters:!((" +
           user +
           ":(store:appState),meta:(alias:!n,disabled:!f,index:'35f57e20-c003-11ee-bd1d-1d7b149c35f2',key:"
           "pridata.uid,negate:!f,params:(query:$,type:phrase),type:phrase,value:" +
           user + "),query:(match:(pridata.uid:(query:" + user +
           ",type:phrase))))),index:'35f57e20-c003-11ee-bd1d-1d7b149c35f2',interval:auto,query:(language:"
           "lucene,query:),sort:!(@timestamp,desc))";
}

std::string learningReportUrl(std::string_view site, std::string_view userId, std::string_view planId) {
    return std::string(site) +
           "/watcher/tools/task/index?stuId=" + percentEncode(userId, isUnreservedUrlChar) +
           "&planId=" + percentEncode(planId, isUnreservedUrlChar) + "&clickTab=4&templateId=0";
}

}  // namespace pellomar
