/*
 * Lists the interaction events and paints each as a tinted cell with one or two lines of text.
 * reload() copies the visible events of the list state into rows, and the delegate reads those
 * rows back through the data() roles. Rows and events are numbered separately: a row number counts
 * visible events, while eventIndex is the position among all events of the state. The event chosen
 * for the detail is held in m_selected by event index, independent of the list's own selection,
 * and the delegate draws the two differently.
 */
#include "ui/views/interact_event_model.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/components/accessible_control.h"
#include "ui/components/dashed_line_painter.h"
#include "ui/theme/theme.h"
#include "ui/views/interact_row_list_view.h"

namespace pellomar {

namespace {

// Relative luminance and contrast ratio as WCAG defines them.
double luminance(const QColor& c) {
    // Undoes the sRGB gamma of a channel, so that the weights below apply to linear light.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Ranges from 1 for equal colours to 21 for black and white, (1 + 0.05) / (0 + 0.05); the order of
// the arguments does not matter.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Blends `top` by its alpha onto `bottom`, taken as opaque: black at alpha 0.2 over white comes
// out at 0.8 in each channel.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// Draws one line of a cell in the category colour. Where that colour hardly
// stands out from its cell (yellow on the light page, black on the dark one)
// a faint rim in the page's text colour keeps the text readable without
// changing its colour.
void drawCellLine(QPainter& painter, const QRect& rect, const QString& text, const QColor& color,
                  const QColor& halo) {
    // An invalid colour means no rim. The rim is the text drawn four times, one pixel off each
    // way, and has to come first so that the coloured text lies on top of it.
    if (halo.isValid()) {
        painter.setPen(halo);
        for (const QPoint offset : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            painter.drawText(rect.translated(offset), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
}

}  // namespace

// Compares the colour with the cell as it appears, the tint laid over the page, and returns an
// invalid colour when the contrast reaches kHaloContrast.
QColor InteractEventDelegate::textHalo(const QColor& color, const Theme& theme) {
    QColor tint = color;
    tint.setAlpha(theme.interactCellTintAlpha);
    if (contrast(color, over(tint, theme.pageBackground)) >= kHaloContrast) return {};
    QColor halo = theme.listTextColor;
    halo.setAlpha(60);
    return halo;
}

InteractEventListModel::InteractEventListModel(QObject* parent) : QAbstractListModel(parent) {}

// Views drop their indexes on the reset, so the rows and m_selected are both replaced before
// endResetModel(). With events 0, 2 and 5 visible, event 5 becomes row 2.
void InteractEventListModel::reload(const InteractListViewState& state) {
    beginResetModel();
    m_rows.clear();
    for (std::size_t i : state.visibleEvents()) {
        const LogParseIrcEntity& event = state.events()[i];
        const InteractCell cell = interactCell(event);
        Row row;
        row.eventIndex = i;
        row.kind = cell.kind;
        row.color = QColor::fromRgba(event.textColor());
        row.firstLine = QString::fromStdString(cell.firstLine);
        row.lastLine = interactOneLine(cell.lastLine);
        row.paintedFirstLine = interactOneLine(cell.firstLine);
        m_rows.push_back(std::move(row));
    }
    m_selected = state.selectedEventIndex();
    endResetModel();
}

// Announces just the rows losing and gaining the mark, so the view keeps its current row, which a
// reset would drop. An event the filter hides has no row and is skipped, yet stays stored in
// m_selected.
void InteractEventListModel::setSelectedEvent(std::optional<std::size_t> eventIndex) {
    if (m_selected == eventIndex) return;
    const std::optional<std::size_t> before = m_selected;
    m_selected = eventIndex;
    for (const std::optional<std::size_t>& changed : {before, eventIndex}) {
        if (!changed) continue;
        const int row = rowOfEvent(*changed);
        if (row >= 0) emit dataChanged(index(row), index(row), {SelectedEventRole});
    }
}

int InteractEventListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int InteractEventListModel::rowOfEvent(std::size_t eventIndex) const {
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (m_rows[r].eventIndex == eventIndex) return static_cast<int>(r);
    return -1;
}

QVariant InteractEventListModel::data(const QModelIndex& index, int role) const {
    // Guards the m_rows access below: an index that is invalid, out of range or from another model
    // gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case kInteractCopyTextRole:
            // The end time on a line of its own, as the cell shows it.
            if (row.kind == InteractCellKind::beginAndEnd && !row.lastLine.isEmpty())
                return row.firstLine + QLatin1Char('\n') + row.lastLine;
            return row.firstLine;
        case Qt::ToolTipRole:
            return row.paintedFirstLine;
        case CellKindRole:
            return static_cast<int>(row.kind);
        case CategoryColorRole:
            return row.color;
        case FirstLineRole:
            return row.paintedFirstLine;
        case LastLineRole:
            return row.lastLine;
        case SelectedEventRole:
            return m_selected == row.eventIndex;
        case EventIndexRole:
            return static_cast<int>(row.eventIndex);
        default:
            return {};
    }
}

// The cell takes its height from the kind and not from the row, which leaves the kCellGap that
// sizeHint() adds free below it.
QRect InteractEventDelegate::cellRect(const QRect& rowRect, InteractCellKind kind) {
    QRect cell = rowRect.adjusted(kHorizontalMargin, 0, -kHorizontalMargin, 0);
    cell.setHeight(interactCellHeight(kind));
    return cell;
}

QRect InteractEventDelegate::dashedLineRect(const QRect& cell) {
    // Centred in the middle between the two lines.
    return {cell.left() + kTextIndent, cell.top() + 30, 2, 40};
}

void InteractEventDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const Theme& theme = ThemeController::instance().theme();
    const auto kind = static_cast<InteractCellKind>(index.data(InteractEventListModel::CellKindRole).toInt());
    if (kind == InteractCellKind::none) return;
    const QColor color = index.data(InteractEventListModel::CategoryColorRole).value<QColor>();
    const QRect cell = cellRect(option.rect, kind);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor tint = color;
    // A row the list has selected (for copying) shows a little deeper.
    tint.setAlpha(option.state & QStyle::State_Selected ? std::min(255, theme.interactCellTintAlpha * 2)
                                                        : theme.interactCellTintAlpha);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawRoundedRect(QRectF(cell), 5, 5);
    if (index.data(InteractEventListModel::SelectedEventRole).toBool()) {
        // The event whose records the detail shows.
        painter->setPen(QPen(color, 1.5));
        painter->setBrush(Qt::NoBrush);
        // Insetting by half of the 1.5 pen keeps the stroke inside the cell.
        painter->drawRoundedRect(QRectF(cell).adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    }
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange))
        paintFocusOutline(*painter, QRectF(cell), 5);

    QFont font = option.font;
    font.setPixelSize(kFontPixelSize);
    painter->setFont(font);
    const QColor halo = textHalo(color, theme);
    const QFontMetrics metrics(font);
    const int textLeft = cell.left() + kTextIndent;
    const int textWidth = std::max(0, cell.right() - 12 - textLeft);
    const QString first = metrics.elidedText(index.data(InteractEventListModel::FirstLineRole).toString(),
                                             Qt::ElideRight, textWidth);
    if (kind == InteractCellKind::beginAndEnd) {
        drawCellLine(*painter, QRect(textLeft, cell.top() + 6, textWidth, 22), first, color, halo);
        const QRect dashes = dashedLineRect(cell);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->save();
        // The dash painter is given a size but no position, so the origin moves to the dashes; the
        // clip is set after the move and is therefore in the same local coordinates.
        painter->translate(dashes.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), dashes.size()));
        DashedLinePainter(color).paint(*painter, dashes.size());
        painter->restore();
        const QString last = metrics.elidedText(index.data(InteractEventListModel::LastLineRole).toString(),
                                                Qt::ElideRight, textWidth);
        // QRect::bottom() is top + height - 1, hence the + 1. In a cell 100 high this line covers
        // 72 to 93, leaving 6 pixels below it as the first line leaves 6 above.
        drawCellLine(*painter, QRect(textLeft, cell.bottom() - 6 - 22 + 1, textWidth, 22), last, color, halo);
    } else {
        drawCellLine(*painter, QRect(textLeft, cell.top(), textWidth, cell.height()), first, color, halo);
    }
    painter->restore();
}

// The width is a bare minimum, as paint() elides the text to the real cell. A kind without height
// gets no gap either, so its row takes no space.
QSize InteractEventDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto kind = static_cast<InteractCellKind>(index.data(InteractEventListModel::CellKindRole).toInt());
    const int height = interactCellHeight(kind);
    return {2 * kHorizontalMargin + kTextIndent, height > 0 ? height + kCellGap : 0};
}

}  // namespace pellomar
