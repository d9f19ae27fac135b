#pragma once

// Paints the rows of the heartbeat list: a green status line, or the
// heartbeat card (`HeartListCell`) with its params line in the Android form,
// and under it the detail line. Long texts are elided; the page's text pane
// shows a row whole. Each row is as tall as its own shape (HeartRowShape);
// the heights of the few shapes are measured once per font, so a list of
// tens of thousands of rows of different heights lays out without reading a
// record.

#include <QFont>
#include <QFontMetrics>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>
#include <array>

#include "ui/views/heart_list_view_state.h"

namespace pellomar {

class HeartListModel;

class HeartListDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int kTextPixelSize = 14;
    static constexpr int kCardRadius = 5;
    static constexpr int kCardMarginX = 8;
    static constexpr int kCardMarginY = 4;
    static constexpr int kCellIndent = 28;   // the time box and the params line
    static constexpr int kTimeWidth = 180;   // "  " + timeString
    static constexpr int kColumnWidth = 60;  // 回放/直播, 前台/后台, status
    static constexpr int kEmptyColumnWidth = 150;
    static constexpr int kCellPaddingRight = 8;
    static constexpr int kParamsGap = 6;
    static constexpr int kLineIndent = 18;  // status and detail lines, both sides

    // Where the parts of one slot go within its row rectangle.
    struct Geometry {
        QRect card;
        QRect time;
        QRect playback;  // empty in the iOS form
        QRect foreground;
        QRect status;
        QRect params;  // empty in the iOS form
        QRect detail;  // empty without a detail line
        QRect statusLine;
    };

    // Rows of `model` are sized from their slots directly; rows of another
    // model through its RowShapeRole.
    explicit HeartListDelegate(const HeartListModel* model = nullptr, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The font rows are painted in: the view's, at 14 pixels.
    static QFont rowFont(const QFont& viewFont);
    // The height of a row of `shape`.
    static int rowHeight(const HeartRowShape& shape, const QFontMetrics& metrics);
    static Geometry geometry(const QRect& row, bool androidForm, bool detailLine,
                             const QFontMetrics& metrics);

  private:
    // The height of a row of `shape` painted in the row font made from
    // `viewFont`, from the table measured for that font: the list asks for
    // every row when it lays out, with the same font (one shared copy) each
    // time.
    int heightOf(const HeartRowShape& shape, const QFont& viewFont) const {
        if (!m_measured || !viewFont.isCopyOf(m_measuredFont)) measure(viewFont);
        return m_heights[static_cast<std::size_t>(shape.number())];
    }
    void measure(const QFont& viewFont) const;

    QPointer<const HeartListModel> m_model;
    mutable QFont m_measuredFont;
    mutable bool m_measured = false;
    mutable std::array<int, HeartRowShape::kCount> m_heights{};
};

}  // namespace pellomar
