#pragma once

// A page listing the one-line texts of records: title bar with the back
// control and (optionally) the search field, the painted list, a control
// column over the list's right edge with the match arrows and the counter
// (a child of the page, not of the list, so screen readers find it),
// and under the list a selectable pane with the selected line's whole text.
// A long press (or Ctrl+C, or "复制" in the context menu) copies lines.
// The IRC list, a business folder's detail and the device list are pages of
// this kind.

#include <QString>
#include <QWidget>
#include <functional>

#include "app/search/line_snapshot.h"
#include "app/utils/thread_mailbox.h"
#include "ui/components/accessible_control.h"
#include "ui/navigation/navigator.h"
#include "ui/views/record_search_state.h"

class QAbstractButton;
class QAction;
class QLabel;
class QListView;
class QPlainTextEdit;
class QSplitter;
class QTimer;

namespace pellomar {

class CopyToast;
class DeskContentSearchBar;
class RecordLineDelegate;
class RecordLineModel;
class PageTitleBar;

// The green arrows of the control column: 36 units, named "上一个" and
// "下一个" for screen readers.
class MatchArrowButton : public KeyboardToolButton {
    Q_OBJECT

  public:
    MatchArrowButton(bool up, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool m_up;
};

class RecordListPage : public QWidget {
    Q_OBJECT

  public:
    struct Options {
        bool searchable = true;
        int pixelSize = 14;
        bool bold = false;
        // The list's name for screen readers.
        QString listName;
    };
    static constexpr int kLongPressMs = 500;

    // Lists of at least this many records, or whose attachments are kept as
    // at least this many bytes of log text (made into lines when asked: a
    // request summary costs far more than its count), get their lines made
    // on a worker while the page shows "加载中…".
    static constexpr std::size_t kWorkerLines = 50'000;
    static constexpr std::size_t kWorkerSourceBytes = 4 << 20;
    static bool linesOnWorker(const LogItemArr& records);
    // Lists of more lines given by setLines are laid out this many rows at a
    // time between events: a million rows at once would hold the window for
    // tens of milliseconds.
    static constexpr int kLayoutBatch = 100'000;

    RecordListPage(const QString& title, LineSnapshotPtr lines, Navigator& navigator, Options options,
                   QWidget* parent = nullptr);
    // The one-line texts of `records`, taken now.
    RecordListPage(const QString& title, const LogItemArr& records, Navigator& navigator, Options options,
                   QWidget* parent = nullptr);
    ~RecordListPage() override;

    RecordSearchState& state() { return m_state; }
    const RecordSearchState& state() const { return m_state; }
    PageTitleBar* titleBar() const { return m_titleBar; }
    DeskContentSearchBar* searchBar() const { return m_searchBar; }
    QListView* listView() const { return m_list; }
    RecordLineModel* model() const { return m_model; }
    RecordLineDelegate* delegate() const { return m_delegate; }
    QPlainTextEdit* textPane() const { return m_pane; }
    QWidget* controlColumn() const { return m_controls; }
    QLabel* counterLabel() const { return m_counter; }
    MatchArrowButton* previousButton() const { return m_up; }
    MatchArrowButton* nextButton() const { return m_down; }
    CopyToast* toast() const { return m_toast; }
    // False while a long list's lines are being made.
    bool linesReady() const { return m_loading == nullptr; }
    QAction* copyAction() const { return m_copy; }

    // The toggles beside the search field ("只看匹配", ".*", "Aa") and
    // "导出可见行"; null on a page without search.
    QAbstractButton* filterToggle() const { return m_filterToggle; }
    QAbstractButton* regexToggle() const { return m_regexToggle; }
    QAbstractButton* caseToggle() const { return m_caseToggle; }
    QAbstractButton* exportButton() const { return m_exportButton; }
    // Where "导出可见行" writes: asks for a file (a save dialog by default);
    // empty: the engineer cancelled.
    void setFileChooser(std::function<QString()> choose) { m_chooseFile = std::move(choose); }
    // Writes the listed lines (all, or the matching ones under "只看匹配"),
    // one a line, to the chosen file, off the UI thread; says how it went.
    void exportVisibleLines();

    // The selected lines' whole texts, in list order, joined by line breaks.
    QString selectedText() const;
    void copySelection();
    // What a long press on line `row` does: copies it and says so.
    void copyLine(int row);

  signals:
    void linesMade();
    // An export of the listed lines ended (`error` empty on success).
    void exportFinished(int lines, const QString& error);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // For pages that make their lines themselves (on a worker): "加载中…"
    // over the list, the search off, until setLines.
    void showLoading();
    // The lines to list; the search starts over on them.
    void setLines(LineSnapshotPtr lines);
    // A row of the page's own controls between the title bar and the list.
    void addToolRow(QWidget* row);
    // A scroll to a row finishes a list's layout in batches first (the rows
    // past the batches done have no place yet).
    void finishListLayout();

  private:
    QWidget* makeSearchTools();
    void applyFilter();
    void showSearch();
    void showCurrentLine();
    void scrollToLine(int line);
    void placeControls();
    void applyTheme();

    RecordSearchState m_state;
    PageTitleBar* m_titleBar = nullptr;
    DeskContentSearchBar* m_searchBar = nullptr;
    QListView* m_list = nullptr;
    RecordLineModel* m_model = nullptr;
    RecordLineDelegate* m_delegate = nullptr;
    QPlainTextEdit* m_pane = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_controls = nullptr;
    QLabel* m_counter = nullptr;
    MatchArrowButton* m_up = nullptr;
    MatchArrowButton* m_down = nullptr;
    CopyToast* m_toast = nullptr;
    QAction* m_copy = nullptr;
    QTimer* m_longPress = nullptr;
    QPoint m_pressAt;
    QLabel* m_loading = nullptr;
    QAbstractButton* m_filterToggle = nullptr;
    QAbstractButton* m_regexToggle = nullptr;
    QAbstractButton* m_caseToggle = nullptr;
    QAbstractButton* m_exportButton = nullptr;
    std::function<QString()> m_chooseFile;
    // Lines made and exports written on the thread pool come back here.
    ThreadMailbox m_mailbox{this};
};

}  // namespace pellomar
