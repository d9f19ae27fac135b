// The plan of a generated day (internal to the sample generator): the apps'
// opening hours, devices, log sessions and other accounts, and the live
// classes with their interactions and background periods.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog.hpp"
#include "log_gen.hpp"
#include "rng.hpp"
#include "text.hpp"

namespace pellomar::samplegen {

constexpr std::int64_t clock_at(std::int64_t midnight, int hour, int minute) {
    return midnight + hour * kHour + minute * kMinute;
}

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

// The people of the classes, named in class records, everyday chatter and
// the busy chat: teachers (by Session::teacher) and classmates' nicknames.
inline constexpr const char* kTeachers[] = {"王晓峰", "李静", "张敏", "刘洋", "陈晨", "赵磊", "周芳", "吴桐"};
inline constexpr const char* kNicks[] = {"小雨", "乐乐", "朵朵", "豆豆", "Tony",
                                         "安安", "星星", "果果", "小宇", "甜甜"};

// A log session ID (the records' "sessid") as the client on `plat` makes it.
std::string make_sessid(Plat plat, SplitMix64& rng);

// An object ID whose first 8 hex digits are the seconds of `t`.
std::string object_id(std::int64_t t, SplitMix64& rng);

// An interaction kind that `app` has, drawn by the kinds' weights.
const InteractKind* pick_kind(App app, SplitMix64& rng);

// Plans the day of `opt`: `per_app` classes per app, their lengths scaled by
// scale_permille / 1000, and the class with the busy chat when asked for.
Plan build_plan(const GenOptions& opt, int per_app, int scale_permille);

}  // namespace pellomar::samplegen
