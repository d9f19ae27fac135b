/*
 * Turns the stored records of a session into findings and into the texts that report them.
 * gatherSession flattens the folder, heartbeat and lifecycle records into one time-ordered list,
 * and materialOf adds the heartbeat list, the IRC records and the class window.
 * findSessionFindings then runs three groups of rules over that material, each appending to one
 * list that is sorted at the end. computeAllFindings stores the results in planFindingsDic, and
 * diagnoseSession takes them from there when the session has an entry. Entries and IRC records are
 * addresses into the store's lists, so those lists must stay unchanged while a material is in use.
 */
#include "logparse/manager/session_findings.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "utils/time_text.h"

namespace pellomar {

namespace {

constexpr std::string_view kIrcFolder = "IRC";

// How many records ahead a pass over a session asks the memory for.
constexpr std::size_t kPrefetchAhead = 32;

// Only a hint to the processor: it reads no value and does not fault on a null address, so it may
// be called before the record ahead has been checked for null.
void prefetchRecord(const LogItemPtr& record) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(record.get());
#else
    (void)record;
#endif
}
// A device mode of one blank names no device. deviceChange passes over it, so a blank between two
// records of the same device is not told as a change there and back.
constexpr std::string_view kLifecycleDeviceMode = " ";

std::string dashJoin(std::string_view a, std::string_view b) {
    std::string s(a);
    s += "–";
    s += b;
    return s;
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a kind is added. A value outside the list gives an empty view.
std::string_view findingKindKey(FindingKind kind) {
    switch (kind) {
        case FindingKind::newLogSession:
            return "newLogSession";
        case FindingKind::background:
            return "background";
        case FindingKind::heartSilence:
            return "heartSilence";
        case FindingKind::heartFailures:
            return "heartFailures";
        case FindingKind::deviceChange:
            return "deviceChange";
        case FindingKind::logGap:
            return "logGap";
        case FindingKind::ircReconnect:
            return "ircReconnect";
    }
    return {};
}

std::string_view findingSeverityKey(FindingSeverity severity) {
    switch (severity) {
        case FindingSeverity::alert:
            return "alert";
        case FindingSeverity::warning:
            return "warning";
        case FindingSeverity::note:
            return "note";
    }
    return {};
}

// diagnosisLine prints these labels before the counts, so a kind left out here would show up as a
// bare number.
std::string_view findingKindLabel(FindingKind kind) {
    switch (kind) {
        case FindingKind::newLogSession:
            return "新日志会话";
        case FindingKind::background:
            return "切到后台";
        case FindingKind::heartSilence:
            return "心跳静默";
        case FindingKind::heartFailures:
            return "心跳失败";
        case FindingKind::deviceChange:
            return "设备变化";
        case FindingKind::logGap:
            return "无日志";
        case FindingKind::ircReconnect:
            return "IRC重连";
    }
    return {};
}

std::string_view clientAppName(ClientApp app) {
    switch (app) {
        case ClientApp::DV:
            return "Dorvane";
        case ClientApp::SL:
            return "Strell";
        case ClientApp::BK:
            return "Belisk";
    }
    return {};
}

std::string_view clientAppKey(ClientApp app) {
    switch (app) {
        case ClientApp::DV:
            return "dv";
        case ClientApp::SL:
            return "sl";
        case ClientApp::BK:
            return "bk";
    }
    return {};
}

std::string_view logPlatformName(LogPlatform platform) {
    return platform == LogPlatform::iOS ? "iOS" : "Android";
}

std::string momentText(std::int64_t millis, std::string_view pattern) {
    if (std::optional<std::string> text = localTimeText(millis, pattern)) return *text;
    return std::to_string(millis);
}

LogItemArr sessionHeartList(const PlanDicObserver& store, const std::string& planId) {
    LogItemArr list;
    auto hearts = store.planHeartDic.find(planId);
    // Without a heartbeat entry the list stays empty, even when the plan has lifecycle records.
    if (hearts == store.planHeartDic.end()) return list;
    // A copy, so that the appending and sorting below leave the store's own list and its order
    // alone.
    list = hearts->second;
    if (auto life = store.planLifeCycleDic.find(planId); life != store.planLifeCycleDic.end())
        list.insert(list.end(), life->second.begin(), life->second.end());
    sortByClits(list);
    return list;
}

namespace {

// Every record of a session once, in time order, as pointers into the
// store's lists (valid while the store does not change), with their folders.
struct GatheredSession {
    std::vector<std::string> folders;
    // Parallel to `folders`: both grow together in folderNumber, and SessionEntry::folder indexes
    // either one.
    std::vector<std::size_t> folderCounts;
    std::vector<SessionEntry> records;
};

// Buffers a run over many sessions passes from one to the next, so that
// only the largest session costs fresh memory.
struct GatherBuffers {
    // Its memory leaves gatherSession as the session's records, and computeAllFindings hands it
    // back once the findings are made.
    std::vector<SessionEntry> slots;
    // Scratch space for merging, which gatherSession itself gives back before it returns.
    std::vector<SessionEntry> merged;
};

// Collects the records in runs, one per folder plus one for the leftover heartbeat and lifecycle
// records, then sorts and merges the runs. Null records are left out. Without `buffers` it works
// in fresh memory, with the same result.
GatheredSession gatherSession(const PlanDicObserver& store, const std::string& planId,
                              GatherBuffers* buffers = nullptr) {
    GatheredSession g;
    using Slot = SessionEntry;
    std::vector<Slot> slots;
    std::vector<Slot> merged;
    if (buffers != nullptr) {
        slots.swap(buffers->slots);
        merged.swap(buffers->merged);
        // The borrowed buffer may still hold the previous session's entries; clearing drops them
        // but keeps the capacity. `merged` needs no clearing, as each merge pass overwrites it in
        // full before it is read.
        slots.clear();
    }

    // The heartbeat and lifecycle records: those found in a folder are
    // struck off, the rest follow the folders. Only a record with the tags
    // of one of them can be one (records share their tags), which spares
    // most records the look-up.
    std::unordered_set<const LogItemEntity*> extra;
    std::vector<const RecordTags*> extraTags;
    for (const auto* dic : {&store.planHeartDic, &store.planLifeCycleDic})
        if (auto it = dic->find(planId); it != dic->end())
            for (const LogItemPtr& r : it->second) {
                if (!r) continue;
                extra.insert(r.get());
                // Tags are compared by address, not by content, which is enough because this only
                // has to recognise the very tag objects the listed records point to.
                if (std::find(extraTags.begin(), extraTags.end(), &r->tags()) == extraTags.end())
                    extraTags.push_back(&r->tags());
            }

    std::size_t total = 0;
    const FolderDic* folders = store.planDic.find(planId);
    if (folders != nullptr)
        for (const auto& [name, records] : *folders) total += records.size();
    // An upper bound, since an extra record may also be in a folder: 100 folder records and 10
    // extras that are all among them reserve 110 places and use 100.
    slots.reserve(total + extra.size());

    // `r` must refer to an element of the store's lists, never to a local copy, because its
    // address is kept in the entry. `folder` must come from folderNumber, which creates the
    // counter raised here.
    auto add = [&](const LogItemPtr& r, std::uint32_t folder) {
        slots.push_back({.record = &r,
                         .clits = r->clits,
                         .tags = &r->tags(),
                         .folder = folder,
                         .foreground = r->isForeground});
        ++g.folderCounts[folder];
    };
    // Finds the folder's number or gives it the next one. Numbers follow first use, so the folders
    // of planDic come first, and an extra record naming one of them shares its number.
    auto folderNumber = [&](std::string_view name) {
        for (std::size_t i = 0; i < g.folders.size(); ++i)
            if (g.folders[i] == name) return static_cast<std::uint32_t>(i);
        g.folders.emplace_back(name);
        g.folderCounts.push_back(0);
        return static_cast<std::uint32_t>(g.folders.size() - 1);
    };

    // Where each folder's records begin in `slots`: runs to sort and merge.
    std::vector<std::size_t> runs;
    if (folders != nullptr) {
        for (const auto& [name, records] : *folders) {
            // The start is noted before the records are added. An empty folder therefore yields
            // two equal bounds, an empty run that sorting and merging pass over without effect.
            runs.push_back(slots.size());
            const std::uint32_t folder = folderNumber(name);
            for (std::size_t i = 0; i < records.size(); ++i) {
                // A session's records lie far apart in memory: ask for the
                // ones a little ahead while this one is read.
                if (i + kPrefetchAhead < records.size()) prefetchRecord(records[i + kPrefetchAhead]);
                const LogItemPtr& r = records[i];
                if (!r) continue;
                // Erasing by record address leaves in `extra` just the records no folder holds.
                // Once the set is empty the tag search is skipped as well.
                if (!extra.empty() &&
                    std::find(extraTags.begin(), extraTags.end(), &r->tags()) != extraTags.end())
                    extra.erase(r.get());
                add(r, folder);
            }
        }
    }
    if (!extra.empty()) {
        runs.push_back(slots.size());
        // In the heartbeat list's order, each once.
        for (const auto* dic : {&store.planHeartDic, &store.planLifeCycleDic}) {
            auto it = dic->find(planId);
            if (it == dic->end()) continue;
            for (const LogItemPtr& r : it->second) {
                // erase returns 0 for a record already met in a folder or already taken from one
                // of these lists, so a record in both the heartbeat and the lifecycle list is
                // added once.
                if (!r || extra.erase(r.get()) == 0) continue;
                add(r, folderNumber(r->folderName()));
            }
        }
    }

    // Ties keep the order they were gathered in: folder order, then record
    // order, the extra records last.
    // Each run is sorted on its own (a folder is mostly in time order
    // already), then neighbouring runs are merged, the earlier run first on
    // ties, until one is left: fewer steps than sorting the whole.
    const auto earlier = [](const Slot& a, const Slot& b) { return a.clits < b.clits; };
    // The closing bound: n runs need n + 1 bounds. A session with no folders and no extras has the
    // single bound 0, and both loops below are skipped.
    runs.push_back(slots.size());
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        const auto first = slots.begin() + static_cast<std::ptrdiff_t>(runs[i]);
        const auto last = slots.begin() + static_cast<std::ptrdiff_t>(runs[i + 1]);
        if (!std::is_sorted(first, last, earlier)) std::stable_sort(first, last, earlier);
    }
    // Each pass roughly halves the number of runs. Bounds 0, 3, 5, 9 are three runs: the first
    // pass merges 0-3 with 3-5 and copies 5-9, leaving 0, 5, 9; the second leaves 0, 9, one sorted
    // run.
    while (runs.size() > 2) {
        // std::merge writes through plain iterators and does not grow its target, so the full size
        // has to be there first.
        merged.resize(slots.size());
        std::vector<std::size_t> next;
        for (std::size_t i = 0; i + 1 < runs.size(); i += 2) {
            next.push_back(runs[i]);
            const auto a = slots.begin() + static_cast<std::ptrdiff_t>(runs[i]);
            const auto b = slots.begin() + static_cast<std::ptrdiff_t>(runs[i + 1]);
            // The last run of an odd count has no partner. Its second range is then empty and the
            // merge just copies it, which keeps `merged` complete for the swap.
            const auto c = i + 2 < runs.size() ? slots.begin() + static_cast<std::ptrdiff_t>(runs[i + 2]) : b;
            std::merge(a, b, b, c, merged.begin() + static_cast<std::ptrdiff_t>(runs[i]), earlier);
        }
        next.push_back(slots.size());
        slots.swap(merged);
        runs = std::move(next);
    }
    g.records = std::move(slots);
    if (buffers != nullptr) buffers->merged.swap(merged);
    return g;
}

}  // namespace

// Copies the record pointers out of the store's lists, so unlike a SessionEntry the result holds
// no addresses into them.
SessionTimeline sessionTimeline(const PlanDicObserver& store, const std::string& planId) {
    GatheredSession g = gatherSession(store, planId);
    SessionTimeline timeline;
    timeline.folders = std::move(g.folders);
    timeline.folderCounts = std::move(g.folderCounts);
    timeline.records.reserve(g.records.size());
    timeline.folderOf.reserve(g.records.size());
    for (const SessionEntry& e : g.records) {
        timeline.records.push_back(*e.record);
        timeline.folderOf.push_back(e.folder);
    }
    return timeline;
}

std::optional<ClassWindow> classWindowOf(const std::optional<ClassTime>& classTime,
                                         const std::vector<SessionEntry>& timeOrdered) {
    // A class time whose end is not after its start is not used, and the records decide instead.
    if (classTime && classTime->end > classTime->start)
        return ClassWindow{.start = classTime->start, .end = classTime->end, .fromClassTime = true};
    // Relies on the time order: the first timed entry is the earliest and the last one seen the
    // latest. Times 0, 500, 900 give 500 to 900, and a single timed record gives a window of
    // length zero.
    std::optional<std::int64_t> first, last;
    for (const SessionEntry& e : timeOrdered) {
        if (e.clits <= 0) continue;
        if (!first) first = e.clits;
        last = e.clits;
    }
    if (!first) return std::nullopt;
    return ClassWindow{.start = *first, .end = *last, .fromClassTime = false};
}

namespace {

SessionMaterial materialOf(const PlanDicObserver& store, const std::string& planId, LogPlatform platform,
                           GatherBuffers* buffers) {
    SessionMaterial m;
    m.platform = heartPlatformOf(platform);
    GatheredSession g = gatherSession(store, planId, buffers);
    // The IRC folder's records, in the timeline's order.
    const auto irc = std::find(g.folders.begin(), g.folders.end(), kIrcFolder);
    // The number alone is not enough: an extra record can bring in the folder name by itself. The
    // records count only when the plan really has this folder in the store.
    if (irc != g.folders.end() && store.planDic.find(planId) != nullptr &&
        store.planDic.find(planId)->contains(kIrcFolder)) {
        const auto number = static_cast<std::uint32_t>(irc - g.folders.begin());
        for (const SessionEntry& e : g.records)
            if (e.folder == number) m.ircRecords.push_back(e.record);
    }
    m.records = std::move(g.records);
    m.heartList = sessionHeartList(store, planId);
    // Has to follow the move above, as it reads `m.records`; `g.records` no longer holds the
    // entries by now.
    m.window = classWindowOf(sessionClassTime(store, planId), m.records);
    return m;
}

}  // namespace

SessionMaterial sessionMaterial(const PlanDicObserver& store, const std::string& planId,
                                LogPlatform platform) {
    return materialOf(store, planId, platform, nullptr);
}

namespace {

// Whether `eventId`, lower-cased with "_" removed, ends in `tail` (lower
// case, no "_").
bool foldedEndsWith(std::string_view eventId, std::string_view tail) {
    // Walks both texts backwards without building a folded copy; `at` is one past the next
    // character to look at. For "Re_Connect" and "reconnect" the letters of "connect" match, the
    // "_" is skipped, then "e" and "R" match.
    std::size_t at = eventId.size();
    for (std::size_t i = tail.size(); i > 0; --i) {
        while (at > 0 && eventId[at - 1] == '_') --at;
        // The ID ran out before the tail did, so it cannot end in it.
        if (at == 0) return false;
        // The cast matters: std::tolower is undefined for negative values, which a plain char of a
        // non-ASCII byte can have.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(eventId[--at])));
        if (c != tail[i - 1]) return false;
    }
    return true;
}

// "irc_connect_start" and "ReConnect" are attempts, while "connect" or "reconnect_success" are
// not, since the words must stand at the end.
bool isConnectionAttempt(std::string_view eventId) {
    return foldedEndsWith(eventId, "connectstart") || foldedEndsWith(eventId, "reconnect");
}

// The rules over every record of the session, in one pass: a new log
// session, background runs, device changes and gaps without records.
// Neighbouring records mostly share their tags, which spares most of them a
// comparison of texts.
class RecordRules {
  public:
    // Both references are kept, so the window and the list must outlive the object. Call add in
    // time order, then finish once.
    RecordRules(const std::optional<ClassWindow>& window, FindingList& out) : m_window(window), m_out(out) {}

    void add(const SessionEntry& e) {
        // Session ID and device mode are both read from the tags, so a record with the same tags
        // object as the one before cannot change either.
        if (e.tags != m_lastTags) {
            m_lastTags = e.tags;
            newLogSession(e);
            deviceChange(e);
        }
        background(e);
        logGap(e);
        // Set last, because logGap compares with the record before this one. It is an address into
        // the caller's entries, so these must not move until finish has run.
        m_previous = &e;
    }

    // A session may end in the background. The open run is then closed at the last record's time;
    // m_previous is set by then, as only add can open a run.
    void finish() {
        if (m_runFirst != nullptr) closeBackground(m_previous->clits);
    }

  private:
    void newLogSession(const SessionEntry& e) {
        const std::string_view id = e.tags->sessionId;
        if (id.empty() || id == m_lastSessionId) return;
        m_lastSessionId = id;
        // Only the first appearance of a further ID is told. With IDs A, B, A, B the first A makes
        // the set's size 1 and is skipped, B gives a finding, and the later ones are already in
        // the set.
        if (!m_seenSessions.insert(id).second || m_seenSessions.size() == 1) return;
        m_out.push_back({.kind = FindingKind::newLogSession,
                         .severity = FindingSeverity::warning,
                         .start = e.clits,
                         .end = std::nullopt,
                         .count = 1,
                         .text = "新的日志会话（应用重启或重新登录）",
                         .record = *e.record});
    }

    void deviceChange(const SessionEntry& e) {
        const std::string_view mode = e.tags->deviceMode;
        if (mode.empty() || mode == kLifecycleDeviceMode) return;
        // The first device is only remembered. Unlike session IDs, a return counts again: X, Y, X
        // gives two findings. The texts are compared because different tags objects can name the
        // same device.
        if (m_hasDevice && mode != m_device) {
            std::string text = "设备变化：";
            text += m_device;
            text += " → ";
            text += mode;
            m_out.push_back({.kind = FindingKind::deviceChange,
                             .severity = FindingSeverity::warning,
                             .start = e.clits,
                             .end = std::nullopt,
                             .count = 1,
                             .text = std::move(text),
                             .record = *e.record});
        }
        m_device = mode;
        m_hasDevice = true;
    }

    void background(const SessionEntry& e) {
        if (!e.foreground) {
            if (m_runFirst == nullptr) {
                m_runFirst = &e;
                m_runCount = 0;
            }
            ++m_runCount;
        } else if (m_runFirst != nullptr) {
            // The run lasts until the first record back in the foreground, not just to the last
            // one in the background. That closing record is not part of the count.
            closeBackground(e.clits);
        }
    }

    void closeBackground(std::int64_t end) {
        using namespace finding_rules;
        const std::int64_t start = m_runFirst->clits;
        const std::int64_t length = end - start;
        // Both bounds are inclusive: 9,999 ms gives nothing, 10,000 a note and 60,000 a warning.
        if (length >= kBackgroundNoteMs)
            m_out.push_back({.kind = FindingKind::background,
                             .severity = length >= kBackgroundWarningMs ? FindingSeverity::warning
                                                                        : FindingSeverity::note,
                             .start = start,
                             .end = end,
                             .count = m_runCount,
                             .text = "切到后台 " + durationText(length),
                             .record = *m_runFirst->record});
        // Reset for short runs too; otherwise the next background record would carry on the old
        // run with its old start.
        m_runFirst = nullptr;
    }

    void logGap(const SessionEntry& e) {
        if (m_previous == nullptr || !m_window) return;
        const std::int64_t a = m_previous->clits;
        const std::int64_t b = e.clits;
        // The gap must be longer than the bound and overlap the class, but it is reported whole.
        // With a class from 1,000,000 to 2,000,000, records at 900,000 and 1,050,000 give a gap of
        // 150,000 that starts before the class.
        if (b - a > finding_rules::kLogGapMs && a < m_window->end && b > m_window->start)
            m_out.push_back({.kind = FindingKind::logGap,
                             .severity = FindingSeverity::warning,
                             .start = a,
                             .end = b,
                             .count = 1,
                             .text = durationText(b - a) + " 无日志",
                             .record = *m_previous->record});
    }

    const std::optional<ClassWindow>& m_window;
    FindingList& m_out;
    const SessionEntry* m_previous = nullptr;
    const RecordTags* m_lastTags = nullptr;
    std::string_view m_lastSessionId;
    // Views into the tags' own texts, valid only while the records' tags exist.
    std::unordered_set<std::string_view> m_seenSessions;
    std::string_view m_device;
    bool m_hasDevice = false;
    // Null means that no background run is open.
    const SessionEntry* m_runFirst = nullptr;
    int m_runCount = 0;
};

// Looks for silences between reports, a silence from the last report to the class end, and runs of
// failed reports.
void findHeartbeats(const SessionMaterial& m, FindingList& out) {
    using namespace finding_rules;
    std::vector<const LogItemPtr*> reports;
    for (const LogItemPtr& r : m.heartList)
        if (r && r->clits > 0 && isHeartbeatReport(*r, m.platform)) reports.push_back(&r);
    // The list comes sorted; a hand-made one may not be.
    std::stable_sort(reports.begin(), reports.end(),
                     [](const LogItemPtr* a, const LogItemPtr* b) { return (*a)->clits < (*b)->clits; });

    // Parallel to `reports`, so one index serves both: a gap's `before` gives the report ahead of
    // the silence, and `before + 1` the one that ends it.
    std::vector<std::int64_t> times;
    times.reserve(reports.size());
    for (const LogItemPtr* r : reports) times.push_back((*r)->clits);
    const std::optional<double> interval = medianGap(times);
    for (const HeartGap& gap : heartSilences(times, interval))
        out.push_back({.kind = FindingKind::heartSilence,
                       .severity = FindingSeverity::alert,
                       .start = times[gap.before],
                       .end = times[gap.before + 1],
                       .count = 1,
                       .text = "心跳静默 " + durationText(gap.length),
                       .record = *reports[gap.before]});
    // Only a real class time tells when reports should have stopped. A window taken from the
    // records merely ends at the last record, so no silence is derived from it.
    if (!times.empty() && m.window && m.window->fromClassTime && m.window->end > times.back()) {
        const std::int64_t length = m.window->end - times.back();
        if (isHeartSilence(length, interval))
            out.push_back({.kind = FindingKind::heartSilence,
                           .severity = FindingSeverity::alert,
                           .start = times.back(),
                           .end = m.window->end,
                           .count = 1,
                           .text = "心跳静默 " + durationText(length) + "（至课程结束）",
                           .record = *reports.back()});
    }

    for (std::size_t i = 0; i < reports.size();) {
        if (heartReportSucceeded(**reports[i], m.platform)) {
            ++i;
            continue;
        }
        // `i` is the first failure and `j` ends one past the last. For success, failure, failure,
        // failure, success they are 1 and 4: a run of 3, an alert from times[1] to times[3].
        std::size_t j = i;
        while (j < reports.size() && !heartReportSucceeded(**reports[j], m.platform)) ++j;
        const int run = static_cast<int>(j - i);
        // One failure is a note, two in a row a warning, three or more an alert. A single failure
        // starts and ends at the same moment.
        out.push_back({.kind = FindingKind::heartFailures,
                       .severity = run >= kFailureAlertRun     ? FindingSeverity::alert
                                   : run >= kFailureWarningRun ? FindingSeverity::warning
                                                               : FindingSeverity::note,
                       .start = times[i],
                       .end = times[j - 1],
                       .count = run,
                       .text = "心跳连续失败 " + std::to_string(run) + " 次",
                       .record = *reports[i]});
        i = j;
    }
}

void findIrcReconnects(const std::vector<const LogItemPtr*>& irc, FindingList& out) {
    // Counts over the whole session and is not reset by other records in between.
    int attempt = 0;
    const RecordTags* lastTags = nullptr;
    bool lastIsAttempt = false;
    for (const LogItemPtr* p : irc) {
        const LogItemPtr& r = *p;
        if (!r || r->clits <= 0) continue;
        // The verdict is reused for neighbouring records with the same tags object, which relies
        // on such records having the same event ID.
        if (&r->tags() != lastTags) {
            lastTags = &r->tags();
            lastIsAttempt = isConnectionAttempt(r->eventId());
        }
        // The order of the test matters: only attempts raise the counter, and the first is the
        // ordinary connection. Three attempts give two findings, with counts 2 and 3.
        if (!lastIsAttempt || ++attempt == 1) continue;
        out.push_back({.kind = FindingKind::ircReconnect,
                       .severity = FindingSeverity::warning,
                       .start = r->clits,
                       .end = std::nullopt,
                       .count = attempt,
                       .text = "IRC 重连（第 " + std::to_string(attempt) + " 次）",
                       .record = r});
    }
}

}  // namespace

FindingList findSessionFindings(const SessionMaterial& material) {
    FindingList out;
    RecordRules rules(material.window, out);
    // Records without a time of their own take part in no rule.
    for (const SessionEntry& e : material.records)
        if (e.clits > 0) rules.add(e);
    // Needed after the last record, or a background run still open would be lost.
    rules.finish();
    findHeartbeats(material, out);
    findIrcReconnects(material.ircRecords, out);
    // The rules append group by group, so the list is not in time order yet. Findings equal in
    // start and kind keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(), [](const Finding& a, const Finding& b) {
        if (a.start != b.start) return a.start < b.start;
        return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    });
    return out;
}

FindingList sessionFindings(const PlanDicObserver& store, const std::string& planId, LogPlatform platform) {
    return findSessionFindings(sessionMaterial(store, planId, platform));
}

void computeAllFindings(PlanDicObserver& store, LogPlatform platform) {
    GatherBuffers buffers;
    // Goes by the plans in planDic, so a plan known only from its heartbeat or lifecycle records
    // gets no entry. The loop writes to another dictionary than the one it walks.
    for (const auto& [id, folders] : store.planDic) {
        if (id == kOtherPlan) continue;
        SessionMaterial material = materialOf(store, id, platform, &buffers);
        store.planFindingsDic[id] = findSessionFindings(material);
        // Only after the findings are made, since the rules work on these entries. The next
        // gatherSession clears them and reuses the memory.
        buffers.slots = std::move(material.records);
    }
}

SessionDiagnosis diagnoseSession(const PlanDicObserver& store, const std::string& planId,
                                 LogPlatform platform) {
    SessionDiagnosis d;
    d.planId = planId;
    // Built even when the findings are already stored, as the window and the heartbeat counts come
    // from it.
    SessionMaterial material = sessionMaterial(store, planId, platform);
    d.window = material.window;
    if (auto it = store.planDeviceDic.find(planId); it != store.planDeviceDic.end()) d.devices = it->second;
    d.heartCounts = countHeartReports(material.heartList);
    // A stored entry is taken as it is, also when empty, which means nothing was found. It is not
    // computed again for the `platform` passed here.
    if (auto it = store.planFindingsDic.find(planId); it != store.planFindingsDic.end())
        d.findings = it->second;
    else
        d.findings = findSessionFindings(material);
    return d;
}

std::string diagnosisSummary(const SessionDiagnosis& d, std::string_view userId, ClientApp app,
                             LogPlatform platform) {
    std::string s = "Pellomar 诊断 · 用户 ";
    s += userId;
    s += " · ";
    s += clientAppName(app);
    s += ' ';
    s += logPlatformName(platform);
    s += " · 场次 ";
    s += d.planId;
    s += "\n课时：";
    if (!d.window) {
        s += "无记录";
    } else if (d.window->fromClassTime) {
        // A class time shows its date once and goes by minutes. A window taken from records gets
        // full dates and seconds at both ends, as it may span more than a day.
        s += momentText(d.window->start, "MM/dd HH:mm");
        s += '-';
        s += momentText(d.window->end, "HH:mm");
    } else {
        s += dashJoin(momentText(d.window->start, "yyyy-MM-dd HH:mm:ss"),
                      momentText(d.window->end, "yyyy-MM-dd HH:mm:ss"));
    }
    s += "\n设备：";
    for (std::size_t i = 0; i < d.devices.size(); ++i) {
        if (i > 0) s += "、";
        s += d.devices[i];
    }
    if (d.devices.empty()) s += "未知";
    const HeartCounts& c = d.heartCounts;
    s += "\n心跳：共 " + std::to_string(c.total()) + "，前台成功 " + std::to_string(c.foregroundSuccess) +
         "，前台失败 " + std::to_string(c.foregroundFailure) + "，后台成功 " +
         std::to_string(c.backgroundSuccess) + "，后台失败 " + std::to_string(c.backgroundFailure) + "\n";
    // Counted with the same test that filters the list below, so the number in the heading matches
    // the lines under it.
    const auto reported =
        std::count_if(d.findings.begin(), d.findings.end(), [](const Finding& f) { return f.reported(); });
    if (reported == 0) {
        s += "未发现异常\n";
        return s;
    }
    s += "发现 " + std::to_string(reported) + " 处：\n";
    for (const Finding& f : d.findings) {
        if (!f.reported()) continue;
        s += "- ";
        // A finding without an end is a single moment, as in "- 10:02:05 IRC 重连（第 2 次）"; the
        // others show a range.
        s += f.end ? dashJoin(momentText(f.start, "HH:mm:ss"), momentText(*f.end, "HH:mm:ss"))
                   : momentText(f.start, "HH:mm:ss");
        s += ' ';
        s += f.text;
        s += '\n';
    }
    return s;
}

DiagnosisLine diagnosisLine(const FindingList& findings) {
    // Indexed by the kind's numeric value, so the kinds must be numbered from 0 without gaps and
    // each be listed in kFindingKinds.
    std::array<int, kFindingKinds.size()> counts{};
    DiagnosisLine line;
    for (const Finding& f : findings) {
        if (!f.reported()) continue;
        ++counts[static_cast<std::size_t>(f.kind)];
        if (f.severity == FindingSeverity::alert) line.hasAlert = true;
    }
    line.text = "诊断：";
    bool any = false;
    // The parts follow the order of kFindingKinds, not time or count, and kinds with no reported
    // finding are left out.
    for (FindingKind kind : kFindingKinds) {
        const int n = counts[static_cast<std::size_t>(kind)];
        if (n == 0) continue;
        if (any) line.text += " · ";
        line.text += findingKindLabel(kind);
        line.text += ' ';
        line.text += std::to_string(n);
        any = true;
    }
    if (!any) line.text += "未发现异常";
    return line;
}

}  // namespace pellomar
