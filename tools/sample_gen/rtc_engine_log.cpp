// The RTC engine's own text log of a generated day, for the RTC archives.

#include <string>
#include <string_view>

#include "log_gen.hpp"
#include "rng.hpp"
#include "text.hpp"

namespace pellomar::samplegen {

// Builds the text from `day.sessions` in their order, with a random stream of its own salted by a
// name and the platform. The same options and day therefore give the same text, and draws made
// here don't shift those of other generators.
std::string rtc_engine_log(const GenOptions& opt, const GenResult& day) {
    SplitMix64 rng(opt.seed ^ hash_text("rtc-engine") ^ static_cast<std::uint64_t>(opt.plat));
    std::string out;
    const char* os = opt.plat == Plat::Ios ? "iOS" : "Android";
    // Joins date and millisecond clock by cutting the last eight characters, "HH:mm:ss", off what
    // append_datetime wrote: "2024-03-15 20:00:02" becomes "2024-03-15 " and then "2024-03-15
    // 20:00:02.100".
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
        // Each step is 2 s times 5 to 15, so 10 to 30 s. A session of one minute or less gets no
        // statistics at all.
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
            // A 4% chance. The quality value is drawn only on a hit, so a hit also shifts all
            // later draws.
            if (rng.permille(40)) {
                line(q + 300, 'W', "RtcNetwork",
                     "onNetworkQuality rx=" + std::to_string(rng.range(4, 6)) + " (poor)");
            }
        }
        line(s.end - 500, 'I', "RtcEngine", "leaveChannel");
        line(s.end - 420, 'I', "RtcEngine",
             "onLeaveChannel duration=" + std::to_string((s.end - s.start) / 1000) + "s");
    }
    // Keeps the text from being empty when no session used RTC. Without any session the stamp is
    // time 0, which prints as 1970-01-01 08:00:00.000.
    if (out.empty()) {
        line(day.sessions.empty() ? 0 : day.sessions.front().start, 'I', "RtcEngine",
             "no RTC channel joined today");
    }
    return out;
}

}  // namespace pellomar::samplegen
