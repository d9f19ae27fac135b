#include "ui/views/record_list_page.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/components/copy_toast.h"
#include "ui/components/desk_content_search_bar.h"
#include "ui/navigation/shell_support.h"
#include "ui/settings/settings_common.h"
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
    if (hasFocus()) paintFocusOutline(p, rect(), 6);
}

// ---- RecordListPage ----

RecordListPage::RecordListPage(const QString& title, LineSnapshotPtr lines, Navigator& navigator,
                               Options options, QWidget* parent)
    : QWidget(parent), m_state(std::move(lines)) {
    setObjectName(QStringLiteral("recordListPage"));
    m_titleBar = new SettingsTitleBar([&navigator] { navigator.pop(); });
    m_titleBar->setTitle(title);
    if (options.searchable) {
        m_searchBar = new DeskContentSearchBar;
        m_titleBar->setTrailing(m_searchBar, 20);
        // Text changes are not searched; a submission is.
        connect(m_searchBar, &DeskContentSearchBar::submitted, &m_state, &RecordSearchState::submit);
    }

    m_model = new RecordLineModel(this);
    m_model->setLines(m_state.lines());
    m_delegate = new RecordLineDelegate(this);
    m_delegate->setFont(pixelFont(options.pixelSize, options.bold));
    const ListWithTextPane parts =
        makeListWithTextPane(QStringLiteral("record"), options.listName.isEmpty() ? title : options.listName,
                             m_delegate->font(), [this] { copySelection(); });
    m_list = parts.list;
    m_pane = parts.pane;
    m_splitter = parts.splitter;
    m_copy = parts.copy;
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Long words (a JSON text without spaces) wrap anywhere; laying them out
    // at word boundaries is slow.
    m_pane->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    // The control column lies over the list's right edge.
    m_controls = new MatchControls(m_list);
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
    connect(m_longPress, &QTimer::timeout, this, [this] {
        const QModelIndex index = m_list->indexAt(m_pressAt);
        if (index.isValid()) copyLine(index.row());
    });

    connect(&m_state, &RecordSearchState::changed, this, &RecordListPage::showSearch);
    connect(&m_state, &RecordSearchState::scrollTo, this, &RecordListPage::scrollToLine);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &RecordListPage::showCurrentLine);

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

RecordListPage::RecordListPage(const QString& title, const LogItemArr& records, Navigator& navigator,
                               Options options, QWidget* parent)
    : RecordListPage(title, records.size() < kWorkerLines ? LineSnapshot::ofRecords(records) : nullptr,
                     navigator, std::move(options), parent) {
    if (records.size() < kWorkerLines) return;
    m_ready = false;
    if (m_searchBar) m_searchBar->setEnabled(false);
    m_loading = new QLabel(QStringLiteral("加载中…"), m_list);
    m_loading->setObjectName(QStringLiteral("recordListLoading"));
    m_loading->setFont(pixelFont(16));
    m_loading->setAlignment(Qt::AlignCenter);
    m_loading->resize(m_list->size());
    m_loading->show();
    applyTheme();
    // The records are taken here; the worker only reads this copy.
    QPointer<RecordListPage> self(this);
    QThreadPool::globalInstance()->start([self, records = LogItemArr(records)] {
        LineSnapshotPtr lines = LineSnapshot::ofRecords(records);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, lines = std::move(lines)]() mutable {
                if (self) self->setLines(std::move(lines));
            },
            Qt::QueuedConnection);
    });
}

RecordListPage::~RecordListPage() = default;

void RecordListPage::setLines(LineSnapshotPtr lines) {
    m_model->setLines(lines);
    m_state.setLines(std::move(lines));
    delete m_loading;
    m_loading = nullptr;
    m_ready = true;
    if (m_searchBar) m_searchBar->setEnabled(true);
    emit linesMade();
}

void RecordListPage::showSearch() {
    m_delegate->setSearchText(m_state.searchText());
    m_model->setSearchText(m_state.searchText());
    const QString counter = m_state.counterText();
    m_counter->setText(counter);
    m_counter->setAccessibleName(counter);
    const bool arrows = m_state.showsControls();
    m_up->setVisible(arrows);
    m_down->setVisible(arrows);
    m_controls->setVisible(!counter.isEmpty());
    placeControls();
    m_list->viewport()->update();
    showCurrentLine();
}

void RecordListPage::scrollToLine(int line) {
    const QModelIndex index = m_model->index(line);
    if (!index.isValid()) return;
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
    const QString& search = m_state.searchText();
    if (!search.isEmpty()) {
        QTextCharFormat red;
        red.setForeground(ThemeController::instance().theme().recordMatchText);
        for (const TextPiece& piece : highlightOccurrences(text, search)) {
            if (piece.kind != TextPiece::Kind::match) continue;
            QTextCursor cursor(m_pane->document());
            cursor.setPosition(piece.start);
            cursor.setPosition(piece.start + piece.length, QTextCursor::KeepAnchor);
            marks.append({cursor, red});
            if (marks.size() >= kPaneMarks) break;
        }
    }
    m_pane->setExtraSelections(marks);
}

QString RecordListPage::selectedText() const {
    return selectedRowsText(m_list, [this](int row) { return m_model->fullText(row); });
}

void RecordListPage::copySelection() {
    if (!m_list->selectionModel()->hasSelection()) return;
    QGuiApplication::clipboard()->setText(selectedText());
    m_toast->showMessage(QStringLiteral("复制成功"));
}

void RecordListPage::copyLine(int row) {
    if (row < 0 || row >= m_model->rowCount()) return;
    QGuiApplication::clipboard()->setText(m_model->fullText(row));
    m_toast->showMessage(QStringLiteral("复制成功"));
}

void RecordListPage::placeControls() {
    if (!m_controls->isVisible()) return;
    m_controls->adjustSize();
    const QSize size = m_controls->sizeHint();
    const int scrollBar = m_list->verticalScrollBar()->isVisible() ? m_list->verticalScrollBar()->width() : 0;
    m_controls->setGeometry(m_list->width() - scrollBar - size.width() - 8,
                            (m_list->height() - size.height()) / 2, size.width(), size.height());
    m_controls->raise();
}

void RecordListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

bool RecordListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list) {
        if (event->type() == QEvent::Resize) {
            placeControls();
            if (m_loading) m_loading->resize(m_list->size());
        }
        // Where the shortcut does not reach the action first, the list would
        // copy only its current row's display text.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
    } else if (watched == m_list->viewport()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                auto* me = static_cast<QMouseEvent*>(event);
                if (me->button() == Qt::LeftButton) {
                    m_pressAt = me->position().toPoint();
                    m_longPress->start();
                }
                break;
            }
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(event);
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

    showCurrentLine();
    update();
}

void RecordListPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
