/*
 * Feeds the filtered records of an interaction to a view and paints each as one elided line. The
 * model keeps the records plus a list of indices into them, and a row number is translated through
 * that list in record(), which the text and data lookups share. Copying and screen readers get the
 * whole line, while the delegate asks for a shortened one through PaintedTextRole.
 */
#include "ui/views/interact_record_model.h"

#include <QPainter>
#include <stdexcept>

#include "ui/components/accessible_control.h"
#include "ui/theme/theme.h"
#include "ui/views/interact_detail_view_state.h"
#include "ui/views/interact_row_list_view.h"

namespace pellomar {

InteractRecordListModel::InteractRecordListModel(QObject* parent) : QAbstractListModel(parent) {}

void InteractRecordListModel::setRecords(LogItemArr records, std::vector<std::size_t> rows) {
    // The reset brackets the whole swap, so attached views drop their old indexes and never read a
    // half-changed state.
    beginResetModel();
    m_records = std::move(records);
    m_rows.clear();
    m_rows.reserve(rows.size());
    // Indices out of range and null records are dropped here, which lets record() dereference
    // without another check. With three non-null records, rows {0, 7, 2} become row 0 for record 0
    // and row 1 for record 2.
    for (std::size_t i : rows)
        if (i < m_records.size() && m_records[i]) m_rows.push_back(i);
    endResetModel();
}

const LogItemEntity* InteractRecordListModel::record(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size()) return nullptr;
    // Do not keep the pointer past the next setRecords, which replaces the records held here.
    return m_records[m_rows[static_cast<std::size_t>(row)]].get();
}

QString InteractRecordListModel::lineText(int row) const {
    const LogItemEntity* r = record(row);
    return r ? QString::fromStdString(interactRecordLine(*r)) : QString();
}

int InteractRecordListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant InteractRecordListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LogItemEntity* r = record(index.row());
    if (!r) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case kInteractCopyTextRole:
            return lineText(index.row());
        case PaintedTextRole: {
            // Only as much of the attachment as a row can show.
            std::string time;
            // A time that cannot be formatted falls back to the raw clits number, so the exception
            // does not escape into the view's painting.
            try {
                time = r->timeString();
            } catch (const std::exception&) {
                time = std::to_string(r->clits);
            }
            return QString::fromStdString(time) + QStringLiteral(" : ") + interactOneLine(r->attachment());
        }
        case EventIdRole:
            return QString::fromUtf8(r->eventId().data(), static_cast<qsizetype>(r->eventId().size()));
        default:
            return {};
    }
}

void InteractRecordDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const Theme& theme = ThemeController::instance().theme();
    // The view uses one painter for many rows, so the font and pen set below must be undone.
    painter->save();
    const QRect row = option.rect;
    if (option.state & QStyle::State_Selected) {
        QColor selected = theme.primaryColor;
        selected.setAlpha(theme.dark ? 90 : 50);
        painter->fillRect(row, selected);
    }
    QFont font = option.font;
    font.setPixelSize(kFontPixelSize);
    painter->setFont(font);
    painter->setPen(theme.listTextColor);
    const QRect textRect = row.adjusted(kHorizontalPadding, 0, -kHorizontalPadding, 0);
    const QString text = QFontMetrics(font).elidedText(
        index.data(InteractRecordListModel::PaintedTextRole).toString(), Qt::ElideRight, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    // QRect::bottom() is top + height - 1, hence the + 1. A 28 pixel row at 0 with a divider of 1
    // gets its line from 27 to 28.
    painter->fillRect(
        QRectF(row.left(), row.bottom() + 1 - theme.dividerThickness, row.width(), theme.dividerThickness),
        theme.dividerColor);
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
        paintFocusOutline(*painter, QRectF(row), 3);
    painter->restore();
}

// The text plays no part in the width, so a long line is elided rather than making its row wider.
QSize InteractRecordDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {2 * kHorizontalPadding, kRowHeight};
}

}  // namespace pellomar
