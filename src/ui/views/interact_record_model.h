#pragma once

// The interaction detail's rows: one per record the event-name filter lets
// through, reading timeString + " : " + attachment; and the delegate that
// paints them on one line each.

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

class InteractRecordListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role {
        PaintedTextRole = Qt::UserRole + 1,  // the line, cut and on one line, for painting
        EventIdRole,                         // the record's eventId
    };

    explicit InteractRecordListModel(QObject* parent = nullptr);

    // Shows records[i] for each i of `rows` (indices into `records`, which
    // the model keeps: the records live as long as it shows them).
    void setRecords(LogItemArr records, std::vector<std::size_t> rows);
    // The record of a row, or null.
    const LogItemEntity* record(int row) const;
    // The whole line of a row.
    QString lineText(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    LogItemArr m_records;
    std::vector<std::size_t> m_rows;
};

class InteractRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kRowHeight = 28;
    static constexpr int kFontPixelSize = 13;
    static constexpr int kHorizontalPadding = 12;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pellomar
