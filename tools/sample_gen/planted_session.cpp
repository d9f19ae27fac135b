// The planted session: one more DV class on iOS, after the day's other DV
// classes, whose course shows every kind of session finding. With C the
// class start (20:30 on the bundle's day) and the class lasting 50 minutes,
// as the class-entry reply says:
//
//   C-2m17s   the student enters on the device DV is on at that hour; the
//             room is set up and IRC connects (its first attempt);
//   C+3m      an interaction (红包);
//   C+6m10s   the app restarts: a new log session from then on, the room is
//             entered again;
//   C+11m20s  90 seconds in the background (lifecycle events; the heartbeats
//             go on, sent in the background);
//   C+16m     three heartbeat reports in a row fail;
//   C+20m40s  the IRC connection drops and is made again (its second attempt);
//   C+24m30s  the class goes on on DV's other device of the day, in a log
//             session of its own;
//   C+28m     three minutes without any record of the session: no heartbeat
//             either;
//   C+33m     two and a half minutes without heartbeat reports while the
//             room's records go on;
//   C+40m     the student leaves: no heartbeats in the class's last ten
//             minutes.
//
// Heartbeats come every 30 seconds (and up to 800 ms), IRC chat and
// courseware pages every minute or so. The findings are worked out from the
// entries written, by the rules of the app's session findings, and the
// generator stops when they are not the ones planned. The session's records
// come from a random stream of their own, so the rest of the day is the same
// with or without them.

#include "planted_session.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pellomar::samplegen {

struct PlantedCourse {
    Session s;
    const Device* devices[2] = {nullptr, nullptr};  // before and after the switch
    std::string sessids[3];                         // before the restart, after it, after the switch
    std::int64_t restart = 0;
    std::int64_t background_from = 0;
    std::int64_t background_to = 0;
    std::int64_t irc_drop = 0;
    std::int64_t device_switch = 0;

    struct Beat {
        std::int64_t t = 0;
        bool ok = true;
    };
    std::vector<Beat> beats;

    struct RoomRecord {
        std::int64_t t = 0;
        bool chat = false;  // IRC chat, else a courseware page
    };
    std::vector<RoomRecord> room;
};

namespace {

const char* const kChat[] = {"老师好", "听懂了", "我选B", "1111", "收到", "老师我举手了", "好的", "我会了！"};

std::int64_t ceil_to(std::int64_t t, std::int64_t from, std::int64_t step) {
    return from + (t - from + step - 1) / step * step;
}

PlantedCourse plan_course(const Plan& plan, SplitMix64& rng) {
    PlantedCourse c;
    Session& s = c.s;
    s.app = App::DV;
    s.num = kPlantedPlanNumber;
    s.id = std::to_string(s.num);
    for (const auto& other : plan.sessions) {
        if (other.num == s.num) {
            throw std::runtime_error("the day has a class with the planted session's plan ID " + s.id);
        }
    }
    s.pattern = 1;
    // Class time on a 10-minute grid, at 20:30 or after DV's last class.
    const std::int64_t free = plan.free_time(App::DV, clock_at(plan.midnight, 20, 27), 55 * kMinute);
    const std::int64_t class_start = ceil_to(free + 3 * kMinute, plan.midnight, 10 * kMinute);
    s.class_start = class_start;
    s.class_end = class_start + 50 * kMinute;
    s.start = class_start - 137 * kSecond + rng.range(0, 999);
    s.end = class_start + 39 * kMinute + 55 * kSecond + rng.range(0, 2999);
    s.subject = static_cast<int>(rng.below(5));
    s.teacher = static_cast<int>(rng.below(8));
    s.counselor = static_cast<int>(rng.below(6));

    Interaction in;
    for (const auto& k : kKinds) {
        if (std::string_view(k.folder) == "红包") {
            in.kind = &k;
        }
    }
    in.begin = class_start + 3 * kMinute + rng.range(0, 20000);
    in.end = in.begin + rng.range(60, 90) * kSecond;
    in.id = object_id(in.begin, rng);
    in.rob = rng.permille(500);
    s.inter.push_back(std::move(in));

    c.devices[0] = &plan.device_at(App::DV, s.start);
    const auto& devices = plan.day(App::DV).devices;
    c.devices[1] = c.devices[0] == &devices.front() ? &devices.back() : &devices.front();
    c.sessids[0] = plan.sessid_at(App::DV, s.start);
    c.sessids[1] = make_sessid(plan.plat, rng);
    c.sessids[2] = make_sessid(plan.plat, rng);

    c.restart = class_start + 6 * kMinute + 10 * kSecond + rng.range(0, 9999);
    c.background_from = class_start + 11 * kMinute + 20 * kSecond + rng.range(0, 4999);
    c.background_to = c.background_from + 90 * kSecond;
    c.irc_drop = class_start + 20 * kMinute + 40 * kSecond + rng.range(0, 19999);
    c.device_switch = class_start + 24 * kMinute + 30 * kSecond + rng.range(0, 9999);

    // Heartbeats every 30 s up to leaving.
    std::vector<PlantedCourse::Beat> beats;
    for (std::int64_t h = s.start + 30 * kSecond; h < s.end - 2 * kSecond; h += 30 * kSecond) {
        beats.push_back({h + rng.range(0, 800), true});
    }
    auto first_from = [&](std::int64_t t) {
        std::size_t i = 0;
        while (i < beats.size() && beats[i].t < t) {
            ++i;
        }
        if (i + 6 >= beats.size()) {
            throw std::runtime_error("the planted session is too short");
        }
        return i;
    };
    const std::size_t failing = first_from(class_start + 16 * kMinute);
    const std::size_t gap = first_from(class_start + 28 * kMinute);
    const std::size_t silent = first_from(class_start + 33 * kMinute);
    for (std::size_t i = failing; i < failing + 3; ++i) {
        beats[i].ok = false;
    }
    // The stretch without any record, and the one without reports.
    const std::int64_t gap_from = beats[gap].t;
    const std::int64_t gap_to = beats[gap + 6].t;
    const std::int64_t silence_from = beats[silent].t;
    const std::int64_t silence_to = beats[silent + 5].t;
    for (std::size_t i = 0; i < beats.size(); ++i) {
        if ((i > gap && i < gap + 6) || (i > silent && i < silent + 5)) {
            continue;
        }
        c.beats.push_back(beats[i]);
    }

    // The room's own records: none in the background, in the stretch
    // without records or around the moments of change; inside the silence
    // of reports three at fixed steps.
    auto clear = [&](std::int64_t t) {
        const std::pair<std::int64_t, std::int64_t> keep_out[] = {
            {c.background_from - 2 * kSecond, c.background_to + 2 * kSecond},
            {gap_from - kSecond, gap_to + kSecond},
            {silence_from - kSecond, silence_to + kSecond},
            {c.restart - 3 * kSecond, c.restart + 5 * kSecond},
            {c.device_switch - 3 * kSecond, c.device_switch + 5 * kSecond},
            {c.irc_drop - 2 * kSecond, c.irc_drop + 4 * kSecond},
            {s.inter.front().begin - 2 * kSecond, s.inter.front().end + 2 * kSecond},
        };
        return std::none_of(std::begin(keep_out), std::end(keep_out),
                            [t](const auto& span) { return t >= span.first && t <= span.second; });
    };
    for (std::int64_t t = class_start - kMinute + rng.range(0, 9999); t < s.end - 20 * kSecond;
         t += rng.range(45, 85) * kSecond) {
        if (clear(t)) {
            c.room.push_back({t, rng.permille(600)});
        }
    }
    for (const std::int64_t step : {40, 80, 115}) {
        c.room.push_back({silence_from + step * kSecond + rng.range(0, 2999), true});
    }
    std::sort(
        c.room.begin(), c.room.end(),
        [](const PlantedCourse::RoomRecord& x, const PlantedCourse::RoomRecord& y) { return x.t < y.t; });
    return c;
}

// ---------------------------------------------------------------------------
// The findings of the written entries

struct SessionRecord {
    std::int64_t t = 0;
    bool fg = true;
    std::string sessid;  // empty on lifecycle records
    std::string device;  // " " on lifecycle records
    bool report = false;
    bool ok = true;
    bool attempt = false;  // an IRC connection attempt
};

bool ends_with(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

bool is_attempt(std::string_view event) {
    std::string folded;
    for (const char ch : event) {
        if (ch != '_') {
            folded += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        }
    }
    return ends_with(folded, "connectstart") || ends_with(folded, "reconnect");
}

// The session's records among the entries written, by time: its lifecycle
// records, its room records (by kfliveid) and its heartbeat reports (by the
// planId parameter). The page routes and class-entry requests are not.
std::vector<SessionRecord> session_records(const std::vector<Entry>& written, const Session& s) {
    const FeatureInfo& irc = feature_info(Feature::Irc);
    std::vector<SessionRecord> out;
    for (const Entry& e : written) {
        SessionRecord r;
        r.t = e.t;
        r.fg = e.fg;
        if (e.body == Body::Lifecycle) {
            r.device = " ";
        } else if (e.body == Body::Network) {
            if (!ends_with(e.url, kHeartbeatPath)) {
                continue;
            }
            r.report = true;
            r.ok = e.ok;
        } else if (e.live == s.id) {
            r.attempt = (e.label == irc.groups[0].ios_label || e.label == irc.groups[1].ios_label) &&
                        is_attempt(e.event);
        } else {
            continue;
        }
        if (e.body != Body::Lifecycle) {
            r.sessid = e.sessid;
            r.device = e.dev->model;
        }
        out.push_back(std::move(r));
    }
    std::sort(out.begin(), out.end(),
              [](const SessionRecord& x, const SessionRecord& y) { return x.t < y.t; });
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i].t == out[i - 1].t) {
            throw std::runtime_error("two records of the planted session at one time");
        }
    }
    return out;
}

// "1分05秒", "1时05分00秒", "45秒": rounded to whole seconds.
std::string duration_text(std::int64_t ms) {
    const std::int64_t seconds = (std::max<std::int64_t>(ms, 0) + 500) / 1000;
    const std::int64_t h = seconds / 3600;
    const std::int64_t m = seconds % 3600 / 60;
    const std::int64_t sec = seconds % 60;
    std::string out;
    if (h > 0) {
        append_int(out, h);
        out += "时";
    }
    if (h > 0 || m > 0) {
        if (h > 0) {
            append_2(out, static_cast<int>(m));
        } else {
            append_int(out, m);
        }
        out += "分";
        append_2(out, static_cast<int>(sec));
    } else {
        append_int(out, sec);
    }
    out += "秒";
    return out;
}

std::vector<PlantedFinding> findings_of(const std::vector<SessionRecord>& records, std::int64_t window_from,
                                        std::int64_t window_to) {
    std::vector<PlantedFinding> out;
    auto add = [&](const char* kind, const char* severity, std::int64_t start,
                   std::optional<std::int64_t> end, int count, std::string text) {
        out.push_back({kind, severity, start, end, count, std::move(text)});
    };

    // A log session not seen before in the session, after the first.
    std::vector<std::string> seen;
    for (const auto& r : records) {
        if (r.sessid.empty() || std::find(seen.begin(), seen.end(), r.sessid) != seen.end()) {
            continue;
        }
        if (!seen.empty()) {
            add("newLogSession", "warning", r.t, std::nullopt, 1, "新的日志会话（应用重启或重新登录）");
        }
        seen.push_back(r.sessid);
    }

    // Runs of records in the background.
    for (std::size_t i = 0; i < records.size();) {
        if (records[i].fg) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < records.size() && !records[j].fg) {
            ++j;
        }
        const std::int64_t end = j < records.size() ? records[j].t : records[j - 1].t;
        const std::int64_t length = end - records[i].t;
        if (length >= 10 * kSecond) {
            add("background", length >= kMinute ? "warning" : "note", records[i].t, end,
                static_cast<int>(j - i), "切到后台 " + duration_text(length));
        }
        i = j;
    }

    // Heartbeat reports: silences and runs of failures.
    std::vector<const SessionRecord*> reports;
    for (const auto& r : records) {
        if (r.report) {
            reports.push_back(&r);
        }
    }
    if (reports.size() >= 2) {
        std::vector<std::int64_t> gaps;
        for (std::size_t i = 1; i < reports.size(); ++i) {
            gaps.push_back(reports[i]->t - reports[i - 1]->t);
        }
        std::sort(gaps.begin(), gaps.end());
        const std::size_t n = gaps.size();
        // Twice the median, to stay in integers: the middle one doubled, or the middle two added.
        const std::int64_t median2 = n % 2 == 1 ? 2 * gaps[n / 2] : gaps[n / 2 - 1] + gaps[n / 2];
        auto silent = [&](std::int64_t length) { return median2 > 0 && 2 * length > 3 * median2; };
        for (std::size_t i = 1; i < reports.size(); ++i) {
            const std::int64_t length = reports[i]->t - reports[i - 1]->t;
            if (silent(length)) {
                add("heartSilence", "alert", reports[i - 1]->t, reports[i]->t, 1,
                    "心跳静默 " + duration_text(length));
            }
        }
        const std::int64_t tail = window_to - reports.back()->t;
        if (silent(tail)) {
            add("heartSilence", "alert", reports.back()->t, window_to, 1,
                "心跳静默 " + duration_text(tail) + "（至课程结束）");
        }
    }
    for (std::size_t i = 0; i < reports.size();) {
        if (reports[i]->ok) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < reports.size() && !reports[j]->ok) {
            ++j;
        }
        const int n = static_cast<int>(j - i);
        add("heartFailures",
            n >= 3   ? "alert"
            : n == 2 ? "warning"
                     : "note",
            reports[i]->t, reports[j - 1]->t, n, "心跳连续失败 " + std::to_string(n) + " 次");
        i = j;
    }

    // Device changes between consecutive records that name a device.
    const SessionRecord* last_device = nullptr;
    for (const auto& r : records) {
        if (r.device.empty() || r.device == " ") {
            continue;
        }
        if (last_device != nullptr && last_device->device != r.device) {
            add("deviceChange", "warning", r.t, std::nullopt, 1,
                "设备变化：" + last_device->device + " → " + r.device);
        }
        last_device = &r;
    }

    // Stretches without records that meet the class.
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::int64_t a = records[i - 1].t;
        const std::int64_t b = records[i].t;
        if (b - a > 2 * kMinute && a < window_to && b > window_from) {
            add("logGap", "warning", a, b, 1, duration_text(b - a) + " 无日志");
        }
    }

    // IRC connection attempts after the first.
    int attempts = 0;
    for (const auto& r : records) {
        if (r.attempt && ++attempts > 1) {
            add("ircReconnect", "warning", r.t, std::nullopt, attempts,
                "IRC 重连（第 " + std::to_string(attempts) + " 次）");
        }
    }

    std::stable_sort(out.begin(), out.end(),
                     [](const PlantedFinding& x, const PlantedFinding& y) { return x.start < y.start; });
    return out;
}

// The findings must be the ones planned: the restart and the switch to the
// other device each open a log session; the background stretch; the silence
// of reports, the stretch without records (a silence too) and the end of the
// class without reports; the three failed reports; the device change; the
// second IRC attempt.
void check_planned(const std::vector<PlantedFinding>& findings, std::int64_t window_to) {
    std::map<std::string, int> kinds;
    bool ok = true;
    for (const auto& f : findings) {
        ++kinds[f.kind];
        if (f.kind == "background") {
            ok = ok && f.severity == std::string("warning");
        } else if (f.kind == "heartFailures") {
            ok = ok && f.count == 3;
        } else if (f.kind == "ircReconnect") {
            ok = ok && f.count == 2;
        }
    }
    const bool trailing = std::any_of(findings.begin(), findings.end(), [&](const PlantedFinding& f) {
        return f.kind == "heartSilence" && f.end == window_to;
    });
    const std::map<std::string, int> planned = {
        {"newLogSession", 2}, {"background", 1}, {"heartSilence", 3}, {"heartFailures", 1},
        {"deviceChange", 1},  {"logGap", 1},     {"ircReconnect", 1}};
    if (!ok || !trailing || kinds != planned) {
        std::string listed;
        for (const auto& f : findings) {
            listed += "\n  " + f.kind + " " + f.severity + " " + f.text;
        }
        throw std::runtime_error("the planted session gives other findings than planned:" + listed);
    }
}

}  // namespace

void CoreBuilder::follow_course(Entry& e) const {
    const PlantedCourse& c = *course_;
    const bool switched = e.t >= c.device_switch;
    e.dev = c.devices[switched ? 1 : 0];
    e.sessid = c.sessids[switched ? 2 : e.t >= c.restart ? 1 : 0];
    e.fg = e.t < c.background_from || e.t >= c.background_to;
}

void CoreBuilder::planted_setup(const Session& s, std::int64_t t, bool irc) {
    lifecycle(s, t, kIosRoomInit, kAndroidRoomCreate, nullptr, true);
    class_entry(s, t + 300, true);
    lifecycle(s, t + 650, kIosRoomDidLoad, kAndroidRoomResume, nullptr, true);
    const std::string cw = "cw_" + std::to_string(800000 + s.num % 199999);
    room_record(s, t + 1300, Feature::Courseware, 0, 0);
    Obj(e_.att)
        .s("coursewareId", cw)
        .s("url", "https://cdn.dorvane.com/cw/" + cw + ".zip")
        .i("size", 8000000 + s.num % 20000000)
        .done();
    commit();
    room_record(s, t + 3200, Feature::Courseware, 0, 1);
    Obj(e_.att)
        .s("coursewareId", cw)
        .i("costMs", rng().range(900, 5000))
        .b("cache", rng().permille(300))
        .done();
    commit();
    room_record(s, t + 3600, Feature::Courseware, 0, 2);
    Obj(e_.att).s("coursewareId", cw).i("pages", 36).i("costMs", rng().range(200, 900)).done();
    commit();
    if (irc) {
        room_record(s, t + 1500, Feature::Irc, 0, 0);
        Obj(e_.att)
            .s("server", "irc-bj-03.dorvane.com:8443")
            .s("channel", "plan_" + s.id)
            .s("nick", "s_" + plan_.user)
            .i("retry", 0)
            .done();
        commit();
        room_record(s, t + 1900, Feature::Irc, 0, 1);
        Obj(e_.att)
            .s("server", "irc-bj-03.dorvane.com:8443")
            .i("costMs", rng().range(120, 800))
            .s("channel", "plan_" + s.id)
            .done();
        commit();
    }
}

std::vector<Item> CoreBuilder::plant(const PlantedCourse& course, std::vector<Entry>& written) {
    course_ = &course;
    written_ = &written;
    const Session& s = course.s;

    general(s.app, s.start - 15000, Feature::PageRouter, 0, 0);
    Obj(e_.att).s("page", "直播间").s("from", "课程表").s("planId", s.id).done();
    commit();
    planted_setup(s, s.start, true);
    for (const auto& in : s.inter) {
        interaction(s, in);
    }
    // The app restarts and enters the room again.
    planted_setup(s, course.restart, false);
    lifecycle(s, course.background_from, kIosRoomStateChanged, nullptr,
              "(UIApplicationDidEnterBackgroundNotification)", false);
    lifecycle(s, course.background_to, kIosRoomStateChanged, nullptr,
              "(UIApplicationWillEnterForegroundNotification)", true);
    // The IRC connection drops and is made again.
    room_record(s, course.irc_drop, Feature::Irc, 0, 2);
    Obj(e_.att).s("reason", "network_lost").i("code", 1006).done();
    commit();
    room_record(s, course.irc_drop + 2000, Feature::Irc, 0, 3);
    Obj(e_.att).i("retry", 1).i("delayMs", 2000).done();
    commit();
    room_record(s, course.irc_drop + 2600, Feature::Irc, 0, 1);
    Obj(e_.att)
        .s("server", "irc-bj-05.dorvane.com:8443")
        .i("costMs", rng().range(120, 800))
        .s("channel", "plan_" + s.id)
        .done();
    commit();
    // The class goes on on the other device.
    planted_setup(s, course.device_switch, false);
    for (const auto& beat : course.beats) {
        heartbeat(s, beat.t, beat.ok);
    }
    const std::string cw = "cw_" + std::to_string(800000 + s.num % 199999);
    int page = 1;
    for (const auto& r : course.room) {
        if (r.chat) {
            room_record(s, r.t, Feature::Irc, 1, 0);
            std::string msg_id;
            append_hex(msg_id, rng().next(), 12);
            Obj(e_.att)
                .s("msgId", msg_id)
                .s("type", "1")
                .s("from", rng().pick(kNicks))
                .s("content", rng().pick(kChat))
                .i("ts", r.t / 1000)
                .done();
        } else {
            room_record(s, r.t, Feature::Courseware, 0, 3);
            Obj(e_.att).s("coursewareId", cw).i("page", ++page).done();
        }
        commit();
    }
    // Leaving the room.
    room_record(s, s.end - 300, Feature::Irc, 0, 2);
    Obj(e_.att).s("reason", "leave_room").i("code", 1000).done();
    commit();
    lifecycle(s, s.end, kIosRoomDidDisappear, nullptr, nullptr, true);
    lifecycle(s, s.end + 400, kIosRoomDealloc, nullptr, nullptr, true);
    general(s.app, s.end + 1200, Feature::PageRouter, 0, 1);
    Obj(e_.att).s("page", "直播间").i("stayMs", s.end - s.start).s("planId", s.id).done();
    commit();

    course_ = nullptr;
    written_ = nullptr;
    std::sort(items_.begin(), items_.end(),
              [](const Item& x, const Item& y) { return x.t != y.t ? x.t < y.t : x.seq < y.seq; });
    return std::move(items_);
}

PlantedSession plant_session(const Plan& plan, std::uint64_t seed) {
    if (plan.plat != Plat::Ios) {
        throw std::runtime_error("the planted session is written for iOS only");
    }
    SplitMix64 rng(seed);
    const PlantedCourse course = plan_course(plan, rng);
    const Session& s = course.s;

    CoreBuilder builder(plan, rng.next(), 0);
    std::vector<Entry> written;
    PlantedSession out;
    out.items = builder.plant(course, written);
    out.findings = findings_of(session_records(written, s), s.class_start, s.class_end);
    check_planned(out.findings, s.class_end);

    SessionSummary& sum = out.summary;
    sum.app = s.app;
    sum.plan_id = s.id;
    sum.pattern = s.pattern;
    sum.playback = false;
    sum.rtc = s.rtc();
    sum.start = s.start;
    sum.end = s.end;
    sum.heartbeats = static_cast<int>(course.beats.size());
    sum.interactions = static_cast<int>(s.inter.size());
    return out;
}

}  // namespace pellomar::samplegen
