/*
 * Shows a snapshot's lines in a list, the current one in a text pane, and lets a searchable page
 * search, filter and export them. The model (for the list) and m_state (for the search) must hold
 * the same snapshot, which setLines() gives to both. Submissions, toggles and arrows go to
 * m_state; its signals come back to showSearch() and scrollToLine(), and the list's current row
 * decides what the pane shows. Large record sets and exports are worked on in pool threads, which
 * hand their results to the page through its mailbox.
 */
#include "ui/views/record_list_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/utils/pool_job.h"
#include "ui/components/copy_toast.h"
#include "ui/components/desk_content_search_bar.h"
#include "ui/components/icon_label.h"
#include "ui/components/page_title_bar.h"
#include "ui/navigation/shell_support.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/views/list_with_text_pane.h"
#include "ui/views/record_line_delegate.h"
#include "ui/views/record_line_model.h"

namespace pellomar {

namespace {

// The pane shows this much of a line; copying takes the whole line.
constexpr int kPaneChars = 20'000;
// Red pieces marked in the pane at most.
constexpr int kPaneMarks = 2000;

// The control column's backdrop: a rounded card, so the counter stays
// readable over the lines under it.
class MatchControls : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = ThemeController::instance().theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme.listTileColor;
        fill.setAlphaF(0.92);
        QColor edge = theme.primaryColor;
        edge.setAlphaF(0.25);
        p.setPen(QPen(edge, 1));
        p.setBrush(fill);
        // Half a pixel inwards on each side, so the outline, 1 wide and centred on the path, stays
        // inside the widget and is not cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

}  // namespace

// ---- MatchArrowButton ----

MatchArrowButton::MatchArrowButton(bool up, QWidget* parent) : KeyboardToolButton(parent), m_up(up) {
    const QString name = up ? QStringLiteral("上一个") : QStringLiteral("下一个");
    setObjectName(up ? QStringLiteral("previousMatch") : QStringLiteral("nextMatch"));
    setAccessibleName(name);
    setToolTip(name);
    setFixedSize(36, 36);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
}

// The arrow is drawn from three lines instead of an icon, so it takes the theme's colour at each
// paint. In the 36 by 36 button the shaft runs from y 7 to y 29 at x 18, and the wings of the up
// arrow end at (9, 16) and (27, 16).
void MatchArrowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green = ThemeController::instance().theme().searchArrowColor;
    QPen pen(green, 3.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const qreal cx = width() / 2.0;
    const qreal top = 7, bottom = height() - 7, wing = 9;
    if (m_up) {
        p.drawLine(QPointF(cx, bottom), QPointF(cx, top));
        p.drawLine(QPointF(cx, top), QPointF(cx - wing, top + wing));
        p.drawLine(QPointF(cx, top), QPointF(cx + wing, top + wing));
    } else {
        p.drawLine(QPointF(cx, top), QPointF(cx, bottom));
        p.drawLine(QPointF(cx, bottom), QPointF(cx - wing, bottom - wing));
        p.drawLine(QPointF(cx, bottom), QPointF(cx + wing, bottom - wing));
    }
    // The base class's painting is not called, so the keyboard focus has to be shown here.
    if (hasFocus()) paintFocusOutline(p, rect(), 6);
}

// ---- RecordListPage ----

RecordListPage::RecordListPage(const QString& title, LineSnapshotPtr lines, Navigator& navigator,
                               Options options, QWidget* parent)
    : QWidget(parent), m_state(std::move(lines)) {
    setObjectName(QStringLiteral("recordListPage"));
    // The navigator is captured by reference and must outlive the title bar.
    m_titleBar = new PageTitleBar([&navigator] { navigator.pop(); });
    m_titleBar->setTitle(title);
    if (options.searchable) {
        // Made before makeSearchTools(), which puts it in its row. A page that is not searchable
        // has neither the bar nor the toggles, so other code tests m_searchBar before using it.
        m_searchBar = new DeskContentSearchBar;
        m_titleBar->setTrailing(makeSearchTools(), 20);
        // Text changes are not searched; a submission is.
        connect(m_searchBar, &DeskContentSearchBar::submitted, &m_state, &RecordSearchState::submit);
    }

    m_model = new RecordLineModel(this);
    // Read back from m_state, because `lines` was already moved into it.
    m_model->setLines(m_state.lines());
    m_delegate = new RecordLineDelegate(this);
    m_delegate->setFont(pixelFont(options.pixelSize, options.bold));
    const ListWithTextPane parts =
        makeListWithTextPane(QStringLiteral("record"), options.listName.isEmpty() ? title : options.listName,
                             m_delegate->font(), m_model, m_delegate, [this] { copySelection(); });
    m_list = parts.list;
    m_pane = parts.pane;
    m_splitter = parts.splitter;
    m_copy = parts.copy;
    // Two filters are needed: the list itself is watched for its size and position, and its
    // viewport for the mouse.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Matters only in Batched mode, which setLines() chooses for more than kLayoutBatch lines.
    m_list->setBatchSize(kLayoutBatch);
    // Long words (a JSON text without spaces) wrap anywhere; laying them out
    // at word boundaries is slow.
    m_pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    // The control column lies over the list's right edge. It is the page's
    // child: a list's accessible interface lists only its rows, so controls
    // inside the list would be out of screen readers' reach.
    m_controls = new MatchControls(this);
    m_controls->setObjectName(QStringLiteral("matchControls"));
    auto* controlColumn = new QVBoxLayout(m_controls);
    controlColumn->setContentsMargins(6, 6, 6, 6);
    controlColumn->setSpacing(4);
    m_up = new MatchArrowButton(true, m_controls);
    m_down = new MatchArrowButton(false, m_controls);
    m_counter = new QLabel(m_controls);
    m_counter->setObjectName(QStringLiteral("matchCounter"));
    m_counter->setFont(pixelFont(20));
    m_counter->setAlignment(Qt::AlignCenter);
    controlColumn->addWidget(m_up, 0, Qt::AlignHCenter);
    controlColumn->addWidget(m_counter, 0, Qt::AlignHCenter);
    controlColumn->addWidget(m_down, 0, Qt::AlignHCenter);
    connect(m_up, &QToolButton::clicked, &m_state, &RecordSearchState::previous);
    connect(m_down, &QToolButton::clicked, &m_state, &RecordSearchState::next);
    m_controls->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_splitter, 1);

    m_toast = new CopyToast(this);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    // The row is looked up when the timer fires, at the place of the press in viewport
    // coordinates. A press on empty space finds no row and copies nothing.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        const QModelIndex index = m_list->indexAt(m_pressAt);
        if (index.isValid()) copyLine(index.row());
    });

    connect(&m_state, &RecordSearchState::changed, this, &RecordListPage::showSearch);
    connect(&m_state, &RecordSearchState::scrollTo, this, &RecordListPage::scrollToLine);
    // This connection belongs to the view's present selection model. Setting another model on the
    // view would bring a new one, and the pane would no longer follow the current row.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &RecordListPage::showCurrentLine);

    // Each call places its second widget after its first, so the chain is built from front to
    // back: back button, search field if there is one, list, arrows, pane.
    QWidget* first = m_titleBar->backButton();
    if (m_searchBar) {
        setTabOrder(first, m_searchBar->field());
        first = m_searchBar->field();
    }
    setTabOrder(first, m_list);
    setTabOrder(m_list, m_up);
    setTabOrder(m_up, m_down);
    setTabOrder(m_down, m_pane);

    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

// Estimates whether making the lines would hold up the window: either there are many records, or
// the sources of those with a form other than text add up to many bytes. Null records add nothing,
// and the loop ends once the limit is reached.
bool RecordListPage::linesOnWorker(const LogItemArr& records) {
    if (records.size() >= kWorkerLines) return true;
    std::size_t bytes = 0;
    for (const LogItemPtr& r : records) {
        if (r && r->attachmentForm() != AttachmentForm::text) bytes += r->attachmentSource().size();
        if (bytes >= kWorkerSourceBytes) return true;
    }
    return false;
}

// Small record sets get their lines before the page is built. For large ones the page is built
// with a null snapshot and filled later by setLines(); the body tells the two cases apart by the
// model's lines, so the estimate is made only once.
RecordListPage::RecordListPage(const QString& title, const LogItemArr& records, Navigator& navigator,
                               Options options, QWidget* parent)
    : RecordListPage(title, linesOnWorker(records) ? nullptr : LineSnapshot::ofRecords(records), navigator,
                     std::move(options), parent) {
    if (m_model->lines()) return;  // made here already
    showLoading();
    // The records are taken here, as plain pointers with their owners (a
    // decode's records share one): the list itself may be sorted on this
    // thread meanwhile, so the worker reads only this copy. The lines are made
    // in parts on every core but one, which stays with the window (as for a
    // search).
    auto held = std::make_shared<const HeldRecords>(records);
    // With 8 cores this gives 7 threads; with a single core max() keeps it at 1 instead of 0. The
    // worker does not use `this` itself, it only passes it on to the posted function.
    startPoolJob(*QThreadPool::globalInstance(), [this, mailbox = m_mailbox.sender(), held = std::move(held),
                                                  threads = std::max(1, QThread::idealThreadCount() - 1)] {
        LineSnapshotPtr lines = LineSnapshot::ofRecords(held->items(), threads);
        // Dropped when the page is gone.
        mailbox.post([this, lines = std::move(lines)]() mutable { setLines(std::move(lines)); });
    });
}

RecordListPage::~RecordListPage() = default;

void RecordListPage::showLoading() {
    // There is nothing to search yet; setLines() enables the bar again.
    if (m_searchBar) m_searchBar->setEnabled(false);
    if (!m_loading) {
        m_loading = new QLabel(QStringLiteral("加载中…"), m_list);
        m_loading->setObjectName(QStringLiteral("recordListLoading"));
        m_loading->setFont(pixelFont(16));
        m_loading->setAlignment(Qt::AlignCenter);
    }
    m_loading->resize(m_list->size());
    m_loading->show();
    // The label did not exist when the constructor applied the theme, so it gets its text colour
    // here.
    applyTheme();
}

// Index 1 is right below the title bar, so a row added later stands above one added earlier. The
// cast holds because the constructor gives the page a QVBoxLayout.
void RecordListPage::addToolRow(QWidget* row) {
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, row);
}

// The layout mode is set first, so that the layout after the model's reset already uses it. The
// model comes before m_state, because the slots that answer m_state's signals turn lines into rows
// through the model.
void RecordListPage::setLines(LineSnapshotPtr lines) {
    m_list->setLayoutMode(lines && lines->size() > std::size_t(kLayoutBatch) ? QListView::Batched
                                                                             : QListView::SinglePass);
    m_model->setLines(lines);
    m_state.setLines(std::move(lines));
    delete m_loading;
    // eventFilter() and applyTheme() test this pointer, so it must not keep the deleted label's
    // address.
    m_loading = nullptr;
    if (m_searchBar) m_searchBar->setEnabled(true);
    // Sent last, so receivers find the model and the search state already filled.
    emit linesMade();
}

QWidget* RecordListPage::makeSearchTools() {
    auto* tools = new QWidget;
    tools->setObjectName(QStringLiteral("searchTools"));
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto toggle = [tools, row](const QString& text, const QString& name, const QString& tip) {
        auto* b = new KeyboardToolButton(tools);
        b->setText(text);
        b->setCheckable(true);
        b->setAccessibleName(name);
        b->setToolTip(tip);
        b->setFont(pixelFont(13, true));
        b->setAutoRaise(true);
        b->setMinimumHeight(DeskContentSearchBar::kHeight - 8);
        row->addWidget(b);
        return b;
    };
    m_filterToggle = toggle(QStringLiteral("只看匹配"), QStringLiteral("只看匹配"),
                            QStringLiteral("只看匹配：只列出匹配的行，计数也只数它们"));
    m_regexToggle = toggle(QStringLiteral(".*"), QStringLiteral("正则表达式"),
                           QStringLiteral("正则表达式：把搜索内容当作正则表达式（Unicode）"));
    m_caseToggle = toggle(QStringLiteral("Aa"), QStringLiteral("区分大小写"),
                          QStringLiteral("区分大小写：大小写不同不算匹配"));
    m_filterToggle->setObjectName(QStringLiteral("filterToggle"));
    m_regexToggle->setObjectName(QStringLiteral("regexToggle"));
    m_caseToggle->setObjectName(QStringLiteral("caseToggle"));
    auto* exportButton = new KeyboardToolButton(tools);
    exportButton->setObjectName(QStringLiteral("exportVisibleLines"));
    exportButton->setText(QStringLiteral("导出可见行"));
    exportButton->setAccessibleName(QStringLiteral("导出可见行"));
    exportButton->setToolTip(QStringLiteral("把列出的行写入一个文件"));
    exportButton->setFont(pixelFont(13));
    exportButton->setAutoRaise(true);
    m_exportButton = exportButton;
    row->addWidget(exportButton);
    row->addSpacing(4);
    row->addWidget(m_searchBar);

    const auto options = [this] {
        // The options are replaced as a pair, so either toggle sends the state of both; sending
        // only its own would put the other back to its default.
        m_state.setOptions({.regex = m_regexToggle->isChecked(), .caseSensitive = m_caseToggle->isChecked()});
    };
    connect(m_regexToggle, &QAbstractButton::toggled, this, options);
    connect(m_caseToggle, &QAbstractButton::toggled, this, options);
    connect(m_filterToggle, &QAbstractButton::toggled, &m_state, &RecordSearchState::setFilterOnly);
    connect(exportButton, &QAbstractButton::clicked, this, &RecordListPage::exportVisibleLines);
    return tools;
}

// Brings the model's rows in line with the filter. While the filter is on and a search is still
// running, neither branch applies, and the rows stay as they are instead of following unfinished
// matches.
void RecordListPage::applyFilter() {
    if (m_state.filters() && !m_state.isSearching()) {
        const auto* shown = m_model->isFiltered() ? nullptr : &m_state.matches();
        const bool same = m_model->isFiltered() &&
                          m_model->rowCount() == static_cast<int>(m_state.matches().size()) &&
                          (m_state.matches().empty() || m_model->lineOfRow(0) == m_state.matches().front());
        if (shown || !same) {
            // The model gets its own copy, so its rows stay fixed between resets even when the
            // state's matches change.
            m_model->setVisibleLines(std::make_shared<const std::vector<int>>(m_state.matches()));
            // The model's reset clears the view's current row and selection, so the current
            // occurrence has to be made current again.
            if (const auto line = m_state.currentLine()) scrollToLine(*line);
        }
    } else if (!m_state.filters() && m_model->isFiltered()) {
        // Without the list, rows and line numbers are the same again.
        m_model->setVisibleLines(nullptr);
        if (const auto line = m_state.currentLine()) scrollToLine(*line);
    }
}

// Writes the listed lines to a file in a pool thread, so a long export does not block the window.
// The worker gets the shared snapshot and a list of line numbers, and never reads the model, which
// belongs to the page's thread.
void RecordListPage::exportVisibleLines() {
    const QString path = m_chooseFile
                             ? m_chooseFile()
                             : QFileDialog::getSaveFileName(this, QStringLiteral("导出可见行"),
                                                            m_titleBar->titleLabel()->text() + ".txt");
    // An empty path means that the choice was cancelled.
    if (path.isEmpty()) return;
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(m_model->rowCount()));
    for (int row = 0; row < m_model->rowCount(); ++row) rows.push_back(m_model->lineOfRow(row));
    startPoolJob(*QThreadPool::globalInstance(), [mailbox = m_mailbox.sender(), this, path,
                                                  lines = m_state.lines(), rows = std::move(rows)] {
        QString error;
        QFile file(path);
        if (!lines || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = file.errorString();
        } else {
            for (int line : rows) {
                const std::string_view text = lines->line(static_cast<std::size_t>(line));
                // The snapshot's bytes are written as they are, without a detour through QString,
                // and each line, the last one too, gets a line feed. The first failure ends the
                // loop and keeps its message.
                if (file.write(text.data(), static_cast<qint64>(text.size())) < 0 || !file.putChar('\n')) {
                    error = file.errorString();
                    break;
                }
            }
            // QFile buffers what is written, so an error such as a full disk may appear only when
            // the buffer is flushed.
            if (error.isEmpty() && !file.flush()) error = file.errorString();
            file.close();
        }
        // The number of rows asked for, also when the export fails; the toast shows it only on
        // success.
        const int count = static_cast<int>(rows.size());
        // `this` is used only on the page's thread, and only while the page
        // (and with it the mailbox) lives.
        mailbox.post([this, count, error] {
            m_toast->showMessage(error.isEmpty() ? QStringLiteral("已导出 %1 行").arg(count)
                                                 : QStringLiteral("导出失败：%1").arg(error),
                                 error.isEmpty() ? 1500 : 4000);
            emit exportFinished(count, error);
        });
    });
}

// Carries the search state over to the widgets. The delegate and the model get the new search
// first, so rows reset by applyFilter() are already drawn with it.
void RecordListPage::showSearch() {
    m_delegate->setMatcher(m_state.matcher());
    // A regular expression is not itself a text to look for in a line, so the model gets none, and
    // excerpts of long lines then begin at the line's start.
    m_model->setSearchText(m_state.options().regex ? QString() : m_state.searchText());
    if (m_searchBar) m_searchBar->setError(m_state.patternError());
    applyFilter();
    const QString counter = m_state.counterText();
    m_counter->setText(counter);
    m_counter->setAccessibleName(counter);
    const bool arrows = m_state.showsControls();
    m_up->setVisible(arrows);
    m_down->setVisible(arrows);
    // The column depends on the counter, not on the arrows, so the counter can stand alone, for
    // which placeControls() then takes the new size.
    m_controls->setVisible(!counter.isEmpty());
    placeControls();
    // The view does not know that the delegate has a new matcher. When only an option such as case
    // changes, the model reports nothing, and the old red pieces would stay.
    m_list->viewport()->update();
    showCurrentLine();
}

// In Batched mode rows not yet laid out have no position, so the view could not scroll to them. A
// valid rectangle for the last row means that all batches are done and nothing is left to do.
void RecordListPage::finishListLayout() {
    if (m_list->layoutMode() != QListView::Batched) return;
    const int rows = m_model->rowCount();
    if (rows == 0 || m_list->visualRect(m_model->index(rows - 1)).isValid()) return;
    // The rest at once; the batches still due find nothing left.
    m_list->setLayoutMode(QListView::SinglePass);
    m_list->doItemsLayout();
    // Back to batches, so the next reset of a long list does not lay out all its rows at once.
    m_list->setLayoutMode(QListView::Batched);
}

void RecordListPage::scrollToLine(int line) {
    // A line hidden by the filter has row -1, for which index() returns an invalid index, so the
    // list stays where it is.
    const QModelIndex index = m_model->index(m_model->rowOfLine(line));
    if (!index.isValid()) return;
    finishListLayout();
    // Changing the current row also fills the pane, through currentChanged and showCurrentLine().
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
}

void RecordListPage::showCurrentLine() {
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    if (!current.isValid()) {
        m_pane->clear();
        return;
    }
    QString text = m_model->fullText(current.row());
    // Kept before the cut for the notice: a line of 50000 characters shows its first 20000, then
    // both numbers.
    const qsizetype whole = text.size();
    if (whole > kPaneChars) {
        text.truncate(kPaneChars);
        text += QStringLiteral("\n…（此处显示前 %1 个字符，共 %2 个；复制整行请用 Ctrl+C）")
                    .arg(kPaneChars)
                    .arg(whole);
    }
    m_pane->setPlainText(text);
    // The occurrences of the search text in red, as in the list.
    QList<QTextEdit::ExtraSelection> marks;
    if (!m_state.searchText().isEmpty()) {
        QTextCharFormat red;
        red.setForeground(ThemeController::instance().theme().recordMatchText);
        // The pane's own text is searched rather than the whole line, so no piece lies beyond the
        // cut. Piece and cursor positions both count QString's UTF-16 units.
        for (const TextPiece& piece : highlightPieces(text, m_state.matcher())) {
            if (piece.kind != TextPiece::Kind::match) continue;
            QTextCursor cursor(m_pane->document());
            cursor.setPosition(piece.start);
            cursor.setPosition(piece.start + piece.length, QTextCursor::KeepAnchor);
            marks.append({cursor, red});
            // A one-letter search can occur thousands of times in one line, and each mark keeps a
            // cursor and a format; the limit keeps moving between rows quick.
            if (marks.size() >= kPaneMarks) break;
        }
    }
    // Also set when empty, which removes the marks of an earlier search.
    m_pane->setExtraSelections(marks);
}

QString RecordListPage::selectedText() const {
    // Uses fullText(), so a long line is copied whole and not as the excerpt in its row or the cut
    // text in the pane.
    return selectedRowsText(m_list, [this](int row) { return m_model->fullText(row); });
}

void RecordListPage::copySelection() {
    // With nothing selected, the clipboard keeps its content and no success is shown.
    if (!m_list->selectionModel()->hasSelection()) return;
    QGuiApplication::clipboard()->setText(selectedText());
    m_toast->showMessage(QStringLiteral("复制成功"));
}

void RecordListPage::copyLine(int row) {
    // For a row out of range fullText() would be empty and would overwrite the clipboard.
    if (row < 0 || row >= m_model->rowCount()) return;
    QGuiApplication::clipboard()->setText(m_model->fullText(row));
    m_toast->showMessage(QStringLiteral("复制成功"));
}

// Places the column at the list's right edge, halfway down, 8 units from the scroll bar. With a
// list 800 wide at x 0, a scroll bar of 16 and controls of 48, x is 800 - 16 - 48 - 8 = 728.
// Hidden controls are skipped; showSearch() calls this again after showing them.
void RecordListPage::placeControls() {
    if (!m_controls->isVisible()) return;
    m_controls->adjustSize();
    const QSize size = m_controls->sizeHint();
    const int scrollBar = m_list->verticalScrollBar()->isVisible() ? m_list->verticalScrollBar()->width() : 0;
    // The list lies inside the splitter while the controls are the page's children, so its corner
    // has to be mapped to the page.
    const QPoint origin = m_list->mapTo(this, QPoint(0, 0));
    m_controls->setGeometry(origin.x() + m_list->width() - scrollBar - size.width() - 8,
                            origin.y() + (m_list->height() - size.height()) / 2, size.width(), size.height());
    // The splitter became the page's child after the controls did and would otherwise cover them.
    m_controls->raise();
}

void RecordListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

bool RecordListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list) {
        // Dragging the splitter changes the list without resizing the page, so resizeEvent() alone
        // would leave the controls and the loading label behind.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            placeControls();
            if (m_loading) m_loading->resize(m_list->size());
        }
    } else if (watched == m_list->viewport()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::LeftButton) {
                    m_pressAt = me->position().toPoint();
                    // A new press restarts the timer, so only the latest one can become a long
                    // press.
                    m_longPress->start();
                }
                break;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(event);
                // Small tremors are allowed. With a drag distance of 10, a shift of 6 to the right
                // and 5 down counts as 11 and cancels the long press.
                if ((me->position().toPoint() - m_pressAt).manhattanLength() >
                    QApplication::startDragDistance())
                    m_longPress->stop();
                break;
            }
            case QEvent::MouseButtonRelease:
            case QEvent::Leave:
                m_longPress->stop();
                break;
            default:
                break;
        }
    }
    // The events are only watched and go on to the list, so clicks and selection work as usual.
    return QWidget::eventFilter(watched, event);
}

void RecordListPage::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    m_titleBar->applyTheme(theme);
    if (m_searchBar) m_searchBar->applyTheme();

    applyListWithTextPaneTheme({m_list, m_pane, m_splitter, m_copy}, theme);

    if (m_loading) {
        QPalette loadingPalette = m_loading->palette();
        loadingPalette.setColor(QPalette::WindowText, theme.listTextColor);
        m_loading->setPalette(loadingPalette);
    }
    QPalette counterPalette = m_counter->palette();
    counterPalette.setColor(QPalette::WindowText, theme.listTextColor);
    m_counter->setPalette(counterPalette);

    // The red marks hold a fixed colour from the theme, so they have to be made again after a
    // change.
    showCurrentLine();
    update();
}

// The colour is read at each paint, so applyTheme() needs only update() to change the background.
void RecordListPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
