/*
 * Serves list rows by joining two things that setRows replaces together: a shared snapshot of
 * records and the slots that point into it by position. Lookups of a record or its text pass
 * through slotAt, which checks both the row and the record position, and data then formats only
 * what the asked role needs. Because slots hold positions and not pointers, they are meaningful
 * only with the snapshot they were made for.
 */
#include "ui/views/heart_list_model.h"

namespace pellomar {

HeartListModel::HeartListModel(QObject* parent)
    : QAbstractListModel(parent), m_records(std::make_shared<const LogItemArr>()) {}

void HeartListModel::setRows(std::shared_ptr<const LogItemArr> records, std::vector<HeartSlot> list) {
    beginResetModel();
    // A null snapshot becomes an empty array, so m_records is never null and slotAt can
    // dereference it unchecked. Slots left without records then yield no data.
    m_records = records ? std::move(records) : std::make_shared<const LogItemArr>();
    m_slots = std::move(list);
    endResetModel();
}

int HeartListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_slots.size());
}

// Null for a row out of range and also for a slot whose record lies outside the snapshot; the
// pointer holds until the next setRows.
const HeartSlot* HeartListModel::slotAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_slots.size()) return nullptr;
    const HeartSlot& slot = m_slots[static_cast<std::size_t>(row)];
    if (slot.record < 0 || static_cast<std::size_t>(slot.record) >= m_records->size()) return nullptr;
    return &slot;
}

// Can be null even for a valid slot if the array's entry is empty, which is why callers test slot
// and record separately.
const LogItemEntity* HeartListModel::recordAt(int row) const {
    const HeartSlot* slot = slotAt(row);
    return slot ? (*m_records)[static_cast<std::size_t>(slot->record)].get() : nullptr;
}

QString HeartListModel::fullText(int row) const {
    const HeartSlot* slot = slotAt(row);
    const LogItemEntity* record = recordAt(row);
    return slot && record ? HeartListViewState::slotText(*record, *slot) : QString();
}

QVariant HeartListModel::data(const QModelIndex& index, int role) const {
    // An index of another model, such as a proxy's, is turned away, as its row number could mean a
    // different slot here.
    if (!index.isValid() || index.model() != this || index.parent().isValid()) return {};
    const HeartSlot* slot = slotAt(index.row());
    const LogItemEntity* record = recordAt(index.row());
    if (!slot || !record) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case FullTextRole:
            return HeartListViewState::slotText(*record, *slot);
        case SlotKindRole:
            return static_cast<int>(slot->kind);
        case CellRole:
            // A role that does not fit the slot's kind gives an invalid variant, whereas a missing
            // detail line below gives an empty string.
            if (slot->kind != HeartSlotKind::heartCell) return {};
            return QVariant::fromValue(HeartListCell::make(*record, slot->form, kPaintedBytes));
        case StatusLineRole:
            if (slot->kind != HeartSlotKind::statusLine) return {};
            return HeartListViewState::oneLine(HeartListViewState::statusLineText(*record, kPaintedBytes));
        case DetailLineRole:
            if (!slot->detailLine) return QString();
            return HeartListViewState::oneLine(HeartListViewState::detailLineText(*record, kPaintedBytes));
        case RowShapeRole:
            return QVariant::fromValue(HeartRowShape::of(*slot));
        case RecordRole:
            return slot->record;
        default:
            return {};
    }
}

Qt::ItemFlags HeartListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> HeartListModel::roleNames() const {
    // Starts from the base names so that the standard roles stay reachable by name.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SlotKindRole, "slotKind");
    names.insert(CellRole, "cell");
    names.insert(StatusLineRole, "statusLine");
    names.insert(DetailLineRole, "detailLine");
    names.insert(FullTextRole, "fullText");
    names.insert(RowShapeRole, "rowShape");
    names.insert(RecordRole, "record");
    return names;
}

}  // namespace pellomar
