// Synthetic client diagnostic logs.
//
// A day is planned first (devices, logins, live-class sessions with their
// interactions and background periods), then the "core" records of the plan
// are rendered and sorted by time, and finally the text is streamed out:
// core records interleaved with everyday background chatter ("filler") whose
// density is chosen so that the text reaches the wanted size. With
// --irc-records one class also gets a busy chat, streamed in on top of the
// wanted size; with a planted session (a day of the bundle) its records go on
// lines of their own, also on top of it.
//
// The plan is made in day_plan.cpp; the planned records in day_records.cpp,
// class_room.cpp, class_requests.cpp and damaged_records.cpp; the chatter in
// filler.cpp and filler_outside.cpp; the busy chat in irc_traffic.cpp; the
// planted session in planted_session.cpp. An entry is written by
// android_entry.cpp or ios_entry.cpp. This file sizes the day and streams
// the records out as lines.

#include "log_gen.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core_records.hpp"
#include "day_plan.hpp"
#include "filler.hpp"
#include "irc_traffic.hpp"
#include "planted_session.hpp"
#include "rng.hpp"
#include "text.hpp"

namespace pellomar::samplegen {
namespace {

static_assert(static_cast<int>(Feature::Count) == sizeof kFeatures / sizeof kFeatures[0]);

// ---------------------------------------------------------------------------
// Output lines

class LineWriter {
  public:
    LineWriter(Plat plat, Sink& sink, std::uint64_t seed) : plat_(plat), sink_(sink), rng_(seed) {
        buf_.reserve(kChunk + (1u << 16));
    }

    // Records written on lines of their own (the planted session's), sorted
    // by time. Each goes in before the first line that starts later, so the
    // other lines stay as they are; they are left out of bytes().
    void set_apart(std::vector<Item> items) {
        apart_ = std::move(items);
        next_apart_ = 0;
    }

    void entry(std::string_view text, std::int64_t t) {
        if (pending_ > 0 && (pending_ >= target_ || t - first_t_ > 20 * kSecond)) {
            end_line();
        }
        if (pending_ == 0) {
            put_apart(t);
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

    void line(std::string_view text, std::int64_t t) {
        end_line();
        put_apart(t);
        buf_ += text;
        buf_ += '\n';
        ++lines_;
        drain(false);
    }

    void finish() {
        end_line();
        put_apart(std::numeric_limits<std::int64_t>::max());
        drain(true);
    }

    // Bytes written, the records set apart not counted; and all of them.
    std::uint64_t bytes() const { return flushed_ + buf_.size() - apart_bytes_; }
    std::uint64_t total_bytes() const { return flushed_ + buf_.size(); }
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

    // The records set apart up to t, on lines of up to four entries within 20 s.
    void put_apart(std::int64_t t) {
        const std::uint64_t before = buf_.size();
        while (next_apart_ < apart_.size() && apart_[next_apart_].t <= t) {
            const std::int64_t first = apart_[next_apart_].t;
            buf_ += plat_ == Plat::Android ? '{' : '[';
            int n = 0;
            while (n < 4 && next_apart_ < apart_.size() && apart_[next_apart_].t <= t &&
                   apart_[next_apart_].t - first <= 20 * kSecond) {
                if (n > 0) {
                    buf_ += ',';
                }
                ++n;
                ++entries_;
                if (plat_ == Plat::Android) {
                    buf_ += "\"s_l";
                    append_int(buf_, n);
                    buf_ += "\":\"";
                    buf_ += apart_[next_apart_].text;
                    buf_ += '"';
                } else {
                    buf_ += apart_[next_apart_].text;
                }
                ++next_apart_;
            }
            buf_ += plat_ == Plat::Android ? "}\n" : "]\n";
            ++lines_;
        }
        apart_bytes_ += buf_.size() - before;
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
    std::vector<Item> apart_;
    std::size_t next_apart_ = 0;
    std::uint64_t apart_bytes_ = 0;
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
    std::optional<PlantedSession> planted;
    if (opt.planted_session) {
        planted = plant_session(plan, opt.seed ^ hash_text("planted") ^ static_cast<std::uint64_t>(opt.plat));
        writer.set_apart(std::move(planted->items));
    }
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
            writer.line(it.text, it.t);
            core_left -= std::min<std::uint64_t>(core_left, it.text.size() + 1);
        } else {
            writer.entry(it.text, it.t);
            core_left -= std::min<std::uint64_t>(core_left, it.text.size() + overhead);
        }
    }
    writer.finish();

    GenResult result;
    result.bytes = writer.total_bytes();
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
    if (planted) {
        result.sessions.push_back(planted->summary);
        result.planted_plan_id = planted->summary.plan_id;
        result.planted_findings = std::move(planted->findings);
    }
    std::sort(result.sessions.begin(), result.sessions.end(),
              [](const SessionSummary& x, const SessionSummary& y) { return x.start < y.start; });
    return result;
}

}  // namespace pellomar::samplegen
