#include "ui/views/heart_list_view.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/components/accessible_control.h"
#include "ui/navigation/shell_support.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/fonts.h"
#include "ui/views/heart_list_delegate.h"
#include "ui/views/heart_list_model.h"

namespace pellomar {

// ---- HeartFilterButton ----

HeartFilterButton::HeartFilterButton(QWidget* parent)
    : QPushButton(parent),
      m_accessible(makeAccessibleButton(
          this, QString(), [this] { click(); }, QAccessible::RadioButton)) {
    m_accessible->setChecked([this] { return m_selected; });
    setCursor(Qt::PointingHandCursor);
    setFont(pixelFont(16));
    setMinimumHeight(40);
    // Five of equal width, whatever their texts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void HeartFilterButton::setTitle(const QString& title) {
    setText(title);
    setAccessibleName(title);
}

void HeartFilterButton::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    m_accessible->notifyCheckedChanged();
    update();
}

void HeartFilterButton::paintEvent(QPaintEvent*) {
    const Theme& theme = ThemeController::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_selected ? theme.heartFilterSelected : theme.heartFilterNormal);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    p.setPen(theme.listTextColor);
    const QRect textRect = rect().adjusted(6, 0, -6, 0);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    if (showsFocus(this)) paintFocusOutline(p, rect(), 4);
}

// ---- HeartListView ----

HeartListView::HeartListView(PlanDicObserver& store, QString platform, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_state(store, std::move(platform)) {
    setObjectName(QStringLiteral("heartListView"));

    m_titleBar = new SettingsTitleBar([&navigator] { navigator.pop(); });
    m_titleBar->setTitle(QStringLiteral("心跳分析"));

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(12, 12, 12, 8);
    filterRow->setSpacing(8);
    for (int i = 0; i < HeartListViewState::kFilterCount; ++i) {
        auto* button = new HeartFilterButton;
        button->setObjectName(QStringLiteral("heartFilter%1").arg(i));
        button->setTitle(m_state.filterTitle(i));
        connect(button, &QPushButton::clicked, this, [this, i] { selectFilter(i); });
        filterRow->addWidget(button, 1);
        m_filters[static_cast<std::size_t>(i)] = button;
    }

    m_model = new HeartListModel(this);
    m_delegate = new HeartListDelegate(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("heartList"));
    m_list->setAccessibleName(QStringLiteral("心跳列表"));
    // Thousands of rows: one height for all, painted by the delegate.
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::StrongFocus);
    QFont rowFont;  // sizes only: the family follows the window
    rowFont.setPixelSize(HeartListDelegate::kTextPixelSize);
    m_list->setFont(rowFont);
    m_list->installEventFilter(this);

    m_copy = new QAction(QStringLiteral("复制"), m_list);
    m_copy->setObjectName(QStringLiteral("heartCopy"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_copy, &QAction::triggered, this, &HeartListView::copySelection);
    m_list->addAction(m_copy);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);

    m_pane = new QPlainTextEdit;
    m_pane->setObjectName(QStringLiteral("heartText"));
    m_pane->setAccessibleName(QStringLiteral("所选记录全文"));
    m_pane->setReadOnly(true);
    m_pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pane->setPlaceholderText(QStringLiteral("选中一行，在这里查看并选取全文"));
    m_pane->setFrameShape(QFrame::NoFrame);
    m_pane->setFont(rowFont);
    m_pane->document()->setDocumentMargin(10);

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("heartSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(5);
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_pane);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    m_pane->setMinimumHeight(60);
    m_list->setMinimumHeight(80);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addLayout(filterRow);
    column->addWidget(m_splitter, 1);

    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &HeartListView::showCurrentRow);

    setTabOrder(m_titleBar->backButton(), m_filters[0]);
    for (std::size_t i = 1; i < m_filters.size(); ++i) setTabOrder(m_filters[i - 1], m_filters[i]);
    setTabOrder(m_filters.back(), m_list);
    setTabOrder(m_list, m_pane);

    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
    showRows();
}

HeartListView::~HeartListView() = default;

HeartFilterButton* HeartListView::filterButton(int index) const {
    if (index < 0 || index >= HeartListViewState::kFilterCount) return nullptr;
    return m_filters[static_cast<std::size_t>(index)];
}

void HeartListView::selectFilter(int index) {
    if (!m_state.selectFilter(index)) return;
    showRows();
}

void HeartListView::showRows() {
    for (int i = 0; i < HeartListViewState::kFilterCount; ++i)
        m_filters[static_cast<std::size_t>(i)]->setSelected(i == m_state.selectedIndex());
    m_model->setRows(m_state.records(), m_state.listed(), m_state.rowShape());
    m_list->scrollToTop();
    showCurrentRow();
}

void HeartListView::showCurrentRow() {
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    m_pane->setPlainText(current.isValid() ? m_model->fullText(current.row()) : QString());
}

QString HeartListView::selectedText() const {
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    texts.reserve(rows.size());
    for (const QModelIndex& index : rows) texts << m_model->fullText(index.row());
    return texts.join(QLatin1Char('\n'));
}

void HeartListView::copySelection() const {
    if (!m_list->selectionModel()->hasSelection()) return;
    QGuiApplication::clipboard()->setText(selectedText());
}

bool HeartListView::eventFilter(QObject* watched, QEvent* event) {
    // Where the shortcut does not reach the action first, the list would copy
    // only its current row's display text.
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void HeartListView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    m_titleBar->applyTheme(theme);

    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, theme.pageBackground);
    listPalette.setColor(QPalette::Window, theme.pageBackground);
    listPalette.setColor(QPalette::Text, theme.listTextColor);
    m_list->setPalette(listPalette);
    m_list->viewport()->setAutoFillBackground(true);

    QPalette panePalette = m_pane->palette();
    panePalette.setColor(QPalette::Base, theme.listTileColor);
    panePalette.setColor(QPalette::Text, theme.listTextColor);
    panePalette.setColor(QPalette::Highlight, theme.primaryColor);
    panePalette.setColor(QPalette::HighlightedText, theme.listTileColor);
    m_pane->setPalette(panePalette);

    // The bar between list and pane, in the divider's colour.
    if (QSplitterHandle* handle = m_splitter->handle(1)) {
        QPalette handlePalette = handle->palette();
        handlePalette.setColor(QPalette::Window, theme.dividerColor);
        handle->setPalette(handlePalette);
        handle->setAutoFillBackground(true);
    }

    for (HeartFilterButton* b : m_filters) b->update();
    m_list->viewport()->update();
    update();
}

void HeartListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
