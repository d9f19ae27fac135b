#pragma once

// Searching the one-line texts of a record list: which lines match a search
// text, moving between matches, and the red pieces inside a line.

#include <QString>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "app/search/line_snapshot.h"

namespace pellomar {

// A search text prepared once: its lower case (full Unicode lower-casing) as
// text and as UTF-8.
struct SearchNeedle {
    explicit SearchNeedle(const QString& text);
    QString lower;
    std::string lowerUtf8;
    bool empty() const { return lower.isEmpty(); }
};

// Whether the line, lower-cased, contains the needle's lower case.
bool lineMatches(std::string_view line, const SearchNeedle& needle);

// The indices of the lines of `lines` that match, ascending. Returns early
// (with what it has) once `stop` is set. `threads` > 1 splits the lines into
// that many parts searched side by side.
std::vector<int> findMatchingLines(const LineSnapshot& lines, const SearchNeedle& needle,
                                   const std::atomic<bool>* stop = nullptr, int threads = 1);

// Moving between matches: the next or previous position among `count`
// matches, wrapping around; nothing when there is no current match.
std::optional<int> nextMatch(std::optional<int> current, int count);
std::optional<int> previousMatch(std::optional<int> current, int count);

// A piece of a line as it is painted: in the default text colour, in the
// line's text colour, or in red (an occurrence of the search text).
struct TextPiece {
    enum class Kind { plain, line, match };
    int start = 0;
    int length = 0;
    Kind kind = Kind::plain;
    bool operator==(const TextPiece&) const = default;
};

// The pieces of `line` for `search`: occurrences compared exactly (case
// counts), never overlapping, the text before each in the line colour and the
// rest after the last in the default colour; one plain piece when the search
// text is empty.
std::vector<TextPiece> highlightOccurrences(const QString& line, const QString& search);

}  // namespace pellomar
