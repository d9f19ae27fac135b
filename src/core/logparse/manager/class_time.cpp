/*
 * Turns a session's pattern text into absolute start and end times, and reads recording positions
 * as seconds. sessionClassTime drives the main path: it looks up the pattern by plan id, takes
 * sessionTime as the reference moment and hands both to parseClassTime, which cuts out the
 * labelled line, checks its fixed layout and settles the year. Calendar dates become milliseconds
 * by way of text, which localMillisOf writes for parseLocalDateTime to read. Unusable input comes
 * back as an empty optional, and nothing is kept between calls.
 */
#include "logparse/manager/class_time.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "utils/time_text.h"

namespace pellomar {

namespace {

// The trailing space belongs to the label, so the text cut off after it starts with the month at
// index 0.
constexpr std::string_view kClassTimeLabel = "时间: ";

// `count` decimal digits at `text[at]`.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        // Cannot overflow for the callers here, which ask for at most 9 digits: 999999999 still
        // fits a 32-bit int.
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// A local date and time of day in milliseconds, or nothing for a date that
// does not exist.
std::optional<std::int64_t> localMillisOf(int year, int month, int day, int hour, int minute) {
    // Keeps the year at four digits so the text has a fixed layout; parseClassTime can ask for
    // year 10000 when the records lie in 9999.
    if (year < 0 || year > 9999) return std::nullopt;
    char text[64];  // room for any int, which the compiler cannot rule out
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
    return parseLocalDateTime(text);
}

std::uint64_t distance(std::int64_t a, std::int64_t b) {
    // Subtracts as unsigned because the gap between two signed values can exceed the signed range.
    // For 5 and -3 the wrap-around still gives 8.
    return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                 : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

}  // namespace

std::optional<std::string> localTimeText(std::int64_t millis, std::string_view pattern) {
    try {
        return formatLocalTime(millis, pattern);
    } catch (const TimeRangeError&) {
        return std::nullopt;
    }
}

std::optional<ClassTime> parseClassTime(std::string_view patternText, std::int64_t nearMillis) {
    // The line that starts with the label; "MM/dd HH:mm-HH:mm" follows it.
    std::size_t at = 0;
    std::string_view line;
    bool found = false;
    while ((at = patternText.find(kClassTimeLabel, at)) != std::string_view::npos) {
        // A label in the middle of a line is passed over and the search goes on. The first label
        // at a line start decides: if its line is malformed, no later one is tried.
        if (at == 0 || patternText[at - 1] == '\n') {
            line = patternText.substr(at + kClassTimeLabel.size());
            line = line.substr(0, line.find('\n'));
            found = true;
            break;
        }
        at += kClassTimeLabel.size();
    }
    if (!found) return std::nullopt;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    // The length test comes first so that the fixed indexes are in range. "12/31 23:30-00:30" has
    // exactly 17 characters.
    if (line.size() != 17 || line[2] != '/' || line[5] != ' ' || line[8] != ':' || line[11] != '-' ||
        line[14] != ':')
        return std::nullopt;
    const auto month = digitsAt(line, 0, 2), day = digitsAt(line, 3, 2);
    const auto startHour = digitsAt(line, 6, 2), startMinute = digitsAt(line, 9, 2);
    const auto endHour = digitsAt(line, 12, 2), endMinute = digitsAt(line, 15, 2);
    if (!month || !day || !startHour || !startMinute || !endHour || !endMinute) return std::nullopt;
    if (*startHour > 23 || *endHour > 23 || *startMinute > 59 || *endMinute > 59) return std::nullopt;
    const int startOfDay = *startHour * 60 + *startMinute;
    const int endOfDay = *endHour * 60 + *endMinute;
    if (startOfDay == endOfDay) return std::nullopt;

    const std::optional<std::string> yearText = localTimeText(nearMillis, "yyyy");
    int nearYear = 0;
    if (!yearText ||
        std::from_chars(yearText->data(), yearText->data() + yearText->size(), nearYear).ec != std::errc())
        return std::nullopt;
    std::optional<int> year;
    std::optional<std::int64_t> start;
    // For 12/31 and records of 2024-01-01 the candidates are the last days of 2023, 2024 and 2025,
    // and 2023 wins at about a day's distance. Years in which the date does not exist give no
    // candidate, and on a tie the earlier year stays.
    for (int y = nearYear - 1; y <= nearYear + 1; ++y) {
        const std::optional<std::int64_t> candidate =
            localMillisOf(y, *month, *day, *startHour, *startMinute);
        if (candidate && (!start || distance(*candidate, nearMillis) < distance(*start, nearMillis))) {
            start = candidate;
            year = y;
        }
    }
    if (!start) return std::nullopt;  // no such date (02/30, or 02/29 around no leap year)

    // Over midnight: the end lies on the next calendar day.
    using namespace std::chrono;
    year_month_day endDate{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                           std::chrono::day(static_cast<unsigned>(*day))};
    // Going through sys_days carries the extra day over month and year ends, so 12/31 becomes
    // 01/01 of the next year. The date is known to exist here, since it gave a start.
    if (endOfDay < startOfDay) endDate = year_month_day(sys_days(endDate) + days(1));
    const std::optional<std::int64_t> end = localMillisOf(
        static_cast<int>(endDate.year()), static_cast<int>(static_cast<unsigned>(endDate.month())),
        static_cast<int>(static_cast<unsigned>(endDate.day())), *endHour, *endMinute);
    // Compares the moments themselves, as a clock change between them can upset the order of the
    // wall-clock times.
    if (!end || *end <= *start) return std::nullopt;
    return ClassTime{*start, *end};
}

std::optional<std::int64_t> recordingSeconds(std::string_view position) {
    const std::size_t colon = position.find(':');
    // The order of these tests matters: the size must be confirmed before the second colon is
    // read. At most 9 hour digits are let through, which digitsAt can hold. "100:05:09" has its
    // colon at 3 and length 9, and gives 360309.
    if (colon == 0 || colon == std::string_view::npos || colon > 9 || position.size() != colon + 6 ||
        position[colon + 3] != ':')
        return std::nullopt;
    const auto hours = digitsAt(position, 0, colon);
    const auto minutes = digitsAt(position, colon + 1, 2);
    const auto seconds = digitsAt(position, colon + 4, 2);
    if (!hours || !minutes || !seconds || *minutes > 59 || *seconds > 59) return std::nullopt;
    return std::int64_t{*hours} * 3600 + std::int64_t{*minutes} * 60 + *seconds;
}

std::optional<std::int64_t> sessionTime(const PlanDicObserver& store, const std::string& planId) {
    const FolderDic* folders = store.planDic.find(planId);
    if (folders == nullptr) return std::nullopt;
    std::optional<std::int64_t> earliest;
    for (const auto& [name, records] : *folders) {
        // Only the front record speaks for a folder: if it is null or has no positive time, the
        // folder is skipped even when later records have one.
        if (records.empty() || !records.front() || records.front()->clits <= 0) continue;
        const std::int64_t clits = records.front()->clits;
        if (!earliest || clits < *earliest) earliest = clits;
    }
    return earliest;
}

std::optional<ClassTime> sessionClassTime(const PlanDicObserver& store, const std::string& planId) {
    auto pattern = store.planPatternNameDic.find(planId);
    if (pattern == store.planPatternNameDic.end()) return std::nullopt;
    const std::optional<std::int64_t> near = sessionTime(store, planId);
    if (!near) return std::nullopt;
    return parseClassTime(pattern->second, *near);
}

}  // namespace pellomar
