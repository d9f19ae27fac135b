/*
 * Builds a list above a read-only text pane and hands the pieces back for the caller to place and
 * wire up. Showing the selected row's text in the pane is not connected here. The caller's copy
 * function is reached by two routes, the "复制" action and an event filter on the list. Selected
 * texts are gathered through a caller's function, and the theme is applied separately, so it can
 * be applied again when colours change.
 */
#include "ui/views/list_with_text_pane.h"

#include <QAction>
#include <QKeyEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QSplitter>
#include <algorithm>

#include "ui/theme/theme.h"

namespace pellomar {

namespace {

// Ctrl+C on the list runs the copy: where the shortcut does not reach the
// action first, the list would copy only its current row's display text.
class CopyKeyFilter : public QObject {
  public:
    CopyKeyFilter(QObject* parent, std::function<void()> copy) : QObject(parent), m_copy(std::move(copy)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            // The key is consumed even when no copy function was given, so the list's own copy
            // does not run.
            if (m_copy) m_copy();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_copy;
};

}  // namespace

// The splitter comes back without a parent, so the caller must place it in a layout or parent it.
// It owns the list and the pane. The view does not take over the model or the delegate, so both
// must be kept alive by someone else.
ListWithTextPane makeListWithTextPane(const QString& prefix, const QString& listName, const QFont& font,
                                      QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                                      std::function<void()> copy, ListRowHeights rowHeights) {
    ListWithTextPane parts;
    auto* list = new QListView;
    list->setObjectName(prefix + QStringLiteral("List"));
    list->setAccessibleName(listName);
    // Many rows painted by a delegate; one height for all unless the rows
    // differ.
    list->setUniformItemSizes(rowHeights == ListRowHeights::uniform);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setFrameShape(QFrame::NoFrame);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setFont(font);
    // This also gives the list its selection model, which selectedRowsText dereferences unchecked.
    list->setModel(model);
    list->setItemDelegate(delegate);
    // The filter is a child of the list and goes away with it.
    list->installEventFilter(new CopyKeyFilter(list, copy));

    auto* action = new QAction(QStringLiteral("复制"), list);
    action->setObjectName(prefix + QStringLiteral("Copy"));
    action->setShortcut(QKeySequence::Copy);
    // Limits the shortcut to focus within the list, so Ctrl+C in the pane still copies the text
    // selected there.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(action, &QAction::triggered, list, [copy] {
        if (copy) copy();
    });
    // The action must belong to the list both for its shortcut to work and for ActionsContextMenu
    // to show it.
    list->addAction(action);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* pane = new QPlainTextEdit;
    pane->setObjectName(prefix + QStringLiteral("Text"));
    pane->setAccessibleName(QStringLiteral("所选记录全文"));
    pane->setReadOnly(true);
    // Comes after setReadOnly, which sets the interaction flags itself and would overwrite these.
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pane->setPlaceholderText(QStringLiteral("选中一行，在这里查看并选取全文"));
    pane->setFrameShape(QFrame::NoFrame);
    pane->setFont(font);
    pane->document()->setDocumentMargin(10);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(prefix + QStringLiteral("Splitter"));
    // Together with the minimum heights below, this keeps dragging the bar from hiding either
    // part.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(5);
    splitter->addWidget(list);
    splitter->addWidget(pane);
    // Extra height is shared about 3 to 1, so 40 more pixels give the list about 30 and the pane
    // 10.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    pane->setMinimumHeight(60);
    list->setMinimumHeight(80);

    parts.list = list;
    parts.pane = pane;
    parts.splitter = splitter;
    parts.copy = action;
    return parts;
}

QString selectedRowsText(const QListView* list, const std::function<QString(int row)>& textOf) {
    QModelIndexList rows = list->selectionModel()->selectedRows();
    // selectedRows() promises no order, and the joined text should follow the list.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    texts.reserve(rows.size());
    for (const QModelIndex& index : rows) texts << textOf(index.row());
    return texts.join(QLatin1Char('\n'));
}

void applyListWithTextPaneTheme(const ListWithTextPane& parts, const Theme& theme) {
    // Starting from the current palette keeps the colour roles that are not set here.
    QPalette listPalette = parts.list->palette();
    listPalette.setColor(QPalette::Base, theme.pageBackground);
    listPalette.setColor(QPalette::Window, theme.pageBackground);
    listPalette.setColor(QPalette::Text, theme.listTextColor);
    parts.list->setPalette(listPalette);
    parts.list->viewport()->setAutoFillBackground(true);

    QPalette panePalette = parts.pane->palette();
    panePalette.setColor(QPalette::Base, theme.listTileColor);
    panePalette.setColor(QPalette::Text, theme.listTextColor);
    panePalette.setColor(QPalette::Highlight, theme.primaryColor);
    panePalette.setColor(QPalette::HighlightedText, theme.listTileColor);
    parts.pane->setPalette(panePalette);

    // Handle 1 is the bar between the two parts, as handle 0 lies before the first widget and
    // stays hidden.
    if (QSplitterHandle* handle = parts.splitter->handle(1)) {
        QPalette handlePalette = handle->palette();
        handlePalette.setColor(QPalette::Window, theme.dividerColor);
        handle->setPalette(handlePalette);
        handle->setAutoFillBackground(true);
    }
    parts.list->viewport()->update();
}

}  // namespace pellomar
