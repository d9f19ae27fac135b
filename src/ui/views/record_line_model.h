#pragma once

#include <QAbstractListModel>
#include <memory>
#include <vector>

#include "app/search/line_snapshot.h"

namespace pellomar {

// The lines of a record list: one row per line of a snapshot, its text made
// when asked. A row longer than a few thousand bytes shows an excerpt that
// begins a little before the first occurrence of the search text, so the
// occurrence stays in sight, after the line's time (its text up to and with
// the first "|") and "…"; FullTextRole gives the whole line.
class RecordLineModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role { FullTextRole = Qt::UserRole + 1 };
    // Lines up to this many bytes are shown whole in their row.
    static constexpr std::size_t kRowBytes = 6000;
    // Bytes kept before the first occurrence in an excerpt.
    static constexpr std::size_t kExcerptLead = 120;

    explicit RecordLineModel(QObject* parent = nullptr);

    void setLines(LineSnapshotPtr lines);
    const LineSnapshotPtr& lines() const { return m_lines; }
    // The search text the excerpts of long lines follow.
    void setSearchText(const QString& text);
    // Lists only these lines (ascending), or every line when `lines` is
    // null. Rows are then positions in that list.
    void setVisibleLines(std::shared_ptr<const std::vector<int>> lines);
    bool isFiltered() const { return m_visible != nullptr; }
    // The snapshot line of a row, and the row of a line (-1 when hidden).
    int lineOfRow(int row) const;
    int rowOfLine(int line) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    // The list's layout asks for every row's index, twice: made here without
    // the virtual calls of the general check.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString rowText(int row) const;
    QString fullText(int row) const;

  private:
    LineSnapshotPtr m_lines;
    std::shared_ptr<const std::vector<int>> m_visible;
    std::string m_searchUtf8;
};

}  // namespace pellomar
