#pragma once

// Paints the rows of the heartbeat list: a green status line, or the
// heartbeat card (`HeartListCell`) with its params line in the Android form,
// and under it the detail line. Long texts are elided; the page's text pane
// shows a row whole.

#include <QFontMetrics>
#include <QRect>
#include <QStyledItemDelegate>

#include "ui/views/heart_list_view_state.h"

namespace pellomar {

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

    explicit HeartListDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The font rows are painted in: the view's, at 14 pixels.
    static QFont rowFont(const QFont& viewFont);
    // The height of every row of a list whose tallest slot has `shape`.
    static int rowHeight(const HeartRowShape& shape, const QFontMetrics& metrics);
    static Geometry geometry(const QRect& row, bool androidForm, bool detailLine,
                             const QFontMetrics& metrics);
};

}  // namespace pellomar
