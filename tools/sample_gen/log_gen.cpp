// Synthetic client diagnostic logs.
//
// A day is planned first (devices, logins, live-class sessions with their
// interactions and background periods), then the "core" records of the plan
// are rendered and sorted by time, and finally the text is streamed out:
// core records interleaved with everyday background chatter ("filler") whose
// density is chosen so that the text reaches the wanted size. With
// --irc-records one class also gets a busy chat, streamed in on top of the
// wanted size.

#include "log_gen.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rng.hpp"
#include "text.hpp"

namespace pellomar::samplegen {
namespace {

static_assert(static_cast<int>(Feature::Count) == sizeof kFeatures / sizeof kFeatures[0]);

constexpr std::int64_t clock_at(std::int64_t midnight, int hour, int minute) {
    return midnight + hour * kHour + minute * kMinute;
}

// ---------------------------------------------------------------------------
// Day plan

struct Device {
    std::string model;       // Android device name / iOS hardware identifier
    std::string os_version;  // Android: SDK release, iOS: system version
    std::string app_version;
    std::string subversion;  // Android build number
    std::int64_t from = 0;
};

struct Interaction {
    const InteractKind* kind = nullptr;
    std::string id;
    std::int64_t begin = 0;
    std::int64_t end = 0;
    bool rob = true;
    bool counselor_mode = false;  // stream switches: to the counselor's stream
};

struct Session {
    App app = App::DV;
    std::string id;
    std::int64_t num = 0;
    bool playback = false;
    int pattern = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t class_start = 0;  // schedule shown in the class-entry reply
    std::int64_t class_end = 0;
    int subject = 0;
    int teacher = 0;
    int counselor = 0;
    bool enter_retry = false;  // first class-entry request times out
    bool irc_reconnect = false;
    std::vector<Interaction> inter;
    std::vector<std::pair<std::int64_t, std::int64_t>> background;

    bool rtc() const {
        return pattern == 11 || pattern == 15 || pattern == 35 || pattern == 38 || pattern == 39;
    }
};

struct Launch {
    std::int64_t t = 0;
    std::string sessid;
};

struct ForeignSpan {
    std::int64_t from = 0;
    std::int64_t to = 0;
    std::string user;
};

struct AppDay {
    std::int64_t open = 0;
    std::int64_t close = 0;
    std::vector<Device> devices;
    std::vector<Launch> launches;
    std::vector<ForeignSpan> foreign;
    std::vector<int> sessions;  // indices into Plan::sessions, by time
};

struct Plan {
    Plat plat = Plat::Android;
    std::string user;
    std::int64_t midnight = 0;
    std::array<AppDay, kAppCount> apps;
    std::vector<Session> sessions;
    int irc_class = -1;  // index into sessions of the class with the busy chat (--irc-records), or -1

    const AppDay& day(App app) const { return apps[app_index(app)]; }

    bool is_irc_class(const Session& s) const {
        return irc_class >= 0 && &s == &sessions[static_cast<std::size_t>(irc_class)];
    }

    const Device& device_at(App app, std::int64_t t) const {
        const auto& devs = day(app).devices;
        const Device* found = &devs.front();
        for (const auto& d : devs) {
            if (d.from <= t) {
                found = &d;
            }
        }
        return *found;
    }

    std::string_view sessid_at(App app, std::int64_t t) const {
        const auto& ls = day(app).launches;
        const Launch* found = &ls.front();
        for (const auto& l : ls) {
            if (l.t <= t) {
                found = &l;
            }
        }
        return found->sessid;
    }

    std::string_view user_at(App app, std::int64_t t) const {
        for (const auto& f : day(app).foreign) {
            if (t >= f.from && t < f.to) {
                return f.user;
            }
        }
        return user;
    }

    const Session* session_at(App app, std::int64_t t) const {
        for (const int i : day(app).sessions) {
            const Session& s = sessions[static_cast<std::size_t>(i)];
            if (t >= s.start && t < s.end) {
                return &s;
            }
        }
        return nullptr;
    }

    bool foreground_at(App app, std::int64_t t) const {
        if (const Session* s = session_at(app, t)) {
            for (const auto& [from, to] : s->background) {
                if (t >= from && t < to) {
                    return false;
                }
            }
        }
        return true;
    }

    bool busy(App app, std::int64_t from, std::int64_t to) const {
        for (const int i : day(app).sessions) {
            const Session& s = sessions[static_cast<std::size_t>(i)];
            if (from < s.end + 2 * kMinute && to > s.start - 2 * kMinute) {
                return true;
            }
        }
        return false;
    }

    // The first moment at or after t (with `length` free after it) outside the app's sessions.
    std::int64_t free_time(App app, std::int64_t t, std::int64_t length) const {
        for (int guard = 0; guard < 16 && busy(app, t, t + length); ++guard) {
            for (const int i : day(app).sessions) {
                const Session& s = sessions[static_cast<std::size_t>(i)];
                if (t < s.end + 2 * kMinute && t + length > s.start - 2 * kMinute) {
                    t = s.end + 3 * kMinute;
                }
            }
        }
        return t;
    }
};

const char* const kSubjects[kAppCount][5] = {
    {"数学", "语文", "英语", "物理", "化学"},
    {"编程", "美术", "口才", "围棋", "科学"},
    {"阅读", "绘本", "英语阅读", "阅读", "绘本"},
};
const char* const kLessons[kAppCount][5] = {
    {"第3讲 分数的加减法", "第7讲 古诗词鉴赏", "Unit 5 What's the matter?", "第12讲 浮力",
     "第2讲 化学方程式"},
    {"第4课 循环的秘密", "第6课 色彩的冷暖", "第2课 自信表达", "第11课 打劫与提子", "第5课 彩虹是怎么形成的"},
    {"第8课 《夏洛的网》精读", "第3课 小熊的生日", "Level B Unit 4 The Big Race", "第5课 《西游记》人物",
     "第9课 月亮的味道"},
};
const char* const kGrades[] = {"二年级", "三年级", "四年级", "五年级", "六年级"};
const char* const kTeachers[] = {"王晓峰", "李静", "张敏", "刘洋", "陈晨", "赵磊", "周芳", "吴桐"};
const char* const kCounselors[] = {"孙悦", "郑爽", "冯雪", "", "何佳", "林小雨"};
const char* const kNicks[] = {"小雨", "乐乐", "朵朵", "豆豆", "Tony", "安安", "星星", "果果", "小宇", "甜甜"};
const char* const kChat[] = {"老师好",   "老师好！",       "1111",         "听懂了", "没听懂，能再讲一遍吗",
                             "666",      "老师声音有点小", "卡了",         "哈哈哈", "我选B",
                             "答案是12", "下课啦",         "老师我举手了", "好的",   "收到",
                             "太难了",   "画面卡住了",     "我会了！"};
const char* const kAndroidModels[] = {"HUAWEI ELS-AN00", "Xiaomi 22081212C", "OPPO PEGM00",     "vivo V2227A",
                                      "HONOR ANY-AN00",  "Redmi 23013RK75C", "samsung SM-S9180"};
const char* const kAndroidTablets[] = {"HUAWEI BAH3-W09", "Xiaomi 22081281AC", "HONOR HEY-W09",
                                       "Lenovo TB-J716F"};
const char* const kAndroidVersions[] = {"10", "11", "12", "13", "14"};
const char* const kIphones[] = {"iPhone13,2", "iPhone14,5", "iPhone12,1", "iPhone15,2", "iPhone14,2"};
const char* const kIpads[] = {"iPad13,4", "iPad12,1", "iPad13,18", "iPad14,1"};
const char* const kIosVersions[] = {"16.5.1", "17.1.2", "15.7.9", "17.3", "16.6"};
const char* const kIpadVersions[] = {"17.2", "16.7.2", "17.3.1"};

struct AppVersions {
    const char* android[2];
    const char* android_build[2];
    const char* ios[2];
};
const AppVersions kVersions[kAppCount] = {
    {{"7.12.0", "7.12.1"}, {"7.12.0.1203", "7.12.1.1210"}, {"6.18.0", "6.18.2"}},
    {{"5.3.0", "5.3.2"}, {"5.3.0.88", "5.3.2.95"}, {"4.9.0", "4.9.2"}},
    {{"3.8.4", "3.8.5"}, {"3.8.4.402", "3.8.5.410"}, {"2.7.3", "2.7.5"}},
};

std::string make_sessid(Plat plat, SplitMix64& rng) {
    std::string s;
    if (plat == Plat::Ios) {
        append_hex(s, rng.next(), 8, true);
        s += '-';
        append_hex(s, rng.next(), 4, true);
        s += '-';
        append_hex(s, 0x4000 | (rng.next() & 0x0FFF), 4, true);
        s += '-';
        append_hex(s, 0x8000 | (rng.next() & 0x3FFF), 4, true);
        s += '-';
        append_hex(s, rng.next(), 12, true);
    } else {
        append_hex(s, rng.next(), 16);
        append_hex(s, rng.next(), 16);
    }
    return s;
}

std::string other_user(const std::string& user, SplitMix64& rng) {
    std::string s = user.size() >= 4 ? user.substr(0, 4) : std::string("2023");
    for (int i = 0; i < 4; ++i) {
        s += static_cast<char>('0' + rng.below(10));
    }
    if (s == user) {
        s.back() = s.back() == '9' ? '0' : static_cast<char>(s.back() + 1);
    }
    return s;
}

std::string object_id(std::int64_t t, SplitMix64& rng) {
    std::string s;
    append_hex(s, static_cast<std::uint64_t>(t / 1000), 8);
    append_hex(s, rng.next(), 16);
    return s;
}

const InteractKind* find_kind(std::string_view folder) {
    for (const auto& k : kKinds) {
        if (folder == k.folder) {
            return &k;
        }
    }
    return nullptr;
}

const InteractKind* pick_kind(App app, SplitMix64& rng) {
    unsigned total = 0;
    for (const auto& k : kKinds) {
        if (k.apps & app_bit(app)) {
            total += k.weight;
        }
    }
    auto roll = static_cast<unsigned>(rng.below(total));
    for (const auto& k : kKinds) {
        if (!(k.apps & app_bit(app))) {
            continue;
        }
        if (roll < k.weight) {
            return &k;
        }
        roll -= k.weight;
    }
    return &kKinds[0];
}

void plan_interactions(Session& s, int serial, SplitMix64& rng) {
    const std::int64_t from = s.start + 3 * kMinute;
    const std::int64_t to = s.end - 2 * kMinute;
    if (to - from < 2 * kMinute) {
        return;
    }
    const std::int64_t minutes = (to - from) / kMinute;
    int count = static_cast<int>(std::clamp<std::int64_t>(minutes / 3, 1, 20));
    // Make sure the three kinds with explicit ends show up during the day.
    static constexpr const char* kMust[] = {"红包", "单人上台", "语音连麦"};
    std::vector<const InteractKind*> kinds;
    for (int i = 0; i < 3 && static_cast<int>(kinds.size()) < count; ++i) {
        kinds.push_back(find_kind(kMust[(serial + i) % 3]));
    }
    while (static_cast<int>(kinds.size()) < count) {
        kinds.push_back(pick_kind(s.app, rng));
    }
    for (std::size_t i = kinds.size(); i > 1; --i) {
        std::swap(kinds[i - 1], kinds[rng.below(i)]);
    }
    const std::int64_t slot = (to - from) / count;
    for (int i = 0; i < count; ++i) {
        Interaction in;
        in.kind = kinds[static_cast<std::size_t>(i)];
        in.begin = from + i * slot + rng.range(0, slot / 4);
        const bool is_switch = std::string_view(in.kind->folder) == "切流";
        const std::int64_t length = is_switch
                                        ? rng.range(1500, 4000)
                                        : std::min<std::int64_t>(slot * 3 / 5, rng.range(40, 240) * kSecond);
        in.end = in.begin + length;
        in.id = object_id(in.begin, rng);
        in.rob = rng.permille(500);
        in.counselor_mode = rng.permille(400);
        s.inter.push_back(std::move(in));
    }
}

void plan_background(Session& s, bool guaranteed, SplitMix64& rng) {
    const std::int64_t length = s.end - s.start;
    int n = 0;
    if (length >= 8 * kMinute) {
        n = guaranteed ? 1 : 0;
        if (length >= 15 * kMinute) {
            n = std::max(n, static_cast<int>(rng.below(3)));
        }
    }
    if (n == 0) {
        return;
    }
    const std::int64_t part = (length - 4 * kMinute) / n;
    for (int i = 0; i < n; ++i) {
        const std::int64_t base = s.start + 2 * kMinute + i * part;
        const std::int64_t from = base + rng.range(0, part / 3);
        const std::int64_t to = std::min(from + rng.range(70, 360) * kSecond, base + part - kMinute);
        if (to - from >= 40 * kSecond) {
            s.background.emplace_back(from, to);
        }
    }
}

// The IRC records a class writes in any case: connecting and connected, the
// disconnect / reconnect / connected chain of a reconnect, the messages that
// open and close each interaction, and the disconnect on leaving.
std::uint64_t own_irc_records(const Session& s) {
    std::uint64_t n = 3 + (s.irc_reconnect ? 3 : 0);
    for (const auto& in : s.inter) {
        n += *in.kind->close ? 2 : 1;
    }
    return n;
}

// Chooses the class that gets the busy chat: DV's first one, a live class
// (every app's first class is). When fewer IRC records are wanted than it
// writes in any case, its last interactions and its reconnect are left out.
void choose_irc_class(Plan& plan, std::uint64_t irc_records) {
    const auto& dv = plan.apps[app_index(App::DV)].sessions;
    if (irc_records == 0 || dv.empty()) {
        return;
    }
    plan.irc_class = dv.front();
    Session& s = plan.sessions[static_cast<std::size_t>(plan.irc_class)];
    while (own_irc_records(s) > irc_records && !s.inter.empty()) {
        s.inter.pop_back();
    }
    if (own_irc_records(s) > irc_records) {
        s.irc_reconnect = false;
    }
}

Plan build_plan(const GenOptions& opt, int per_app, int scale_permille) {
    SplitMix64 rng(opt.seed ^ hash_text("day-plan") ^ (opt.plat == Plat::Ios ? 0x105ull : 0xA11ull));
    Plan plan;
    plan.plat = opt.plat;
    plan.user = opt.user;
    plan.midnight = local_midnight(opt.year, opt.month, opt.day);
    const std::int64_t m0 = plan.midnight;

    // Opening hours of the three apps.
    plan.apps[0].open = clock_at(m0, 6, 50) + rng.range(0, 10) * kMinute;
    plan.apps[1].open = clock_at(m0, 7, 35) + rng.range(0, 10) * kMinute;
    plan.apps[2].open = clock_at(m0, 7, 12) + rng.range(0, 10) * kMinute;
    plan.apps[0].close = clock_at(m0, 22, 40) + rng.range(0, 15) * kMinute;
    plan.apps[1].close = clock_at(m0, 22, 5) + rng.range(0, 15) * kMinute;
    plan.apps[2].close = clock_at(m0, 22, 20) + rng.range(0, 15) * kMinute;

    // Sessions: one slot each between 08:20 and 21:50, shuffled among the apps.
    const int total = per_app * kAppCount;
    std::vector<App> order;
    for (int i = 0; i < per_app; ++i) {
        for (const App a : kApps) {
            order.push_back(a);
        }
    }
    for (std::size_t i = order.size(); i > 1; --i) {
        std::swap(order[i - 1], order[rng.below(i)]);
    }
    static constexpr int kLivePatterns[] = {15, 1, 11, 35, 6, 38, 7};
    static constexpr int kPlaybackPatterns[] = {40, 22, 15, 6};
    const auto live_shift = rng.below(7);
    const auto playback_shift = rng.below(4);
    int live_count = 0;
    int playback_count = 0;
    std::array<int, kAppCount> per_app_count{};
    const std::int64_t span_from = clock_at(m0, 8, 20);
    const std::int64_t span_to = clock_at(m0, 21, 50);
    const std::int64_t slot = (span_to - span_from) / total;
    for (int i = 0; i < total; ++i) {
        Session s;
        s.app = order[static_cast<std::size_t>(i)];
        const int k = per_app_count[static_cast<std::size_t>(app_index(s.app))]++;
        s.playback = k % 3 == 1;
        // Class time on a 10-minute grid.
        std::int64_t class_start = span_from + i * slot + 8 * kMinute + rng.range(0, 10) * kMinute;
        class_start = (class_start - m0 + 10 * kMinute - 1) / (10 * kMinute) * (10 * kMinute) + m0;
        s.start = class_start - rng.range(40, 480) * kSecond;
        const std::int64_t base = s.playback ? rng.range(25, 55) * kMinute : rng.range(55, 90) * kMinute;
        std::int64_t length = base * scale_permille / 1000;
        length = std::clamp<std::int64_t>(length, 6 * kMinute,
                                          std::max<std::int64_t>(6 * kMinute, slot - 12 * kMinute));
        s.start += rng.range(0, 999);
        s.end = s.start + length + rng.range(0, 59) * kSecond;
        if (s.playback) {
            const std::int64_t earlier = m0 - rng.range(1, 6) * kDay;
            const int hour =
                rng.permille(500) ? 19 : 18;  // one draw per statement: argument order is unspecified
            const int minute = rng.permille(500) ? 0 : 30;
            s.class_start = clock_at(earlier, hour, minute);
            s.pattern =
                kPlaybackPatterns[(static_cast<std::uint64_t>(playback_count++) + playback_shift) % 4];
        } else {
            s.class_start = class_start;
            s.pattern = kLivePatterns[(static_cast<std::uint64_t>(live_count++) + live_shift) % 7];
        }
        s.class_end = s.class_start + (s.pattern == 35 ? 60 : 90) * kMinute;
        s.num = 2000000 + static_cast<std::int64_t>(rng.below(7000000));
        for (const auto& other : plan.sessions) {
            if (other.num == s.num) {
                s.num += 7919;
            }
        }
        s.id = std::to_string(s.num);
        s.subject = static_cast<int>(rng.below(5));
        s.teacher = static_cast<int>(rng.below(8));
        s.counselor = static_cast<int>(rng.below(6));
        s.enter_retry = rng.permille(200);
        s.irc_reconnect = rng.permille(300);
        plan_interactions(s, i, rng);
        plan_background(s, k == 0, rng);
        plan.sessions.push_back(std::move(s));
    }
    for (int i = 0; i < total; ++i) {
        plan.apps[app_index(plan.sessions[static_cast<std::size_t>(i)].app)].sessions.push_back(i);
    }

    // Devices: DV moves to a second device in the afternoon, SL is updated
    // around noon, BK stays on one device.
    const bool ios = opt.plat == Plat::Ios;
    const std::string phone = ios ? rng.pick(kIphones) : rng.pick(kAndroidModels);
    const std::string phone_os = ios ? rng.pick(kIosVersions) : rng.pick(kAndroidVersions);
    const std::string tablet = ios ? rng.pick(kIpads) : rng.pick(kAndroidTablets);
    const std::string tablet_os = ios ? rng.pick(kIpadVersions) : rng.pick(kAndroidVersions);
    for (const App a : kApps) {
        const auto& v = kVersions[app_index(a)];
        AppDay& d = plan.apps[app_index(a)];
        Device first;
        first.model = a == App::BK ? tablet : phone;
        first.os_version = a == App::BK ? tablet_os : phone_os;
        first.app_version = ios ? v.ios[0] : v.android[0];
        first.subversion = v.android_build[0];
        first.from = 0;
        d.devices.push_back(first);
    }
    {
        Device second;
        second.model = tablet;
        second.os_version = tablet_os;
        const auto& v = kVersions[0];
        second.app_version = ios ? v.ios[1] : v.android[1];
        second.subversion = v.android_build[1];
        second.from = plan.free_time(App::DV, clock_at(m0, 14, 30) + rng.range(0, 60) * kMinute, 5 * kMinute);
        plan.apps[0].devices.push_back(second);
    }
    {
        Device updated = plan.apps[1].devices.front();
        const auto& v = kVersions[1];
        updated.app_version = ios ? v.ios[1] : v.android[1];
        updated.subversion = v.android_build[1];
        updated.from =
            plan.free_time(App::SL, clock_at(m0, 12, 40) + rng.range(0, 40) * kMinute, 5 * kMinute);
        plan.apps[1].devices.push_back(updated);
    }

    // Log sessions (one per launch of the app).
    for (const App a : kApps) {
        AppDay& d = plan.apps[app_index(a)];
        d.launches.push_back({d.open - 4 * kMinute, make_sessid(opt.plat, rng)});
        for (std::size_t i = 1; i < d.devices.size(); ++i) {
            d.launches.push_back({d.devices[i].from, make_sessid(opt.plat, rng)});
        }
        for (const int i : d.sessions) {
            if (rng.permille(500)) {
                d.launches.push_back({plan.sessions[static_cast<std::size_t>(i)].start - 20 * kSecond,
                                      make_sessid(opt.plat, rng)});
            }
        }
        std::sort(d.launches.begin(), d.launches.end(),
                  [](const Launch& x, const Launch& y) { return x.t < y.t; });
    }

    // Other accounts on the same device: a stale login before the first
    // login of the morning, and a sibling who borrows DV around noon.
    {
        AppDay& d = plan.apps[0];
        d.foreign.push_back({d.open - 5 * kMinute, d.open - 1 * kMinute, other_user(opt.user, rng)});
        const std::int64_t length = rng.range(10, 16) * kMinute;
        const std::int64_t from =
            plan.free_time(App::DV, clock_at(m0, 11, 50) + rng.range(0, 30) * kMinute, length);
        d.foreign.push_back({from, from + length, other_user(opt.user, rng)});
    }
    choose_irc_class(plan, opt.irc_records);
    return plan;
}

// ---------------------------------------------------------------------------
// One log entry and its two renderings

enum class Body : std::uint8_t { General, Network, Lifecycle };

enum Defect : std::uint8_t {
    kNoDefect = 0,
    kNoLabel = 1,       // iOS: no "label" in data
    kNoSessid = 2,      // no top-level "sessid"
    kClitsText = 4,     // "clits" written as a text
    kNoForeground = 8,  // iOS: no "isForeground"
};

struct Entry {
    App app = App::DV;
    std::int64_t t = 0;
    std::string_view user;
    const Device* dev = nullptr;
    std::string_view sessid;
    bool fg = true;
    std::string_view live;  // session ID when the record belongs to a class

    std::string label;  // iOS label; Android page id
    std::string event;  // iOS eventId; Android eventid
    Body body = Body::General;

    std::string att;  // attachment: text, or a JSON object when att_object
    bool att_object = false;
    const char* att_key = "attachment";  // Android: attachment / message / msg / result
    int suspend = -1;                    // Android "isSuspend": -1 absent, else 0 / 1
    const char* logtype = nullptr;

    std::string url;
    std::string response;
    std::string headers;  // JSON object
    std::string params;   // JSON object
    bool ok = true;
    bool form = false;  // Android: form parameters ("rq_param") instead of a JSON body
    const char* method = "POST";
    int status = 200;
    int cost = 0;

    std::uint8_t defect = kNoDefect;

    void reset(App a, std::int64_t time) {
        app = a;
        t = time;
        user = {};
        dev = nullptr;
        sessid = {};
        fg = true;
        live = {};
        label.clear();
        event.clear();
        body = Body::General;
        att.clear();
        att_object = false;
        att_key = "attachment";
        suspend = -1;
        logtype = nullptr;
        url.clear();
        response.clear();
        headers.clear();
        params.clear();
        ok = true;
        form = false;
        method = "POST";
        status = 200;
        cost = 0;
        defect = kNoDefect;
    }
};

void put_key(std::string& o, const char* key) {
    o += '"';
    o += key;
    o += "\":";
}

void put_str(std::string& o, const char* key, std::string_view value) {
    o += ",\"";
    o += key;
    o += "\":\"";
    append_escaped(o, value);
    o += '"';
}

void render_android(const Entry& e, std::string& o) {
    const AppInfo& info = app_info(e.app);
    o += "{\"appid\":\"";
    o += info.android_appid;
    o += "\",\"userid\":\"";
    append_escaped(o, e.user);
    o += '"';
    if (e.defect & kClitsText) {
        o += ",\"clits\":\"";
        append_int(o, e.t);
        o += '"';
    } else {
        o += ",\"clits\":";
        append_int(o, e.t);
    }
    if (!(e.defect & kNoSessid)) {
        put_str(o, "sessid", e.sessid);
    }
    put_str(o, "pageid", e.label);
    put_str(o, "devicename", e.dev->model);
    o += ",\"data\":{";
    put_key(o, "devicename");
    o += '"';
    append_escaped(o, e.dev->model);
    o += '"';
    put_str(o, "systemVersion", e.dev->os_version);
    put_str(o, "version", e.dev->app_version);
    put_str(o, "subversion", e.dev->subversion);
    put_str(o, "eventid", e.event);
    if (!e.live.empty()) {
        put_str(o, "liveid", e.live);
    }
    switch (e.body) {
        case Body::General:
            o += ",\"";
            o += e.att_key;
            o += "\":";
            if (e.att_object) {
                o += e.att;
            } else {
                o += '"';
                append_escaped(o, e.att);
                o += '"';
            }
            if (e.suspend >= 0) {
                o += e.suspend ? ",\"isSuspend\":\"1\"" : ",\"isSuspend\":\"0\"";
            }
            if (e.logtype) {
                put_str(o, "logtype", e.logtype);
            }
            break;
        case Body::Network:
            put_str(o, "pageid", e.label);
            put_str(o, "url", e.url);
            put_str(o, "method", e.method);
            o += ",\"code\":";
            append_int(o, e.status);
            o += ",\"costTime\":";
            append_int(o, e.cost);
            put_str(o, "logtype", e.ok ? "pmSuccess" : "pmFail");
            put_str(o, "result", e.response);
            put_str(o, "rq_hr_param", e.headers);
            put_str(o, e.form ? "rq_param" : "rq_param_json", e.params);
            break;
        case Body::Lifecycle:
            put_str(o, "attachment", e.att);
            break;
    }
    o += "}}";
}

void render_ios(const Entry& e, std::string& o) {
    const AppInfo& info = app_info(e.app);
    o += "{\"userid\":\"";
    append_escaped(o, e.user);
    o += "\",\"clientid\":\"";
    o += info.ios_clientid;
    o += '"';
    if (e.defect & kClitsText) {
        o += ",\"clits\":\"";
        append_int(o, e.t);
        o += '"';
    } else {
        o += ",\"clits\":";
        append_int(o, e.t);
    }
    if (!(e.defect & kNoForeground)) {
        o += e.fg ? ",\"isForeground\":true" : ",\"isForeground\":false";
    }
    if (!(e.defect & kNoSessid)) {
        put_str(o, "sessid", e.sessid);
    }
    o += ",\"data\":{";
    bool first = true;
    if (!(e.defect & kNoLabel)) {
        put_key(o, "label");
        o += '"';
        append_escaped(o, e.label);
        o += '"';
        first = false;
    }
    if (!first) {
        o += ',';
    }
    put_key(o, "eventId");
    o += '"';
    append_escaped(o, e.event);
    o += '"';
    put_str(o, "version", e.dev->app_version);
    put_str(o, "systemname", "iOS");
    put_str(o, "machineinfo", e.dev->model);
    put_str(o, "systemversion", e.dev->os_version);
    if (!e.live.empty()) {
        put_str(o, "kfliveid", e.live);
    }
    switch (e.body) {
        case Body::General:
        case Body::Lifecycle:
            if (e.att_object) {
                o += ",\"attachment\":";
                o += e.att;
            } else {
                put_str(o, "attachment", e.att);
            }
            break;
        case Body::Network:
            put_str(o, "url", e.url);
            put_str(o, "method", e.method);
            o += ",\"statusCode\":";
            append_int(o, e.status);
            o += ",\"costTime\":";
            append_int(o, e.cost);
            put_str(o, "response", e.response);
            o += ",\"reqHeaders\":";
            o += e.headers;
            o += ",\"params\":";
            o += e.params;
            break;
    }
    o += "}}";
}

// ---------------------------------------------------------------------------
// Content of the records

// Small JSON object writer for attachments, replies and parameters.
class Obj {
  public:
    explicit Obj(std::string& out) : o_(out) { o_ += '{'; }
    Obj& s(const char* key, std::string_view value) {
        sep(key);
        o_ += '"';
        append_escaped(o_, value);
        o_ += '"';
        return *this;
    }
    Obj& i(const char* key, std::int64_t value) {
        sep(key);
        append_int(o_, value);
        return *this;
    }
    Obj& b(const char* key, bool value) {
        sep(key);
        o_ += value ? "true" : "false";
        return *this;
    }
    // A decimal with one fractional digit, value given in tenths.
    Obj& d1(const char* key, std::int64_t tenths) {
        sep(key);
        if (tenths < 0) {
            o_ += '-';
            tenths = -tenths;
        }
        append_int(o_, tenths / 10);
        o_ += '.';
        append_int(o_, tenths % 10);
        return *this;
    }
    Obj& raw(const char* key, std::string_view json) {
        sep(key);
        o_ += json;
        return *this;
    }
    Obj& null(const char* key) {
        sep(key);
        o_ += "null";
        return *this;
    }
    // Opens a nested object; close it with end().
    Obj& open(const char* key) {
        sep(key);
        o_ += '{';
        first_ = true;
        return *this;
    }
    Obj& open_array(const char* key) {
        sep(key);
        o_ += '[';
        first_ = true;
        return *this;
    }
    Obj& open_item() {
        if (!first_) {
            o_ += ',';
        }
        o_ += '{';
        first_ = true;
        return *this;
    }
    Obj& end() {
        o_ += '}';
        first_ = false;
        return *this;
    }
    Obj& end_array() {
        o_ += ']';
        first_ = false;
        return *this;
    }
    void done() { o_ += '}'; }

  private:
    void sep(const char* key) {
        if (!first_) {
            o_ += ',';
        }
        first_ = false;
        o_ += '"';
        o_ += key;
        o_ += "\":";
    }
    std::string& o_;
    bool first_ = true;
};

class Scribe {
  public:
    Scribe(const Plan& plan, std::uint64_t seed) : plan_(plan), rng_(seed) {}

    SplitMix64& rng() { return rng_; }
    const Plan& plan() const { return plan_; }
    bool ios() const { return plan_.plat == Plat::Ios; }

    // Prepares `e` for a record of `app` at `t` with the context of the plan.
    void begin(Entry& e, App app, std::int64_t t) const {
        e.reset(app, t);
        e.user = plan_.user_at(app, t);
        e.dev = &plan_.device_at(app, t);
        e.sessid = plan_.sessid_at(app, t);
        e.fg = plan_.foreground_at(app, t);
    }

    void set_label(Entry& e, const FeatureInfo& f, int group, int event) const {
        const LabelGroup& g = f.groups[group];
        const char* prefix = app_info(e.app).ios_prefix;
        if (ios()) {
            if (!f.shared) {
                e.label = prefix;
            }
            e.label += g.ios_label;
            if (!f.shared) {
                e.event = prefix;
            }
            e.event += g.ios_events[event];
        } else {
            e.label = f.android_page;
            e.event = g.android_events[event];
        }
    }

    // A general record of a feature; the caller fills the attachment.
    void general(Entry& e, Feature feature, int group, int event) const {
        set_label(e, feature_info(feature), group, event);
        e.body = Body::General;
    }

    // The in-class page of the Android client.
    static const char* room_page(const Session& s) {
        return s.playback ? "PlaybackActivity" : "LiveRoomActivity";
    }

    void headers(Entry& e) {
        const AppInfo& info = app_info(e.app);
        Obj h(e.headers);
        h.s("Content-Type", e.form ? "application/x-www-form-urlencoded" : "application/json");
        if (ios()) {
            std::string ua = info.ua_name;
            ua += '/';
            ua += e.dev->app_version;
            ua += e.dev->model.rfind("iPad", 0) == 0 ? " (iPad; iOS " : " (iPhone; iOS ";
            ua += e.dev->os_version;
            ua += "; Scale/3.00)";
            h.s("User-Agent", ua).s("X-Client-Id", info.ios_clientid);
        } else {
            std::string ua = "okhttp/4.9.3 ";
            ua += info.android_package;
            ua += '/';
            ua += e.dev->app_version;
            h.s("User-Agent", ua).s("X-App-Id", info.android_appid);
        }
        h.s("X-App-Version", e.dev->app_version).s("X-Platform", ios() ? "ios" : "android");
        h.s("X-User-Id", e.user);
        std::string trace;
        append_hex(trace, rng_.next(), 16);
        h.s("X-Trace-Id", trace);
        h.done();
    }

    // A network record; `e.params` and `e.response` are filled by the caller
    // (or afterwards), url / outcome here.
    void network(Entry& e, const char* page, std::string_view path, bool ok, bool slow = false,
                 bool form = false, const char* method = "POST") {
        e.body = Body::Network;
        e.ok = ok;
        e.form = form;
        e.method = method;
        e.url = app_info(e.app).api_host;
        e.url += path;
        e.cost = static_cast<int>(slow ? rng_.range(3200, 9000) : rng_.range(35, 420));
        e.status = ok ? 200 : (rng_.permille(500) ? 502 : 0);
        if (ios()) {
            e.label = ok ? (slow ? kHttpSlowLabel : kHttpSuccessLabel) : kHttpFailureLabel;
            e.event = ok ? kHttpSuccessEvent : kHttpFailureEvent;
        } else {
            e.label = page;
            e.event = kAndroidHttpEvent;
        }
        headers(e);
    }

    void failure_reply(std::string& out) {
        Obj r(out);
        switch (rng_.below(4)) {
            case 0:
                r.i("code", -1001)
                    .s("msg", ios() ? "请求超时。" : "java.net.SocketTimeoutException: timeout");
                break;
            case 1:
                r.i("code", -1009).s("msg", ios() ? "似乎已断开与互联网的连接。" : "Unable to resolve host");
                break;
            case 2:
                r.i("code", 502).s("msg", "Bad Gateway");
                break;
            default:
                r.i("code", 50010).s("msg", "服务繁忙，请稍后重试").null("data");
                break;
        }
        r.done();
    }

  private:
    const Plan& plan_;
    SplitMix64 rng_;
};

// ---------------------------------------------------------------------------
// Core records of the plan

struct Item {
    std::int64_t t = 0;
    std::uint32_t seq = 0;
    bool whole_line = false;  // a line of its own (not an entry)
    std::string text;
};

class CoreBuilder {
  public:
    CoreBuilder(const Plan& plan, std::uint64_t seed, std::uint64_t size)
        : plan_(plan), scribe_(plan, seed), size_(size) {}

    std::vector<Item> build() {
        for (const App a : kApps) {
            morning(a);
            devices(a);
            evening(a);
            players(a);
            pushes(a);
        }
        foreign();
        for (const auto& s : plan_.sessions) {
            session(s);
        }
        defects();
        std::sort(items_.begin(), items_.end(),
                  [](const Item& x, const Item& y) { return x.t != y.t ? x.t < y.t : x.seq < y.seq; });
        return std::move(items_);
    }

    // IRC records written for the busy class (see choose_irc_class).
    std::uint64_t class_irc() const { return class_irc_; }

  private:
    bool ios() const { return plan_.plat == Plat::Ios; }
    SplitMix64& rng() { return scribe_.rng(); }

    Entry& start(App app, std::int64_t t) {
        scribe_.begin(e_, app, t);
        return e_;
    }

    void commit() {
        Item it;
        it.t = e_.t;
        it.seq = seq_++;
        if (ios()) {
            render_ios(e_, it.text);
        } else {
            render_android(e_, it.text);
        }
        items_.push_back(std::move(it));
    }

    void commit_line(std::int64_t t, std::string text) {
        Item it;
        it.t = t;
        it.seq = seq_++;
        it.whole_line = true;
        it.text = std::move(text);
        items_.push_back(std::move(it));
    }

    void general(App app, std::int64_t t, Feature f, int group, int event) {
        start(app, t);
        scribe_.general(e_, f, group, event);
    }

    // --- scenes -----------------------------------------------------------

    void morning(App app) {
        const AppDay& d = plan_.day(app);
        std::int64_t t = d.open - 3 * kMinute + rng().range(0, 20000);
        // Launch before anyone is logged in.
        general(app, t, Feature::Monitor, 0, 0);
        e_.user = {};
        Obj(e_.att).i("coldStartMs", rng().range(900, 2600)).s("launchType", "cold").done();
        e_.att_key = "msg";
        commit();
        config_request(app, t + 300, {});
        general(app, t + 900, Feature::Push, 0, 2);
        e_.user = {};
        {
            std::string token;
            append_hex(token, rng().next(), 16);
            append_hex(token, rng().next(), 16);
            Obj(e_.att).s("token", token).s("channel", ios() ? "apns" : "hms").done();
        }
        e_.att_key = "message";
        commit();
        // Morning login of the requested user.
        t = d.open;
        login(app, t, plan_.user);
        page(app, t + 4000, "首页");
    }

    void config_request(App app, std::int64_t t, std::string_view user) {
        start(app, t);
        e_.user = user;
        scribe_.network(e_, "SplashActivity", "/v1/config/app/get", true, false, true, "GET");
        Obj(e_.params).s("platform", ios() ? "ios" : "android").s("version", e_.dev->app_version).done();
        Obj(e_.response)
            .i("code", 0)
            .s("msg", "success")
            .open("data")
            .b("enableRtcLog", true)
            .i("heartbeatInterval", 30)
            .s("cdn", "https://cdn.dorvane.com")
            .b("grayPlayer", rng().permille(300))
            .end()
            .done();
        commit();
    }

    void login(App app, std::int64_t t, std::string_view user) {
        general(app, t, Feature::Login, 0, 0);
        e_.user = {};
        Obj(e_.att).s("type", rng().permille(600) ? "sms" : "password").done();
        commit();
        start(app, t + 600);
        e_.user = user;
        scribe_.network(e_, "LoginActivity", "/v1/passport/login", true);
        Obj(e_.params).s("account", "138****2231").s("loginType", "sms").done();
        Obj(e_.response)
            .i("code", 0)
            .s("msg", "success")
            .open("data")
            .s("uid", user)
            .s("token", "eyJhbGciOiJIUzI1NiJ9.sample")
            .i("expiresIn", 604800)
            .end()
            .done();
        commit();
        general(app, t + 900, Feature::Login, 0, 1);
        e_.user = user;
        Obj(e_.att).s("uid", user).i("costMs", rng().range(300, 1500)).done();
        commit();
    }

    void logout(App app, std::int64_t t, std::string_view user) {
        general(app, t, Feature::Login, 0, 3);
        e_.user = user;
        Obj(e_.att).s("uid", user).s("reason", "switch_account").done();
        commit();
    }

    void page(App app, std::int64_t t, std::string_view name) {
        general(app, t, Feature::PageRouter, 0, 0);
        Obj(e_.att).s("page", name).s("from", "launch").done();
        commit();
    }

    void devices(App app) {
        const AppDay& d = plan_.day(app);
        for (std::size_t i = 1; i < d.devices.size(); ++i) {
            const std::int64_t t = d.devices[i].from;
            general(app, t + 200, Feature::Monitor, 0, 0);
            Obj(e_.att)
                .i("coldStartMs", rng().range(900, 2600))
                .s("launchType", d.devices[i].model == d.devices[i - 1].model ? "after_update" : "cold")
                .done();
            e_.att_key = "msg";
            commit();
            if (d.devices[i].model != d.devices[i - 1].model) {
                login(app, t + 3000, plan_.user);
            } else {
                general(app, t + 1500, Feature::Login, 0, 4);
                Obj(e_.att).i("expiresIn", 604800).s("reason", "app_updated").done();
                commit();
            }
            page(app, t + 5000, "首页");
        }
    }

    void evening(App app) {
        const AppDay& d = plan_.day(app);
        general(app, d.close - 20000, Feature::Monitor, 0, 1);
        Obj(e_.att).i("residentMB", rng().range(380, 900)).i("availableMB", rng().range(120, 600)).done();
        e_.att_key = "msg";
        commit();
        general(app, d.close, Feature::PageRouter, 0, 1);
        Obj(e_.att).s("page", "首页").i("stayMs", rng().range(20000, 400000)).done();
        commit();
    }

    void foreign() {
        const AppDay& d = plan_.day(App::DV);
        // The stale account of the morning.
        const ForeignSpan& stale = d.foreign.front();
        general(App::DV, stale.from + 30000, Feature::Login, 0, 4);
        Obj(e_.att).i("expiresIn", 0).s("reason", "token_expired").done();
        commit();
        logout(App::DV, stale.to - 20000, stale.user);
        // The sibling around noon.
        const ForeignSpan& sib = d.foreign.back();
        logout(App::DV, sib.from - 5000, plan_.user);
        login(App::DV, sib.from, sib.user);
        page(App::DV, sib.from + 6000, "课程列表");
        start(App::DV, sib.from + 9000);
        scribe_.network(e_, "MainActivity", "/v1/student/course/list", true, false, true, "GET");
        Obj(e_.params).i("page", 1).i("size", 20).done();
        Obj(e_.response).i("code", 0).s("msg", "success").open("data").i("total", 3).end().done();
        commit();
        logout(App::DV, sib.to - 4000, sib.user);
        login(App::DV, sib.to, plan_.user);
        page(App::DV, sib.to + 5000, "首页");
    }

    void players(App app) {
        const AppDay& d = plan_.day(app);
        const int episodes = 1 + static_cast<int>(rng().below(3)) + static_cast<int>(size_ >> 25);
        for (int i = 0; i < episodes; ++i) {
            const std::int64_t want = d.open + 20 * kMinute +
                                      static_cast<std::int64_t>(rng().below(static_cast<std::uint64_t>(
                                          std::max<std::int64_t>(1, d.close - d.open - 60 * kMinute))));
            const std::int64_t length = rng().range(3, 12) * kMinute;
            const std::int64_t t = plan_.free_time(app, want, length);
            if (t + length > d.close) {
                continue;
            }
            player_episode(app, t, length);
        }
    }

    void player_episode(App app, std::int64_t t, std::int64_t length) {
        std::string url = app_info(app).api_host;
        url.replace(0, std::string("https://api").size(), "https://vod");
        url += "/course/preview/";
        append_hex(url, rng().next(), 16);
        url += ".m3u8";
        general(app, t, Feature::Player, 0, 0);
        Obj(e_.att)
            .s("url", url)
            .s("playerType", "PSIJKPlayer")
            .s("decoder", rng().permille(800) ? "hw" : "sw")
            .done();
        commit();
        general(app, t + rng().range(400, 1600), Feature::Player, 0, 1);
        Obj(e_.att).i("costMs", rng().range(400, 1600)).i("width", 1280).i("height", 720).done();
        commit();
        if (rng().permille(600)) {
            const std::int64_t b = t + rng().range(20, 90) * kSecond;
            general(app, b, Feature::Player, 0, 2);
            Obj(e_.att).i("position", (b - t) / 10 * 10).s("reason", "network").done();
            commit();
            const std::int64_t cost = rng().range(600, 5000);
            general(app, b + cost, Feature::Player, 0, 3);
            Obj(e_.att).i("costMs", cost).done();
            commit();
        }
        if (rng().permille(150)) {
            general(app, t + length, Feature::Player, 0, 5);
            Obj(e_.att)
                .i("code", -10000)
                .s("what", "av_read_frame failed: Connection reset by peer")
                .s("url", url)
                .done();
            commit();
        } else {
            general(app, t + length, Feature::Player, 0, 4);
            Obj(e_.att).i("duration", length / 1000).i("watched", length / 1000 - rng().range(0, 30)).done();
            commit();
        }
    }

    void pushes(App app) {
        const AppDay& d = plan_.day(app);
        const int n = 2 + static_cast<int>(rng().below(3));
        static constexpr const char* kTitles[] = {"今晚19:00直播课提醒", "你的作业已被老师批改",
                                                  "打卡第7天，继续加油！", "限时优惠：寒假课程8折"};
        for (int i = 0; i < n; ++i) {
            const std::int64_t t = d.open + 30 * kMinute +
                                   static_cast<std::int64_t>(rng().below(
                                       static_cast<std::uint64_t>(d.close - d.open - 60 * kMinute)));
            general(app, t, Feature::Push, 0, 0);
            e_.user = {};  // written by the push extension, before the app knows the user
            std::string id;
            append_hex(id, rng().next(), 12);
            Obj(e_.att).s("msgId", id).s("title", rng().pick(kTitles)).done();
            e_.att_key = "message";
            commit();
        }
    }

    // --- sessions ---------------------------------------------------------

    void lifecycle(const Session& s, std::int64_t t, const char* ios_event, const char* android_event,
                   const char* ios_suffix, bool fg) {
        start(s.app, t);
        e_.body = Body::Lifecycle;
        e_.fg = fg;
        if (ios()) {
            e_.label = app_info(s.app).lifecycle_label;
            e_.event = ios_event;
            if (rng().permille(200) && ios_suffix == nullptr) {
                e_.att_object = true;
                Obj(e_.att)
                    .s("planId", s.id)
                    .i("roomType", s.playback ? 2 : 1)
                    .i("pattern", s.pattern)
                    .done();
            } else {
                Obj(e_.att)
                    .s("planId", s.id)
                    .i("roomType", s.playback ? 2 : 1)
                    .i("pattern", s.pattern)
                    .done();
                if (ios_suffix) {
                    e_.att += ' ';
                    e_.att += ios_suffix;
                }
            }
        } else {
            e_.label = Scribe::room_page(s);
            e_.event = android_event;
            e_.live = s.id;
            Obj(e_.att)
                .s("planId", s.id)
                .s("activity", Scribe::room_page(s))
                .i("taskId", 3000 + s.num % 997)
                .b("isFinishing", std::string_view(android_event) == kAndroidRoomDestroy)
                .done();
        }
        commit();
    }

    void room_record(const Session& s, std::int64_t t, Feature f, int group, int event) {
        if (f == Feature::Irc && plan_.is_irc_class(s)) {
            ++class_irc_;
        }
        general(s.app, t, f, group, event);
        e_.live = s.id;
        if (!ios()) {
            e_.label = Scribe::room_page(s);
            e_.suspend = e_.fg ? 0 : 1;
            e_.logtype = "info";
        }
    }

    void class_entry(const Session& s, std::int64_t t, bool ok) {
        start(s.app, t);
        scribe_.network(e_, Scribe::room_page(s), s.playback ? kPlaybackEnterPath : kPlanEnterPath, ok, false,
                        true);
        if (!ios()) {
            e_.live = s.id;
            Obj(e_.params)
                .i("planId", s.num)
                .s("bizType", "1")
                .s("isSuspend", "0")
                .s("isPlayback", s.playback ? "1" : "0")
                .done();
        } else {
            Obj(e_.params).i("planId", s.num).i("bizType", 1).i("isPlayback", s.playback ? 1 : 0).done();
        }
        if (!ok) {
            scribe_.failure_reply(e_.response);
            commit();
            return;
        }
        const std::size_t a = static_cast<std::size_t>(app_index(s.app));
        std::string start_text;
        std::string end_text;
        append_datetime(start_text, s.class_start);
        append_datetime(end_text, s.class_end);
        Obj r(e_.response);
        r.i("code", 0).s("msg", "success").open("data");
        r.open("planInfo")
            .i("id", s.num)
            .s("name", kLessons[a][s.subject])
            .i("pattern", s.pattern)
            .s("startTime", start_text)
            .s("endTime", end_text)
            .s("subjectName", kSubjects[a][s.subject])
            .s("gradeName", kGrades[s.num % 5])
            .i("liveStatus", s.playback ? 3 : 1)
            .end();
        r.open("teacherInfo")
            .i("id", 10000 + s.teacher * 37)
            .s("name", kTeachers[s.teacher])
            .s("avatar", "https://img.dorvane.com/avatar/t" + std::to_string(10000 + s.teacher * 37) + ".png")
            .end();
        const char* counselor = kCounselors[s.counselor];
        r.open("counselorInfo").i("id", *counselor ? 20000 + s.counselor * 53 : 0).s("name", counselor).end();
        r.open("roomInfo")
            .s("ircServer", "irc-bj-03.dorvane.com:8443")
            .s("channel", "plan_" + s.id)
            .b("rtc", s.rtc())
            .end();
        r.end().done();
        commit();
    }

    void metadata(const Session& s, std::int64_t t) {
        start(s.app, t);
        scribe_.network(e_, "PlaybackActivity", kMetadataPath, true, false, true, "GET");
        if (!ios()) {
            e_.live = s.id;
            Obj(e_.params).i("planId", s.num).s("isSuspend", "0").s("isPlayback", "1").done();
        } else {
            Obj(e_.params).i("planId", s.num).done();
        }
        Obj r(e_.response);
        r.i("code", 0).s("msg", "success").open("data");
        r.i("planId", s.num).i("duration", (s.class_end - s.class_start) / 1000).open_array("event");
        const std::int64_t offset = rng().range(0, 90);
        auto unknown = [&](std::int64_t at) {
            r.open_item()
                .i("beginTime", at)
                .i("endTime", at + rng().range(5, 40))
                .s("category", rng().pick(kUnknownCategories))
                .open("properties")
                .s("operator", "teacher")
                .end()
                .end();
        };
        unknown(offset + 20);
        for (const auto& in : s.inter) {
            const InteractKind& k = *in.kind;
            const std::int64_t begin = (in.begin - s.start) / 1000 + offset;
            const auto roll = rng().below(10);
            const char* category = roll < 6 ? k.code : (roll < 9 || !*k.extra ? k.folder : k.extra);
            r.open_item().i("beginTime", begin);
            if (std::string_view(k.folder) != "切流") {
                r.i("endTime", (in.end - s.start) / 1000 + offset);
            }
            r.s("category", category).open("properties");
            switch (k.meta_id) {
                case 0:
                    r.s("interactionId", in.id).i("round", 1);
                    break;
                case 1:
                    r.s("interactId", in.id);
                    break;
                default:
                    r.b("isRob", in.rob).i("coin", in.rob ? 10 : 5);
                    break;
            }
            if (std::string_view(k.folder) == "切流") {
                r.s("mode", in.counselor_mode ? "counselor" : "in-class");
            }
            r.end().end();
        }
        // The recording goes on after the part the student watched.
        std::int64_t at = (s.inter.empty() ? 0 : (s.inter.back().end - s.start) / 1000) + offset + 30;
        unknown(at);
        const std::int64_t duration = (s.class_end - s.class_start) / 1000;
        for (at += rng().range(60, 240); at + 120 < duration; at += rng().range(120, 420)) {
            const InteractKind& k = *pick_kind(s.app, rng());
            const std::string id = object_id(s.class_start + at * 1000, rng());
            r.open_item().i("beginTime", at);
            const bool is_switch = std::string_view(k.folder) == "切流";
            if (!is_switch) {
                r.i("endTime", at + rng().range(30, 240));
            }
            r.s("category", rng().permille(700) ? k.code : k.folder).open("properties");
            switch (k.meta_id) {
                case 0:
                    r.s("interactionId", id).i("round", 1);
                    break;
                case 1:
                    r.s("interactId", id);
                    break;
                default: {
                    const bool rob = rng().permille(500);
                    r.b("isRob", rob).i("coin", rob ? 10 : 5);
                    break;
                }
            }
            if (is_switch) {
                r.s("mode", rng().permille(600) ? "in-class" : "counselor");
            }
            r.end().end();
        }
        r.end_array().end().done();
        commit();
    }

    void heartbeat(const Session& s, std::int64_t t, bool ok) {
        start(s.app, t);
        scribe_.network(e_, Scribe::room_page(s), kHeartbeatPath, ok);
        const bool fg = e_.fg;
        if (ios()) {
            Obj(e_.params)
                .s("planId", s.id)
                .i("duration", 30)
                .i("isSuspend", fg ? 0 : 1)
                .i("isPlayback", s.playback ? 1 : 0)
                .i("ts", t / 1000)
                .done();
        } else {
            e_.live = s.id;
            Obj(e_.params)
                .s("planId", s.id)
                .i("duration", 30)
                .s("isSuspend", fg ? "0" : "1")
                .s("isPlayback", s.playback ? "1" : "0")
                .i("ts", t / 1000)
                .done();
        }
        if (ok) {
            Obj(e_.response)
                .i("code", 0)
                .s("msg", "success")
                .open("data")
                .i("interval", 30)
                .i("serverTime", t / 1000)
                .end()
                .done();
        } else {
            scribe_.failure_reply(e_.response);
        }
        commit();
    }

    void irc_message(const Session& s, std::int64_t t, std::string_view key, const Interaction* in) {
        room_record(s, t, Feature::Irc, 1, 0);
        std::string msg_id;
        append_hex(msg_id, rng().next(), 12);
        Obj a(e_.att);
        a.s("msgId", msg_id).s("type", "130").s("key", key);
        if (in) {
            a.s("interactId", in->id);
        }
        a.s("from", "t_" + std::to_string(10000 + s.teacher * 37)).i("ts", t / 1000).done();
        commit();
    }

    void interaction(const Session& s, const Interaction& in) {
        const InteractKind& k = *in.kind;
        irc_message(s, in.begin, k.begin, &in);
        const bool is_switch = std::string_view(k.folder) == "切流";
        auto record = [&](std::int64_t t, const char* event, bool pub) {
            start(s.app, t);
            e_.body = Body::General;
            e_.live = s.id;
            e_.event = event;
            if (ios()) {
                e_.label = k.ios_label;
                e_.att_object = rng().permille(150);
            } else {
                e_.label = Scribe::room_page(s);
                e_.suspend = e_.fg ? 0 : 1;
                e_.logtype = "info";
            }
            Obj a(e_.att);
            a.s("interactId", in.id);
            if (pub) {
                a.b("pub", true).s("key", event).s("from", "t_" + std::to_string(10000 + s.teacher * 37));
            }
            if (is_switch) {
                a.s("mode", in.counselor_mode ? "counselor" : "in-class");
            } else if (std::string_view(k.folder) == "红包") {
                a.b("isRob", in.rob);
            }
            a.i("ts", t / 1000).done();
            commit();
        };
        record(in.begin + 40, k.begin, true);
        int steps = 0;
        while (steps < kMaxSteps && k.steps[steps]) {
            ++steps;
        }
        const std::int64_t span = std::max<std::int64_t>(in.end - in.begin - 1000, 1000);
        for (int i = 0; i < steps; ++i) {
            record(in.begin + 500 + span * i / steps + rng().range(0, 400), k.steps[i], false);
        }
        if (*k.close) {
            irc_message(s, in.end, k.close, &in);
            record(in.end + 30, k.close, false);
        }
    }

    void session(const Session& s) {
        std::int64_t t = s.start;
        const bool ios_ = ios();
        // Entering the room.
        general(s.app, t - 15000, Feature::PageRouter, 0, 0);
        Obj(e_.att).s("page", s.playback ? "回放页" : "直播间").s("from", "课程表").s("planId", s.id).done();
        commit();
        lifecycle(s, t, kIosRoomInit, kAndroidRoomCreate, nullptr, true);
        if (s.enter_retry) {
            class_entry(s, t + 300, false);
            t += rng().range(1500, 3500);
        }
        class_entry(s, t + 300, true);
        lifecycle(s, t + 650, kIosRoomDidLoad, kAndroidRoomResume, nullptr, true);
        if (s.playback) {
            metadata(s, t + 1100);
        }
        // Courseware, IRC and RTC set-up.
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
        Obj(e_.att)
            .s("coursewareId", cw)
            .i("pages", rng().range(18, 48))
            .i("costMs", rng().range(200, 900))
            .done();
        commit();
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
        if (s.rtc()) {
            room_record(s, t + 2100, Feature::Rtc, 0, 0);
            Obj(e_.att)
                .s("channel", "plan_" + s.id)
                .s("uid", plan_.user)
                .s("role", "audience")
                .s("sdk", "4.2.6")
                .done();
            commit();
            room_record(s, t + 2700, Feature::Rtc, 0, 1);
            Obj(e_.att).s("channel", "plan_" + s.id).i("costMs", rng().range(300, 1200)).done();
            commit();
        }
        // Heartbeats every 30 s, with a short network hiccup now and then.
        std::int64_t glitch_from = -1;
        if (rng().permille(500)) {
            glitch_from =
                s.start +
                rng().range(5, std::max<std::int64_t>(6, (s.end - s.start) / kMinute - 2)) * kMinute;
        }
        for (std::int64_t h = s.start + 30 * kSecond; h < s.end; h += 30 * kSecond) {
            const std::int64_t at = h + rng().range(0, 800);
            const bool fg = plan_.foreground_at(s.app, at);
            bool ok = rng().permille(fg ? 960 : 800);
            if (glitch_from >= 0 && at >= glitch_from && at < glitch_from + 95 * kSecond) {
                ok = false;
            }
            heartbeat(s, at, ok);
        }
        // Background periods.
        for (const auto& [from, to] : s.background) {
            if (ios_) {
                lifecycle(s, from, kIosRoomStateChanged, nullptr,
                          "(UIApplicationDidEnterBackgroundNotification)", false);
                lifecycle(s, to, kIosRoomStateChanged, nullptr,
                          "(UIApplicationWillEnterForegroundNotification)", true);
            } else {
                lifecycle(s, from, nullptr, kAndroidRoomPause, nullptr, true);
                lifecycle(s, from + 40, nullptr, kAndroidAppBackground, nullptr, false);
                lifecycle(s, to, nullptr, kAndroidAppForeground, nullptr, true);
                lifecycle(s, to + 60, nullptr, kAndroidRoomResume, nullptr, true);
            }
        }
        if (s.irc_reconnect) {
            const std::int64_t at = s.start + (s.end - s.start) / 2 + rng().range(0, 60000);
            room_record(s, at, Feature::Irc, 0, 2);
            Obj(e_.att).s("reason", "network_lost").i("code", 1006).done();
            commit();
            room_record(s, at + 2000, Feature::Irc, 0, 3);
            Obj(e_.att).i("retry", 1).i("delayMs", 2000).done();
            commit();
            room_record(s, at + 2600, Feature::Irc, 0, 1);
            Obj(e_.att)
                .s("server", "irc-bj-05.dorvane.com:8443")
                .i("costMs", rng().range(120, 800))
                .s("channel", "plan_" + s.id)
                .done();
            commit();
        }
        for (const auto& in : s.inter) {
            interaction(s, in);
        }
        // Leaving the room.
        const std::int64_t end = s.end;
        if (s.rtc()) {
            room_record(s, end - 500, Feature::Rtc, 0, 2);
            Obj(e_.att).s("channel", "plan_" + s.id).i("durationSec", (end - s.start) / 1000).done();
            commit();
        }
        room_record(s, end - 300, Feature::Irc, 0, 2);
        Obj(e_.att).s("reason", "leave_room").i("code", 1000).done();
        commit();
        if (ios_) {
            lifecycle(s, end, kIosRoomDidDisappear, nullptr, nullptr, true);
            lifecycle(s, end + 400, kIosRoomDealloc, nullptr, nullptr, true);
        } else {
            lifecycle(s, end, nullptr, kAndroidRoomPause, nullptr, true);
            lifecycle(s, end + 200, nullptr, kAndroidRoomStop, nullptr, true);
            lifecycle(s, end + 400, nullptr, kAndroidRoomDestroy, nullptr, true);
        }
        general(s.app, end + 1200, Feature::PageRouter, 0, 1);
        Obj(e_.att).s("page", s.playback ? "回放页" : "直播间").i("stayMs", end - s.start).done();
        commit();
    }

    // --- damaged records --------------------------------------------------

    std::int64_t random_time(App app) {
        const AppDay& d = plan_.day(app);
        return d.open + 10 * kMinute +
               static_cast<std::int64_t>(
                   rng().below(static_cast<std::uint64_t>(d.close - d.open - 20 * kMinute)));
    }

    // A length to cut `text` to, near `want`: just after a key's colon, so
    // that no closing quote or brace added behind it makes it whole again
    // (and no UTF-8 sequence is split).
    static std::size_t ascii_cut(const std::string& text, std::size_t want) {
        want = std::min(want, text.size() - 1);
        const std::size_t colon = text.rfind("\":", want);
        return colon == std::string::npos || colon < 2 ? want : colon + 2;
    }

    void garbage_line(std::int64_t t) {
        std::string g;
        switch (rng().below(3)) {
            case 0:
                g = "==== upload chunk ";
                append_int(g, rng().range(2, 9));
                g += "/9 resumed at offset ";
                append_int(g, rng().range(1, 400) * 65536);
                g += " ====";
                break;
            case 1: {
                const int n = static_cast<int>(rng().range(30, 120));
                for (int i = 0; i < n; ++i) {
                    g += static_cast<char>(' ' + rng().below(95));
                }
                break;
            }
            default:
                g = "[LogFileManager] rotate log: ";
                append_hex(g, rng().next(), 16);
                g += ".log -> 已压缩 (";
                append_int(g, rng().range(100, 9000));
                g += " KB)";
                break;
        }
        commit_line(t, std::move(g));
    }

    void defects() {
        const int rounds = 1 + static_cast<int>(size_ / (4u << 20));
        for (int r = 0; r < rounds; ++r) {
            const App app = kApps[rng().below(3)];
            if (ios()) {
                ios_defects(app);
            } else {
                android_defects(app);
            }
        }
    }

    // A normal-looking record of the user, used as the base of damaged ones.
    void plain_record(App app, std::int64_t t) {
        general(app, t, Feature::PageRouter, 0, 0);
        static constexpr const char* kPages[] = {"我的", "课程表", "学习报告", "设置"};
        Obj(e_.att).s("page", rng().pick(kPages)).s("from", "首页").done();
    }

    void android_defects(App app) {
        // A record cut short in the middle of a line.
        plain_record(app, random_time(app));
        std::string full;
        render_android(e_, full);
        Item cut;
        cut.t = e_.t;
        cut.seq = seq_++;
        cut.text = full.substr(
            0, ascii_cut(full, full.size() * static_cast<std::size_t>(rng().range(35, 90)) / 100));
        items_.push_back(std::move(cut));
        // A part holding an array instead of an object.
        Item arr;
        arr.t = random_time(app);
        arr.seq = seq_++;
        arr.text = "[\"log_cut\",17]";
        items_.push_back(std::move(arr));
        // Lines that are not entries at all.
        commit_line(random_time(app), "[\"upload_retry\",3,true]");
        garbage_line(random_time(app));
        commit_line(random_time(app), "");
        // Records the parsers refuse.
        plain_record(app, random_time(app));
        e_.defect = kNoSessid;
        commit();
        plain_record(app, random_time(app));
        e_.defect = kClitsText;
        commit();
        if (const Session* s = first_session(app)) {
            const std::int64_t t = s->start + (s->end - s->start) / 3 + 7;
            start(app, t);
            scribe_.network(e_, Scribe::room_page(*s), kHeartbeatPath, false);
            e_.live = s->id;
            Obj(e_.params)
                .s("planId", s->id)
                .i("duration", 30)
                .s("isSuspend", "0")
                .s("isPlayback", "0")
                .done();
            e_.response.clear();  // the request died before any reply
            commit();
        }
        // A whole line that is one bare entry.
        general(app, random_time(app), Feature::Push, 0, 1);
        e_.att_object = true;
        e_.att_key = "message";
        Obj(e_.att).s("msgId", "m_00017").s("title", "作业提醒").done();
        std::string bare;
        render_android(e_, bare);
        commit_line(e_.t, std::move(bare));
    }

    const Session* first_session(App app) const {
        const auto& ids = plan_.day(app).sessions;
        return ids.empty() ? nullptr : &plan_.sessions[static_cast<std::size_t>(ids.front())];
    }

    void ios_defects(App app) {
        // A line cut short.
        std::string line = "[";
        plain_record(app, random_time(app));
        render_ios(e_, line);
        line += ',';
        const std::int64_t t = e_.t;
        plain_record(app, t + 15);
        std::string second;
        render_ios(e_, second);
        line += second.substr(
            0, ascii_cut(second, second.size() * static_cast<std::size_t>(rng().range(30, 90)) / 100));
        commit_line(t, std::move(line));
        // An object where an array belongs.
        plain_record(app, random_time(app));
        std::string obj;
        render_ios(e_, obj);
        commit_line(e_.t, std::move(obj));
        garbage_line(random_time(app));
        commit_line(random_time(app), "");
        // An array with values that are no entries, next to a good one.
        plain_record(app, random_time(app));
        std::string mixed = "[";
        render_ios(e_, mixed);
        mixed += ",\"flush\",42,null]";
        commit_line(e_.t, std::move(mixed));
        // Records the parsers refuse.
        plain_record(app, random_time(app));
        e_.defect = kClitsText;
        commit();
        plain_record(app, random_time(app));
        e_.defect = kNoForeground;
        commit();
        if (const Session* s = first_session(app)) {
            start(app, s->start + 200);
            e_.body = Body::Lifecycle;
            e_.label = app_info(app).lifecycle_label;
            e_.event = kIosRoomInit;
            e_.att = "{\"planId\":\"" + s->id + "\"}";
            commit();
        }
    }

    const Plan& plan_;
    Scribe scribe_;
    std::uint64_t size_;
    Entry e_;
    std::vector<Item> items_;
    std::uint32_t seq_ = 0;
    std::uint64_t class_irc_ = 0;
};

// ---------------------------------------------------------------------------
// Everyday chatter between the planned records

class Filler {
  public:
    Filler(const Plan& plan, std::uint64_t seed) : plan_(plan), scribe_(plan, seed) {}

    // Renders one record at t into `out`; false when no app is open at t.
    bool make(std::int64_t t, std::string& out) {
        const App app = choose_app(t);
        if (app_ == -1) {
            return false;
        }
        scribe_.begin(e_, app, t);
        if (const Session* s = plan_.session_at(app, t)) {
            in_class(*s);
        } else {
            outside(app);
        }
        if (plan_.plat == Plat::Ios) {
            render_ios(e_, out);
        } else {
            render_android(e_, out);
        }
        return true;
    }

  private:
    SplitMix64& rng() { return scribe_.rng(); }
    bool ios() const { return plan_.plat == Plat::Ios; }

    App choose_app(std::int64_t t) {
        app_ = -1;
        int open[kAppCount];
        int n = 0;
        for (const App a : kApps) {
            const AppDay& d = plan_.day(a);
            if (t < d.open || t > d.close) {
                continue;
            }
            if (plan_.session_at(a, t) && rng().permille(850)) {
                app_ = app_index(a);
                return a;
            }
            open[n++] = app_index(a);
        }
        if (n == 0) {
            return App::DV;
        }
        app_ = open[rng().below(static_cast<std::uint64_t>(n))];
        return kApps[app_];
    }

    void general(Feature f, int group, int event) { scribe_.general(e_, f, group, event); }

    void room(const Session& s, Feature f, int group, int event) {
        general(f, group, event);
        e_.live = s.id;
        if (!ios()) {
            e_.label = Scribe::room_page(s);
            e_.suspend = e_.fg ? 0 : 1;
            e_.logtype = "info";
        }
    }

    void in_class(const Session& s) {
        auto roll = rng().below(100);
        if (plan_.is_irc_class(s) && (roll < 38 || roll >= 93)) {
            // The busy class's IRC records all come from IrcTraffic, which
            // counts them; chatter there is of the other kinds.
            roll = 38 + roll % 55;
        }
        if (roll < 34) {
            room(s, Feature::Irc, 1, 0);
            std::string id;
            append_hex(id, rng().next(), 12);
            Obj(e_.att)
                .s("msgId", id)
                .s("type", "chat")
                .s("from", "s_" + std::to_string(20230000 + rng().below(9999)))
                .s("nick", rng().pick(kNicks))
                .s("content", rng().pick(kChat))
                .i("ts", e_.t / 1000)
                .done();
        } else if (roll < 38) {
            room(s, Feature::Irc, 1, 1);
            std::string id;
            append_hex(id, rng().next(), 12);
            Obj(e_.att).s("msgId", id).s("type", "chat").s("content", rng().pick(kChat)).done();
        } else if (roll < 52) {
            if (s.rtc()) {
                if (rng().permille(700)) {
                    room(s, Feature::Rtc, 0, 3);
                    Obj(e_.att)
                        .i("txQuality", rng().range(1, 3))
                        .i("rxQuality", rng().range(1, e_.fg ? 3 : 6))
                        .i("rttMs", rng().range(18, 260))
                        .d1("lossRate", rng().range(0, 80))
                        .done();
                } else {
                    room(s, Feature::Rtc, 0, 6);
                    e_.att_object = ios() && rng().permille(300);
                    Obj(e_.att).i("sentBitrate", rng().range(18, 48)).i("volume", rng().range(0, 255)).done();
                }
            } else {
                room(s, Feature::Player, 1, 0);
                stats();
            }
        } else if (roll < 60) {
            room(s, Feature::Courseware, 0, 3);
            Obj(e_.att)
                .i("page", rng().range(1, 40))
                .s("by", rng().permille(900) ? "teacher" : "student")
                .done();
        } else if (roll < 70) {
            const int ev = static_cast<int>(rng().below(5));
            room(s, Feature::LiveRoomUi, 0, ev);
            static constexpr const char* kTips[] = {"当前网络较差，建议切换网络", "老师已开启全员禁言",
                                                    "画面加载中"};
            Obj a(e_.att);
            switch (ev) {
                case 0:
                    a.s("source", "button");
                    break;
                case 1:
                    a.s("content", rng().pick(kChat));
                    break;
                case 2:
                    a.b("on", rng().permille(500));
                    break;
                case 3:
                    a.i("count", rng().range(1, 20));
                    break;
                default:
                    a.s("tip", rng().pick(kTips));
                    break;
            }
            a.done();
        } else if (roll < 82) {
            static constexpr const char* kPaths[] = {
                "/v1/student/classroom/chat/history", "/v1/student/classroom/courseware/get",
                "/v1/student/classroom/praise/list", "/v1/student/classroom/rank/get"};
            const bool ok = rng().permille(975);
            const bool slow = ok && rng().permille(20);
            scribe_.network(e_, Scribe::room_page(s), rng().pick(kPaths), ok, slow);
            if (!ios()) {
                e_.live = s.id;
            }
            Obj(e_.params)
                .i("planId", s.num)
                .s("isSuspend", e_.fg ? "0" : "1")
                .s("isPlayback", s.playback ? "1" : "0")
                .done();
            if (ok) {
                list_reply(e_.response, 2 + static_cast<int>(rng().below(4)));
            } else {
                scribe_.failure_reply(e_.response);
            }
        } else if (roll < 88 && s.playback) {
            room(s, Feature::Player, 1, 0);
            stats();
        } else if (roll < 93) {
            room(s, Feature::Monitor, 0, 2);
            e_.live = s.id;
            Obj(e_.att).i("lagMs", rng().range(250, 2400)).s("scene", "live_room").done();
            e_.att_key = "msg";
        } else {
            room(s, Feature::Irc, 1, 0);
            Obj(e_.att)
                .s("type", "system")
                .s("content", "同学们请保持安静，我们马上开始")
                .i("ts", e_.t / 1000)
                .done();
        }
    }

    void stats() {
        Obj(e_.att)
            .d1("fps", rng().range(230, 300))
            .s("vdecoder", "hw")
            .i("bitrate", rng().range(600, 1800))
            .i("cacheMs", rng().range(200, 8000))
            .s("tcpSpeed", std::to_string(rng().range(80, 900)) + "KB/s")
            .i("avDiffMs", rng().range(-120, 120))
            .done();
    }

    void list_reply(std::string& out, int n) {
        static constexpr const char* kTitles[] = {"分数的初步认识",   "古诗二首",     "Unit 3 Let's eat",
                                                  "长方形的面积",     "《草船借箭》", "认识钟表",
                                                  "Phonics: short a", "比一比谁更快"};
        Obj r(out);
        r.i("code", 0).s("msg", "success").open("data").i("total", n).open_array("list");
        for (int i = 0; i < n; ++i) {
            r.open_item()
                .i("id", static_cast<std::int64_t>(100000 + rng().below(900000)))
                .s("title", rng().pick(kTitles))
                .i("status", static_cast<std::int64_t>(rng().below(3)))
                .end();
        }
        r.end_array().end().done();
    }

    void outside(App app) {
        const auto roll = rng().below(100);
        if (roll < 18) {
            static constexpr const char* kPages[] = {"首页",     "课程表",   "我的",
                                                     "学习报告", "消息中心", "课程详情"};
            const bool enter = rng().permille(550);
            general(Feature::PageRouter, 0, enter ? 0 : 1);
            Obj a(e_.att);
            a.s("page", rng().pick(kPages));
            if (enter) {
                a.s("from", rng().pick(kPages));
            } else {
                a.i("stayMs", rng().range(800, 300000));
            }
            a.done();
        } else if (roll < 40) {
            static constexpr const char* kPaths[] = {
                "/v1/student/home/index",    "/v1/student/course/list", "/v1/student/message/unread",
                "/v1/student/homework/list", "/v1/mall/goods/list",     "/v1/student/calendar/month"};
            const bool ok = rng().permille(970);
            const bool slow = ok && rng().permille(25);
            scribe_.network(e_, "MainActivity", rng().pick(kPaths), ok, slow, true, "GET");
            Obj(e_.params).i("page", 1).i("size", 20).done();
            if (ok) {
                list_reply(e_.response, 1 + static_cast<int>(rng().below(5)));
            } else {
                scribe_.failure_reply(e_.response);
            }
        } else if (roll < 52) {
            general(Feature::Player, 1, 0);
            stats();
        } else if (roll < 64) {
            app_feature(app);
        } else if (roll < 72) {
            general(Feature::MallPay, rng().permille(700) ? 0 : 1, 0);
            mall();
        } else if (roll < 80) {
            const int ev = static_cast<int>(rng().below(3));
            general(Feature::Monitor, 0, ev + 1);
            Obj a(e_.att);
            if (ev == 0) {
                a.i("residentMB", rng().range(380, 900)).i("availableMB", rng().range(120, 600));
            } else if (ev == 1) {
                a.i("lagMs", rng().range(250, 2400)).s("scene", "home");
            } else {
                std::string id;
                append_hex(id, rng().next(), 16);
                a.s("reportId", id).s("type", ios() ? "EXC_BAD_ACCESS" : "java.lang.NullPointerException");
            }
            a.done();
            e_.att_key = "msg";
        } else if (roll < 85 && (feature_info(Feature::Network).apps & app_bit(app))) {
            general(Feature::Network, 0, 0);
            static constexpr const char* kNets[] = {"wifi", "4g", "5g", "none"};
            Obj(e_.att).s("from", rng().pick(kNets)).s("to", rng().pick(kNets)).done();
        } else if (roll < 90 && (feature_info(Feature::Download).apps & app_bit(app))) {
            const int ev = static_cast<int>(rng().below(3));
            general(Feature::Download, 0, ev);
            Obj(e_.att)
                .s("resource", "cw_" + std::to_string(800000 + rng().below(199999)))
                .i("bytes", rng().range(100000, 30000000))
                .done();
        } else if (roll < 95) {
            general(Feature::Push, 0, 1);
            std::string id;
            append_hex(id, rng().next(), 12);
            Obj(e_.att).s("msgId", id).s("target", "dorvane://course/list").done();
            e_.att_key = "message";
        } else {
            general(Feature::Login, 0, 4);
            Obj(e_.att).i("expiresIn", 604800).s("reason", "scheduled").done();
        }
        // Strell's older iOS modules log without a label.
        if (ios() && app == App::SL && rng().permille(40)) {
            e_.defect = kNoLabel;
        }
    }

    void mall() {
        static constexpr const char* kGoods[] = {"寒假数学培优班", "绘本月卡", "编程启蒙体验课",
                                                 "英语自然拼读礼包"};
        Obj(e_.att)
            .s("goodsId", "g_" + std::to_string(10000 + rng().below(89999)))
            .s("goodsName", rng().pick(kGoods))
            .i("price", rng().range(9, 1999) * 100)
            .done();
    }

    void app_feature(App app) {
        switch (app) {
            case App::DV:
            case App::SL:
                if (app == App::SL && rng().permille(400)) {
                    const int ev = static_cast<int>(rng().below(3));
                    general(Feature::WrongBook, 0, ev);
                    Obj(e_.att)
                        .s("subject", rng().permille(500) ? "数学" : "编程")
                        .i("count", rng().range(1, 40))
                        .done();
                } else {
                    const int ev = static_cast<int>(rng().below(4));
                    general(Feature::Homework, 0, ev);
                    Obj a(e_.att);
                    a.s("homeworkId", "hw_" + std::to_string(500000 + rng().below(99999)));
                    if (ev == 2) {
                        a.s("result", rng().permille(900) ? "ok" : "network_error");
                    } else if (ev == 3) {
                        a.i("size", rng().range(200000, 4000000)).i("costMs", rng().range(300, 6000));
                    }
                    a.done();
                    if (!ios() && ev == 2) {
                        e_.att_key = "result";
                    }
                }
                break;
            case App::BK: {
                static constexpr const char* kBooks[] = {"小熊的生日", "月亮的味道", "好饿的毛毛虫",
                                                         "夏洛的网", "猜猜我有多爱你"};
                const auto which = rng().below(3);
                if (which == 0) {
                    const int ev = static_cast<int>(rng().below(4));
                    general(Feature::PictureBook, 0, ev);
                    Obj(e_.att).s("bookName", rng().pick(kBooks)).i("page", rng().range(1, 24)).done();
                } else if (which == 1) {
                    const int ev = static_cast<int>(rng().below(3));
                    general(Feature::ReadEvaluate, 0, ev);
                    Obj a(e_.att);
                    a.s("bookName", rng().pick(kBooks));
                    if (ev == 2) {
                        a.i("score", rng().range(60, 100)).i("fluency", rng().range(60, 100));
                    }
                    a.done();
                } else {
                    const int ev = static_cast<int>(rng().below(3));
                    general(Feature::CheckIn, 0, ev);
                    Obj(e_.att).i("days", rng().range(1, 60)).s("bookName", rng().pick(kBooks)).done();
                }
                break;
            }
        }
    }

    const Plan& plan_;
    Scribe scribe_;
    Entry e_;
    int app_ = -1;
};

// ---------------------------------------------------------------------------
// The busy class's IRC records (--irc-records)

// Chat of the busy class: mostly Chinese, some lower-case ASCII.
// clang-format off
const char* const kBusyChat[] = {
    "老师好", "老师好！", "1111", "2222", "听懂了", "没听懂，能再讲一遍吗", "666", "老师声音有点小", "卡了",
    "哈哈哈", "我选B", "我选C", "答案是12", "老师我举手了", "好的", "收到", "太难了", "画面卡住了", "我会了！",
    "这道题我做对了", "老师讲得真好", "下课了吗", "今天的作业是什么", "我的麦克风没声音", "看不到课件", "已签到",
    "前排", "老师能慢一点吗", "抢到红包了！", "第二题怎么做", "a", "b", "ok", "hello", "bye bye",
    "thank you teacher"};
// clang-format on

// Lines with upper-case words, written now and then.
const char* const kLoudChat[] = {
    "OK",   "GOOD JOB",      "WOW 老师太厉害了", "YES!!!", "LOL", "I GOT IT", "老师 PPT 卡住了",
    "NICE", "OMG 抢到红包了"};
const char* const kTeacherLines[] = {
    "大家把答案打在公屏上", "好，我们来看下一题",     "请同学们打开课本第25页", "答对的同学扣1",
    "注意听讲，不要刷屏哦", "Good morning, everyone", "Read after me, please",  "休息两分钟"};
const char* const kNotices[] = {"老师已开启全员禁言", "老师已关闭全员禁言", "欢迎进入直播间",
                                "课堂即将开始，请做好准备", "老师开启了点赞"};
const char* const kSignals[] = {"teacher_praise", "mute_all_on", "mute_all_off",    "sign_in_start",
                                "rank_refresh",   "like_rain",   "courseware_sync", "mic_queue_update"};

// Streams the busy class's IRC records one at a time (a million of them
// cost no memory): chat of the classmates, the student and the teacher,
// teacher signals, notices, likes and connection records, spread over the
// whole class at ascending times. In every run of a hundred records exactly
// one holds kIrcSearchWord, in upper case now and then.
class IrcTraffic {
  public:
    IrcTraffic(const Plan& plan, std::uint64_t count, std::uint64_t seed)
        : plan_(plan),
          s_(plan.sessions[static_cast<std::size_t>(plan.irc_class)]),
          scribe_(plan, seed),
          count_(count) {
        // After the class's own connected record, before its disconnect.
        from_ = s_.start + 6 * kSecond;
        span_ = static_cast<std::uint64_t>(std::max<std::int64_t>(1, s_.end - kSecond - from_));
        advance();
    }

    bool done() const { return i_ >= count_; }
    std::int64_t next_time() const { return t_; }

    // Renders the next record into `out`.
    void make(std::string& out) {
        scribe_.begin(e_, s_.app, t_);
        if (i_ == word_at_) {
            search_word();
        } else {
            ordinary();
        }
        if (ios()) {
            render_ios(e_, out);
        } else {
            render_android(e_, out);
        }
        ++i_;
        advance();
    }

  private:
    SplitMix64& rng() { return scribe_.rng(); }
    bool ios() const { return plan_.plat == Plat::Ios; }

    void advance() {
        if (i_ >= count_) {
            return;
        }
        if (i_ % 100 == 0) {
            word_at_ = i_ + rng().below(100);
        }
        // Record i falls in [i, i + 1) of count equal parts of the span, so
        // the times never go back.
        t_ = from_ + static_cast<std::int64_t>((span_ * i_ + rng().below(span_)) / count_);
    }

    void room(int group, int event) {
        scribe_.general(e_, Feature::Irc, group, event);
        e_.live = s_.id;
        if (!ios()) {
            e_.label = Scribe::room_page(s_);
            e_.suspend = e_.fg ? 0 : 1;
            e_.logtype = "info";
        }
    }

    std::string msg_id() {
        std::string id;
        append_hex(id, rng().next(), 12);
        return id;
    }

    std::string classmate() { return "s_" + std::to_string(20230000 + rng().below(9999)); }
    std::string teacher() const { return "t_" + std::to_string(10000 + s_.teacher * 37); }

    const char* chat() { return rng().permille(25) ? rng().pick(kLoudChat) : rng().pick(kBusyChat); }

    // Attachments are written the ways the apps write them: on iOS now and
    // then as an object, on Android under the keys the apps use.
    void vary_attachment() {
        if (ios()) {
            e_.att_object = rng().permille(150);
        } else {
            const auto roll = rng().below(20);
            e_.att_key = roll < 17 ? "attachment" : roll < 19 ? "message" : "msg";
        }
    }

    void ordinary() {
        const auto roll = rng().below(1000);
        if (roll < 560) {
            room(1, 0);
            Obj(e_.att)
                .s("msgId", msg_id())
                .s("type", "chat")
                .s("from", classmate())
                .s("nick", rng().pick(kNicks))
                .s("content", chat())
                .i("ts", e_.t / 1000)
                .done();
        } else if (roll < 640) {
            room(1, 1);
            Obj(e_.att)
                .s("msgId", msg_id())
                .s("type", "chat")
                .s("content", chat())
                .i("ts", e_.t / 1000)
                .done();
        } else if (roll < 720) {
            room(1, 0);
            Obj(e_.att)
                .s("msgId", msg_id())
                .s("type", "130")
                .s("key", rng().pick(kSignals))
                .s("from", teacher())
                .i("ts", e_.t / 1000)
                .done();
        } else if (roll < 780) {
            room(1, 0);
            Obj(e_.att)
                .s("msgId", msg_id())
                .s("type", "chat")
                .s("from", teacher())
                .s("nick", kTeachers[s_.teacher])
                .s("content", rng().pick(kTeacherLines))
                .i("ts", e_.t / 1000)
                .done();
        } else if (roll < 830) {
            room(1, 0);
            Obj(e_.att).s("type", "system").s("content", rng().pick(kNotices)).i("ts", e_.t / 1000).done();
        } else if (roll < 900) {
            // The message as the SDK prints it, not as JSON.
            room(1, 0);
            e_.att = "recv #plan_" + s_.id + " ";
            e_.att += rng().pick(kNicks);
            e_.att += '(' + classmate() + "): ";
            e_.att += chat();
            return;
        } else if (roll < 960) {
            room(1, 0);
            const int n = static_cast<int>(rng().range(2, 4));
            Obj a(e_.att);
            a.s("type", "batch").i("count", n).open_array("msgs");
            for (int k = 0; k < n; ++k) {
                a.open_item().s("from", classmate()).s("content", chat()).end();
            }
            a.end_array().i("ts", e_.t / 1000).done();
        } else {
            room(1, 0);
            Obj(e_.att)
                .s("type", "like")
                .s("from", classmate())
                .i("count", rng().range(1, 20))
                .i("total", rng().range(100, 9000))
                .done();
        }
        vary_attachment();
    }

    void search_word() {
        const auto roll = rng().below(10);
        if (roll < 5) {
            room(0, 3);
            Obj(e_.att)
                .s("action", kIrcSearchWord)
                .i("retry", rng().range(1, 3))
                .i("delayMs", rng().range(500, 4000))
                .s("server",
                   rng().permille(500) ? "irc-bj-03.dorvane.com:8443" : "irc-bj-05.dorvane.com:8443")
                .s("channel", "plan_" + s_.id)
                .done();
        } else if (roll < 8) {
            room(1, 0);
            Obj(e_.att)
                .s("type", "system")
                .s("content", std::string("网络不稳定，已自动 ") + kIrcSearchWord + "，消息已同步")
                .i("ts", e_.t / 1000)
                .done();
        } else {
            room(1, 0);
            std::string loud = kIrcSearchWord;
            for (char& c : loud) {
                c = static_cast<char>(c - 'a' + 'A');
            }
            Obj(e_.att)
                .s("type", "system")
                .s("content", "IRC " + loud + " OK, RESYNC " + std::to_string(rng().range(3, 40)) + " MSGS")
                .i("ts", e_.t / 1000)
                .done();
        }
        vary_attachment();
    }

    const Plan& plan_;
    const Session& s_;
    Scribe scribe_;
    Entry e_;
    std::uint64_t count_;
    std::uint64_t i_ = 0;
    std::uint64_t word_at_ = 0;
    std::int64_t from_ = 0;
    std::uint64_t span_ = 1;
    std::int64_t t_ = 0;
};

// ---------------------------------------------------------------------------
// Output lines

class LineWriter {
  public:
    LineWriter(Plat plat, Sink& sink, std::uint64_t seed) : plat_(plat), sink_(sink), rng_(seed) {
        buf_.reserve(kChunk + (1u << 16));
    }

    void entry(std::string_view text, std::int64_t t) {
        if (pending_ > 0 && (pending_ >= target_ || t - first_t_ > 20 * kSecond)) {
            end_line();
        }
        if (pending_ == 0) {
            buf_ += plat_ == Plat::Android ? '{' : '[';
            target_ = static_cast<int>(plat_ == Plat::Android ? rng_.range(1, 6) : rng_.range(1, 8));
            first_t_ = t;
        } else {
            buf_ += ',';
        }
        ++pending_;
        ++entries_;
        if (plat_ == Plat::Android) {
            buf_ += "\"s_l";
            append_int(buf_, pending_);
            buf_ += "\":\"";
            buf_ += text;
            buf_ += '"';
        } else {
            buf_ += text;
        }
        drain(false);
    }

    void line(std::string_view text) {
        end_line();
        buf_ += text;
        buf_ += '\n';
        ++lines_;
        drain(false);
    }

    void finish() {
        end_line();
        drain(true);
    }

    std::uint64_t bytes() const { return flushed_ + buf_.size(); }
    std::uint64_t lines() const { return lines_; }
    std::uint64_t entries() const { return entries_; }

    // Bytes a line adds around one entry, on average.
    std::uint64_t overhead() const { return plat_ == Plat::Android ? 12 : 2; }

  private:
    static constexpr std::size_t kChunk = 4u << 20;

    void end_line() {
        if (pending_ == 0) {
            return;
        }
        buf_ += plat_ == Plat::Android ? "}\n" : "]\n";
        pending_ = 0;
        ++lines_;
    }

    void drain(bool all) {
        if (all ? !buf_.empty() : buf_.size() >= kChunk) {
            sink_.write(buf_);
            flushed_ += buf_.size();
            buf_.clear();
        }
    }

    Plat plat_;
    Sink& sink_;
    SplitMix64 rng_;
    std::string buf_;
    std::uint64_t flushed_ = 0;
    std::uint64_t lines_ = 0;
    std::uint64_t entries_ = 0;
    int pending_ = 0;
    int target_ = 1;
    std::int64_t first_t_ = 0;
};

std::uint64_t core_bytes(const std::vector<Item>& items, std::uint64_t overhead) {
    std::uint64_t n = 0;
    for (const auto& it : items) {
        n += it.text.size() + (it.whole_line ? 1 : overhead);
    }
    return n;
}

}  // namespace

GenResult generate_log(const GenOptions& opt, Sink& sink) {
    const std::uint64_t target = std::max<std::uint64_t>(opt.size, 1);
    const int per_app = target < (300u << 10) ? 1 : target < (1536u << 10) ? 2 : target < (24u << 20) ? 3 : 4;
    const std::uint64_t overhead = opt.plat == Plat::Android ? 12 : 2;
    const std::uint64_t core_seed = opt.seed ^ hash_text("core") ^ static_cast<std::uint64_t>(opt.plat);

    // Plan the day; shorten the classes until the planned records leave room
    // for everyday chatter. The busy class's IRC traffic (--irc-records) is
    // not counted here: it comes on top of the wanted size.
    int scale = 1000;
    std::uint64_t class_own = 0;  // IRC records the busy class writes in any case
    auto build_core = [&](const Plan& p) {
        CoreBuilder builder(p, core_seed, target);
        std::vector<Item> items = builder.build();
        class_own = builder.class_irc();
        return items;
    };
    Plan plan = build_plan(opt, per_app, scale);
    std::vector<Item> core = build_core(plan);
    for (int round = 0; round < 6; ++round) {
        const std::uint64_t bytes = core_bytes(core, overhead);
        if (bytes * 10 <= target * 7 || scale <= 60) {
            break;
        }
        scale = static_cast<int>(std::max<std::uint64_t>(60, scale * target * 6 / 10 / bytes));
        plan = build_plan(opt, per_app, scale);
        core = build_core(plan);
    }
    std::optional<IrcTraffic> traffic;
    if (plan.irc_class >= 0) {
        if (class_own > opt.irc_records) {
            throw std::runtime_error("the busy class writes " + std::to_string(class_own) +
                                     " IRC records of its own, more than the " +
                                     std::to_string(opt.irc_records) + " asked for");
        }
        traffic.emplace(plan, opt.irc_records - class_own,
                        opt.seed ^ hash_text("irc-traffic") ^ static_cast<std::uint64_t>(opt.plat));
    }

    LineWriter writer(opt.plat, sink, opt.seed ^ hash_text("lines"));
    Filler filler(plan, opt.seed ^ hash_text("filler") ^ static_cast<std::uint64_t>(opt.plat));

    std::int64_t fill_from = plan.apps[0].open;
    std::int64_t fill_to = plan.apps[0].close;
    for (const auto& d : plan.apps) {
        fill_from = std::min(fill_from, d.open);
        fill_to = std::max(fill_to, d.close);
    }
    fill_from += 2 * kMinute;
    fill_to -= 2 * kMinute;

    std::uint64_t core_left = core_bytes(core, overhead);
    std::uint64_t traffic_bytes = 0;  // written by `traffic`, left out of the size
    std::uint64_t filler_bytes = 0;
    std::uint64_t filler_count = 0;
    SplitMix64 gap_rng(opt.seed ^ hash_text("gaps"));
    std::int64_t tf = fill_from;
    bool filling = writer.bytes() + core_left < target;
    std::string scratch;
    std::size_t ci = 0;

    while (true) {
        if (traffic && !traffic->done()) {
            const std::int64_t t = traffic->next_time();
            if ((!filling || t <= tf) && (ci == core.size() || t < core[ci].t)) {
                scratch.clear();
                traffic->make(scratch);
                const std::uint64_t before = writer.bytes();
                writer.entry(scratch, t);
                traffic_bytes += writer.bytes() - before;
                continue;
            }
        }
        const bool take_filler = filling && (ci == core.size() || tf < core[ci].t);
        if (take_filler) {
            scratch.clear();
            if (filler.make(tf, scratch)) {
                writer.entry(scratch, tf);
                filler_bytes += scratch.size() + overhead;
                ++filler_count;
            }
            const std::uint64_t written = writer.bytes() + core_left;
            const std::uint64_t used = written > traffic_bytes ? written - traffic_bytes : 0;
            if (used >= target || tf >= fill_to) {
                filling = false;
                continue;
            }
            const std::uint64_t avg = filler_count ? filler_bytes / filler_count : 480;
            const std::uint64_t left = (target - used) / std::max<std::uint64_t>(avg, 1) + 1;
            const auto span = static_cast<std::uint64_t>(fill_to - tf);
            const std::uint64_t gap = span / left;
            // Jitter between half and one and a half of the mean gap.
            const std::uint64_t step = gap / 2 + gap_rng.below(gap + 1);
            tf += static_cast<std::int64_t>(std::max<std::uint64_t>(step, gap ? 1 : 0));
            if (gap == 0 && (filler_count & 7) == 0) {
                ++tf;
            }
            continue;
        }
        if (ci == core.size()) {
            break;  // `traffic` is done too: with no core record left it is never passed over
        }
        const Item& it = core[ci++];
        if (it.whole_line) {
            writer.line(it.text);
            core_left -= std::min<std::uint64_t>(core_left, it.text.size() + 1);
        } else {
            writer.entry(it.text, it.t);
            core_left -= std::min<std::uint64_t>(core_left, it.text.size() + overhead);
        }
    }
    writer.finish();

    GenResult result;
    result.bytes = writer.bytes();
    result.lines = writer.lines();
    result.entries = writer.entries();
    for (const auto& s : plan.sessions) {
        SessionSummary sum;
        sum.app = s.app;
        sum.plan_id = s.id;
        sum.pattern = s.pattern;
        sum.playback = s.playback;
        sum.rtc = s.rtc();
        sum.start = s.start;
        sum.end = s.end;
        sum.heartbeats = static_cast<int>((s.end - s.start - 1) / (30 * kSecond));
        sum.interactions = static_cast<int>(s.inter.size());
        if (plan.is_irc_class(s)) {
            sum.irc_records = opt.irc_records;
        }
        result.sessions.push_back(sum);
    }
    std::sort(result.sessions.begin(), result.sessions.end(),
              [](const SessionSummary& x, const SessionSummary& y) { return x.start < y.start; });
    return result;
}

std::string rtc_engine_log(const GenOptions& opt, const GenResult& day) {
    SplitMix64 rng(opt.seed ^ hash_text("rtc-engine") ^ static_cast<std::uint64_t>(opt.plat));
    std::string out;
    const char* os = opt.plat == Plat::Ios ? "iOS" : "Android";
    auto line = [&](std::int64_t t, char level, const char* tag, std::string_view msg) {
        out += '[';
        append_datetime(out, t);
        out.resize(out.size() - 8);
        append_clock_ms(out, t);
        out += "][";
        out += level;
        out += "][";
        out += tag;
        out += "] ";
        out += msg;
        out += '\n';
    };
    for (const auto& s : day.sessions) {
        if (!s.rtc) {
            continue;
        }
        std::int64_t t = s.start + 2100;
        std::string msg = "RtcEngine create, sdk=4.2.6 build=1143 os=";
        msg += os;
        msg += " uid=";
        msg += opt.user;
        line(t, 'I', "RtcEngine", msg);
        line(t + 40, 'I', "RtcEngine", "setChannelProfile LIVE_BROADCASTING, setClientRole AUDIENCE");
        line(t + 90, 'I', "RtcEngine", "joinChannel channel=plan_" + s.plan_id);
        line(t + 600, 'I', "RtcEngine",
             "onJoinChannelSuccess elapsed=" + std::to_string(rng.range(300, 1200)) + "ms");
        for (std::int64_t q = s.start + kMinute; q < s.end;
             q += 2 * kSecond * static_cast<std::int64_t>(rng.range(5, 15))) {
            // One draw per statement: the order of operands of + is unspecified.
            std::string stats = "onRtcStats rtt=";
            append_int(stats, rng.range(18, 260));
            stats += " rxKBitRate=";
            append_int(stats, rng.range(400, 1800));
            stats += " txKBitRate=";
            append_int(stats, rng.range(20, 60));
            stats += " lastmileDelay=";
            append_int(stats, rng.range(5, 90));
            stats += " cpuApp=";
            append_int(stats, rng.range(5, 40));
            stats += '%';
            line(q, 'D', "RtcStats", stats);
            if (rng.permille(40)) {
                line(q + 300, 'W', "RtcNetwork",
                     "onNetworkQuality rx=" + std::to_string(rng.range(4, 6)) + " (poor)");
            }
        }
        line(s.end - 500, 'I', "RtcEngine", "leaveChannel");
        line(s.end - 420, 'I', "RtcEngine",
             "onLeaveChannel duration=" + std::to_string((s.end - s.start) / 1000) + "s");
    }
    if (out.empty()) {
        line(day.sessions.empty() ? 0 : day.sessions.front().start, 'I', "RtcEngine",
             "no RTC channel joined today");
    }
    return out;
}

}  // namespace pellomar::samplegen
