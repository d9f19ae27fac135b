/*
 * Builds the heartbeat page: filter buttons, a timeline of reports, and a list with a text pane. A
 * filter click changes the page's state and reloads the list model, while the timeline is built
 * once from the records and does not follow the filter. List and timeline stay in step both ways:
 * activating a tick emits reportActivated, which makes a row current, and a new current row moves
 * the timeline's mark through followRecord. That second path emits nothing, which keeps the two
 * from calling each other without end.
 */
#include "ui/views/heart_list_view.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/components/accessible_control.h"
#include "ui/components/icon_label.h"
#include "ui/components/page_title_bar.h"
#include "ui/navigation/shell_support.h"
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
    // Read through a callback, so assistive tools see m_selected as it is at that moment.
    m_accessible->setChecked([this] { return m_selected; });
    setCursor(Qt::PointingHandCursor);
    setFont(pixelFont(16));
    setMinimumHeight(40);
    // Five of equal width, whatever their texts.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

// The accessible name keeps the whole title even where paintEvent elides it.
void HeartFilterButton::setTitle(const QString& title) {
    setText(title);
    setAccessibleName(title);
}

// A click does not select the button by itself; the page calls this for all filters after its
// state has changed. The field is set before the notification because the checked callback reads
// it.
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

// ---- HeartTimelineStrip ----

namespace {

// Rows of the strip, top to bottom: the keyboard's mark, the ticks on their
// line (silences shaded behind them), the times of the first and the last
// report with the silence summary between them.
constexpr int kMarkTop = 1;
constexpr int kMarkHeight = 6;
constexpr int kBandTop = 9;
constexpr int kBandHeight = 22;
// 9 + 22 / 2 = 20, the middle of the band; the labels then start at 9 + 22 + 3 = 34.
constexpr int kAxisY = kBandTop + kBandHeight / 2;
constexpr int kLabelTop = kBandTop + kBandHeight + 3;
constexpr int kLabelPixelSize = 12;

}  // namespace

HeartTimelineStrip::HeartTimelineStrip(HeartTimelineState state, QWidget* parent)
    : QWidget(parent), m_state(std::move(state)) {
    setObjectName(QStringLiteral("heartTimeline"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(pixelFont(kLabelPixelSize));
    // The callbacks read m_state live, so ticks are never copied into the accessible list, and a
    // press there takes the same path as a click.
    AccessibleControl::Items items;
    items.count = [this] { return static_cast<int>(m_state.ticks().size()); };
    items.name = [this](int i) { return m_state.tickText(i); };
    items.rect = [this](int i) { return tickRect(i); };
    items.selected = [this](int i) { return i == m_state.current(); };
    items.current = [this] { return m_state.current(); };
    items.press = [this](int i) { activate(i); };
    items.role = QAccessible::ListItem;
    m_accessible = makeAccessibleItemList(this, std::move(items), QAccessible::List);
    setAccessibleName(QStringLiteral("心跳时间线"));
    setAccessibleDescription(m_state.description());
}

QSize HeartTimelineStrip::sizeHint() const {
    return {400, kHeight};
}

QRectF HeartTimelineStrip::track() const {
    // Half a tick of room at each end keeps the first and last ticks whole.
    const double inset = kMarginX + kTickWidth / 2.0 + 1;
    // A widget narrower than both insets gets a track of width zero, not a negative one.
    return QRectF(inset, kBandTop, std::max(0.0, width() - 2 * inset), kBandHeight);
}

// For example, a tick at x = 37.8 is centred at 37.5, in pixel column 37. A tick out of range
// gives the point (0, 0).
QPointF HeartTimelineStrip::tickCentre(int tick) const {
    const auto& ticks = m_state.ticks();
    if (tick < 0 || static_cast<std::size_t>(tick) >= ticks.size()) return {};
    const QRectF t = track();
    // The centre of the pixel column the tick is painted on.
    const double x =
        std::floor(HeartTimelineState::xOf(ticks[static_cast<std::size_t>(tick)].x, t.left(), t.width())) +
        0.5;
    return {x, static_cast<double>(kAxisY)};
}

QRect HeartTimelineStrip::tickRect(int tick) const {
    const QPointF c = tickCentre(tick);
    const int w = m_state.tickWidth(track().width(), kTickWidth);
    // The centre column stays fixed: with column 37, a width of 3 covers 36 to 38 and a width of 4
    // covers 36 to 39. markRects uses the same arithmetic, so the reported rectangle matches the
    // painted tick.
    return QRect(static_cast<int>(std::floor(c.x())) - (w - 1) / 2, kAxisY - kTickHeight / 2, w, kTickHeight);
}

QString HeartTimelineStrip::toolTipAt(const QPoint& pos) const {
    const QRectF t = track();
    // The labels under the band give no tooltip.
    if (pos.y() < 0 || pos.y() > kBandTop + kBandHeight) return {};
    // Ticks are tried before silences, so a report drawn at the edge of a shaded stretch wins over
    // it.
    if (const std::optional<int> tick = m_state.tickAt(pos.x(), t.left(), t.width()))
        return m_state.tickText(*tick);
    if (const std::optional<int> silence = m_state.silenceAt(pos.x(), t.left(), t.width()))
        return m_state.silenceText(*silence);
    return {};
}

// Shared by mouse, activation key and assistive press. If setCurrent refuses the tick, nothing is
// repainted or emitted.
void HeartTimelineStrip::activate(int tick) {
    if (!m_state.setCurrent(tick)) return;
    currentMoved();
    emit reportActivated(tick);
}

// Called by the page when its current row changes. It deliberately leaves out reportActivated, and
// it stops early when the mark is already there, as happens when the row change began with
// activate. A record without a tick leaves the mark where it was.
void HeartTimelineStrip::followRecord(int record) {
    const std::optional<int> tick = m_state.tickOfRecord(record);
    if (!tick || *tick == m_state.current()) return;
    m_state.setCurrent(*tick);
    currentMoved();
}

void HeartTimelineStrip::currentMoved() {
    update();
    m_accessible->notifyCurrentItemChanged();
}

const HeartTimelineStrip::MarkRects& HeartTimelineStrip::markRects() const {
    const QRectF t = track();
    // The cache is keyed by the track alone, so moving the mark repaints without rebuilding the
    // runs. Code that changed the ticks would have to invalidate it as well.
    if (t == m_marksTrack) return m_markRects;
    m_markRects = {};
    const int w = m_state.tickWidth(t.width(), kTickWidth);
    // Marks that would overlap or touch are one run.
    for (const HeartTickRun& run : HeartTimelineState::runsOf(m_state.marks(t.left(), t.width()), w + 1)) {
        // Index 1 holds failures and 0 the other marks; paintEvent picks its colours by the same
        // indexes.
        const int role = run.role == HeartTickRole::failure ? 1 : 0;
        // A run spans from the left edge of its first mark to the right edge of its last: first
        // 10, last 20 and w 3 give a left of 9 and a width of 13, columns 9 to 21.
        const QRect r(run.first - (w - 1) / 2, kAxisY - kTickHeight / 2, run.last - run.first + w,
                      kTickHeight);
        // A one-unit pen draws a rectangle one unit larger than it is given.
        if (run.filled)
            m_markRects.filled[role].push_back(r);
        else
            m_markRects.hollow[role].push_back(r.adjusted(0, 0, -1, -1));
    }
    m_marksTrack = t;
    return m_markRects;
}

bool HeartTimelineStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        // Where there is nothing to tell, a tip left over from an earlier position is hidden.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void HeartTimelineStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QRectF t = track();
        // Only x is compared, so a press at any height of the strip can hit a tick. A press that
        // hits none goes on to the base class.
        if (const std::optional<int> tick = m_state.tickAt(event->position().x(), t.left(), t.width())) {
            activate(*tick);
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void HeartTimelineStrip::keyPressEvent(QKeyEvent* event) {
    // This is -1 without reports, which the Home and End cases test before they move.
    const int last = static_cast<int>(m_state.ticks().size()) - 1;
    bool moved = false;
    switch (event->key()) {
        case Qt::Key_Left:
            moved = m_state.step(-1);
            break;
        case Qt::Key_Right:
            moved = m_state.step(1);
            break;
        case Qt::Key_Home:
            moved = last >= 0 && m_state.current() != 0 && m_state.setCurrent(0);
            break;
        case Qt::Key_End:
            moved = last >= 0 && m_state.current() != last && m_state.setCurrent(last);
            break;
        default:
            // Arrow keys, Home and End only move the mark; the list follows once the activation
            // key is pressed. Repeats from a held key are accepted but do nothing, so the report
            // is activated once.
            if (isActivationKey(event)) {
                if (!event->isAutoRepeat() && m_state.current() >= 0) activate(m_state.current());
                event->accept();
                return;
            }
            QWidget::keyPressEvent(event);
            return;
    }
    // Accepted even when the mark could not move, so an arrow key at either end does not travel on
    // to the parent widget.
    event->accept();
    if (!moved) return;
    currentMoved();
    // Sighted keyboard users read the report where the mouse would show it.
    const int current = m_state.current();
    QToolTip::showText(mapToGlobal(tickRect(current).bottomLeft()), m_state.tickText(current), this);
}

void HeartTimelineStrip::paintEvent(QPaintEvent*) {
    const Theme& theme = ThemeController::instance().theme();
    QPainter p(this);
    const QRectF t = track();

    // Silences behind everything, at least two pixels wide.
    for (const HeartSilence& s : m_state.silences()) {
        const double x0 = HeartTimelineState::xOf(s.start, t.left(), t.width());
        const double x1 = HeartTimelineState::xOf(s.end, t.left(), t.width());
        // The minimum width keeps a short silence visible on a long timeline.
        p.fillRect(QRectF(x0, kBandTop, std::max(2.0, x1 - x0), kBandHeight), theme.heartTimelineSilence);
    }
    p.fillRect(QRectF(t.left(), kAxisY, t.width(), 1), theme.heartTimelineAxis);

    // The merged marks: successes, then failures over them; one call per
    // colour and form.
    const MarkRects& rects = markRects();
    // Failures come second so that a success on the same pixels cannot hide them.
    for (int role = 0; role < 2; ++role) {
        const QColor& color = role == 1 ? theme.heartTimelineFailure : theme.heartTimelineSuccess;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRects(rects.filled[role]);
        p.setPen(QPen(color, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRects(rects.hollow[role]);
    }

    // The keyboard's report: a mark above it.
    if (m_state.current() >= 0) {
        const QPointF c = tickCentre(m_state.current());
        // Smoothing is on for the triangle alone; the ticks and the axis stay on whole pixels. The
        // tip points down at y = 7, two pixels above the band.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.primaryColor);
        const QPointF tip(c.x(), kMarkTop + kMarkHeight);
        p.drawPolygon(QPolygonF{tip, QPointF(c.x() - 4, kMarkTop), QPointF(c.x() + 4, kMarkTop)});
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    // The first and last report's times, the summary of silences between.
    p.setPen(theme.heartTimelineLabel);
    const QFontMetrics metrics = fontMetrics();
    const QRect labels(kMarginX, kLabelTop, std::max(0, width() - 2 * kMarginX), metrics.height());
    const auto& ticks = m_state.ticks();
    QString middle;
    // Without reports the description fills the label line alone.
    if (ticks.empty()) {
        middle = m_state.description();
    } else {
        const QString first = m_state.tickClock(0);
        const QString last = m_state.tickClock(static_cast<int>(ticks.size()) - 1);
        p.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, first);
        // A single report would otherwise show the same time at both ends.
        if (ticks.size() > 1)
            p.drawText(labels, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, last);
        const auto& silences = m_state.silences();
        if (!silences.empty()) {
            std::int64_t longest = 0;
            for (const HeartSilence& s : silences) longest = std::max(longest, s.length);
            middle = QStringLiteral("静默 %1 段，最长 %2")
                         .arg(silences.size())
                         .arg(HeartTimelineState::durationText(longest));
        }
        // The middle keeps clear of the two times.
        const int side = metrics.horizontalAdvance(first + QStringLiteral("    "));
        const QRect between = labels.adjusted(side, 0, -side, 0);
        if (!middle.isEmpty() && between.width() > 0)
            p.drawText(between, Qt::AlignCenter | Qt::TextSingleLine,
                       metrics.elidedText(middle, Qt::ElideRight, between.width()));
        // Cleared so that the drawing below, meant for the case without reports, does not paint
        // the summary a second time across the full width.
        middle.clear();
    }
    if (!middle.isEmpty())
        p.drawText(labels, Qt::AlignCenter | Qt::TextSingleLine,
                   metrics.elidedText(middle, Qt::ElideRight, labels.width()));

    if (showsFocus(this)) paintFocusOutline(p, rect(), 4);
}

// ---- HeartListView ----

HeartListView::HeartListView(PlanDicObserver& store, QString platform, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_state(store, std::move(platform)) {
    setObjectName(QStringLiteral("heartListView"));

    // The callback keeps a reference to the navigator, which therefore has to outlive the title
    // bar.
    m_titleBar = new PageTitleBar([&navigator] { navigator.pop(); });
    m_titleBar->setTitle(QStringLiteral("心跳分析"));

    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(12, 12, 12, 8);
    filterRow->setSpacing(8);
    for (int i = 0; i < HeartListViewState::kFilterCount; ++i) {
        auto* button = new HeartFilterButton;
        button->setObjectName(QStringLiteral("heartFilter%1").arg(i));
        button->setTitle(m_state.filterTitle(i));
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, i] { selectFilter(i); });
        filterRow->addWidget(button, 1);
        m_filters[static_cast<std::size_t>(i)] = button;
    }

    m_timeline = new HeartTimelineStrip(HeartTimelineState(m_state.records(), m_state.heartPlatform()));
    connect(m_timeline, &HeartTimelineStrip::reportActivated, this, &HeartListView::showReport);

    m_model = new HeartListModel(this);
    // The delegate gets this very model so that it can size rows from their slots directly.
    m_delegate = new HeartListDelegate(m_model, this);
    QFont rowFont;  // sizes only: the family follows the window
    rowFont.setPixelSize(HeartListDelegate::kTextPixelSize);
    // Status lines and cards of different makings: each row its own height.
    const ListWithTextPane parts = makeListWithTextPane(
        QStringLiteral("heart"), QStringLiteral("心跳列表"), rowFont, m_model, m_delegate,
        [this] { copySelection(); }, ListRowHeights::perRow);
    m_list = parts.list;
    m_pane = parts.pane;
    m_splitter = parts.splitter;
    m_copy = parts.copy;

    // The widgets made above without a parent are adopted by this widget through its layout.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addLayout(filterRow);
    column->addWidget(m_timeline);
    column->addWidget(m_splitter, 1);

    // A view gets a new selection model whenever its model is set, so this connection has to
    // follow the list's construction and would be lost if the list were given another model.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &HeartListView::showCurrentRow);

    // Comes after the layout, because tab order can only link widgets of the same window.
    setTabOrder(m_titleBar->backButton(), m_filters[0]);
    for (std::size_t i = 1; i < m_filters.size(); ++i) setTabOrder(m_filters[i - 1], m_filters[i]);
    setTabOrder(m_filters.back(), m_timeline);
    setTabOrder(m_timeline, m_list);
    setTabOrder(m_list, m_pane);

    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
    // Comes last because it uses the filters, the model, the list, the pane and the timeline.
    showRows();
}

HeartListView::~HeartListView() = default;

HeartFilterButton* HeartListView::filterButton(int index) const {
    if (index < 0 || index >= HeartListViewState::kFilterCount) return nullptr;
    return m_filters[static_cast<std::size_t>(index)];
}

void HeartListView::selectFilter(int index) {
    // When the state reports no change, the list keeps its scroll position and selection.
    if (!m_state.selectFilter(index)) return;
    showRows();
}

// Goes from tick to record to row under the current filter. A negative row means there is none to
// show, and the list stays as it is.
void HeartListView::showReport(int tick) {
    const auto& ticks = m_timeline->state().ticks();
    if (tick < 0 || static_cast<std::size_t>(tick) >= ticks.size()) return;
    const int row = HeartTimelineState::listedRowFor(m_state.listed(), *m_state.records(),
                                                     ticks[static_cast<std::size_t>(tick)].record);
    if (row < 0) return;
    const QModelIndex index = m_model->index(row, 0);
    // Changing the current index fires currentChanged, so showCurrentRow fills the pane without a
    // call from here.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void HeartListView::showRows() {
    for (int i = 0; i < HeartListViewState::kFilterCount; ++i)
        m_filters[static_cast<std::size_t>(i)]->setSelected(i == m_state.selectedIndex());
    m_model->setRows(m_state.records(), m_state.listed());
    m_list->scrollToTop();
    // The model reset clears the current row without emitting currentChanged, so the pane has to
    // be refreshed by hand or it would go on showing a row of the former filter.
    showCurrentRow();
}

void HeartListView::showCurrentRow() {
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    m_pane->setPlainText(current.isValid() ? m_model->fullText(current.row()) : QString());
    // Without a current row the pane is emptied, but the timeline keeps its mark.
    if (const HeartSlot* slot = current.isValid() ? m_model->slotAt(current.row()) : nullptr)
        m_timeline->followRecord(slot->record);
}

QString HeartListView::selectedText() const {
    return selectedRowsText(m_list, [this](int row) { return m_model->fullText(row); });
}

void HeartListView::copySelection() const {
    // An empty selection leaves the clipboard's contents alone.
    if (!m_list->selectionModel()->hasSelection()) return;
    QGuiApplication::clipboard()->setText(selectedText());
}

void HeartListView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    m_titleBar->applyTheme(theme);

    applyListWithTextPaneTheme({m_list, m_pane, m_splitter, m_copy}, theme);

    // The buttons and the timeline read the theme while painting, so a repaint is all they need.
    for (HeartFilterButton* b : m_filters) b->update();
    m_timeline->update();
    update();
}

void HeartListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
