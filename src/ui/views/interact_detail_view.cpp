/*
 * Shows the records logged for one interaction in a filterable list with a full-text pane, or just
 * a notice when the event has no ID. A press in the header updates the header's own state,
 * repaints the buttons and calls back into the detail, which stores the same name and reloads the
 * list model. The model's reset or a change of current row then refreshes the text pane. Header
 * and detail each keep a selected name, so a filter change has to go through press() to keep the
 * two equal.
 */
#include "ui/views/interact_detail_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/theme/theme.h"
#include "ui/views/interact_chip_button.h"
#include "ui/views/interact_event_name_strip.h"
#include "ui/views/interact_record_model.h"
#include "ui/views/interact_row_list_view.h"

namespace pellomar {

namespace {

std::vector<std::string> recordEventNames(const LogItemArr& records) {
    // buttonLabels() puts "全部" first even when there are no records, so the erase below has an
    // element to remove. What remains runs parallel to the records: label i belongs to records[i].
    std::vector<std::string> labels = InteractDetailHeaderViewState::buttonLabels(records);
    labels.erase(labels.begin());  // "全部" is a button of its own
    return labels;
}

InteractChipButton* makeBackButton(QWidget* parent) {
    auto* back = new InteractChipButton(QStringLiteral("返回"), parent);
    back->setObjectName(QStringLiteral("interactBack"));
    back->setHorizontalPadding(20);
    return back;
}

void styleBackButton(InteractChipButton* back, const Theme& theme) {
    back->setColors(theme.interactBackButton, theme.interactBackButtonText);
}

}  // namespace

// ---- InteractDetailHeaderView ----

InteractDetailHeaderView::InteractDetailHeaderView(LogItemArr records,
                                                   std::function<void(const std::string&)> selectBlock,
                                                   QWidget* parent)
    : QWidget(parent),
      m_records(std::move(records)),
      m_selectBlock(std::move(selectBlock)),
      m_all(new InteractChipButton(QString::fromUtf8(kInteractAllEvents), this)),
      m_names(new InteractEventNameStrip(this)) {
    setObjectName(QStringLiteral("interactDetailHeader"));
    m_all->setObjectName(QStringLiteral("interactDetailAll"));
    m_all->setFontPixelSize(InteractEventNameStrip::kFontPixelSize);
    m_names->setObjectName(QStringLiteral("interactEventNames"));
    m_names->setNames(recordEventNames(m_records));
    m_names->setHighlight([this](const std::string& value) { return m_state.isSelected(value); });

    m_all->setFixedHeight(InteractEventNameStrip::kButtonHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    // "全部" lines up with the strip's buttons, above its scroll bar.
    auto* allColumn = new QVBoxLayout;
    allColumn->setContentsMargins(0, 0, 0, 0);
    allColumn->addSpacing(InteractEventNameStrip::kTopMargin);
    allColumn->addWidget(m_all);
    allColumn->addStretch(1);
    layout->addLayout(allColumn);
    layout->addWidget(m_names, 1);

    connect(m_all, &QPushButton::clicked, this, [this] { press(kInteractAllEvents); });
    connect(m_names, &InteractEventNameStrip::pressed, this,
            [this](int index) { press(m_names->name(index)); });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { applyTheme(); });
    applyTheme();
}

// Leaves m_state alone and does not call m_selectBlock, so the owner has to reload its list
// itself. If no new record has the selected eventId, no button in the strip is highlighted.
void InteractDetailHeaderView::setRecords(LogItemArr records) {
    m_records = std::move(records);
    m_names->setNames(recordEventNames(m_records));
}

// The state changes before the repaint, which reads it, and before the callback, so code called
// from there already sees the new selection. An empty callback is skipped.
void InteractDetailHeaderView::press(const std::string& value) {
    m_state.select(value);
    applyTheme();
    if (m_selectBlock) m_selectBlock(value);
}

void InteractDetailHeaderView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    m_all->setColors(m_state.isSelected(kInteractAllEvents) ? theme.interactHeaderSelected
                                                            : theme.interactHeaderUnselected,
                     theme.interactHeaderText);
    m_names->viewport()->update();
}

// ---- InteractDetailView ----

InteractDetailView::InteractDetailView(LogParseIrcEntity event, std::function<void()> closeBlock,
                                       QWidget* parent)
    : QWidget(parent),
      m_event(std::move(event)),
      m_records(interactRecordsSnapshot(m_event.interactId)),
      m_closeBlock(std::move(closeBlock)),
      m_pages(new QStackedWidget(this)),
      m_emptyIdPage(new QWidget(m_pages)),
      m_emptyIdLabel(new QLabel(QString::fromUtf8(kInteractEmptyIdText), m_emptyIdPage)),
      m_emptyIdBack(makeBackButton(m_emptyIdPage)),
      m_recordsPage(new QWidget(m_pages)),
      m_header(new InteractDetailHeaderView(
          m_records, [this](const std::string& name) { onEventNameSelected(name); }, m_recordsPage)),
      m_splitter(new QSplitter(Qt::Vertical, m_recordsPage)),
      m_list(new InteractRowListView(m_splitter)),
      m_model(new InteractRecordListModel(this)),
      m_text(new QPlainTextEdit(m_splitter)),
      m_back(makeBackButton(m_recordsPage)) {
    // The initialisers above run in the order the class declares its members, and they rely on it:
    // m_records reads the ID from m_event, as the parameter has been moved from by then, and
    // m_header copies m_records. Reordering those declarations would make an initialiser read a
    // member not yet constructed.
    setObjectName(QStringLiteral("interactDetail"));

    // An event without an interaction ID: the notice and "返回", centred.
    m_emptyIdLabel->setObjectName(QStringLiteral("interactEmptyIdText"));
    m_emptyIdLabel->setAlignment(Qt::AlignCenter);
    m_emptyIdLabel->setWordWrap(true);
    m_emptyIdLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = m_emptyIdLabel->font();
    big.setPixelSize(24);
    m_emptyIdLabel->setFont(big);
    auto* emptyLayout = new QVBoxLayout(m_emptyIdPage);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptyIdLabel);
    emptyLayout->addSpacing(12);
    emptyLayout->addWidget(m_emptyIdBack, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);

    // The records: header, list (full text of the current row in a pane
    // under it), "返回".
    m_list->setObjectName(QStringLiteral("interactRecordList"));
    m_list->setAccessibleName(QStringLiteral("互动日志"));
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new InteractRecordDelegate(m_list));
    m_text->setObjectName(QStringLiteral("interactRecordText"));
    m_text->setAccessibleName(QStringLiteral("日志全文"));
    m_text->setReadOnly(true);
    // setReadOnly() picks interaction flags of its own, so these have to be set after it to keep
    // selection by keyboard.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setTabChangesFocus(true);
    // The pane's text starts where the rows' does.
    m_text->document()->setDocumentMargin(InteractRecordDelegate::kHorizontalPadding - 4);
    m_text->setFrameShape(QFrame::NoFrame);
    QFont textFont = m_text->font();
    textFont.setPixelSize(InteractRecordDelegate::kFontPixelSize);
    m_text->setFont(textFont);
    m_splitter->setObjectName(QStringLiteral("interactRecordSplitter"));
    // The order of these two calls puts the list at index 0 and the pane at index 1, which the
    // stretch factors below refer to.
    m_splitter->addWidget(m_list);
    m_splitter->addWidget(m_text);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);
    // With collapsing off, dragging the handle stops at the minimum heights: two rows for the list
    // and 40 pixels for the pane.
    m_splitter->setChildrenCollapsible(false);
    m_list->setMinimumHeight(InteractRecordDelegate::kRowHeight * 2);
    m_text->setMinimumHeight(40);

    auto* recordsLayout = new QVBoxLayout(m_recordsPage);
    recordsLayout->setContentsMargins(0, 0, 0, 8);
    recordsLayout->setSpacing(6);
    recordsLayout->addWidget(m_header);
    recordsLayout->addWidget(m_splitter, 1);
    recordsLayout->addWidget(m_back, 0, Qt::AlignHCenter);

    m_pages->addWidget(m_emptyIdPage);
    m_pages->addWidget(m_recordsPage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    auto close = [this] {
        if (m_closeBlock) m_closeBlock();
    };
    connect(m_back, &QPushButton::clicked, this, close);
    connect(m_emptyIdBack, &QPushButton::clicked, this, close);
    // setModel() created this selection model, so the connection has to come after it, and a later
    // setModel() would need it made again.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { showCurrentRecordText(); });
    // A reset drops the current index without emitting currentChanged, so the pane would keep the
    // text of a row that is gone. The selection model connected itself to the reset earlier, in
    // setModel(), and has cleared its index by the time this runs.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { showCurrentRecordText(); });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { applyTheme(); });

    reloadRecords();
    applyTheme();
}

// Uses the same test as reloadRecords(), so it is the button on the page being shown.
InteractChipButton* InteractDetailView::backButton() const {
    return showsEmptyId() ? m_emptyIdBack : m_back;
}

// The snapshot is taken again even for the same ID, which picks up records added since. m_state is
// kept: if the new event has no record with the chosen name, the list is empty until another
// button is pressed.
void InteractDetailView::setEvent(LogParseIrcEntity event) {
    m_event = std::move(event);
    m_records = interactRecordsSnapshot(m_event.interactId);
    m_header->setRecords(m_records);
    reloadRecords();
}

void InteractDetailView::onEventNameSelected(const std::string& name) {
    m_state.selectEventName(name);
    reloadRecords();
}

void InteractDetailView::reloadRecords() {
    m_pages->setCurrentWidget(showsEmptyId() ? m_emptyIdPage : m_recordsPage);
    // The second argument holds indices into the first, so both have to come from the same
    // m_records. With an empty ID both are empty, which clears the list behind the notice.
    m_model->setRecords(m_records, m_state.visibleRecords(m_records));
}

void InteractDetailView::showCurrentRecordText() {
    const QModelIndex current = m_list->currentIndex();
    m_text->setPlainText(current.isValid() ? m_model->lineText(current.row()) : QString());
}

void InteractDetailView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    styleBackButton(m_back, theme);
    styleBackButton(m_emptyIdBack, theme);
    // Each palette is copied, changed and set back, which leaves the roles not named here as they
    // were. The header is not styled here because it listens for themeChanged itself.
    QPalette labelPalette = m_emptyIdLabel->palette();
    labelPalette.setColor(QPalette::WindowText, theme.listTextColor);
    m_emptyIdLabel->setPalette(labelPalette);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, theme.listTileColor);
    listPalette.setColor(QPalette::Text, theme.listTextColor);
    m_list->setPalette(listPalette);
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::Base, theme.listTileColor);
    textPalette.setColor(QPalette::Text, theme.listTextColor);
    textPalette.setColor(QPalette::Highlight, theme.primaryColor);
    textPalette.setColor(QPalette::HighlightedText, theme.palette().color(QPalette::HighlightedText));
    m_text->setPalette(textPalette);
    m_list->viewport()->update();
}

}  // namespace pellomar
