/*
 * Works out what a log text is from its content and its file name. detectLogTextKind walks the
 * text line by line, has lineKind judge each line by its opening characters, and turns the two
 * counts into a kind that platformOfKind maps to a platform. The user ID comes either from the
 * tokens of a file name or from a count over the text. The functions share no state and work on
 * views into the caller's text, copying only the strings they return.
 */
#include "logparse/manager/log_text_kind.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

namespace pellomar {

namespace {

// Newline is left out because lines are cut at it; mostFrequentUserId, which searches across
// lines, tests for it separately.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view skipBlanks(std::string_view s) {
    // A byte-order mark may open the first line.
    if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.substr(i);
}

enum class LineKind { iOS, android, other };

// The cut after the last NUL comes first, since the later tests look only at the start of the
// line. "[ {" counts as iOS, while "[1" or a "[" alone on its line is other.
LineKind lineKind(std::string_view line) {
    const std::size_t nul = line.rfind('\0');
    if (nul != std::string_view::npos) line.remove_prefix(nul + 1);
    line = skipBlanks(line);
    if (line.starts_with("{\"s_l")) return LineKind::android;
    if (line.starts_with('[')) {
        const std::string_view rest = skipBlanks(line.substr(1));
        if (rest.starts_with('{') || rest.starts_with(']')) return LineKind::iOS;
    }
    return LineKind::other;
}

bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isUserToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// The length and digit checks run first, so number() stays inside the text and cannot overflow.
// 20240229 passes because 2024 is a leap year; 20230229 fails, as its last day is 28.
bool isRealDate(std::string_view s) {
    if (s.size() != 8 || !isDigits(s)) return false;
    auto number = [&](std::size_t from, std::size_t n) {
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= last;
}

}  // namespace

LogTextKind detectLogTextKind(std::string_view text, std::size_t window) {
    std::size_t ios = 0, android = 0;
    std::size_t pos = 0;
    // Only a line's start is held against the window, so a line that begins inside it is read to
    // its end.
    while (pos < text.size() && pos < window) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        switch (lineKind(text.substr(pos, end - pos))) {
            case LineKind::iOS:
                ++ios;
                break;
            case LineKind::android:
                ++android;
                break;
            case LineKind::other:
                break;
        }
        pos = end + 1;
    }
    // One line of each kind is enough, whatever the proportion.
    if (ios && android) return LogTextKind::ambiguous;
    if (ios) return LogTextKind::iOS;
    if (android) return LogTextKind::android;
    return LogTextKind::neither;
}

std::optional<LogPlatform> platformOfKind(LogTextKind kind) {
    switch (kind) {
        case LogTextKind::iOS:
            return LogPlatform::iOS;
        case LogTextKind::android:
            return LogPlatform::Android;
        case LogTextKind::ambiguous:
        case LogTextKind::neither:
            break;
    }
    return std::nullopt;
}

// Tries neighbouring tokens from the left and returns the first user and date pair. In
// "dataios_20231234_20240315_ios.txt.gz", "dataios" fails because 20231234 has day 34; the next
// pair gives user 20231234 and day 20240315.
std::optional<LogFileNameParts> logFileNameParts(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = name.find('_', start);
        tokens.push_back(
            name.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    // The day needs a "_" after it: its token is followed by another one.
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i)
        if (isUserToken(tokens[i]) && isRealDate(tokens[i + 1]))
            return LogFileNameParts{std::string(tokens[i]), std::string(tokens[i + 1])};
    return std::nullopt;
}

std::string mostFrequentUserId(std::string_view text) {
    static constexpr std::string_view kKey = "\"userid\"";
    const std::boyer_moore_horspool_searcher searcher(kKey.begin(), kKey.end());
    // The keys are views into the text, so counting copies no IDs. The map has no useful order, so
    // firstSeen keeps the order that settles ties.
    std::unordered_map<std::string_view, std::size_t> counts;
    std::vector<std::string_view> firstSeen;
    auto it = text.begin();
    while (true) {
        it = std::search(it, text.end(), searcher);
        if (it == text.end()) break;
        std::size_t i = static_cast<std::size_t>(it - text.begin()) + kKey.size();
        // Stepping past the key before the checks below lets each "continue" resume further on
        // instead of finding the same key again.
        it += static_cast<std::ptrdiff_t>(kKey.size());
        while (i < text.size() && (isBlank(text[i]) || text[i] == '\n')) ++i;
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        while (i < text.size() && (isBlank(text[i]) || text[i] == '\n')) ++i;
        if (i >= text.size() || text[i] != '"') continue;
        const std::size_t from = i + 1;
        const std::size_t to = text.find('"', from);
        // With no quote left in the text, no further key can follow either, so the search ends.
        if (to == std::string_view::npos) break;
        const std::string_view value = text.substr(from, to - from);
        // An ID never holds a backslash; one here is an escaped text.
        if (value.empty() || value.find('\\') != std::string_view::npos) continue;
        if (counts[value]++ == 0) firstSeen.push_back(value);
    }
    std::string_view best;
    std::size_t bestCount = 0;
    // Strictly more: the first one seen keeps a tie.
    for (std::string_view value : firstSeen)
        if (counts[value] > bestCount) {
            bestCount = counts[value];
            best = value;
        }
    return std::string(best);
}

}  // namespace pellomar
