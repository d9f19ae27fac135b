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
#include "ui/views/list_with_text_pane.h"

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
    QFont rowFont;  // sizes only: the family follows the window
    rowFont.setPixelSize(HeartListDelegate::kTextPixelSize);
    const ListWithTextPane parts =
        makeListWithTextPane(QStringLiteral("heart"), QStringLiteral("心跳列表"), rowFont, m_model,
                             m_delegate, [this] { copySelection(); });
    m_list = parts.list;
    m_pane = parts.pane;
    m_splitter = parts.splitter;
    m_copy = parts.copy;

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
    return selectedRowsText(m_list, [this](int row) { return m_model->fullText(row); });
}

void HeartListView::copySelection() const {
    if (!m_list->selectionModel()->hasSelection()) return;
    QGuiApplication::clipboard()->setText(selectedText());
}

void HeartListView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    m_titleBar->applyTheme(theme);

    applyListWithTextPaneTheme({m_list, m_pane, m_splitter, m_copy}, theme);

    for (HeartFilterButton* b : m_filters) b->update();
    update();
}

void HeartListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
