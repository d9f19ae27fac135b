/*
 * Keeps the search text, its matcher, the matches and the current position in step and reports
 * changes by signals. New lines, a new text or new options must empty m_current before
 * updateMatches, which does nothing while it holds a value. A finished search comes back through
 * the callback there, which steps to a match with next() or empties the position.
 */
#include "ui/views/record_search_state.h"

namespace pellomar {

RecordSearchState::RecordSearchState(LineSnapshotPtr lines, QObject* parent)
    : QObject(parent), m_lines(std::move(lines)) {
    connect(&m_search, &RecordSearch::runningChanged, this, &RecordSearchState::changed);
}

void RecordSearchState::setLines(LineSnapshotPtr lines) {
    // The text and the matcher are kept, so the same search runs again on the new lines.
    m_search.stop();
    m_lines = std::move(lines);
    m_matches.clear();
    m_current.reset();
    updateMatches();
    emit changed();
}

std::optional<int> RecordSearchState::currentLine() const {
    if (!showsControls() || *m_current >= static_cast<int>(m_matches.size())) return std::nullopt;
    return m_matches[static_cast<std::size_t>(*m_current)];
}

QString RecordSearchState::counterText() const {
    if (showsControls()) return QStringLiteral("%1/%2").arg(*m_current + 1).arg(m_matches.size());
    if (isSearching()) return QStringLiteral("搜索中…");
    return {};
}

void RecordSearchState::submit(const QString& text) {
    // With the same text, updateMatches below returns at once while a search runs or a match is
    // current; after a search that found nothing it searches again.
    if (text != m_text) {
        m_current.reset();
        m_matches.clear();
        m_search.stop();
        m_matcher = LineMatcher(text, m_matcher.options());
    }
    m_text = text;
    updateMatches();
    emit changed();
}

void RecordSearchState::setOptions(SearchOptions options) {
    if (options == m_matcher.options()) return;
    m_current.reset();
    m_matches.clear();
    m_search.stop();
    m_matcher = LineMatcher(m_text, options);
    updateMatches();
    emit changed();
}

void RecordSearchState::setFilterOnly(bool on) {
    if (on == m_filterOnly) return;
    m_filterOnly = on;
    // changed goes first so that a listener can relist the rows before the line is brought into
    // view.
    emit changed();
    if (const auto line = currentLine()) emit scrollTo(*line);
}

void RecordSearchState::updateMatches() {
    if (m_current.has_value() || m_text.isEmpty()) return;
    // An invalid expression searches nothing.
    if (!m_matcher.valid()) return;
    // Set before start, because next() in the callback gives up when m_current is empty.
    m_current = -1;
    m_matches.clear();
    m_search.start(m_lines, m_matcher, [this](std::vector<int> matches) {
        m_matches = std::move(matches);
        if (m_matches.empty()) {
            m_current.reset();
            emit changed();
        } else {
            next();
        }
    });
}

void RecordSearchState::step(std::optional<int> to) {
    if (!m_current || m_matches.empty()) return;
    m_current = to;
    emit changed();
    if (const auto line = currentLine()) emit scrollTo(*line);
}

void RecordSearchState::next() {
    if (!m_current) return;
    step(nextMatch(m_current, static_cast<int>(m_matches.size())));
}

void RecordSearchState::previous() {
    if (!m_current) return;
    step(previousMatch(m_current, static_cast<int>(m_matches.size())));
}

}  // namespace pellomar
