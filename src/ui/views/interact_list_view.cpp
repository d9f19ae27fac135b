/*
 * Builds the page once in the constructor and afterwards only changes its state, its model and the
 * detail pane. A tap or a category button updates m_state first; the model is then brought in line
 * from it, so the state must be changed before the model is told. The detail pane is created on
 * the first successful tap, reused for later ones and dropped on closing. With no events only a
 * centred text is built, and the model, list and splitter pointers stay null, which the later
 * methods check for.
 */
#include "ui/views/interact_list_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/views/interact_chip_button.h"
#include "ui/views/interact_detail_view.h"
#include "ui/views/interact_event_model.h"
#include "ui/views/interact_row_list_view.h"

namespace pellomar {

namespace {
// Shared with the delegate, so the heading and the category buttons line up with the cells' left
// edge.
constexpr int kPageMargin = InteractEventDelegate::kHorizontalMargin;
constexpr int kCategoryRowPadding = 4;

QLabel* makeTextLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(pixelFont(pixelSize, bold));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
}  // namespace

InteractListView::InteractListView(std::vector<LogParseIrcEntity> list,
                                   std::unordered_map<std::string, std::vector<LogParseIrcEntity>> interData,
                                   std::string planId, QWidget* parent)
    : QWidget(parent), m_state(std::move(list), std::move(interData), std::move(planId)) {
    setObjectName(QStringLiteral("interactListView"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    // Connected before the empty case returns, so both forms of the page follow a theme change.
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { applyTheme(); });

    if (m_state.isEmpty()) {
        m_emptyText = makeTextLabel(QStringLiteral("暂无数据"), 16, false, this);
        m_emptyText->setObjectName(QStringLiteral("interactEmptyText"));
        m_emptyText->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_emptyText);
        // The signal reports only later changes, so the current theme has to be applied by hand
        // here and at the end of the constructor.
        applyTheme();
        return;
    }

    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(8);

    m_heading = makeTextLabel(QString::fromStdString(m_state.heading()), 16, true, this);
    m_heading->setObjectName(QStringLiteral("interactHeading"));
    m_heading->setContentsMargins(kPageMargin, 0, kPageMargin, 0);
    // A long session ID must not widen the page.
    m_heading->setWordWrap(true);
    m_heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_heading);

    // The category buttons, scrolling sideways.
    m_categoryRow = new QScrollArea(this);
    m_categoryRow->setObjectName(QStringLiteral("interactCategoryRow"));
    m_categoryRow->setFrameShape(QFrame::NoFrame);
    m_categoryRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_categoryRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the inner widget grow to the full viewport width; the stretch after the last button
    // then takes the spare room and keeps the buttons to the left.
    m_categoryRow->setWidgetResizable(true);
    // The buttons take the keyboard, not the row around them.
    m_categoryRow->setFocusPolicy(Qt::NoFocus);
    m_categoryRow->viewport()->setAutoFillBackground(false);
    auto* buttons = new QWidget(m_categoryRow);
    buttons->setAutoFillBackground(false);
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(kPageMargin, kCategoryRowPadding, kPageMargin, kCategoryRowPadding);
    buttonLayout->setSpacing(8);
    for (const InteractCategory& category : m_state.categories()) {
        auto* button = new InteractChipButton(QString::fromStdString(category.label()), buttons);
        button->setObjectName(QStringLiteral("interactCategoryButton"));
        // The handler owns a copy of the name and so does not depend on the category object it was
        // read from.
        const std::string name = category.name;
        connect(button, &QPushButton::clicked, this, [this, name] { selectCategory(name); });
        buttonLayout->addWidget(button);
        // Buttons are kept in the order of the state's categories; styleCategoryButtons pairs the
        // two by index.
        m_categoryButtons << button;
    }
    buttonLayout->addStretch(1);
    m_categoryRow->setWidget(buttons);
    // Room for the scroll bar is reserved from the start, so it does not cover the buttons when it
    // appears.
    m_categoryRow->setFixedHeight(buttons->sizeHint().height() +
                                  m_categoryRow->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(m_categoryRow);

    // The events, and the detail under them once one is tapped.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("interactSplitter"));
    // Neither pane can be dragged shut; the list keeps at least its minimum height of 60.
    m_splitter->setChildrenCollapsible(false);
    m_eventList = new InteractRowListView(m_splitter);
    m_eventList->setObjectName(QStringLiteral("interactEventList"));
    m_eventList->setAccessibleName(QStringLiteral("互动列表"));
    m_eventList->setMinimumHeight(60);
    m_model = new InteractEventListModel(this);
    m_model->reload(m_state);
    m_eventList->setModel(m_model);
    // A view does not take ownership of its model or delegate, so both get a QObject parent that
    // deletes them.
    m_eventList->setItemDelegate(new InteractEventDelegate(m_eventList));
    m_splitter->addWidget(m_eventList);
    layout->addWidget(m_splitter, 1);

    // The list shows only some events, so a row number is not an event index. The index into the
    // state's events is read from the row itself.
    connect(m_eventList, &InteractRowListView::rowActivated, this, [this](const QModelIndex& index) {
        if (index.isValid())
            tapEvent(static_cast<std::size_t>(index.data(InteractEventListModel::EventIndexRole).toInt()));
    });
    applyTheme();
}

// Refills the rows and recolours the buttons. An open detail pane is not touched here.
void InteractListView::selectCategory(const std::string& category) {
    if (!m_model) return;
    m_state.selectCategory(category);
    m_model->reload(m_state);
    styleCategoryButtons();
}

void InteractListView::tapEvent(std::size_t eventIndex) {
    // When the state refuses the event, nothing changes: the old selection and any open detail
    // stay. Past this line the selected event can be dereferenced.
    if (!m_model || !m_state.selectEvent(eventIndex)) return;
    m_model->setSelectedEvent(m_state.selectedEventIndex());
    const LogParseIrcEntity& event = *m_state.selectedEvent();
    // Reusing the pane keeps the split the user may have dragged.
    if (m_detail) {
        m_detail->setEvent(event);
        return;
    }
    m_detail = new InteractDetailView(
        event, [this] { closeDetail(); }, m_splitter);
    m_splitter->addWidget(m_detail);
    const int total = std::max(m_splitter->height(), 200);
    // Gives the list two fifths and the detail the rest: a height of 500 becomes 200 and 300.
    // Subtracting instead of computing three fifths keeps the sum exact despite integer division.
    // A splitter lower than 200 is treated as 200, giving 80 and 120.
    m_splitter->setSizes({total * 2 / 5, total - total * 2 / 5});
}

// The selection is cleared even if no pane is open, so calling this twice is harmless.
void InteractListView::closeDetail() {
    m_state.clearSelectedEvent();
    if (m_model) m_model->setSelectedEvent(std::nullopt);
    if (!m_detail) return;
    // "返回" asked for this from inside the detail: it goes once that click
    // has returned. The keyboard goes back to the events.
    const bool hadFocus = m_detail->isAncestorOf(focusWidget());
    m_detail->hide();
    m_detail->deleteLater();
    // Cleared at once, though the object lives until the event loop deletes it, so a tap in
    // between builds a new pane.
    m_detail = nullptr;
    if (hadFocus) m_eventList->setFocus(Qt::OtherFocusReason);
}

void InteractListView::styleCategoryButtons() {
    const Theme& theme = ThemeController::instance().theme();
    const auto& categories = m_state.categories();
    for (qsizetype i = 0; i < m_categoryButtons.size(); ++i) {
        // Selection is compared by category name, not by position.
        const bool selected = categories[static_cast<std::size_t>(i)].name == m_state.selectedCategory();
        m_categoryButtons[i]->setColors(
            selected ? theme.interactCategorySelected : theme.interactCategoryUnselected,
            theme.interactCategoryText);
    }
}

void InteractListView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.pageBackground);
    p.setColor(QPalette::WindowText, theme.listTextColor);
    p.setColor(QPalette::Base, theme.pageBackground);
    p.setColor(QPalette::Text, theme.listTextColor);
    setPalette(p);
    // Only one of the two labels exists, depending on whether there are events.
    for (QLabel* label : {m_heading, m_emptyText}) {
        if (!label) continue;
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, theme.listTextColor);
        label->setPalette(lp);
    }
    if (m_eventList) {
        QPalette lp = m_eventList->palette();
        lp.setColor(QPalette::Base, theme.pageBackground);
        m_eventList->setPalette(lp);
        // Asks for a repaint so that the delegate draws the visible cells again under the new
        // theme.
        m_eventList->viewport()->update();
    }
    // Button colours are set one by one and not through the palette; in the empty page the loop
    // has nothing to do.
    styleCategoryButtons();
}

}  // namespace pellomar
