#pragma once

// The interaction list's rows: one per event cell the selected category
// shows, with the cell's kind, category colour and texts; and the delegate
// that paints the three cell kinds.

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <optional>
#include <vector>

#include "ui/views/interact_list_view_state.h"

namespace pellomar {

struct Theme;

class InteractEventListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role {
        CellKindRole = Qt::UserRole + 1,  // InteractCellKind as int
        CategoryColorRole,                // QColor of the event's category
        FirstLineRole,                    // the cell's first (or only) line, one line
        LastLineRole,                     // the end time of a begin-and-end cell
        SelectedEventRole,                // bool: the event the detail shows
        EventIndexRole,                   // int: index into the state's events
    };

    explicit InteractEventListModel(QObject* parent = nullptr);

    // The cells of the state's visible events and its selected event.
    void reload(const InteractListViewState& state);
    // Marks the event the detail shows (by index into the events), or none.
    void setSelectedEvent(std::optional<std::size_t> eventIndex);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row showing the event, or -1.
    int rowOfEvent(std::size_t eventIndex) const;

  private:
    struct Row {
        std::size_t eventIndex = 0;
        InteractCellKind kind = InteractCellKind::none;
        QColor color;
        QString firstLine;  // whole
        QString lastLine;
        QString paintedFirstLine;  // one line, cut for painting
    };
    std::vector<Row> m_rows;
    std::optional<std::size_t> m_selected;
};

// Paints a cell: the tint of the category colour behind, corners rounded,
// 18 units of margin left and right, text 28 units in, in the category
// colour; the begin-and-end cell with the dashed line between its two lines.
class InteractEventDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kHorizontalMargin = 18;
    static constexpr int kTextIndent = 28;
    static constexpr int kCellGap = 4;
    static constexpr int kFontPixelSize = 14;

    // The cell's box inside a row's rectangle.
    static QRect cellRect(const QRect& rowRect, InteractCellKind kind);
    // Where the begin-and-end cell's dashed line goes (2 by 40).
    static QRect dashedLineRect(const QRect& cell);
    // Below this contrast between the category colour and its cell, the text
    // gets a faint rim (see textHalo).
    static constexpr double kHaloContrast = 1.5;
    // The rim for text in `color` on its cell, or an invalid colour for none.
    static QColor textHalo(const QColor& color, const Theme& theme);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace pellomar
