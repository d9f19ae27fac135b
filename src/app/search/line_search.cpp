/*
 * Finds the lines of a snapshot that match a search text or a regular expression, and cuts a line
 * into coloured pieces. The plain search scans the joined text of all lines as bytes, then tries
 * full Unicode lower-casing on lines the snapshot marks for it. Case-counting searches use the
 * same byte scan without folding, and expressions run line by line. Long lists can be split into
 * line ranges whose ascending answers are joined in order. A stop flag is polled within each range
 * and leaves a partial answer.
 */
#include "app/search/line_search.h"

#include <algorithm>
#include <array>

#include "app/search/run_parts.h"

namespace pellomar {

namespace {

// 'K' (75) becomes 'k' (107); bytes from 0x80 up pass unchanged, so UTF-8 sequences stay intact.
inline unsigned char fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Finds the lowered needle in text[from, to) with ASCII letters compared
// without case and every other byte exactly (Horspool's skip table on folded
// bytes). Returns `to` when there is none.
template <bool Fold>
class ByteSearcher {
  public:
    explicit ByteSearcher(const std::string& needle) : m_needle(needle) {
        const std::size_t m = m_needle.size();
        m_skip.fill(m);
        // A byte's skip is the distance from its last place before the final byte to the needle's
        // end: "abcab" gives a 1, b 3, c 2 and every other byte 5. The final byte is left out
        // because its distance of 0 would stop the window from moving.
        for (std::size_t i = 0; i + 1 < m; ++i)
            m_skip[fold(static_cast<unsigned char>(m_needle[i]))] = m - 1 - i;
        for (char& c : m_needle) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
    }
    static unsigned char fold(unsigned char c) { return Fold ? pellomar::fold(c) : c; }

    std::size_t find(const char* text, std::size_t from, std::size_t to) const {
        const std::size_t m = m_needle.size();
        // An empty needle is found at once, so callers must rule it out beforehand.
        if (m == 0) return from;
        const auto* n = reinterpret_cast<const unsigned char*>(m_needle.data());
        const auto* t = reinterpret_cast<const unsigned char*>(text);
        const unsigned char last = n[m - 1];
        std::size_t pos = from;
        // For "abcab" in "xxabcab" the first window ends on c and moves by 2; the next ends on b,
        // compares equal and gives 2.
        while (pos + m <= to) {
            const unsigned char c = fold(t[pos + m - 1]);
            if (c == last) {
                std::size_t i = 0;
                while (i + 1 < m && fold(t[pos + i]) == n[i]) ++i;
                if (i + 1 >= m) return pos;
            }
            pos += m_skip[c];
        }
        return to;
    }
    std::size_t size() const { return m_needle.size(); }

  private:
    std::string m_needle;
    std::array<std::size_t, 256> m_skip{};
};

using FoldedSearcher = ByteSearcher<true>;
using ExactSearcher = ByteSearcher<false>;

// Finds the lines [first, last) holding the searcher's bytes within one
// line, ascending.
template <typename Searcher>
std::vector<int> byteSearchLines(const LineSnapshot& lines, const Searcher& searcher, std::size_t first,
                                 std::size_t last, const std::atomic<bool>* stop) {
    std::vector<int> found;
    const char* text = lines.text().data();
    const std::size_t m = searcher.size();
    // Lines lie end to end without separators, so one scan covers the whole range, but a hit may
    // span two lines and has to be checked against the line's end.
    const std::size_t end = lines.lineStart(last);
    constexpr std::size_t kStopCheck = std::size_t(1) << 18;
    std::size_t line = first;
    std::size_t pos = lines.lineStart(first);
    while (pos < end) {
        if (stop && stop->load(std::memory_order_relaxed)) return found;
        // A stretch of text at a time, so a stop is noticed soon; a match may
        // start in the stretch and end after it.
        const std::size_t stretchEnd = std::min(end, pos + kStopCheck);
        // The m - 1 extra bytes admit a match that starts on the stretch's last byte. Without
        // them, a match across two stretches would be lost.
        const std::size_t at = searcher.find(text, pos, std::min(end, stretchEnd + m - 1));
        if (at >= stretchEnd || at + m > end) {
            pos = stretchEnd;
            continue;
        }
        while (lines.lineStart(line + 1) <= at) ++line;
        // The loop above also passes empty lines, whose start equals the next line's start.
        const std::size_t lineEnd = lines.lineStart(line + 1);
        if (at + m <= lineEnd) {
            found.push_back(static_cast<int>(line));
            // Going on at the next line reports a line once, however many hits it has.
            pos = lineEnd;
            ++line;
        } else {
            pos = at + 1;  // runs into the next line: not a match
        }
    }
    return found;
}

// Runs `part(first, last)` over the lines split into `threads` parts side by
// side and joins the answers in order.
template <typename Part>
std::vector<int> splitLines(std::size_t n, int threads, Part part) {
    // Short lists stay on the calling thread.
    const std::size_t parts = threads > 1 && n >= 4096 ? static_cast<std::size_t>(threads) : 1;
    if (parts == 1) return part(std::size_t(0), n);
    std::vector<std::vector<int>> results(parts);
    // Each part writes only its own slot, so no lock is needed. 10000 lines in 3 parts give [0,
    // 3333), [3333, 6666) and [6666, 10000), without gap or overlap.
    runParts(parts, [&](std::size_t p) { results[p] = part(n * p / parts, n * (p + 1) / parts); });
    std::vector<int> all = std::move(results[0]);
    for (std::size_t p = 1; p < parts; ++p) all.insert(all.end(), results[p].begin(), results[p].end());
    return all;
}

// Converts and lower-cases the whole line, which costs far more than the byte scan; searchPart
// therefore keeps it for marked lines that are not yet found.
bool unicodeLineMatches(std::string_view line, const SearchNeedle& needle) {
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
        .toLower()
        .contains(needle.lower);
}

// Lines [first, last) of `lines`.
std::vector<int> searchPart(const LineSnapshot& lines, const SearchNeedle& needle, std::size_t first,
                            std::size_t last, const std::atomic<bool>* stop) {
    if (first >= last || needle.empty()) return {};
    std::vector<int> found = byteSearchLines(lines, FoldedSearcher(needle.lowerUtf8), first, last, stop);
    // Lines with characters beyond a plain ASCII fold: full lower-casing,
    // for those the byte search did not already find.
    const auto& unicodeLines = lines.unicodeFoldingLines();
    std::vector<int> more;
    // Relies on the marked line numbers being ascending, as the snapshot builds them.
    auto u = std::lower_bound(unicodeLines.begin(), unicodeLines.end(), first);
    for (; u != unicodeLines.end() && *u < last; ++u) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        const int i = static_cast<int>(*u);
        // Even an ASCII needle can need this: the Kelvin sign lower-cases to "k", but its bytes do
        // not match.
        if (!std::binary_search(found.begin(), found.end(), i) && unicodeLineMatches(lines.line(*u), needle))
            more.push_back(i);
    }
    if (!more.empty()) {
        // The insert may reallocate, so the boundary is taken from its result. Merging restores
        // the ascending order that the joined answer depends on.
        const auto middle = found.insert(found.end(), more.begin(), more.end());
        std::inplace_merge(found.begin(), middle, found.end());
    }
    return found;
}

}  // namespace

// `lower` is declared before `lowerUtf8` and so is ready when the latter is built from it;
// swapping the members would break this.
SearchNeedle::SearchNeedle(const QString& text) : lower(text.toLower()), lowerUtf8(lower.toStdString()) {}

bool lineMatches(std::string_view line, const SearchNeedle& needle) {
    if (needle.empty()) return false;
    const FoldedSearcher searcher(needle.lowerUtf8);
    // A miss returns line.size(), and adding the non-empty needle's size then exceeds the line, so
    // only a real hit passes.
    if (searcher.find(line.data(), 0, line.size()) + needle.lowerUtf8.size() <= line.size()) return true;
    // A byte from 0xC0 up starts a non-ASCII character; a pure ASCII line needs no second look.
    for (unsigned char c : line)
        if (c >= 0xC0) return unicodeLineMatches(line, needle);
    return false;
}

// Parts stop independently, so a stopped answer can lack lines in the middle, not just at the end.
std::vector<int> findMatchingLines(const LineSnapshot& lines, const SearchNeedle& needle,
                                   const std::atomic<bool>* stop, int threads) {
    return splitLines(lines.size(), threads, [&](std::size_t first, std::size_t last) {
        return searchPart(lines, needle, first, last, stop);
    });
}

LineMatcher::LineMatcher(const QString& text, SearchOptions options)
    : m_text(text), m_options(options), m_needle(text), m_textUtf8(text.toStdString()) {
    // An empty text leaves the error empty and counts as valid; empty() is what keeps it from
    // matching.
    if (!m_options.regex || text.isEmpty()) return;
    // Lets classes such as \w and \d cover non-ASCII letters and digits.
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!m_options.caseSensitive) flags |= QRegularExpression::CaseInsensitiveOption;
    m_expression = QRegularExpression(text, flags);
    if (!m_expression.isValid())
        m_error = QStringLiteral("%1（位置 %2）")
                      .arg(m_expression.errorString())
                      .arg(m_expression.patternErrorOffset());
    else
        m_expression.optimize();
}

bool LineMatcher::matches(std::string_view line) const {
    if (empty() || !valid()) return false;
    // Case was already settled in the expression's flags, so caseSensitive is not consulted here.
    if (m_options.regex)
        return m_expression.match(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())))
            .hasMatch();
    if (m_options.caseSensitive) return line.find(m_textUtf8) != std::string_view::npos;
    return lineMatches(line, m_needle);
}

std::vector<int> findMatchingLines(const LineSnapshot& lines, const LineMatcher& matcher,
                                   const std::atomic<bool>* stop, int threads) {
    // Without this guard an empty case-counting search would report every non-empty line.
    if (matcher.empty() || !matcher.valid()) return {};
    const SearchOptions& o = matcher.options();
    if (!o.regex && !o.caseSensitive) return findMatchingLines(lines, matcher.needle(), stop, threads);
    if (!o.regex) {
        // One searcher serves all parts, since find() only reads its table.
        const ExactSearcher searcher(matcher.textUtf8());
        return splitLines(lines.size(), threads, [&](std::size_t first, std::size_t last) {
            return byteSearchLines(lines, searcher, first, last, stop);
        });
    }
    return splitLines(lines.size(), threads, [&](std::size_t first, std::size_t last) {
        std::vector<int> found;
        // One buffer for the UTF-16 form of each line; the expression is
        // shared (matching does not change it).
        QString buffer;
        for (std::size_t i = first; i < last; ++i) {
            if ((i & 4095) == 0 && stop && stop->load(std::memory_order_relaxed)) break;
            const std::string_view line = lines.line(i);
            buffer = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
            // Each line is matched alone, so ^ and $ mean its ends and no match crosses into
            // another line.
            if (matcher.expression().match(buffer).hasMatch()) found.push_back(static_cast<int>(i));
        }
        return found;
    });
}

std::vector<TextPiece> highlightPieces(const QString& line, const LineMatcher& matcher) {
    const SearchOptions& o = matcher.options();
    // An empty or invalid expression is marked as literal text, although the line search finds
    // nothing for it. In the plain search, "error" finds a line with "ERROR" but colours nothing
    // there.
    if (!o.regex || matcher.empty() || !matcher.valid()) return highlightOccurrences(line, matcher.text());
    std::vector<TextPiece> pieces;
    qsizetype p = 0;
    QRegularExpressionMatchIterator it = matcher.expression().globalMatch(line);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Expressions such as "a*" can match nothing at a position; such hits would give pieces of
        // length 0.
        if (m.capturedLength() == 0) continue;
        const qsizetype q = m.capturedStart();
        if (q > p) pieces.push_back({static_cast<int>(p), static_cast<int>(q - p), TextPiece::Kind::line});
        pieces.push_back({static_cast<int>(q), static_cast<int>(m.capturedLength()), TextPiece::Kind::match});
        p = q + m.capturedLength();
    }
    // With \d+, "id=42 ok" gives line {0,3}, match {3,2} and plain {5,3}. An empty line still gets
    // one plain piece of length 0.
    if (p < line.size() || pieces.empty())
        pieces.push_back({static_cast<int>(p), static_cast<int>(line.size() - p), TextPiece::Kind::plain});
    return pieces;
}

// With 3 matches, 2 goes to 0. When the count is 0 or less, the current position comes back
// unchanged.
std::optional<int> nextMatch(std::optional<int> current, int count) {
    if (!current || count <= 0) return current;
    const int next = *current + 1;
    return next >= count ? 0 : next;
}

// With 3 matches, 0 goes to 2. Only the low end wraps, so the current position must be below
// count.
std::optional<int> previousMatch(std::optional<int> current, int count) {
    if (!current || count <= 0) return current;
    const int previous = *current - 1;
    return previous < 0 ? count - 1 : previous;
}

std::vector<TextPiece> highlightOccurrences(const QString& line, const QString& search) {
    std::vector<TextPiece> pieces;
    // Needed for the loop to end: an empty search would be found at p itself and never move it.
    if (search.isEmpty()) {
        pieces.push_back({0, static_cast<int>(line.size()), TextPiece::Kind::plain});
        return pieces;
    }
    qsizetype p = 0;
    while (p < line.size()) {
        const qsizetype q = line.indexOf(search, p, Qt::CaseSensitive);
        if (q < 0) {
            pieces.push_back(
                {static_cast<int>(p), static_cast<int>(line.size() - p), TextPiece::Kind::plain});
            break;
        }
        if (q > p) pieces.push_back({static_cast<int>(p), static_cast<int>(q - p), TextPiece::Kind::line});
        pieces.push_back({static_cast<int>(q), static_cast<int>(search.size()), TextPiece::Kind::match});
        // Resuming after the whole occurrence prevents overlap: "aa" in "aaa" gives match {0,2}
        // and plain {2,1}.
        p = q + search.size();
    }
    return pieces;
}

}  // namespace pellomar
