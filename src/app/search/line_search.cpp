#include "app/search/line_search.h"

#include <algorithm>
#include <array>
#include <thread>

namespace pellomar {

namespace {

inline unsigned char fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Finds the lowered needle in text[from, to) with ASCII letters compared
// without case and every other byte exactly (Horspool's skip table on folded
// bytes). Returns `to` when there is none.
class FoldedSearcher {
  public:
    explicit FoldedSearcher(const std::string& needle) : m_needle(needle) {
        const std::size_t m = m_needle.size();
        m_skip.fill(m);
        for (std::size_t i = 0; i + 1 < m; ++i)
            m_skip[fold(static_cast<unsigned char>(m_needle[i]))] = m - 1 - i;
        for (char& c : m_needle) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
    }

    std::size_t find(const char* text, std::size_t from, std::size_t to) const {
        const std::size_t m = m_needle.size();
        if (m == 0) return from;
        const auto* n = reinterpret_cast<const unsigned char*>(m_needle.data());
        const auto* t = reinterpret_cast<const unsigned char*>(text);
        const unsigned char last = n[m - 1];
        std::size_t pos = from;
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

bool unicodeLineMatches(std::string_view line, const SearchNeedle& needle) {
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()))
        .toLower()
        .contains(needle.lower);
}

// Lines [first, last) of `lines`.
std::vector<int> searchPart(const LineSnapshot& lines, const SearchNeedle& needle, std::size_t first,
                            std::size_t last, const std::atomic<bool>* stop) {
    std::vector<int> found;
    if (first >= last || needle.empty()) return found;
    const FoldedSearcher searcher(needle.lowerUtf8);
    const char* text = lines.text().data();
    const std::size_t m = searcher.size();
    const std::size_t end = lines.lineStart(last);
    constexpr std::size_t kStopCheck = std::size_t(1) << 18;
    std::size_t line = first;
    std::size_t pos = lines.lineStart(first);
    while (pos < end) {
        if (stop && stop->load(std::memory_order_relaxed)) return found;
        // A stretch of text at a time, so a stop is noticed soon; a match may
        // start in the stretch and end after it.
        const std::size_t stretchEnd = std::min(end, pos + kStopCheck);
        const std::size_t at = searcher.find(text, pos, std::min(end, stretchEnd + m - 1));
        if (at >= stretchEnd || at + m > end) {
            pos = stretchEnd;
            continue;
        }
        while (lines.lineStart(line + 1) <= at) ++line;
        const std::size_t lineEnd = lines.lineStart(line + 1);
        if (at + m <= lineEnd) {
            found.push_back(static_cast<int>(line));
            pos = lineEnd;
            ++line;
        } else {
            pos = at + 1;  // runs into the next line: not a match
        }
    }
    // Lines with characters beyond a plain ASCII fold: full lower-casing,
    // for those the byte search did not already find.
    const auto& unicodeLines = lines.unicodeFoldingLines();
    std::vector<int> more;
    auto u = std::lower_bound(unicodeLines.begin(), unicodeLines.end(), first);
    for (; u != unicodeLines.end() && *u < last; ++u) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        const int i = static_cast<int>(*u);
        if (!std::binary_search(found.begin(), found.end(), i) && unicodeLineMatches(lines.line(*u), needle))
            more.push_back(i);
    }
    if (!more.empty()) {
        const auto middle = found.insert(found.end(), more.begin(), more.end());
        std::inplace_merge(found.begin(), middle, found.end());
    }
    return found;
}

}  // namespace

SearchNeedle::SearchNeedle(const QString& text) : lower(text.toLower()), lowerUtf8(lower.toStdString()) {}

bool lineMatches(std::string_view line, const SearchNeedle& needle) {
    if (needle.empty()) return false;
    const FoldedSearcher searcher(needle.lowerUtf8);
    if (searcher.find(line.data(), 0, line.size()) + needle.lowerUtf8.size() <= line.size()) return true;
    for (unsigned char c : line)
        if (c >= 0xC0) return unicodeLineMatches(line, needle);
    return false;
}

std::vector<int> findMatchingLines(const LineSnapshot& lines, const SearchNeedle& needle,
                                   const std::atomic<bool>* stop, int threads) {
    const std::size_t n = lines.size();
    const std::size_t parts = threads > 1 && n >= 4096 ? static_cast<std::size_t>(threads) : 1;
    if (parts == 1) return searchPart(lines, needle, 0, n, stop);
    std::vector<std::vector<int>> results(parts);
    std::vector<std::thread> workers;
    workers.reserve(parts - 1);
    for (std::size_t p = 1; p < parts; ++p)
        workers.emplace_back(
            [&, p] { results[p] = searchPart(lines, needle, n * p / parts, n * (p + 1) / parts, stop); });
    results[0] = searchPart(lines, needle, 0, n / parts, stop);
    for (std::thread& w : workers) w.join();
    std::vector<int> all = std::move(results[0]);
    for (std::size_t p = 1; p < parts; ++p) all.insert(all.end(), results[p].begin(), results[p].end());
    return all;
}

std::optional<int> nextMatch(std::optional<int> current, int count) {
    if (!current || count <= 0) return current;
    const int next = *current + 1;
    return next >= count ? 0 : next;
}

std::optional<int> previousMatch(std::optional<int> current, int count) {
    if (!current || count <= 0) return current;
    const int previous = *current - 1;
    return previous < 0 ? count - 1 : previous;
}

std::vector<TextPiece> highlightOccurrences(const QString& line, const QString& search) {
    std::vector<TextPiece> pieces;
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
        p = q + search.size();
    }
    return pieces;
}

}  // namespace pellomar
