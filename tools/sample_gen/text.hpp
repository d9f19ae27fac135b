// Small text helpers: JSON escaping, numbers, hex ids and local times.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace pellomar::samplegen {

// All sample logs are written as if the devices ran in China Standard Time.
inline constexpr std::int64_t kZoneOffsetMs = 8LL * 3600 * 1000;
inline constexpr std::int64_t kSecond = 1000;
inline constexpr std::int64_t kMinute = 60 * kSecond;
inline constexpr std::int64_t kHour = 60 * kMinute;
inline constexpr std::int64_t kDay = 24 * kHour;

// The longest 64-bit value, with its sign, takes 20 characters, so the buffer always suffices and
// the error code of to_chars needs no check.
inline void append_int(std::string& out, std::int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Appends `text` as the inside of a JSON string (no surrounding quotes).
inline void append_escaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Start of the run not yet copied. Plain characters are appended in whole runs when an escape
    // or the end is reached, not one by one.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The unsigned cast matters: bytes from 0x80 up, as in UTF-8 text, pass unchanged instead
        // of comparing as negative and being escaped.
        if (c != '"' && c != '\\' && c >= 0x20) {
            continue;
        }
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
                break;
        }
    }
    // Copies what follows the last escape, or the whole text if nothing needed one.
    out.append(text.data() + start, text.size() - start);
}

// Writes exactly `digits` hex digits, highest first, padding with zeros and dropping higher bits:
// 0x1AB with 4 digits gives "01ab". `digits` must not exceed 16, since shifting by 64 bits or more
// is undefined.
inline void append_hex(std::string& out, std::uint64_t value, int digits, bool upper = false) {
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += alphabet[(value >> shift) & 0xF];
    }
}

struct CivilTime {
    int year, month, day, hour, minute, second, milli;
};

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Floor division into 400-year blocks; the -399 corrects for C++ rounding towards zero, so
    // year -1 falls in block -1.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A block has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2024-03-15: block 5, year 24, day 14 of the year, day 8780 of the block, so 730485 + 8780 -
    // 719468 = 19797.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Shifts the time by the zone offset and then splits it as if it were UTC: 1710468000000 gives
// 2024-03-15 10:00:00.000.
inline CivilTime local_time(std::int64_t epoch_ms) {
    const std::int64_t ms = epoch_ms + kZoneOffsetMs;
    std::int64_t days = ms / kDay;
    std::int64_t rest = ms % kDay;
    // Division rounds towards zero, so times before 1970 need a correction: -1 ms becomes day -1
    // with 86399999 ms.
    if (rest < 0) {
        rest += kDay;
        --days;
    }
    // civil_from_days
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // `mp` counts months from March as 0, so 10 and 11 are January and February, which also move
    // the year on by one below.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    CivilTime t{};
    t.year = static_cast<int>(y);
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(rest / kHour);
    t.minute = static_cast<int>(rest / kMinute % 60);
    t.second = static_cast<int>(rest / kSecond % 60);
    t.milli = static_cast<int>(rest % kSecond);
    return t;
}

// Milliseconds since the epoch of local midnight of the given date.
constexpr std::int64_t local_midnight(int year, int month, int day) {
    // For 2024-03-15 this is 19797 days less 8 hours, 1710432000000.
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kDay -
           kZoneOffsetMs;
}

// Keeps only the last two digits and expects a value that isn't negative: 7 gives "07".
inline void append_2(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// "yyyy-MM-dd HH:mm:ss"
inline void append_datetime(std::string& out, std::int64_t epoch_ms) {
    // The clock must stay at the end and eight characters wide, because rtc_engine_log cuts it off
    // by length.
    const CivilTime t = local_time(epoch_ms);
    append_int(out, t.year);
    out += '-';
    append_2(out, t.month);
    out += '-';
    append_2(out, t.day);
    out += ' ';
    append_2(out, t.hour);
    out += ':';
    append_2(out, t.minute);
    out += ':';
    append_2(out, t.second);
}

// "HH:mm:ss.SSS" as used by the RTC engine's own log files.
inline void append_clock_ms(std::string& out, std::int64_t epoch_ms) {
    const CivilTime t = local_time(epoch_ms);
    append_2(out, t.hour);
    out += ':';
    append_2(out, t.minute);
    out += ':';
    append_2(out, t.second);
    out += '.';
    // Milliseconds take three digits, the hundreds here and the rest padded below: 5 gives "005".
    out += static_cast<char>('0' + t.milli / 100);
    append_2(out, t.milli % 100);
}

}  // namespace pellomar::samplegen
