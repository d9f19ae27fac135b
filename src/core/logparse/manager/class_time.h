#pragma once

// A session's class time, read from its pattern text ("时间: MM/dd HH:mm-HH:mm").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

// A session's class time, in milliseconds since the epoch.
struct ClassTime {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool operator==(const ClassTime&) const = default;
};

// Reads "时间: MM/dd HH:mm-HH:mm" from a pattern text (a line of it) as local
// time. The text has no year: it is the one that puts the class start nearest
// to `nearMillis` (a class on 12/31 seen in records of 01/01 lies in the year
// before). A class whose end is earlier in the day than its start ends the
// next day. Nothing for a text without the line, with a date or time that
// does not exist, or with a class that ends when it starts.
std::optional<ClassTime> parseClassTime(std::string_view patternText, std::int64_t nearMillis);

// A recording position "HH:MM:SS" (hours may pass 99) in seconds.
std::optional<std::int64_t> recordingSeconds(std::string_view position);

// The earliest time among the first records of the session's folders: a
// moment of the class day. Nothing for a session without records.
std::optional<std::int64_t> sessionTime(const PlanDicObserver& store, const std::string& planId);

// The class time of a session: its pattern text read near sessionTime.
std::optional<ClassTime> sessionClassTime(const PlanDicObserver& store, const std::string& planId);

// Local time of `millis` written with `pattern` (see formatLocalTime), or
// nothing when the time cannot be represented.
std::optional<std::string> localTimeText(std::int64_t millis, std::string_view pattern);

}  // namespace pellomar
