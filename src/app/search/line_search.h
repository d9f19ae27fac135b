#pragma once

// Searching the one-line texts of a record list: which lines match a search
// text, moving between matches, and the red pieces inside a line.

#include <QRegularExpression>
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

// Beyond the plain search: a regular expression, and/or case counting.
// With both off, matching is exactly the plain search above.
struct SearchOptions {
    bool regex = false;
    bool caseSensitive = false;
    bool operator==(const SearchOptions&) const = default;
};

// A search text prepared for its options. A regular expression is compiled
// once (Unicode, case-blind unless case counts); an invalid one matches
// nothing and says why.
class LineMatcher {
  public:
    explicit LineMatcher(const QString& text, SearchOptions options = {});

    const QString& text() const { return m_text; }
    const SearchOptions& options() const { return m_options; }
    bool empty() const { return m_text.isEmpty(); }
    bool valid() const { return m_error.isEmpty(); }
    // Why the expression is invalid ("" when it is valid).
    const QString& error() const { return m_error; }
    const SearchNeedle& needle() const { return m_needle; }
    const QRegularExpression& expression() const { return m_expression; }
    const std::string& textUtf8() const { return m_textUtf8; }

    bool matches(std::string_view line) const;

  private:
    QString m_text;
    SearchOptions m_options;
    SearchNeedle m_needle;
    std::string m_textUtf8;
    QRegularExpression m_expression;
    QString m_error;
};

// The lines that match under the matcher's options, as findMatchingLines
// above does for the plain search.
std::vector<int> findMatchingLines(const LineSnapshot& lines, const LineMatcher& matcher,
                                   const std::atomic<bool>* stop = nullptr, int threads = 1);

// The red pieces for the options: the expression's matches under ".*", the
// exact-case occurrences otherwise (with all options off, as
// highlightOccurrences).
std::vector<TextPiece> highlightPieces(const QString& line, const LineMatcher& matcher);

}  // namespace pellomar
