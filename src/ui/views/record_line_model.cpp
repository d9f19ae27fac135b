/*
 * Gives a list view the lines of a shared snapshot and turns their UTF-8 into QString only when a
 * row is asked for. lineOfRow() leads from a row to a snapshot line, directly or through the list
 * of visible lines; fullText() then converts it whole, while rowText() cuts a long one around the
 * search text. New lines or a new filter change the rows and reset the model; a new search text
 * only reports changed data.
 */
#include "ui/views/record_line_model.h"

#include <algorithm>

namespace pellomar {

namespace {

// Bytes of the form 10xxxxxx never begin a UTF-8 character: of 0xE2 0x80 0xA6 ("…") the last two
// match.
bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

QString fromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

RecordLineModel::RecordLineModel(QObject* parent) : QAbstractListModel(parent) {}

void RecordLineModel::setLines(LineSnapshotPtr lines) {
    beginResetModel();
    m_lines = std::move(lines);
    // The filter holds line numbers of the old snapshot, so it must not outlive it.
    m_visible.reset();
    endResetModel();
}

void RecordLineModel::setSearchText(const QString& text) {
    std::string utf8 = text.toStdString();
    if (utf8 == m_searchUtf8) return;
    m_searchUtf8 = std::move(utf8);
    // Only long lines change, but which rows are long is not worth a scan.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

void RecordLineModel::setVisibleLines(std::shared_ptr<const std::vector<int>> lines) {
    if (!lines && !m_visible) return;
    beginResetModel();
    m_visible = std::move(lines);
    endResetModel();
}

int RecordLineModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_lines) return 0;
    return m_visible ? static_cast<int>(m_visible->size()) : static_cast<int>(m_lines->size());
}

QModelIndex RecordLineModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || parent.isValid() || !m_lines) return {};
    const std::size_t rows = m_visible ? m_visible->size() : m_lines->size();
    return static_cast<std::size_t>(row) < rows ? createIndex(row, 0) : QModelIndex();
}

int RecordLineModel::lineOfRow(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    return m_visible ? (*m_visible)[static_cast<std::size_t>(row)] : row;
}

int RecordLineModel::rowOfLine(int line) const {
    if (!m_lines || line < 0 || static_cast<std::size_t>(line) >= m_lines->size()) return -1;
    if (!m_visible) return line;
    const auto it = std::lower_bound(m_visible->begin(), m_visible->end(), line);
    return it != m_visible->end() && *it == line ? static_cast<int>(it - m_visible->begin()) : -1;
}

QString RecordLineModel::fullText(int row) const {
    const int line = lineOfRow(row);
    if (line < 0) return {};
    return fromUtf8(m_lines->line(static_cast<std::size_t>(line)));
}

QString RecordLineModel::rowText(int row) const {
    const int lineIndex = lineOfRow(row);
    if (lineIndex < 0) return {};
    const std::string_view line = m_lines->line(static_cast<std::size_t>(lineIndex));
    if (line.size() <= kRowBytes) return fromUtf8(line);
    std::size_t start = 0;
    if (!m_searchUtf8.empty()) {
        const std::size_t at = line.find(m_searchUtf8);
        // An occurrence at byte 7000 starts the excerpt at 6880; one at byte 100 leaves it at 0.
        if (at != std::string_view::npos && at > kExcerptLead) start = at - kExcerptLead;
    }
    while (start > 0 && start < line.size() && isContinuation(line[start])) --start;
    // Both cuts move back to the first byte of a character, as half a character would not decode.
    std::size_t end = std::min(line.size(), start + kRowBytes);
    while (end < line.size() && end > start && isContinuation(line[end])) --end;
    QString text = fromUtf8(line.substr(start, end - start));
    if (start > 0) {
        text.prepend(QChar(0x2026));
        // The line's time (up to its first "|") stays in front.
        const std::size_t bar = line.substr(0, std::min(start, kExcerptLead)).find('|');
        // Put in after the "…" so that it lands before it: "10:02|…excerpt". The "|" is sought
        // only before `start`, so the time is not shown twice.
        if (bar != std::string_view::npos && bar > 0) text.prepend(fromUtf8(line.substr(0, bar + 1)));
    }
    if (end < line.size()) text.append(QChar(0x2026));
    return text;
}

QVariant RecordLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return rowText(index.row());
        case FullTextRole:
            return fullText(index.row());
        default:
            return {};
    }
}

}  // namespace pellomar
