/*
 * Converts between milliseconds since the epoch and local calendar text, in both directions. For
 * formatting, fieldsOf splits a time stamp into Fields, sparing C library calls through a quarter
 * hour cached per thread, and the append functions write them out. Parsing eats the text from the
 * front with readNumber and expect, checks the ranges and leaves the zone rules to mktime.
 * reformatTime goes from text to text without touching the time zone. After a change of zone,
 * localTimeZoneChanged has to run before further formatting, or the cache would keep the old
 * offset.
 */
#include "utils/time_text.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>

#include "utils/debug_log.h"

namespace pellomar {
namespace {

// Farthest distance from the epoch, before or after it, that fieldsOf accepts.
constexpr std::int64_t kMaxMillis = 8640000000000000LL;

struct Fields {
    long long year;
    int month, day, hour, minute, second, millis;
};

// Rounds toward negative infinity, where plain division rounds toward zero: -1 ms becomes second
// -1 with 999 ms, not second 0 with -1 ms.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool localFields(std::int64_t seconds, std::tm& tm) {
    std::time_t t = static_cast<std::time_t>(seconds);
    return localtime_r(&t, &tm) != nullptr;
}

// One cached quarter hour of local time: inside it the offset to UTC is the
// same at both ends, so a time inside is the start plus its seconds.
struct QuarterCache {
    std::int64_t start = 1;  // seconds; 1 never equals a multiple of 900
    std::tm tm{};
};

thread_local QuarterCache t_cache;

Fields fieldsOf(std::int64_t millis) {
    if (millis > kMaxMillis || millis < -kMaxMillis) throw TimeRangeError("time stamp out of range");
    std::int64_t seconds = floorDiv(millis, 1000);
    int ms = static_cast<int>(millis - seconds * 1000);
    std::int64_t quarter = floorDiv(seconds, 900) * 900;
    std::tm tm{};
    if (t_cache.start == quarter) {
        tm = t_cache.tm;
    } else {
        std::tm endTm{};
        if (!localFields(quarter, tm) || !localFields(quarter + 899, endTm))
            throw TimeRangeError("time stamp out of range");
        // A clock change inside the quarter shows as two different offsets. Adding seconds to the
        // start would then be wrong, so nothing is cached and the library is asked for the exact
        // second.
        if (tm.tm_gmtoff == endTm.tm_gmtoff) {
            t_cache.start = quarter;
            t_cache.tm = tm;
        } else {
            if (!localFields(seconds, tm)) throw TimeRangeError("time stamp out of range");
            return {tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
        }
    }
    // With a quarter starting at 10:45:00 local time, an offset of 754 adds 12 minutes and 34
    // seconds and gives 10:57:34.
    int offset = static_cast<int>(seconds - quarter);  // 0..899
    int minute = tm.tm_min + offset / 60;
    int second = tm.tm_sec + offset % 60;
    if (second >= 60) {
        second -= 60;
        ++minute;
    }
    int hour = tm.tm_hour;
    if (minute >= 60) {
        // Only possible when the quarter does not start on a local quarter hour
        // (offsets that are not a multiple of 15 minutes): ask the library.
        if (!localFields(seconds, tm)) throw TimeRangeError("time stamp out of range");
        return {tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms};
    }
    return {tm.tm_year + 1900LL, tm.tm_mon + 1, tm.tm_mday, hour, minute, second, ms};
}

// The width counts digits without the sign and never cuts: at width 4, -5 gives "-0005" and 12345
// stays "12345".
void appendPadded(std::string& out, long long v, int width) {
    if (v < 0) {
        out += '-';
        v = -v;
    }
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

// The length of a run is a minimum width, so "yy" still writes a full year such as 2024, while a
// run of S gives three digits whatever its length. There is no quoting: pattern letters inside
// literal words are replaced too.
void appendPattern(std::string& out, const Fields& f, std::string_view pattern) {
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c) {
            case 'y':
                appendPadded(out, f.year, static_cast<int>(run));
                break;
            case 'M':
                appendPadded(out, f.month, static_cast<int>(run));
                break;
            case 'd':
                appendPadded(out, f.day, static_cast<int>(run));
                break;
            case 'H':
                appendPadded(out, f.hour, static_cast<int>(run));
                break;
            case 'm':
                appendPadded(out, f.minute, static_cast<int>(run));
                break;
            case 's':
                appendPadded(out, f.second, static_cast<int>(run));
                break;
            case 'S':
                appendPadded(out, f.millis, 3);
                break;
            default:
                out.append(run, c);
        }
        i += run;
    }
}

// On failure `s` and `out` stay as they were. Stopping at maxDigits lets "20240305" split into
// 2024, 03 and 05, and keeps `v` within int for the widths used here.
bool readNumber(std::string_view& s, size_t minDigits, size_t maxDigits, int& out) {
    size_t n = 0;
    int v = 0;
    while (n < s.size() && n < maxDigits && s[n] >= '0' && s[n] <= '9') {
        v = v * 10 + (s[n] - '0');
        ++n;
    }
    if (n < minDigits) return false;
    out = v;
    s.remove_prefix(n);
    return true;
}

bool expect(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

bool validDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1) return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int limit = days[m - 1] + (m == 2 && leap ? 1 : 0);
    return d <= limit;
}

std::optional<std::int64_t> localMillis(int y, int mo, int d, int h, int mi, int s, int ms) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving time applies on that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && !(y == 1969 && mo == 12 && d == 31)) return std::nullopt;
    return static_cast<std::int64_t>(t) * 1000 + ms;
}

}  // namespace

std::string formatLocalTime(std::int64_t millis, std::string_view pattern) {
    std::string out;
    appendPattern(out, fieldsOf(millis), pattern);
    return out;
}

void appendDateTime(std::string& out, std::int64_t millis) {
    // Runs before the first append, so a time stamp out of range throws with `out` unchanged.
    Fields f = fieldsOf(millis);
    appendPadded(out, f.year, 4);
    out += '-';
    appendPadded(out, f.month, 2);
    out += '-';
    appendPadded(out, f.day, 2);
    out += ' ';
    appendPadded(out, f.hour, 2);
    out += ':';
    appendPadded(out, f.minute, 2);
    out += ':';
    appendPadded(out, f.second, 2);
}

std::string dateTimeString(std::int64_t millis) {
    std::string s;
    s.reserve(19);
    appendDateTime(s, millis);
    return s;
}

// Works on the fields alone, so the clock reading stays the same. Single digits are accepted after
// the year, as in "2024-3-5 7:08:09"; text that does not fit is logged and returned unchanged.
std::string reformatTime(std::string_view text, std::string_view pattern) {
    std::string_view s = text;
    int y, mo, d, h, mi, sec;
    // The chain stops at the first failure, so the range checks do not read a variable that was
    // left unset.
    bool ok = readNumber(s, 4, 4, y) && expect(s, '-') && readNumber(s, 1, 2, mo) && expect(s, '-') &&
              readNumber(s, 1, 2, d) && expect(s, ' ') && readNumber(s, 1, 2, h) && expect(s, ':') &&
              readNumber(s, 1, 2, mi) && expect(s, ':') && readNumber(s, 1, 2, sec) && s.empty() &&
              validDate(y, mo, d) && h < 24 && mi < 60 && sec < 60;
    if (!ok) {
        debugLog({"FormatException: Trying to read yyyy-MM-dd HH:mm:ss from ", text});
        return std::string(text);
    }
    Fields f{y, mo, d, h, mi, sec, 0};
    std::string out;
    appendPattern(out, f, pattern);
    return out;
}

// Takes "2024-03-05", "20240305T0708" or "2024-03-05 07:08:09.5"; a date alone means local
// midnight. Separators must be used throughout the date or not at all, and likewise in the time. A
// zone suffix such as Z is refused.
std::optional<std::int64_t> parseLocalDateTime(std::string_view text) {
    std::string_view s = text;
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (!readNumber(s, 4, 4, y)) return std::nullopt;
    bool separators = expect(s, '-');
    if (!readNumber(s, 2, 2, mo)) return std::nullopt;
    if (separators && !expect(s, '-')) return std::nullopt;
    if (!readNumber(s, 2, 2, d)) return std::nullopt;
    if (!validDate(y, mo, d)) return std::nullopt;
    if (!s.empty()) {
        if (s.front() != 'T' && s.front() != 't' && s.front() != ' ') return std::nullopt;
        s.remove_prefix(1);
        if (!readNumber(s, 2, 2, h)) return std::nullopt;
        bool timeSeparators = expect(s, ':');
        if (!readNumber(s, 2, 2, mi)) return std::nullopt;
        if (!s.empty()) {
            if (timeSeparators && !expect(s, ':')) return std::nullopt;
            if (!readNumber(s, 2, 2, sec)) return std::nullopt;
            if (!s.empty() && (s.front() == '.' || s.front() == ',')) {
                s.remove_prefix(1);
                size_t n = 0;
                int frac = 0;
                while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
                    // Digits past the third are dropped and short fractions are scaled up below:
                    // ".1239" gives 123 ms and ".5" gives 500 ms.
                    if (n < 3) frac = frac * 10 + (s[n] - '0');
                    ++n;
                }
                if (n == 0) return std::nullopt;
                for (size_t k = n; k < 3; ++k) frac *= 10;
                ms = frac;
                s.remove_prefix(n);
            }
        }
        if (!s.empty()) return std::nullopt;
        // Hour 24 passes only as exactly 24:00:00, which mktime carries over to the start of the
        // next day.
        if (h > 24 || mi > 59 || sec > 59 || (h == 24 && (mi != 0 || sec != 0 || ms != 0)))
            return std::nullopt;
    }
    return localMillis(y, mo, d, h, mi, sec, ms);
}

void localTimeZoneChanged() {
    // Rereads the zone setting, which localtime_r need not do by itself.
    tzset();
    t_cache = QuarterCache{};
}

double nowMillis() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

std::string nowLocalText() {
    auto ms = static_cast<std::int64_t>(nowMillis());
    return formatLocalTime(ms, "yyyy-MM-dd HH:mm:ss.SSS");
}

}  // namespace pellomar
