#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

#include "app/search/line_snapshot.h"
#include "app/search/record_search.h"

namespace pellomar {

// The search of a record list page: the search text, the matching lines in
// ascending order and the current match. A submission searches only when the
// text changed (the same text again keeps the position); an empty text
// clears. Long lists are searched on a worker, and a newer submission stops
// an older search.
class RecordSearchState : public QObject {
    Q_OBJECT

  public:
    explicit RecordSearchState(LineSnapshotPtr lines, QObject* parent = nullptr);

    const LineSnapshotPtr& lines() const { return m_lines; }
    // The lines, once they are ready (a long list's are made on a worker);
    // the search starts over.
    void setLines(LineSnapshotPtr lines);
    const QString& searchText() const { return m_text; }
    const std::vector<int>& matches() const { return m_matches; }
    // Nothing, -1 while a search runs, else an index into matches().
    std::optional<int> currentMatch() const { return m_current; }
    bool isSearching() const { return m_search.isRunning(); }
    // The line of the current match.
    std::optional<int> currentLine() const;
    // "3/17" with a current match; "搜索中…" while searching; else empty.
    QString counterText() const;
    bool showsControls() const { return m_current.has_value() && *m_current >= 0; }

    void submit(const QString& text);
    void next();
    void previous();

    // ".*" and "Aa": a change searches the current text again.
    const SearchOptions& options() const { return m_matcher.options(); }
    void setOptions(SearchOptions options);
    // Why the search text is no valid expression ("" when it is).
    const QString& patternError() const { return m_matcher.error(); }
    // The search text prepared for the options (the red pieces follow it).
    const LineMatcher& matcher() const { return m_matcher; }
    // "只看匹配": only the matching lines are listed (with a search text that
    // can match).
    bool filterOnly() const { return m_filterOnly; }
    void setFilterOnly(bool on);
    bool filters() const { return m_filterOnly && !m_text.isEmpty() && m_matcher.valid(); }

    RecordSearch& search() { return m_search; }

  signals:
    // Redraw: the text, the matches or the current match changed.
    void changed();
    // The list should bring `line` into view (and select it).
    void scrollTo(int line);

  private:
    void updateMatches();
    void step(std::optional<int> to);

    LineSnapshotPtr m_lines;
    QString m_text;
    LineMatcher m_matcher{QString()};
    bool m_filterOnly = false;
    std::vector<int> m_matches;
    std::optional<int> m_current;
    RecordSearch m_search;
};

using IrcListViewState = RecordSearchState;
using MoreFunctionDetailViewState = RecordSearchState;

}  // namespace pellomar
