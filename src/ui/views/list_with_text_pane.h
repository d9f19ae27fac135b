#pragma once

// A painted list of many rows over a selectable, read-only pane that shows
// the selected row's whole text (in a splitter), with "复制" (Ctrl+C and the
// context menu) on the list: the parts the heartbeat page and the record
// list pages share.

#include <QString>
#include <functional>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QAction;
class QFont;
class QListView;
class QPlainTextEdit;
class QSplitter;

namespace pellomar {

struct Theme;

struct ListWithTextPane {
    QListView* list = nullptr;
    QPlainTextEdit* pane = nullptr;
    QSplitter* splitter = nullptr;
    QAction* copy = nullptr;
};

// How tall the list's rows are: all as tall as the first, which the view
// then measures alone (the record lists, whose rows are all alike), or each
// as the delegate's size hint for it says (the heartbeat list).
enum class ListRowHeights { uniform, perRow };

// Object names are `prefix` + "List", "Text", "Splitter" and "Copy"; the
// list is named `listName` for screen readers and shows `model` through
// `delegate`. `copy` runs for the action and for Ctrl+C on the list.
ListWithTextPane makeListWithTextPane(const QString& prefix, const QString& listName, const QFont& font,
                                      QAbstractItemModel* model, QAbstractItemDelegate* delegate,
                                      std::function<void()> copy,
                                      ListRowHeights rowHeights = ListRowHeights::uniform);

// The whole texts of the selected rows (`textOf(row)`), in list order,
// joined by line breaks.
QString selectedRowsText(const QListView* list, const std::function<QString(int row)>& textOf);

// The page background behind the list, the tile colour behind the pane, the
// divider colour on the splitter's bar.
void applyListWithTextPaneTheme(const ListWithTextPane& parts, const Theme& theme);

}  // namespace pellomar
