// Synthetic client diagnostic logs for one user and day.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.hpp"

namespace pellomar::samplegen {

struct GenOptions {
    Plat plat = Plat::Android;
    std::uint64_t seed = 1;
    std::uint64_t size = 1u << 20;  // wanted size of the text in bytes
    std::string user = "20231234";
    int year = 2024;
    int month = 3;
    int day = 15;
    // When not 0: DV's first class of the day (always a live class) gets a
    // busy chat, so that its "IRC" folder holds exactly this many records.
    // These records come on top of `size`, which still sizes the rest of the
    // day. At least kMinIrcRecords.
    std::uint64_t irc_records = 0;
    // iOS only: one more DV class, the planted session, written on lines of
    // its own beside the rest of the day, which stays as it is byte for byte
    // (see planted_session.cpp).
    bool planted_session = false;
};

// The fewest records the busy class keeps in its "IRC" folder: connecting,
// connected and the disconnect on leaving.
inline constexpr std::uint64_t kMinIrcRecords = 3;
inline constexpr std::uint64_t kMaxIrcRecords = 20'000'000;
// The word written into about one in a hundred of the busy class's IRC
// records (sometimes in upper case), for trying the search.
inline constexpr const char* kIrcSearchWord = "reconnect";

struct SessionSummary {
    App app = App::DV;
    std::string plan_id;
    int pattern = 0;
    bool playback = false;
    bool rtc = false;
    std::int64_t start = 0;  // epoch ms, the student enters the room
    std::int64_t end = 0;    // epoch ms, the student leaves
    int heartbeats = 0;
    int interactions = 0;
    std::uint64_t irc_records = 0;  // records of its "IRC" folder; only set for the busy class
};

// A finding of the planted session as the session findings give it.
struct PlantedFinding {
    std::string kind;      // newLogSession, background, heartSilence, ...
    std::string severity;  // note, warning, alert
    std::int64_t start = 0;
    std::optional<std::int64_t> end;
    int count = 1;
    std::string text;
};

struct GenResult {
    std::uint64_t bytes = 0;
    std::uint64_t lines = 0;
    std::uint64_t entries = 0;
    std::vector<SessionSummary> sessions;          // the planted session among them
    std::string planted_plan_id;                   // empty without a planted session
    std::vector<PlantedFinding> planted_findings;  // by start
};

// Receives the generated text in pieces, in order.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void write(std::string_view chunk) = 0;
};

class StringSink final : public Sink {
  public:
    void write(std::string_view chunk) override { text.append(chunk); }
    std::string text;
};

// Writes the log text of `opt` to `sink`. Deterministic: the same options
// give the same bytes.
GenResult generate_log(const GenOptions& opt, Sink& sink);

// The RTC engine's own text log for the sessions of a generated day.
std::string rtc_engine_log(const GenOptions& opt, const GenResult& day);

}  // namespace pellomar::samplegen
