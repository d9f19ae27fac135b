/*
 * Builds the tool row over a record list page, has the session merged and sorted on the thread
 * pool, and lists the result. Data goes from the constructor's job through the mailbox to
 * applyContent and on to listLines, where the relisting after a folder choice (setFolderShown,
 * then showShownRecords) also ends. List rows, snapshot lines and timeline records are three
 * numberings, joined by the model and m_lineIndex: recordIndexOfRow goes from row to record,
 * selectRecord the other way. Each new request must raise m_generation, since a result from the
 * pool is used only while its number is the latest.
 */
#include "ui/views/session_timeline_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>

#include "app/utils/pool_job.h"
#include "ui/components/accessible_control.h"
#include "ui/components/desk_content_search_bar.h"
#include "ui/components/page_title_bar.h"
#include "ui/navigation/shell_support.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/views/record_line_delegate.h"
#include "ui/views/record_line_model.h"

namespace pellomar {

namespace {

// The widest a folder tag gets; longer names are elided.
constexpr int kMaxTagWidth = 150;

// The folder buttons in rows as wide as the page allows, wrapping to the
// next row, so every folder stays in sight at any width.
class FolderFlow : public QWidget {
  public:
    static constexpr int kSpacing = 6;

    explicit FolderFlow(QWidget* parent = nullptr) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Layouts ask heightForWidth only of a widget whose policy has this flag; without it the
        // wrapped rows would get the height of a single one.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void add(QWidget* button) {
        button->setParent(this);
        m_items.push_back(button);
        updateGeometry();
        // Placed at once, since adding a button need not resize the flow and so may bring no
        // resizeEvent.
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // The size with all buttons in one row: widths 60 and 80 give 60 + 6 + 80 = 146, without the
    // spacing after the last. An empty flow gives 0 by 0.
    QSize sizeHint() const override {
        int width = 0;
        for (QWidget* w : m_items) width += w->sizeHint().width() + kSpacing;
        return {std::max(0, width - kSpacing), arrange(std::max(width, 1), false)};
    }
    QSize minimumSizeHint() const override {
        int width = 0;
        for (QWidget* w : m_items) width = std::max(width, w->sizeHint().width());
        // The widest button sets the minimum, but at most 160, so one long folder name cannot keep
        // the page from getting narrow.
        return {std::min(width, 160), 0};
    }

  protected:
    void resizeEvent(QResizeEvent*) override { place(); }

  private:
    void place() { arrange(width(), true); }
    // The height the buttons take at `width`; placed there when `apply`.
    int arrange(int width, bool apply) const {
        int x = 0, y = 0, rowHeight = 0;
        for (QWidget* w : m_items) {
            const QSize size = w->sizeHint();
            // A row always keeps its first button (x > 0), so one wider than the page leaves no
            // empty row above it. At width 200, three buttons of 90 by 24 land at x 0, at x 96 (96
            // + 90 = 186 fits) and, as 192 + 90 is too wide, at the start of a second row at y 30;
            // the height is 54.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += rowHeight + kSpacing;
                rowHeight = 0;
            }
            if (apply) w->setGeometry(QRect(QPoint(x, y), size));
            x += size.width() + kSpacing;
            rowHeight = std::max(rowHeight, size.height());
        }
        return y + rowHeight;
    }

    std::vector<QWidget*> m_items;
};

}  // namespace

SessionTimelinePage::SessionTimelinePage(const PlanDicObserver& store, const std::string& planId,
                                         const QString& title, Navigator& navigator,
                                         std::optional<TimelineTarget> target, QWidget* parent)
    : RecordListPage(title, LineSnapshotPtr(), navigator, {.listName = title + QStringLiteral("列表")},
                     parent),
      m_planId(planId) {
    setObjectName(QStringLiteral("sessionTimelinePage"));

    // The folder filter and "跳到时间" between the title bar and the list.
    m_tools = new QWidget;
    m_tools->setObjectName(QStringLiteral("timelineTools"));
    auto* row = new QHBoxLayout(m_tools);
    row->setContentsMargins(12, 6, 12, 2);
    row->setSpacing(8);
    m_folderCaption = new QLabel(QStringLiteral("文件夹"), m_tools);
    m_folderCaption->setFont(pixelFont(13));
    m_folderFilter = new FolderFlow(m_tools);
    m_folderFilter->setObjectName(QStringLiteral("timelineFolders"));
    m_folderFilter->setAccessibleName(QStringLiteral("文件夹筛选"));

    auto* jump = new QVBoxLayout;
    jump->setSpacing(2);
    auto* jumpRow = new QHBoxLayout;
    jumpRow->setSpacing(6);
    m_jumpCaption = new QLabel(QStringLiteral("跳到时间"), m_tools);
    m_jumpCaption->setFont(pixelFont(13));
    m_jumpField = new QLineEdit(m_tools);
    m_jumpField->setObjectName(QStringLiteral("timelineJump"));
    m_jumpField->setAccessibleName(QStringLiteral("跳到时间"));
    m_jumpField->setPlaceholderText(QStringLiteral("HH:mm:ss"));
    m_jumpField->setToolTip(
        QStringLiteral("HH:mm、HH:mm:ss 或 yyyy-MM-dd HH:mm:ss，回车选中该时间起的第一条记录"));
    m_jumpField->setFont(pixelFont(13));
    m_jumpField->setFixedWidth(170);
    // Off until applyContent has set the timeline, because a jump is parsed against the session's
    // start.
    m_jumpField->setEnabled(false);
    m_jumpCaption->setBuddy(m_jumpField);
    jumpRow->addWidget(m_jumpCaption);
    jumpRow->addWidget(m_jumpField);
    m_jumpError = new QLabel(m_tools);
    m_jumpError->setObjectName(QStringLiteral("timelineJumpError"));
    m_jumpError->setFont(pixelFont(12));
    // A fixed height keeps the line's place while it is empty, so a message coming or going does
    // not move the list.
    m_jumpError->setFixedHeight(QFontMetrics(pixelFont(12)).height());
    m_jumpError->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    jump->addLayout(jumpRow);
    jump->addWidget(m_jumpError);
    connect(m_jumpField, &QLineEdit::returnPressed, this, [this] { jumpTo(m_jumpField->text()); });
    // textEdited comes only from the user's typing, so the message goes away with the first
    // correction.
    connect(m_jumpField, &QLineEdit::textEdited, this, [this] { setJumpError({}); });

    row->addWidget(m_folderCaption, 0, Qt::AlignTop);
    row->addWidget(m_folderFilter, 1);
    row->addSpacing(12);
    row->addLayout(jump);
    row->setAlignment(jump, Qt::AlignTop);
    // As tall as the field beside it, so that the caption's text, centred in its label, lines up
    // with the field's although both are aligned to the top.
    m_folderCaption->setMinimumHeight(m_jumpField->sizeHint().height());
    addToolRow(m_tools);

    // Tab goes from the search field (or the back button) to the time field and then the list;
    // buildFolderButtons later puts the folders in between.
    QWidget* before = searchBar() ? static_cast<QWidget*>(searchBar()->field()) : titleBar()->backButton();
    setTabOrder(before, m_jumpField);
    setTabOrder(m_jumpField, listView());

    applyToolTheme();
    onThemeChanged(this, [this] { applyToolTheme(); });

    // The session's lists are copied here, on the thread that owns the
    // store; the worker merges and sorts the copies.
    showLoading();
    const int generation = ++m_generation;
    startPoolJob(*QThreadPool::globalInstance(), [this, mailbox = m_timelineMailbox.sender(), generation,
                                                  lists = copySessionLists(store, planId), planId,
                                                  target = std::move(target)] {
        auto content = std::make_shared<const TimelineContent>(makeTimelineContent(*lists, planId, target));
        // Dropped when the page is gone; `this` is used on the page's thread.
        mailbox.post([this, generation, content = std::move(content)]() mutable {
            if (generation == m_generation) applyContent(std::move(content));
        });
    });
}

SessionTimelinePage::~SessionTimelinePage() = default;

void SessionTimelinePage::applyContent(std::shared_ptr<const TimelineContent> content) {
    m_content = std::move(content);
    // Shares ownership of the whole content while pointing at its timeline, so nothing is copied
    // and the timeline lives as long as either holder needs it.
    m_timeline.setTimeline(std::shared_ptr<const SessionTimeline>(m_content, &m_content->timeline));
    m_folderNames.clear();
    for (const std::string& name : m_content->timeline.folders) m_folderNames << QString::fromStdString(name);
    // Each row's folder as a tag before its line; one width for all rows,
    // so the lines start in one column.
    QFont tagFont;
    tagFont.setPixelSize(RecordLineDelegate::kTagPixelSize);
    const QFontMetrics metrics(tagFont);
    // The widest name plus 12 is the tag width, up to kMaxTagWidth: 70 gives 82, while 145 would
    // give 157 and is cut to 150.
    int widest = 0;
    for (const QString& name : m_folderNames) widest = std::max(widest, metrics.horizontalAdvance(name));
    // The function looks the folder up when it is called, through the m_lineIndex of that moment,
    // so it needs no new setting when the folders shown change.
    delegate()->setRowTag(
        [this](const QModelIndex& index) {
            const int record = recordIndexOfRow(index.row());
            if (record < 0) return QString();
            return m_folderNames.value(
                static_cast<int>(m_timeline.timeline()->folderOf[static_cast<std::size_t>(record)]));
        },
        std::min(widest + 12, kMaxTagWidth));
    buildFolderButtons();
    m_jumpField->setEnabled(true);
    // No index, since each line is the record of the same number, and nothing to keep, since no
    // row was selected before.
    listLines(m_content->lines, nullptr, -1);
    // Only now are there rows to select in. A negative target selects nothing.
    if (m_content->target >= 0) selectRecord(m_content->target, true);
    emit timelineShown();
}

void SessionTimelinePage::buildFolderButtons() {
    // The constructor made m_folderFilter as a FolderFlow; the header knows it only as a QWidget.
    auto* flow = static_cast<FolderFlow*>(m_folderFilter);
    QWidget* previous = searchBar() ? static_cast<QWidget*>(searchBar()->field()) : titleBar()->backButton();
    for (int i = 0; i < m_timeline.folderCount(); ++i) {
        auto* b = new KeyboardToolButton(m_folderFilter);
        const QString label = m_timeline.folderLabel(i);
        b->setObjectName(QStringLiteral("timelineFolder"));
        b->setText(label);
        b->setAccessibleName(label);
        b->setToolTip(QStringLiteral("显示或隐藏文件夹“%1”的记录").arg(m_timeline.folderName(i)));
        b->setCheckable(true);
        // Checked before the signal is connected, so building the buttons does not set off a
        // relisting.
        b->setChecked(true);
        b->setFont(pixelFont(12));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QAbstractButton::toggled, this, [this, i](bool on) { setFolderShown(i, on); });
        flow->add(b);
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
        setTabOrder(previous, b);
        previous = b;
        m_folderButtons.push_back(b);
    }
    setTabOrder(previous, m_jumpField);
    setTabOrder(m_jumpField, listView());
    applyToolTheme();
}

void SessionTimelinePage::setFolderShown(int folder, bool shown) {
    // Folder numbers and positions in m_folderButtons are the same, so this also turns away calls
    // made before the buttons exist.
    if (folder < 0 || folder >= static_cast<int>(m_folderButtons.size())) return;
    QAbstractButton* button = m_folderButtons[static_cast<std::size_t>(folder)];
    // A call from code first changes the button and returns; the signal then calls again with
    // button and argument equal, and that second call changes the timeline. A click arrives with
    // the button already changed, so both ways end in the last line, once.
    if (button->isChecked() != shown) {
        // The button's toggled signal comes back here.
        button->setChecked(shown);
        return;
    }
    if (m_timeline.setFolderShown(folder, shown)) showShownRecords();
}

void SessionTimelinePage::showShownRecords() {
    // Read before anything is relisted, because the selected row can be turned into a record only
    // with the index of the lines it belongs to.
    const int keep = currentRecordIndex();
    // Raised even when no worker is needed, so that an older job cannot replace the newer list. If
    // choice 2 is still being made when choice 3 comes, its result finds 2 != 3 and is dropped.
    const int generation = ++m_generation;
    if (m_timeline.allFoldersShown()) {
        // The snapshot of all records is still held in m_content, so showing every folder again
        // makes no lines.
        listLines(m_content->lines, nullptr, keep);
        return;
    }
    // An own copy, so a later folder choice cannot change the index a worker or the list is using.
    auto index = std::make_shared<const std::vector<std::uint32_t>>(m_timeline.shown());
    // 49,999 records are made into lines here; from 50,000 on a worker does it.
    if (index->size() < kWorkerLines) {
        listLines(LineSnapshot::ofRecords(m_timeline.shownRecords()), std::move(index), keep);
        return;
    }
    // Many lines: made on a worker from the timeline, which nothing changes.
    showLoading();
    // The job holds the content itself, so the records stay alive even if the page is closed while
    // it runs.
    startPoolJob(*QThreadPool::globalInstance(), [this, mailbox = m_timelineMailbox.sender(), generation,
                                                  content = m_content, index, keep] {
        LogItemArr records;
        records.reserve(index->size());
        for (std::uint32_t i : *index) records.push_back(content->timeline.records[i]);
        LineSnapshotPtr lines = LineSnapshot::ofRecords(records);
        mailbox.post([this, generation, lines = std::move(lines), index = std::move(index), keep]() mutable {
            if (generation == m_generation) listLines(std::move(lines), std::move(index), keep);
        });
    });
}

void SessionTimelinePage::listLines(LineSnapshotPtr lines,
                                    std::shared_ptr<const std::vector<std::uint32_t>> index, int keep) {
    // The index goes in before the lines, so a tag asked for as soon as the new lines are listed
    // is looked up in the right index.
    m_lineIndex = std::move(index);
    setLines(std::move(lines));
    // The selected record stays selected (or the nearest later one), unless
    // the search selects its current match, now or once it has run.
    if (keep >= 0 && !state().currentMatch()) selectRecord(keep, false);
}

int SessionTimelinePage::recordIndexOfRow(int row) const {
    const int line = model()->lineOfRow(row);
    if (line < 0) return -1;
    if (!m_lineIndex) return line;
    return static_cast<int>((*m_lineIndex)[static_cast<std::size_t>(line)]);
}

int SessionTimelinePage::currentRecordIndex() const {
    const QModelIndex current = listView()->currentIndex();
    return current.isValid() ? recordIndexOfRow(current.row()) : -1;
}

void SessionTimelinePage::selectRecord(int index, bool centre) {
    // No rows also means no entries in m_lineIndex, where the last line below would come out as
    // -1.
    if (model()->rowCount() == 0 || index < 0) return;
    // The record's line, or the first listed after it, or the last.
    int line = index;
    if (m_lineIndex) {
        const auto at =
            std::lower_bound(m_lineIndex->begin(), m_lineIndex->end(), static_cast<std::uint32_t>(index));
        line = at == m_lineIndex->end() ? static_cast<int>(m_lineIndex->size()) - 1
                                        : static_cast<int>(at - m_lineIndex->begin());
    }
    int row = model()->rowOfLine(line);
    if (row < 0)  // not among the matches listed: the nearest listed in time
        row = rowAtOrAfter(
            model()->rowCount(),
            [this](int r) { return m_timeline.timeOf(static_cast<std::uint32_t>(recordIndexOfRow(r))); },
            m_timeline.timeOf(static_cast<std::uint32_t>(index)));
    const QModelIndex target = model()->index(row);
    // Before setCurrentIndex too, since making a row current can itself scroll the view to it.
    finishListLayout();
    listView()->setCurrentIndex(target);
    listView()->scrollTo(target,
                         centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

bool SessionTimelinePage::jumpTo(const QString& text) {
    // Returns false without a message here: the text has not been looked at yet.
    if (!m_timeline.ready()) return false;
    const std::optional<std::int64_t> moment = parseJumpTime(text, m_timeline.sessionStart());
    if (!moment) {
        setJumpError(QStringLiteral("时间格式不正确"));
        return false;
    }
    setJumpError({});
    const int rows = model()->rowCount();
    // The text was a valid time, so this is no failure even though there is no row to select.
    if (rows == 0) return true;
    // Only listed rows count, so records of hidden folders or outside the matches are passed over.
    // With rows at 10:00, 10:05 and 10:10, both 10:06 and 11:00 select the last.
    const int row = rowAtOrAfter(
        rows, [this](int r) { return m_timeline.timeOf(static_cast<std::uint32_t>(recordIndexOfRow(r))); },
        *moment);
    const QModelIndex target = model()->index(row);
    finishListLayout();
    listView()->setCurrentIndex(target);
    listView()->scrollTo(target, QAbstractItemView::PositionAtCenter);
    return true;
}

// An empty text clears the message. It is also the field's description, so a screen reader can
// tell it while the focus stays in the field.
void SessionTimelinePage::setJumpError(const QString& text) {
    m_jumpError->setText(text);
    m_jumpError->setAccessibleName(text);
    m_jumpField->setAccessibleDescription(text);
}

void SessionTimelinePage::applyToolTheme() {
    const Theme& theme = ThemeController::instance().theme();
    // HexArgb keeps the alpha, which the plain colour name would drop.
    const auto colour = [](const QColor& c) { return c.name(QColor::HexArgb); };
    // The colours fill %1 to %8 by their position in arg, not by their order in the sheet: %8, the
    // text of an unchecked folder, is the last one. One put in between would shift all after it.
    m_tools->setStyleSheet(
        QStringLiteral(
            "#timelineTools, #timelineFolders { background: %1; }"
            "QToolButton#timelineFolder { color: %8; background: transparent; border: 1px dashed %3;"
            " border-radius: 12px; padding: 3px 10px; }"
            "QToolButton#timelineFolder:checked { color: %4; background: %5; border: 1px solid %7; }"
            "QLineEdit#timelineJump { color: %2; background: %6; border: 1px solid %3; border-radius: 4px;"
            " padding: 4px 6px; }"
            "QLineEdit#timelineJump:focus { border: 2px solid %7; }")
            .arg(colour(theme.pageBackground), colour(theme.listTextColor), colour(theme.dividerColor),
                 colour(theme.folderTagText), colour(theme.folderTagBackground),
                 colour(theme.searchFieldFill), colour(theme.primaryColor), colour(theme.diagnosisLineText)));
    // The style sheet has no rule for the labels, so they get their colours through the palette.
    for (QLabel* caption : {m_folderCaption, m_jumpCaption}) {
        QPalette p = caption->palette();
        p.setColor(QPalette::WindowText, theme.listTextColor);
        caption->setPalette(p);
    }
    QPalette error = m_jumpError->palette();
    error.setColor(QPalette::WindowText, theme.findingAlert);
    m_jumpError->setPalette(error);
    // The tags are painted in the list, outside m_tools, so the list has to be repainted as well.
    listView()->viewport()->update();
}

}  // namespace pellomar
