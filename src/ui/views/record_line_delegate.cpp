/*
 * Paints one record per row as a rounded card, with an optional tag in front and search
 * occurrences in their own colour. paint works out the room left for the text, shownPieces chooses
 * which parts of the line go there, and paint draws them from left to right until the row is full.
 * Both measure with metrics of m_font, so the chosen cut and the drawn widths agree. A row is a
 * single line, so a far occurrence is brought into view by cutting the line's start, not by
 * wrapping.
 */
#include "ui/views/record_line_delegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

#include "ui/components/accessible_control.h"
#include "ui/theme/theme.h"

namespace pellomar {

namespace {

// Longest run of characters measured at once: more never fits in a row.
constexpr int kMeasureChars = 600;

}  // namespace

RecordLineDelegate::RecordLineDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    m_font.setPixelSize(14);
}

// Neither the option nor the index is used, so all rows are equally high and no text is measured.
// The height adds the same margins and padding that paint takes off again; change them together or
// the text loses its room.
QSize RecordLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const QFontMetrics metrics(m_font);
    return {200, metrics.height() + 2 * kPadding + 2 * kMarginV};
}

RecordLineDelegate::Shown RecordLineDelegate::shownPieces(const QString& text, const LineMatcher& matcher,
                                                          const QFontMetrics& metrics, int width) {
    Shown shown;
    std::vector<TextPiece> all = highlightPieces(text, matcher);
    int firstMatch = -1;
    int matchEnd = 0;
    // Only the first occurrence decides where the line is cut. Later ones are coloured if they
    // happen to fit.
    for (const TextPiece& p : all)
        if (p.kind == TextPiece::Kind::match) {
            firstMatch = p.start;
            matchEnd = p.start + p.length;
            break;
        }
    if (firstMatch > kLeadChars) {
        // The length is tested first so that a very long line is not measured up to a distant
        // occurrence.
        const bool fits =
            matchEnd <= kMeasureChars && metrics.horizontalAdvance(text.left(matchEnd)) <= width;
        if (!fits) {
            // Keeps kLeadChars characters of context before the occurrence: one at 300 starts the
            // shown part at 300 - kLeadChars.
            shown.first = firstMatch - kLeadChars;
            // The line's time (its text up to the first "|") leads the cut
            // row when there is room for it and the occurrence; otherwise the
            // occurrence wins.
            const int bar = static_cast<int>(text.indexOf(QLatin1Char('|')));
            // A missing bar (-1) or one at the very start leaves no time to show. A bar at or
            // after the cut is excluded because the time would then overlap the part shown after
            // it.
            if (bar > 0 && bar < shown.first && bar <= kMeasureChars) {
                // An occurrence may itself be very long, so the measured stretch is capped as
                // well.
                const int shownEnd = std::min(matchEnd, shown.first + kMeasureChars);
                const int needed = metrics.horizontalAdvance(text.left(bar)) +
                                   metrics.horizontalAdvance(QString(QChar(0x2026))) +
                                   metrics.horizontalAdvance(text.mid(shown.first, shownEnd - shown.first));
                if (needed <= width) shown.lead = bar;
            }
        }
    }
    // The pieces within [from, to), cut at its edges.
    const auto take = [&](int from, int to) {
        // Each piece is clipped to the range and keeps its kind: one covering 10 to 40, taken from
        // 25 on, becomes start 25, length 15. Pieces wholly outside come out with end <= start and
        // are skipped.
        for (const TextPiece& p : all) {
            const int end = std::min(p.start + p.length, to);
            const int start = std::max(p.start, from);
            if (end <= start) continue;
            shown.pieces.push_back({start, end - start, p.kind});
            // Enough characters for any row.
            if (end - from > kMeasureChars) break;
        }
    };
    // The lead goes in first and ends before shown.first, so the pieces stay in ascending order
    // without overlap. paint relies on this to find the place of the ellipsis.
    if (shown.lead > 0) take(0, shown.lead);
    take(shown.first, static_cast<int>(text.size()));
    return shown;
}

void RecordLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const Theme& theme = ThemeController::instance().theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(kMarginH, kMarginV, -kMarginH, -kMarginV);
    // The light shadow, then the card.
    paintCardShadow(*painter, card, theme);
    painter->setPen(Qt::NoPen);
    QColor fill = theme.listTileColor;
    // The tint is translucent, so the tile colour is laid under it first; otherwise the shadow
    // would show through the selected card.
    if (option.state & QStyle::State_Selected) {
        QColor tint = theme.primaryColor;
        tint.setAlpha(theme.dark ? 70 : 40);
        painter->setBrush(fill);
        painter->drawRoundedRect(card, 4, 4);
        fill = tint;
    }
    painter->setBrush(fill);
    painter->drawRoundedRect(card, 4, 4);
    // The cast gives null when the option carries no view, and then no outline is drawn. Asking
    // the view for focus keeps the outline off while the keyboard is elsewhere.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if ((option.state & QStyle::State_HasFocus) && view && view->hasFocus())
        paintFocusOutline(*painter, card, 4);

    const QString text = index.data(Qt::DisplayRole).toString();
    QRect textRect = card.toRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (m_tagOf) {
        // The tag, then the line after it.
        const QString tag = m_tagOf(index);
        QFont tagFont = m_font;
        tagFont.setPixelSize(kTagPixelSize);
        tagFont.setBold(false);
        const QFontMetrics tagMetrics(tagFont);
        const int height = std::min(textRect.height(), tagMetrics.height() + 4);
        const QRectF tagRect(textRect.left(), textRect.top() + (textRect.height() - height) / 2.0, m_tagWidth,
                             height);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme.folderTagBackground);
        painter->drawRoundedRect(tagRect, 3, 3);
        painter->setFont(tagFont);
        painter->setPen(theme.folderTagText);
        // The 10 pixels taken from the elided width are the two insets of 5 at the sides.
        painter->drawText(tagRect.adjusted(5, 0, -5, 0), Qt::AlignCenter | Qt::TextSingleLine,
                          tagMetrics.elidedText(tag, Qt::ElideRight, m_tagWidth - 10));
        // The shift uses the common tag width, not the width of this tag's text, so lines start at
        // the same x in all rows.
        textRect.setLeft(textRect.left() + m_tagWidth + kTagGap);
    }
    painter->setFont(m_font);
    const QFontMetrics metrics(m_font);
    const Shown shown = shownPieces(text, m_matcher, metrics, textRect.width());
    const QString ellipsis(QChar(0x2026));
    const int ellipsisWidth = metrics.horizontalAdvance(ellipsis);
    int x = textRect.left();
    // QRect::right() is left + width - 1, so one is added to get the edge itself: left 10 and
    // width 100 give 110.
    const int right = textRect.right() + 1;
    // drawText at a point takes the baseline, so the ascent is added to the top of the centred
    // line.
    const int baseline = textRect.top() + (textRect.height() - metrics.height()) / 2 + metrics.ascent();
    bool cutShown = shown.first == 0;
    for (const TextPiece& piece : shown.pieces) {
        // With a leading time, its pieces start before the cut and are drawn ahead of the
        // ellipsis. Without one, the first piece already starts at the cut, so the ellipsis opens
        // the row.
        if (!cutShown && piece.start >= shown.first) {
            // Where the line is cut: after its time, if that leads.
            painter->setPen(theme.recordLineText);
            painter->drawText(x, baseline, ellipsis);
            x += ellipsisWidth;
            cutShown = true;
        }
        switch (piece.kind) {
            case TextPiece::Kind::plain:
            case TextPiece::Kind::line:
                // A plain piece takes the default colour of the line's text,
                // which is the line colour.
                painter->setPen(theme.recordLineText);
                break;
            case TextPiece::Kind::match:
                painter->setPen(theme.recordMatchText);
                break;
        }
        // shownPieces can return a piece longer than kMeasureChars, so it is shortened here before
        // being measured.
        QString part = text.mid(piece.start, std::min(piece.length, kMeasureChars));
        // Line breaks and tabs inside a record stay on the one line.
        for (QChar& c : part)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
        const int w = metrics.horizontalAdvance(part);
        // The first piece that does not fit is elided into the remaining room and ends the row.
        // The break leaves the loop only, so the painter is still restored.
        if (x + w > right) {
            painter->drawText(x, baseline, metrics.elidedText(part, Qt::ElideRight, right - x));
            break;
        }
        painter->drawText(x, baseline, part);
        x += w;
    }
    painter->restore();
}

}  // namespace pellomar
