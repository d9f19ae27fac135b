// The plan of a generated day: opening hours, classes with their
// interactions and background periods, devices, log sessions and the logins
// of other accounts, all drawn from the seed.

#include "day_plan.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace pellomar::samplegen {
namespace {

// Turns the options into a Plan by taking draws from one SplitMix64 stream that the helpers share
// by reference, so adding, removing or reordering a draw changes whatever is drawn after it.
// build_plan lays out the classes first, filling each with interactions and background spans, and
// lists them per app. Devices, launches and foreign accounts follow, because their times are
// fitted around those class lists. The trimming for the busy chat comes last and draws nothing.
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
// Rows are read by app_index, and rows 0 and 1 also directly as DV and SL, so they must keep that
// order. Element 0 of each pair is the day's first version, element 1 the one after a device
// change or update.
const AppVersions kVersions[kAppCount] = {
    {{"7.12.0", "7.12.1"}, {"7.12.0.1203", "7.12.1.1210"}, {"6.18.0", "6.18.2"}},
    {{"5.3.0", "5.3.2"}, {"5.3.0.88", "5.3.2.95"}, {"4.9.0", "4.9.2"}},
    {{"3.8.4", "3.8.5"}, {"3.8.4.402", "3.8.5.410"}, {"2.7.3", "2.7.5"}},
};

// Keeps the first four characters of the user and draws four new digits; a user shorter than four
// characters gets a fixed prefix instead.
std::string other_user(const std::string& user, SplitMix64& rng) {
    std::string s = user.size() >= 4 ? user.substr(0, 4) : std::string("2023");
    for (int i = 0; i < 4; ++i) {
        s += static_cast<char>('0' + rng.below(10));
    }
    // The draw can hit the user's own number, and a foreign span would then not be foreign.
    // Changing the last digit always makes it differ: a final 9 becomes 0, a final 4 becomes 5.
    if (s == user) {
        s.back() = s.back() == '9' ? '0' : static_cast<char>(s.back() + 1);
    }
    return s;
}

// Gives nullptr for an unknown folder. plan_interactions dereferences the result later without a
// check, so each name in its kMust must match a folder in kKinds exactly.
const InteractKind* find_kind(std::string_view folder) {
    for (const auto& k : kKinds) {
        if (folder == k.folder) {
            return &k;
        }
    }
    return nullptr;
}

}  // namespace

std::string make_sessid(Plat plat, SplitMix64& rng) {
    std::string s;
    if (plat == Plat::Ios) {
        append_hex(s, rng.next(), 8, true);
        s += '-';
        append_hex(s, rng.next(), 4, true);
        s += '-';
        // Fixes the leading hex digit at 4, the version digit of a random UUID, and leaves 12
        // random bits.
        append_hex(s, 0x4000 | (rng.next() & 0x0FFF), 4, true);
        s += '-';
        // Sets the top two bits to 10, the UUID variant, so this group starts with 8, 9, A or B.
        append_hex(s, 0x8000 | (rng.next() & 0x3FFF), 4, true);
        s += '-';
        append_hex(s, rng.next(), 12, true);
    } else {
        append_hex(s, rng.next(), 16);
        append_hex(s, rng.next(), 16);
    }
    return s;
}

// The 16 random digits keep IDs apart that fall in the same second. For t = 1700000000000 the
// leading digits are those of 1700000000, hex 6553F100.
std::string object_id(std::int64_t t, SplitMix64& rng) {
    std::string s;
    append_hex(s, static_cast<std::uint64_t>(t / 1000), 8);
    append_hex(s, rng.next(), 16);
    return s;
}

// Both loops must skip the same kinds, or the roll no longer fits the total. With weights 5, 3 and
// 2, a roll of 6 passes the first kind, becomes 1 and picks the second.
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

namespace {

// Leaves the first three and last two minutes of the class free. A class at the six-minute minimum
// has under two minutes left between them, even with its extra seconds, and gets no interactions.
void plan_interactions(Session& s, int serial, SplitMix64& rng) {
    const std::int64_t from = s.start + 3 * kMinute;
    const std::int64_t to = s.end - 2 * kMinute;
    if (to - from < 2 * kMinute) {
        return;
    }
    const std::int64_t minutes = (to - from) / kMinute;
    // One interaction for every three minutes, from 1 to 20: a 50-minute window gives 16.
    int count = static_cast<int>(std::clamp<std::int64_t>(minutes / 3, 1, 20));
    // Make sure the three kinds with explicit ends show up during the day.
    static constexpr const char* kMust[] = {"红包", "单人上台", "语音连麦"};
    std::vector<const InteractKind*> kinds;
    for (int i = 0; i < 3 && static_cast<int>(kinds.size()) < count; ++i) {
        // Starting at the class's serial number rotates the list, so that short classes with room
        // for one or two kinds still cover all three between them. Serial 1 with a count of 2
        // takes the second and third.
        kinds.push_back(find_kind(kMust[(serial + i) % 3]));
    }
    while (static_cast<int>(kinds.size()) < count) {
        kinds.push_back(pick_kind(s.app, rng));
    }
    // Shuffles the kinds, as the required ones would otherwise always open the class.
    for (std::size_t i = kinds.size(); i > 1; --i) {
        std::swap(kinds[i - 1], kinds[rng.below(i)]);
    }
    const std::int64_t slot = (to - from) / count;
    for (int i = 0; i < count; ++i) {
        Interaction in;
        in.kind = kinds[static_cast<std::size_t>(i)];
        // A start in the first quarter of the slot plus a length of at most three fifths ends by
        // 85% of the slot. The interactions therefore never overlap and stay sorted by time, which
        // choose_irc_class relies on when it drops the last ones.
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

// Classes under 8 minutes get no background span, even when one is guaranteed. From 15 minutes on,
// up to two are drawn, and the guarantee only raises a draw of 0 to 1.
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
    // Keeps two minutes clear at both ends and gives each span its own part. A 30-minute class
    // with two spans has parts of 13 minutes, starting at minutes 2 and 15.
    const std::int64_t part = (length - 4 * kMinute) / n;
    for (int i = 0; i < n; ++i) {
        const std::int64_t base = s.start + 2 * kMinute + i * part;
        const std::int64_t from = base + rng.range(0, part / 3);
        // Ending at least a minute before the part does keeps a foreground gap between two spans.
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
        // A kind whose closing text is empty writes only its opening message. A class with a
        // reconnect and four interactions, one of them without a close, counts 6 + 7 = 13.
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
    // Interactions go before the reconnect. With 5 wanted and 10 planned (a reconnect and two
    // interactions of two messages), the count falls to 8, then 6, and dropping the reconnect
    // leaves 3.
    while (own_irc_records(s) > irc_records && !s.inter.empty()) {
        s.inter.pop_back();
    }
    if (own_irc_records(s) > irc_records) {
        s.irc_reconnect = false;
    }
}

}  // namespace

// per_app must be at least 1, since the day's span is divided by the number of classes.
Plan build_plan(const GenOptions& opt, int per_app, int scale_permille) {
    // The platform constant gives Android and iOS different days for the same seed.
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
    // Shuffling a list that holds each app per_app times mixes the order but keeps the number of
    // classes per app exact.
    for (std::size_t i = order.size(); i > 1; --i) {
        std::swap(order[i - 1], order[rng.below(i)]);
    }
    static constexpr int kLivePatterns[] = {15, 1, 11, 35, 6, 38, 7};
    static constexpr int kPlaybackPatterns[] = {40, 22, 15, 6};
    // A random starting point in each pattern cycle. With a live shift of 5, the third live class
    // takes entry (2 + 5) % 7 = 0, pattern 15.
    const auto live_shift = rng.below(7);
    const auto playback_shift = rng.below(4);
    int live_count = 0;
    int playback_count = 0;
    std::array<int, kAppCount> per_app_count{};
    const std::int64_t span_from = clock_at(m0, 8, 20);
    const std::int64_t span_to = clock_at(m0, 21, 50);
    // The span is 810 minutes, so 12 classes get slots of 67.5 minutes.
    const std::int64_t slot = (span_to - span_from) / total;
    for (int i = 0; i < total; ++i) {
        Session s;
        s.app = order[static_cast<std::size_t>(i)];
        const int k = per_app_count[static_cast<std::size_t>(app_index(s.app))]++;
        // The second, fifth, eighth class of an app and so on are playbacks; the first is always
        // live.
        s.playback = k % 3 == 1;
        // Class time on a 10-minute grid.
        std::int64_t class_start = span_from + i * slot + 8 * kMinute + rng.range(0, 10) * kMinute;
        // Rounds up, counted from local midnight: 08:31 becomes 08:40, while 08:30 stays.
        class_start = (class_start - m0 + 10 * kMinute - 1) / (10 * kMinute) * (10 * kMinute) + m0;
        // The user comes in 40 seconds to 8 minutes ahead of the class time.
        s.start = class_start - rng.range(40, 480) * kSecond;
        const std::int64_t base = s.playback ? rng.range(25, 55) * kMinute : rng.range(55, 90) * kMinute;
        std::int64_t length = base * scale_permille / 1000;
        // The inner max keeps the upper bound from falling below the lower one when slots are
        // short, which std::clamp does not allow. A slot of 67.5 minutes caps the length at 55.5.
        length = std::clamp<std::int64_t>(length, 6 * kMinute,
                                          std::max<std::int64_t>(6 * kMinute, slot - 12 * kMinute));
        s.start += rng.range(0, 999);
        s.end = s.start + length + rng.range(0, 59) * kSecond;
        if (s.playback) {
            // A playback shows the schedule of an evening class one to six days back, while start
            // and end remain the time of watching.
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
        // Set after the collision check above, so that id and num stay the same number.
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
        // Must run before the devices and accounts are planned: free_time sees classes only
        // through these lists, and with empty ones it would accept any moment.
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
        // free_time moves the change out of DV's classes: if one ends at 15:00, a draw of 14:50
        // becomes 15:03, provided no other class is near.
        second.from = plan.free_time(App::DV, clock_at(m0, 14, 30) + rng.range(0, 60) * kMinute, 5 * kMinute);
        plan.apps[0].devices.push_back(second);
    }
    {
        // Copying the first device keeps model and system version, so only the app's version
        // changes.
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
        // Starts at 1 because the first device is covered by the launch before opening. Each later
        // device gets its own sessid from the moment it takes over.
        for (std::size_t i = 1; i < d.devices.size(); ++i) {
            d.launches.push_back({d.devices[i].from, make_sessid(opt.plat, rng)});
        }
        for (const int i : d.sessions) {
            if (rng.permille(500)) {
                d.launches.push_back({plan.sessions[static_cast<std::size_t>(i)].start - 20 * kSecond,
                                      make_sessid(opt.plat, rng)});
            }
        }
        // sessid_at takes the last entry in list order that is not after t, so the list must be
        // sorted. Class launches are appended after the device ones and would otherwise hide them:
        // at 15:00 a 09:10 launch would win over one at 14:40.
        std::sort(d.launches.begin(), d.launches.end(),
                  [](const Launch& x, const Launch& y) { return x.t < y.t; });
    }

    // Other accounts on the same device: a stale login before the first
    // login of the morning, and a sibling who borrows DV around noon.
    {
        AppDay& d = plan.apps[0];
        // This span ends a minute before opening, and user_at excludes the end, so the day itself
        // opens under the plan's user.
        d.foreign.push_back({d.open - 5 * kMinute, d.open - 1 * kMinute, other_user(opt.user, rng)});
        const std::int64_t length = rng.range(10, 16) * kMinute;
        const std::int64_t from =
            plan.free_time(App::DV, clock_at(m0, 11, 50) + rng.range(0, 30) * kMinute, length);
        d.foreign.push_back({from, from + length, other_user(opt.user, rng)});
    }
    // Needs the per-app lists and takes no draws, so the number of IRC records asked for leaves
    // the rest of the plan unchanged.
    choose_irc_class(plan, opt.irc_records);
    return plan;
}

}  // namespace pellomar::samplegen
