#pragma once

// The rows of the heartbeat list: one per slot of the selected filter, over
// the page's snapshot of the records. Texts are made when a row is asked for,
// so a list of 20,000 reports costs only the slots until it is painted.

#include <QAbstractListModel>
#include <memory>
#include <vector>

#include "ui/views/heart_list_view_state.h"

namespace pellomar {

class HeartListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role {
        SlotKindRole = Qt::UserRole + 1,  // int: HeartSlotKind
        CellRole,                         // HeartListCell, params line cut for painting
        StatusLineRole,                   // QString on one line, cut for painting
        DetailLineRole,                   // QString on one line, cut for painting; empty without one
        FullTextRole,                     // QString: the whole slot (also Display and AccessibleText)
        RowShapeRole,                     // HeartRowShape of the row
        RecordRole,                       // int: position of the record in the snapshot
    };
    Q_ENUM(Role)

    // How much of a long text a painted row gets: far more than any screen
    // shows, far less than a 100 KB response.
    static constexpr std::size_t kPaintedBytes = 2048;

    explicit HeartListModel(QObject* parent = nullptr);

    // Replaces the rows (a model reset).
    void setRows(std::shared_ptr<const LogItemArr> records, std::vector<HeartSlot> list);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    const HeartSlot* slotAt(int row) const;
    // The shape of a row (a status line's for a row out of range): what its
    // height follows. Reads no record.
    HeartRowShape rowShape(int row) const {
        if (row < 0 || static_cast<std::size_t>(row) >= m_slots.size()) return {};
        return HeartRowShape::of(m_slots[static_cast<std::size_t>(row)]);
    }
    const LogItemEntity* recordAt(int row) const;
    // The whole text of a row (empty for a row out of range).
    QString fullText(int row) const;

  private:
    std::shared_ptr<const LogItemArr> m_records;
    std::vector<HeartSlot> m_slots;
};

}  // namespace pellomar
