#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pellomar {

class TimeRangeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Local time (the process time zone, TZ) of a time stamp in milliseconds since
// the epoch, written with a pattern made of yyyy, MM, dd, HH, mm, ss, SSS and
// literal characters. The fractional second is dropped, not rounded. Throws
// TimeRangeError outside +-8.64e15 ms.
std::string formatLocalTime(std::int64_t millis, std::string_view pattern);

// "yyyy-MM-dd HH:mm:ss", appended; cached per quarter hour so the decoders can
// call it for every device change without asking the C library each time.
void appendDateTime(std::string& out, std::int64_t millis);
std::string dateTimeString(std::int64_t millis);

// Reads "yyyy-MM-dd HH:mm:ss" as local time and writes it with `pattern`; a
// text that cannot be read comes back unchanged (and a debug line is written).
std::string reformatTime(std::string_view text, std::string_view pattern);

// Local date-time from an ISO 8601 date (yyyy-MM-dd or yyyyMMdd) with an
// optional time of day ("T" or " " then HH:mm[:ss[.fff]]); milliseconds since
// the epoch, or nothing.
std::optional<std::int64_t> parseLocalDateTime(std::string_view text);

// Re-reads the process time zone (after TZ changed) and forgets cached times.
void localTimeZoneChanged();

// Current wall-clock time, local, with milliseconds ("yyyy-MM-dd HH:mm:ss.SSS").
std::string nowLocalText();
double nowMillis();

}  // namespace pellomar
