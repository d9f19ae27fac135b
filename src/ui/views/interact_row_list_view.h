#pragma once

// The list view both interaction lists use: rows painted by a delegate, a tap
// or Space / Enter / Return activates the current row, and Ctrl+C or the
// context menu's "复制" copies the selected rows whole (their full text, one
// per line, however much the painted row had to elide).

#include <QListView>
#include <QString>
#include <string_view>

namespace pellomar {

// The role a model answers with a row's whole text for copying.
inline constexpr int kInteractCopyTextRole = Qt::UserRole + 100;

// At most the first `maxBytes` of a UTF-8 text (cut at a character's start),
// with line breaks and tabs as blanks: what a one-line row paints. Eliding a
// 100 KB text on every paint would lay all of it out.
QString interactOneLine(std::string_view text, std::size_t maxBytes = 2048);

class InteractRowListView : public QListView {
    Q_OBJECT

  public:
    explicit InteractRowListView(QWidget* parent = nullptr);

    // The selected rows' texts joined by line breaks, in row order.
    QString selectedText() const;
    void copySelection() const;

  signals:
    // A tap on a row, or Space / Enter / Return on the current one.
    void rowActivated(const QModelIndex& index);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace pellomar
