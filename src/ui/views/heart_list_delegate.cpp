/*
 * Sizes and paints heartbeat rows. The view asks sizeHint for heights, which come from a table
 * indexed by row shape that measure fills through rowHeight; paint later splits the row rectangle
 * with geometry and draws each text elided. Both paths use rowFont and the same height helpers, so
 * rowHeight and geometry have to change together: a part added to one alone would be cut off by
 * the row's clip or leave a gap. The table and its font are mutable because they are refilled from
 * const calls when the view's font changes.
 */
#include "ui/views/heart_list_delegate.h"

#include <QPainter>
#include <algorithm>

#include "ui/components/accessible_control.h"
#include "ui/theme/theme.h"
#include "ui/views/heart_list_model.h"

namespace pellomar {

namespace {

int lineHeight(const QFontMetrics& metrics) {
    return metrics.height();
}

// The card's first row: the time and the columns.
int cellRowHeight(const QFontMetrics& metrics) {
    return lineHeight(metrics) + 16;
}

// With a 20-pixel line the card is 20 + 16 = 36 tall, or 36 + 6 + 20 + 8 = 70 in the Android form,
// where the last 8 pixels are the room under the params line.
int cardHeight(bool androidForm, const QFontMetrics& metrics) {
    int h = cellRowHeight(metrics);
    if (androidForm) h += HeartListDelegate::kParamsGap + lineHeight(metrics) + 8;
    return h;
}

int detailHeight(const QFontMetrics& metrics) {
    return lineHeight(metrics) + 6;
}

// Elides by the painter's current font, so the font must be set before the call. The width test
// also skips parts that geometry left as null rectangles.
void drawElided(QPainter* painter, const QRect& rect, const QString& text, Qt::Alignment align) {
    if (rect.width() <= 0 || text.isEmpty()) return;
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    painter->drawText(rect, static_cast<int>(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

}  // namespace

// The model is held by a QPointer: if it is destroyed first, the pointer turns null and sizeHint
// falls back to the role.
HeartListDelegate::HeartListDelegate(const HeartListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

QFont HeartListDelegate::rowFont(const QFont& viewFont) {
    QFont font = viewFont;  // the family follows the window
    font.setPixelSize(kTextPixelSize);
    return font;
}

// With a 20-pixel line: a status line is 34, an iOS card 4 + 36 + 4 = 44, an Android card 78, and
// a detail line adds 26. The other two flags do not count for a status line.
int HeartListDelegate::rowHeight(const HeartRowShape& shape, const QFontMetrics& metrics) {
    if (!shape.heartCell) return lineHeight(metrics) + 14;
    int h = kCardMarginY + cardHeight(shape.paramsLine, metrics) + kCardMarginY;
    if (shape.detailLine) h += detailHeight(metrics);
    return h;
}

HeartListDelegate::Geometry HeartListDelegate::geometry(const QRect& row, bool androidForm, bool detailLine,
                                                        const QFontMetrics& metrics) {
    Geometry g;
    const int rowLine = cellRowHeight(metrics);
    g.card = QRect(row.left() + kCardMarginX, row.top() + kCardMarginY,
                   std::max(0, row.width() - 2 * kCardMarginX), cardHeight(androidForm, metrics));
    // The columns sit at the card's right end; on a narrow page the empty
    // column gives way first, then the time box.
    const int right = g.card.right() + 1 - kCellPaddingRight;
    const int timeLeft = g.card.left() + kCellIndent;
    const int columns = kColumnWidth * (androidForm ? 3 : 2);
    // Example for an Android row 400 wide at x = 0: right is 384 and timeLeft 36, so room is 384 -
    // 216 - 180 = -12, taken as 0. The empty column vanishes, playback starts at 204 and the time
    // box shrinks from 180 to 168.
    const int room = std::max(0, right - (timeLeft + kTimeWidth) - columns);
    const int empty = std::min(kEmptyColumnWidth, room);
    int x = right - kColumnWidth;
    g.status = QRect(x, g.card.top(), kColumnWidth, rowLine);
    x -= kColumnWidth;
    g.foreground = QRect(x, g.card.top(), kColumnWidth, rowLine);
    // The gap lies left of the foreground column: before playback in space terms, playback is then
    // placed on its far side.
    x -= empty;
    if (androidForm) {
        x -= kColumnWidth;
        g.playback = QRect(x, g.card.top(), kColumnWidth, rowLine);
    }
    g.time = QRect(timeLeft, g.card.top(), std::clamp(x - timeLeft, 0, kTimeWidth), rowLine);
    if (androidForm)
        g.params = QRect(timeLeft, g.card.top() + rowLine + kParamsGap, std::max(0, right - timeLeft),
                         lineHeight(metrics));
    // Starts below the card's bottom margin, so it ends exactly where rowHeight ends the row.
    if (detailLine)
        g.detail = QRect(row.left() + kLineIndent, g.card.bottom() + 1 + kCardMarginY,
                         std::max(0, row.width() - 2 * kLineIndent), detailHeight(metrics));
    g.statusLine =
        QRect(row.left() + kLineIndent, row.top(), std::max(0, row.width() - 2 * kLineIndent), row.height());
    return g;
}

void HeartListDelegate::measure(const QFont& viewFont) const {
    // An equal font of another copy keeps the table.
    if (!m_measured || viewFont != m_measuredFont) {
        const QFontMetrics metrics(rowFont(viewFont));
        // The bits of n must follow the numbering of HeartRowShape::number(), by which heightOf
        // reads the table: 6 is a card with a params line and no detail line.
        for (int n = 0; n < HeartRowShape::kCount; ++n)
            m_heights[static_cast<std::size_t>(n)] = rowHeight(
                {.heartCell = (n & 4) != 0, .paramsLine = (n & 2) != 0, .detailLine = (n & 1) != 0}, metrics);
    }
    // Stored even when the table is kept, so that the next isCopyOf test in heightOf succeeds and
    // skips this call.
    m_measuredFont = viewFont;
    m_measured = true;
}

QSize HeartListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The list asks for every row when it lays out: the page's model answers
    // from the slot alone, without a variant.
    const HeartListModel* model = m_model.data();
    const HeartRowShape shape = model && index.model() == model
                                    ? model->rowShape(index.row())
                                    : index.data(HeartListModel::RowShapeRole).value<HeartRowShape>();
    // The width is the view's: a small hint keeps the horizontal bar away.
    return {100, heightOf(shape, option.font)};
}

void HeartListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const Theme& theme = ThemeController::instance().theme();
    painter->save();
    painter->setClipRect(option.rect);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(rowFont(option.font));
    const QFontMetrics metrics = painter->fontMetrics();
    const QRect row = option.rect;

    if (option.state & QStyle::State_Selected) painter->fillRect(row, theme.heartRowSelected);

    const auto kind = static_cast<HeartSlotKind>(index.data(HeartListModel::SlotKindRole).toInt());
    if (kind == HeartSlotKind::statusLine) {
        const Geometry g = geometry(row, false, false, metrics);
        painter->setPen(theme.heartStatusLineText);
        drawElided(painter, g.statusLine, index.data(HeartListModel::StatusLineRole).toString(),
                   Qt::AlignLeft);
    } else {
        const HeartListCell cell = index.data(HeartListModel::CellRole).value<HeartListCell>();
        const QString detail = index.data(HeartListModel::DetailLineRole).toString();
        // The form and the detail line used here have to agree with the shape the row was sized
        // by, since the row's height is already fixed.
        const Geometry g = geometry(row, cell.androidForm, !detail.isEmpty(), metrics);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.heartCardColor);
        painter->drawRoundedRect(QRectF(g.card), kCardRadius, kCardRadius);
        painter->setPen(theme.listTextColor);
        drawElided(painter, g.time, cell.time, Qt::AlignLeft);
        if (cell.androidForm) drawElided(painter, g.playback, cell.playback, Qt::AlignLeft);
        drawElided(painter, g.foreground, cell.foreground, Qt::AlignLeft);
        drawElided(painter, g.status, cell.status, Qt::AlignLeft);
        if (cell.androidForm) drawElided(painter, g.params, cell.params, Qt::AlignLeft);
        if (!detail.isEmpty()) {
            painter->setPen(theme.heartDetailText);
            drawElided(painter, g.detail, detail, Qt::AlignLeft);
        }
    }

    // The row the keyboard is on.
    if (option.state & QStyle::State_HasFocus)
        paintFocusOutline(*painter, QRectF(row).adjusted(1, 1, -1, -1), 4);
    painter->restore();
}

}  // namespace pellomar
