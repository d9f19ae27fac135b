#include "logparse/manager/session_findings.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "utils/time_text.h"

namespace pellomar {

namespace {

constexpr std::string_view kIrcFolder = "IRC";
constexpr std::string_view kLifecycleDeviceMode = " ";

std::string dashJoin(std::string_view a, std::string_view b) {
    std::string s(a);
    s += "–";
    s += b;
    return s;
}

}  // namespace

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
    if (hearts == store.planHeartDic.end()) return list;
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
    std::vector<std::size_t> folderCounts;
    std::vector<const LogItemPtr*> records;
    std::vector<std::uint32_t> folderOf;
};

GatheredSession gatherSession(const PlanDicObserver& store, const std::string& planId) {
    GatheredSession g;
    struct Slot {
        std::int64_t clits;
        const LogItemPtr* record;
        std::uint32_t folder;
    };
    std::vector<Slot> slots;

    // The heartbeat and lifecycle records: those found in a folder are
    // struck off, the rest follow the folders. Only a record with the event
    // of one of them can be one, which spares most records the look-up.
    std::unordered_set<const LogItemEntity*> extra;
    std::vector<std::string_view> extraEvents;
    for (const auto* dic : {&store.planHeartDic, &store.planLifeCycleDic})
        if (auto it = dic->find(planId); it != dic->end())
            for (const LogItemPtr& r : it->second) {
                if (!r) continue;
                extra.insert(r.get());
                if (std::find(extraEvents.begin(), extraEvents.end(), r->eventId()) == extraEvents.end())
                    extraEvents.push_back(r->eventId());
            }

    std::size_t total = 0;
    const FolderDic* folders = store.planDic.find(planId);
    if (folders != nullptr)
        for (const auto& [name, records] : *folders) total += records.size();
    slots.reserve(total + extra.size());

    auto add = [&](const LogItemPtr& r, std::uint32_t folder) {
        slots.push_back({r->clits, &r, folder});
        ++g.folderCounts[folder];
    };
    auto folderNumber = [&](std::string_view name) {
        for (std::size_t i = 0; i < g.folders.size(); ++i)
            if (g.folders[i] == name) return static_cast<std::uint32_t>(i);
        g.folders.emplace_back(name);
        g.folderCounts.push_back(0);
        return static_cast<std::uint32_t>(g.folders.size() - 1);
    };

    if (folders != nullptr) {
        for (const auto& [name, records] : *folders) {
            const std::uint32_t folder = folderNumber(name);
            for (const LogItemPtr& r : records) {
                if (!r) continue;
                if (!extra.empty() &&
                    std::find(extraEvents.begin(), extraEvents.end(), r->eventId()) != extraEvents.end())
                    extra.erase(r.get());
                add(r, folder);
            }
        }
    }
    if (!extra.empty()) {
        // In the heartbeat list's order, each once.
        for (const auto* dic : {&store.planHeartDic, &store.planLifeCycleDic}) {
            auto it = dic->find(planId);
            if (it == dic->end()) continue;
            for (const LogItemPtr& r : it->second) {
                if (!r || extra.erase(r.get()) == 0) continue;
                add(r, folderNumber(r->folderName()));
            }
        }
    }

    // Ties keep the order they were gathered in: folder order, then record
    // order, the extra records last.
    const auto earlier = [](const Slot& a, const Slot& b) { return a.clits < b.clits; };
    if (!std::is_sorted(slots.begin(), slots.end(), earlier))
        std::stable_sort(slots.begin(), slots.end(), earlier);
    g.records.reserve(slots.size());
    g.folderOf.reserve(slots.size());
    for (const Slot& s : slots) {
        g.records.push_back(s.record);
        g.folderOf.push_back(s.folder);
    }
    return g;
}

}  // namespace

SessionTimeline sessionTimeline(const PlanDicObserver& store, const std::string& planId) {
    GatheredSession g = gatherSession(store, planId);
    SessionTimeline timeline;
    timeline.folders = std::move(g.folders);
    timeline.folderCounts = std::move(g.folderCounts);
    timeline.folderOf = std::move(g.folderOf);
    timeline.records.reserve(g.records.size());
    for (const LogItemPtr* r : g.records) timeline.records.push_back(*r);
    return timeline;
}

std::optional<ClassWindow> classWindowOf(const std::optional<ClassTime>& classTime,
                                         const std::vector<const LogItemPtr*>& timeOrdered) {
    if (classTime && classTime->end > classTime->start)
        return ClassWindow{.start = classTime->start, .end = classTime->end, .fromClassTime = true};
    std::optional<std::int64_t> first, last;
    for (const LogItemPtr* p : timeOrdered) {
        const LogItemPtr& r = *p;
        if (!r || r->clits <= 0) continue;
        if (!first) first = r->clits;
        last = r->clits;
    }
    if (!first) return std::nullopt;
    return ClassWindow{.start = *first, .end = *last, .fromClassTime = false};
}

SessionMaterial sessionMaterial(const PlanDicObserver& store, const std::string& planId,
                                LogPlatform platform) {
    SessionMaterial m;
    m.platform = heartPlatformOf(platform);
    m.records = gatherSession(store, planId).records;
    m.heartList = sessionHeartList(store, planId);
    if (const FolderDic* folders = store.planDic.find(planId))
        if (const LogItemArr* irc = folders->find(kIrcFolder)) {
            m.ircRecords = *irc;
            sortByClits(m.ircRecords);
        }
    m.window = classWindowOf(sessionClassTime(store, planId), m.records);
    return m;
}

namespace {

bool isConnectionAttempt(std::string_view eventId) {
    std::string folded;
    folded.reserve(eventId.size());
    for (char c : eventId)
        if (c != '_') folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    const auto endsWith = [&](std::string_view tail) {
        return folded.size() >= tail.size() &&
               std::string_view(folded).substr(folded.size() - tail.size()) == tail;
    };
    return endsWith("connectstart") || endsWith("reconnect");
}

void findNewLogSessions(const std::vector<const LogItemPtr*>& records, FindingList& out) {
    std::unordered_set<std::string_view> seen;
    for (const LogItemPtr* p : records) {
        const LogItemEntity& r = **p;
        if (r.sessionId().empty()) continue;
        if (!seen.insert(r.sessionId()).second) continue;
        if (seen.size() == 1) continue;  // the session's first log session
        out.push_back({.kind = FindingKind::newLogSession,
                       .severity = FindingSeverity::warning,
                       .start = r.clits,
                       .end = std::nullopt,
                       .count = 1,
                       .text = "新的日志会话（应用重启或重新登录）",
                       .record = *p});
    }
}

void findBackground(const std::vector<const LogItemPtr*>& records, FindingList& out) {
    using namespace finding_rules;
    for (std::size_t i = 0; i < records.size();) {
        if ((*records[i])->isForeground) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < records.size() && !(*records[j])->isForeground) ++j;
        const std::int64_t start = (*records[i])->clits;
        const std::int64_t end = j < records.size() ? (*records[j])->clits : (*records[j - 1])->clits;
        const std::int64_t length = end - start;
        if (length >= kBackgroundNoteMs)
            out.push_back({.kind = FindingKind::background,
                           .severity = length >= kBackgroundWarningMs ? FindingSeverity::warning
                                                                      : FindingSeverity::note,
                           .start = start,
                           .end = end,
                           .count = static_cast<int>(j - i),
                           .text = "切到后台 " + durationText(length),
                           .record = *records[i]});
        i = j;
    }
}

void findHeartbeats(const SessionMaterial& m, FindingList& out) {
    using namespace finding_rules;
    std::vector<const LogItemPtr*> reports;
    for (const LogItemPtr& r : m.heartList)
        if (r && r->clits > 0 && isHeartbeatReport(*r, m.platform)) reports.push_back(&r);
    // The list comes sorted; a hand-made one may not be.
    std::stable_sort(reports.begin(), reports.end(),
                     [](const LogItemPtr* a, const LogItemPtr* b) { return (*a)->clits < (*b)->clits; });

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
        std::size_t j = i;
        while (j < reports.size() && !heartReportSucceeded(**reports[j], m.platform)) ++j;
        const int run = static_cast<int>(j - i);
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

void findDeviceChanges(const std::vector<const LogItemPtr*>& records, FindingList& out) {
    const LogItemEntity* previous = nullptr;
    for (const LogItemPtr* p : records) {
        const LogItemEntity& r = **p;
        if (r.deviceMode().empty() || r.deviceMode() == kLifecycleDeviceMode) continue;
        if (previous != nullptr && previous->deviceMode() != r.deviceMode()) {
            std::string text = "设备变化：";
            text += previous->deviceMode();
            text += " → ";
            text += r.deviceMode();
            out.push_back({.kind = FindingKind::deviceChange,
                           .severity = FindingSeverity::warning,
                           .start = r.clits,
                           .end = std::nullopt,
                           .count = 1,
                           .text = std::move(text),
                           .record = *p});
        }
        previous = &r;
    }
}

void findLogGaps(const std::vector<const LogItemPtr*>& records, const std::optional<ClassWindow>& window,
                 FindingList& out) {
    if (!window) return;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::int64_t a = (*records[i - 1])->clits;
        const std::int64_t b = (*records[i])->clits;
        if (b - a > finding_rules::kLogGapMs && a < window->end && b > window->start)
            out.push_back({.kind = FindingKind::logGap,
                           .severity = FindingSeverity::warning,
                           .start = a,
                           .end = b,
                           .count = 1,
                           .text = durationText(b - a) + " 无日志",
                           .record = *records[i - 1]});
    }
}

void findIrcReconnects(const LogItemArr& irc, FindingList& out) {
    int attempt = 0;
    for (const LogItemPtr& r : irc) {
        if (!r || r->clits <= 0 || !isConnectionAttempt(r->eventId())) continue;
        if (++attempt == 1) continue;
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
    // Records without a time of their own take part in no rule.
    std::vector<const LogItemPtr*> timed;
    timed.reserve(material.records.size());
    for (const LogItemPtr* r : material.records)
        if (*r && (*r)->clits > 0) timed.push_back(r);
    // The timeline comes sorted; a hand-made one may not be.
    const auto earlier = [](const LogItemPtr* a, const LogItemPtr* b) { return (*a)->clits < (*b)->clits; };
    if (!std::is_sorted(timed.begin(), timed.end(), earlier))
        std::stable_sort(timed.begin(), timed.end(), earlier);

    FindingList out;
    findNewLogSessions(timed, out);
    findBackground(timed, out);
    findHeartbeats(material, out);
    findDeviceChanges(timed, out);
    findLogGaps(timed, material.window, out);
    findIrcReconnects(material.ircRecords, out);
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
    for (const auto& [id, folders] : store.planDic)
        if (id != kOtherPlan) store.planFindingsDic[id] = sessionFindings(store, id, platform);
}

SessionDiagnosis diagnoseSession(const PlanDicObserver& store, const std::string& planId,
                                 LogPlatform platform) {
    SessionDiagnosis d;
    d.planId = planId;
    SessionMaterial material = sessionMaterial(store, planId, platform);
    d.window = material.window;
    if (auto it = store.planDeviceDic.find(planId); it != store.planDeviceDic.end()) d.devices = it->second;
    d.heartCounts = countHeartReports(material.heartList);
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
        s += f.end ? dashJoin(momentText(f.start, "HH:mm:ss"), momentText(*f.end, "HH:mm:ss"))
                   : momentText(f.start, "HH:mm:ss");
        s += ' ';
        s += f.text;
        s += '\n';
    }
    return s;
}

DiagnosisLine diagnosisLine(const FindingList& findings) {
    std::array<int, kFindingKinds.size()> counts{};
    DiagnosisLine line;
    for (const Finding& f : findings) {
        if (!f.reported()) continue;
        ++counts[static_cast<std::size_t>(f.kind)];
        if (f.severity == FindingSeverity::alert) line.hasAlert = true;
    }
    line.text = "诊断：";
    bool any = false;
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
