#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "app/search/line_search.h"

namespace pellomar {

// Paints a record line as a card (rounded, a light shadow in the primary
// colour, 10 units of inner space, 10 units of margin left and right and 5
// above and below), its text on one line with the occurrences of the search
// text in red. A line wider than its card is cut with "…"; when the first
// occurrence lies beyond the card's width, the row shows the line's time (its
// text up to the first "|"), "…", and the line from a little before the
// occurrence; where the row has no room for both, the occurrence wins.
class RecordLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kMarginH = 10;
    static constexpr int kMarginV = 5;
    static constexpr int kPadding = 10;
    // Characters shown before an occurrence when the line is shifted.
    static constexpr int kLeadChars = 12;

    explicit RecordLineDelegate(QObject* parent = nullptr);

    // The search text and its options; the red pieces follow them.
    void setMatcher(LineMatcher matcher) { m_matcher = std::move(matcher); }
    const QString& searchText() const { return m_matcher.text(); }
    void setFont(const QFont& font) { m_font = font; }
    const QFont& font() const { return m_font; }
    // A small tag painted before a row's line (a record's folder), `width`
    // units wide, in the theme's tag colours; not part of the row's text.
    // Empty: no tag.
    void setRowTag(std::function<QString(const QModelIndex&)> tagOf, int width) {
        m_tagOf = std::move(tagOf);
        m_tagWidth = width;
    }
    int tagWidth() const { return m_tagOf ? m_tagWidth : 0; }
    static constexpr int kTagPixelSize = 12;
    static constexpr int kTagGap = 8;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // What is painted of `text` in `width` units: the pieces in painting
    // order. When the line is cut before its first occurrence (`first` > 0),
    // the pieces of its first `lead` characters (the time; none when 0) come
    // first, then "…" is painted, then the pieces from character `first`.
    struct Shown {
        int lead = 0;
        int first = 0;
        std::vector<TextPiece> pieces;
    };
    static Shown shownPieces(const QString& text, const LineMatcher& matcher, const QFontMetrics& metrics,
                             int width);

  private:
    LineMatcher m_matcher{QString()};
    QFont m_font;
    std::function<QString(const QModelIndex&)> m_tagOf;
    int m_tagWidth = 0;
};

}  // namespace pellomar
