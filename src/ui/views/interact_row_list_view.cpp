/*
 * Gives a list view one activation signal for mouse and keyboard, and copying of whole rows. A
 * click is forwarded to rowActivated, and the key handler emits the same signal itself. Both the
 * copy key and the context menu go through copySelection, which reads the full text from the model
 * by role rather than the painted text.
 */
#include "ui/views/interact_row_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

#include "ui/components/accessible_control.h"

namespace pellomar {

// With maxBytes 4, "ab" followed by a three-byte character is cut back from 4 to 2 and gives "ab".
// Reading text[cut] stays in range because the text is longer than maxBytes there.
QString interactOneLine(std::string_view text, std::size_t maxBytes) {
    if (text.size() > maxBytes) {
        std::size_t cut = maxBytes;
        // Back up over continuation bytes (10xxxxxx) to a character's start.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut);
    }
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (QChar& c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return line;
}

InteractRowListView::InteractRowListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QListView::clicked, this, &InteractRowListView::rowActivated);
}

QString InteractRowListView::selectedText() const {
    if (!selectionModel()) return {};
    QModelIndexList rows = selectionModel()->selectedRows();
    // The selection model returns rows in no promised order, so they are sorted to read as in the
    // list.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    texts.reserve(rows.size());
    for (const QModelIndex& index : rows) texts << index.data(kInteractCopyTextRole).toString();
    return texts.join(QLatin1Char('\n'));
}

void InteractRowListView::copySelection() const {
    const QString text = selectedText();
    // With nothing selected, the clipboard keeps what it held.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void InteractRowListView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (isActivationKey(event) && currentIndex().isValid()) {
        // A held key activates once. Its repeats are still accepted, so the base class does not
        // act on them.
        if (!event->isAutoRepeat()) {
            // The keyboard's row becomes the selection, as a tap makes it.
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
            emit rowActivated(currentIndex());
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void InteractRowListView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("复制"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel() && selectionModel()->hasSelection());
    connect(copy, &QAction::triggered, this, [this] { copySelection(); });
    // exec() blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

}  // namespace pellomar
