#pragma once

// What the session analyses find in a session's records: a short list of
// findings with their times, each pointing at a record.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/log_item_entity.h"

namespace pellomar {

// The kinds of finding, in the order the diagnosis line counts them.
enum class FindingKind : std::uint8_t {
    newLogSession,  // the client's log session changed: a restart or a new login
    background,     // the app stayed in the background
    heartSilence,   // no heartbeat report for a while
    heartFailures,  // heartbeat reports failed in a row
    deviceChange,   // the device changed
    logGap,         // no record at all for a while during the class
    ircReconnect,   // the IRC connection was attempted again
};
inline constexpr std::array<FindingKind, 7> kFindingKinds = {
    FindingKind::newLogSession, FindingKind::background,   FindingKind::heartSilence,
    FindingKind::heartFailures, FindingKind::deviceChange, FindingKind::logGap,
    FindingKind::ircReconnect};

enum class FindingSeverity : std::uint8_t { alert, warning, note };

// The stable English key of a kind ("newLogSession") and of a severity
// ("alert"): what the command line writes and scripts read.
std::string_view findingKindKey(FindingKind kind);
std::string_view findingSeverityKey(FindingSeverity severity);
// The short label of a kind on the session card ("心跳静默").
std::string_view findingKindLabel(FindingKind kind);

struct Finding {
    FindingKind kind = FindingKind::newLogSession;
    FindingSeverity severity = FindingSeverity::note;
    std::int64_t start = 0;           // ms since the epoch
    std::optional<std::int64_t> end;  // ms; none for a moment
    int count = 1;
    std::string text;   // what the views show
    LogItemPtr record;  // the record it points at
    // Warnings and alerts are what an engineer is told about; notes are
    // listed on the diagnosis page only.
    bool reported() const { return severity != FindingSeverity::note; }
};
using FindingList = std::vector<Finding>;

}  // namespace pellomar
