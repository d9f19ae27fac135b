// The session analyses of a result store: heartbeat reports, class pattern and
// details, playback interaction timeline.

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>

#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/heart_rules.h"
#include "logparse/manager/register_log_manager.h"
#include "utils/debug_log.h"
#include "utils/safe_convert.h"
#include "utils/time_text.h"

namespace pellomar {
namespace {

// These URL pieces are searched for anywhere in a record's URL, so a host in front or a query
// behind does not stop a match.
constexpr std::string_view kHeartbeatUrl = "/v1/student/duration/push";
constexpr std::string_view kMetadataUrl = "/v1/student/playback/metadata/get";
constexpr std::string_view kPlanEnterUrl = "/v1/student/classroom/plan/enter";
constexpr std::string_view kPlaybackEnterUrl = "/v1/student/classroom/playback/enter";

bool contains(std::string_view s, std::string_view piece) {
    return s.find(piece) != std::string_view::npos;
}

// Reads the whole text as a decimal integer. std::from_chars takes a minus sign but no plus sign,
// so one leading plus is removed first. "+12" gives 12, while "", "12a" and a number beyond 64
// bits give nullopt, because the parse must succeed and end exactly at the last character.
std::optional<std::int64_t> decimalInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    std::int64_t v = 0;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size())
        return std::nullopt;
    return v;
}

// params["planId"] as a text equal to the session ID.
bool textPlanIdIs(const LogItemEntity& r, std::string_view planId) {
    const std::optional<json::value> v = r.params().find("planId");
    return v && v->is_string() && std::string_view(v->get_string().data(), v->get_string().size()) == planId;
}

// params["planId"] as an integer equal to the session ID read as an integer.
bool integerPlanIdIs(const LogItemEntity& r, const std::optional<std::int64_t>& planId) {
    const std::optional<json::value> v = r.params().find("planId");
    // An ID that is not a number leaves planId empty, and then no record matches here.
    return v && v->is_int64() && planId && v->get_int64() == *planId;
}

// Replies arrive as texts; anything that is not a JSON object counts as empty.
json::object replyObject(std::string_view reply, const char* complaint) {
    // An empty reply would fail to parse, so it leaves here without logging the complaint. Valid
    // JSON of another kind, such as a list, also gives an empty object without a complaint.
    if (reply.empty()) return {};
    boost::system::error_code ec;
    json::value v = json::parse(json::string_view(reply.data(), reply.size()), ec);
    if (ec) {
        debugLog(complaint);
        return {};
    }
    return v.is_object() ? std::move(v.get_object()) : json::object{};
}

// The result points into o, so o must outlive it and stay unchanged while it is used.
const json::object* objectMember(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v != nullptr && v->is_object() ? &v->get_object() : nullptr;
}

// A text member, "" when absent or of another kind.
std::string textMember(const json::object* o, std::string_view key) {
    if (o == nullptr) return {};
    const json::value* v = o->if_contains(key);
    return v != nullptr && v->is_string() ? std::string(v->get_string().data(), v->get_string().size())
                                          : std::string();
}

// One known class pattern: the text shown for it, the number that replies carry, and whether
// sessions of this pattern are entered in rtcPlanIdArr.
struct Pattern {
    const char* name;
    int code;
    bool rtc;
};

constexpr Pattern kPatterns[] = {
    {"三分屏", 1, false},        {"半身", 6, false},          {"半身3v3", 11, true},
    {"半身3v3录直播", 15, true}, {"半身录播兜底", 22, false}, {"三分屏录播兜底", 23, false},
    {"小班课", 35, true},        {"素质4:3直播", 38, true},   {"素质4:3录直播", 39, true},
    {"新录播", 40, false},
};

// Seconds as a position in a recording: hours may pass 99 (125:03:09).
std::string positionText(std::int64_t seconds) {
    std::int64_t hours = seconds / 3600;
    // The remainder in C++ takes the sign of the dividend, so adding 3600 and reducing again keeps
    // r within 0 to 3599. For 450189 seconds, hours is 125 and r is 189, which prints as
    // 125:03:09.
    std::int64_t r = ((seconds % 3600) + 3600) % 3600;
    auto part = [](std::int64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
    return part(hours) + ":" + part(r / 60) + ":" + part(r % 60);
}

}  // namespace

// Builds the two lookup tables over the shared network list in one pass, so that counting many
// sessions need not walk the whole list for each. An entry holds a record's position and its
// address. The returned reference is good until the next rebuild replaces m_httpIndex.
const PlanDicObserver::HttpRecordIndex& PlanDicObserver::httpRecordIndex(bool rebuild) {
    const LogItemArr& list = httpStringArr();
    // The stored index is reused only while the revision, the list's address and its size are
    // unchanged. These cannot reveal a record replaced or moved without a new revision, which is
    // why getHeartCount checks its entries and may ask for a rebuild.
    if (!rebuild && m_httpIndex && m_httpIndexRevision == contentRevision && m_httpIndexSource == &list &&
        m_httpIndexSize == list.size())
        return *m_httpIndex;
    auto index = std::make_shared<HttpRecordIndex>();
    // Walking from the front leaves the positions in each entry list ascending, which the merge in
    // getHeartCount relies on.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const LogItemEntity& r = *list[i];
        const std::optional<json::value> v = r.params().find("planId");
        if (!v) continue;
        // The walk in getHeartCount acts on a record for session P when it
        // is a heartbeat whose planId is the text P, or a metadata or class
        // entry reply whose planId is P's number. The two never overlap: a
        // planId is either a text or an integer.
        if (v->is_string()) {
            if (contains(r.url(), kHeartbeatUrl))
                index->heartbeatsByPlanText[std::string(v->get_string().data(), v->get_string().size())]
                    .emplace_back(i, &r);
        } else if (v->is_int64()) {
            if (contains(r.url(), kMetadataUrl) || contains(r.url(), kPlanEnterUrl) ||
                contains(r.url(), kPlaybackEnterUrl))
                index->repliesByPlanNumber[v->get_int64()].emplace_back(i, &r);
        }
    }
    m_httpIndex = std::move(index);
    m_httpIndexRevision = contentRevision;
    m_httpIndexSource = &list;
    m_httpIndexSize = list.size();
    return *m_httpIndex;
}

// Collects the session's heartbeats into planHeartDic and returns their number. The same walk
// fills metadataDic and the pattern name, so getCurMetadataArr and getHeartArr have data for a
// session only after this has run. A session already in planHeartDic is answered from there
// without another walk, so later records do not count until its entry is removed.
int PlanDicObserver::getHeartCount(const std::string& planId, std::string_view platform) {
    if (auto it = planHeartDic.find(planId); it != planHeartDic.end())
        return static_cast<int>(it->second.size());

    const FolderDic* session = planDic.find(planId);
    if (session != nullptr) {
        // Stored before the check for an empty source, so the life cycle records are there even
        // when the session has no network records. getHeartArr merges them with the heartbeats.
        if (const LogItemArr* life = session->find(kLifeCycleFolder)) planLifeCycleDic[planId] = *life;
    }
    const LogItemArr* source = &httpStringArr();
    // An Android session with its own network folder is read from that folder; otherwise the
    // shared list is used.
    if (platform == "Android" && session != nullptr) {
        if (const LogItemArr* own = session->find(kHttpFolder)) source = own;
    }
    // Nothing is stored in planHeartDic here, so a later call looks again once records have
    // arrived.
    if (source->empty()) return 0;

    const std::optional<std::int64_t> planNumber = decimalInteger(planId);
    LogItemArr hearts;
    // Acts on one record. Both kinds of source go through it, so they follow the same matching
    // rules. When several replies match, the later one overwrites the earlier, so records must be
    // passed in source order.
    const auto apply = [&](const LogItemPtr& record) {
        const LogItemEntity& r = *record;
        if (contains(r.url(), kHeartbeatUrl) && textPlanIdIs(r, planId)) {
            hearts.push_back(record);
            return;
        }
        // A heartbeat whose planId is another session's falls through to the
        // rows below (which it does not match).
        if (contains(r.url(), kMetadataUrl)) {
            if (integerPlanIdIs(r, planNumber)) metadataDic[planId] = r.response();
            return;
        }
        if (contains(r.url(), kPlanEnterUrl) || contains(r.url(), kPlaybackEnterUrl)) {
            if (integerPlanIdIs(r, planNumber)) savePlanPatternName(r.response(), planId);
        }
    };
    // Comparing addresses tells whether the shared list was chosen. The index describes that list
    // alone, so a session's own folder is walked in full below.
    if (source == &httpStringArr()) {
        // The shared network list: only the records the walk would act on for
        // this session, in source order, from an index built once per content.
        using Entries = HttpRecordIndex::Entries;
        static const Entries none;
        const auto entriesOf = [&](const HttpRecordIndex& index) {
            const Entries* byText = &none;
            const Entries* byNumber = &none;
            if (auto it = index.heartbeatsByPlanText.find(planId); it != index.heartbeatsByPlanText.end())
                byText = &it->second;
            if (planNumber)
                if (auto it = index.repliesByPlanNumber.find(*planNumber);
                    it != index.repliesByPlanNumber.end())
                    byNumber = &it->second;
            return std::pair{byText, byNumber};
        };
        // Confirms that each indexed position still holds the same record. The stored address is
        // compared but never followed, so a record that has since been freed does no harm here.
        const auto stillInPlace = [&](const Entries& entries) {
            for (const auto& [at, record] : entries)
                if (at >= source->size() || (*source)[at].get() != record) return false;
            return true;
        };
        auto [a, b] = entriesOf(httpRecordIndex());
        // A rebuild may free the old index along with the lists that a and b point to, so both
        // pointers are taken again from the new one.
        if (!stillInPlace(*a) || !stillInPlace(*b)) std::tie(a, b) = entriesOf(httpRecordIndex(true));
        std::size_t i = 0, j = 0;
        while (i < a->size() || j < b->size()) {
            // Merges two ascending lists by position. With heartbeats at 2 and 7 and a reply at 5,
            // the records are applied as 2, 5, 7. Once one list is used up, the rest of the other
            // follows.
            const bool takeA = j == b->size() || (i < a->size() && (*a)[i].first < (*b)[j].first);
            apply((*source)[takeA ? (*a)[i++].first : (*b)[j++].first]);
        }
    } else {
        for (const LogItemPtr& record : *source) apply(record);
    }
    // Taken before the move, which leaves hearts in an unspecified state. A count of zero is
    // stored as well, so a session without heartbeats in a filled source is not walked again.
    const int count = static_cast<int>(hearts.size());
    planHeartDic[planId] = std::move(hearts);
    return count;
}

// Turns a class entry reply into the text shown for the session. Without data, planInfo or an
// integer pattern it returns early and leaves any name stored before untouched. Teacher and
// counselor may be missing, since textMember accepts a null object and gives "". The member
// pointers lead into root, which has to stay alive until the texts are copied.
void PlanDicObserver::savePlanPatternName(std::string_view reply, const std::string& planId) {
    json::object root = replyObject(reply, "enter数据有问题");
    const json::object* data = objectMember(root, "data");
    if (data == nullptr) return;
    const json::object* planInfo = objectMember(*data, "planInfo");
    if (planInfo == nullptr) return;
    const json::object* teacherInfo = objectMember(*data, "teacherInfo");
    const json::object* counselorInfo = objectMember(*data, "counselorInfo");
    const json::value* patternValue = planInfo->if_contains("pattern");
    if (patternValue == nullptr || !patternValue->is_int64()) return;
    const std::int64_t pattern = patternValue->get_int64();

    const std::string startTime = textMember(planInfo, "startTime");
    const std::string teacher = textMember(teacherInfo, "name");
    const std::string counselor = textMember(counselorInfo, "name");
    const std::string name = textMember(planInfo, "name");
    const std::string subject = textMember(planInfo, "subjectName");
    const std::string endTime = textMember(planInfo, "endTime");

    std::string details = "\n学科: " + subject + "-" + name;
    if (!startTime.empty()) details += "\n时间: " + reformatTime(startTime, "MM/dd HH:mm");
    // Appended without a line break, so that start and end read as one range on the same line.
    if (!endTime.empty()) details += reformatTime(endTime, "-HH:mm");
    if (!teacher.empty()) details += "\n主讲：" + teacher;
    if (!counselor.empty()) details += "\n辅导：" + counselor;

    const Pattern* known = nullptr;
    for (const Pattern& p : kPatterns)
        if (p.code == pattern) known = &p;
    if (known == nullptr) {
        // A code outside the table gives just its number, so 99 becomes "pattern99". The details
        // are dropped and rtcPlanIdArr stays as it is.
        planPatternNameDic[planId] = "pattern" + std::to_string(pattern);
        return;
    }
    planPatternNameDic[planId] = known->name + details;
    // A session can have several entry replies, so the search keeps its ID from being added twice.
    if (known->rtc && std::find(rtcPlanIdArr.begin(), rtcPlanIdArr.end(), planId) == rtcPlanIdArr.end())
        rtcPlanIdArr.push_back(planId);
}

// Builds the timeline from the metadata reply that getHeartCount stored. The reply is parsed anew
// on each call, and a session without one, or a reply without an event list, gives an empty
// result.
std::vector<LogParseIrcEntity> PlanDicObserver::getCurMetadataArr(const std::string& planId) const {
    std::vector<LogParseIrcEntity> events;
    auto it = metadataDic.find(planId);
    if (it == metadataDic.end()) return events;
    json::object root = replyObject(it->second, "回放metadata数据有问题");
    const json::object* data = objectMember(root, "data");
    if (data == nullptr) return events;
    const json::value* list = data->if_contains("event");
    if (list == nullptr || !list->is_array()) return events;
    // The folder names depend on dvIOSConfig having been registered before. While it is empty,
    // every event is shown under the fallback name.
    const auto& categories = RegisterLogManager::registerManager().dvIOSConfig.categoryToItem;
    for (const json::value& e : list->get_array()) {
        if (!e.is_object()) continue;  // a malformed event is left out, the rest still shown
        const json::object& event = e.get_object();
        LogParseIrcEntity entity;
        // A time that is missing or not an integer leaves the text at its default. A beginTime of
        // 3725 becomes 01:02:05.
        if (const json::value* b = event.if_contains("beginTime"); b != nullptr && b->is_int64())
            entity.startTimeString = positionText(b->get_int64());
        if (const json::value* t = event.if_contains("endTime"); t != nullptr && t->is_int64())
            entity.endTimeString = positionText(t->get_int64());
        if (const json::object* props = objectMember(event, "properties")) {
            // The first key present wins: interactionId, then interactId. isRob is looked at only
            // when the event has neither of them.
            if (const json::value* id = props->if_contains("interactionId")) {
                entity.interactId = toString(id);
            } else if (const json::value* id2 = props->if_contains("interactId")) {
                entity.interactId = toString(id2);
            } else if (const json::value* rob = props->if_contains("isRob");
                       rob != nullptr && rob->is_bool()) {
                entity.isRob = rob->get_bool();
            }
        }
        const std::string category = toString(event.if_contains("category"));
        auto found = categories.find(category);
        entity.folderName = found != categories.end() ? found->second->folderName : "未知";
        events.push_back(std::move(entity));
    }
    return events;
}

// Returns the session's heartbeats together with its life cycle records and sets the four counters
// for that session. The counters are cleared first, so an unknown session does not show the
// numbers of the one asked before. They describe the latest call only.
LogItemArr PlanDicObserver::getHeartArr(const std::string& planId) {
    foregroundSuccessCount = backgroundSuccessCount = foregroundFailureCount = backgroundFailureCount = 0;
    auto hearts = planHeartDic.find(planId);
    if (hearts == planHeartDic.end()) return {};
    // Works on a copy, because adding the life cycle records to planHeartDic would raise the
    // number getHeartCount returns.
    LogItemArr list = hearts->second;
    if (auto life = planLifeCycleDic.find(planId); life != planLifeCycleDic.end())
        list.insert(list.end(), life->second.begin(), life->second.end());
    // The life cycle records were appended behind the heartbeats, so the joined list is sorted
    // before it is counted.
    sortByClits(list);
    const HeartCounts counts = countHeartReports(list);
    foregroundSuccessCount = counts.foregroundSuccess;
    foregroundFailureCount = counts.foregroundFailure;
    backgroundSuccessCount = counts.backgroundSuccess;
    backgroundFailureCount = counts.backgroundFailure;
    return list;
}

}  // namespace pellomar
