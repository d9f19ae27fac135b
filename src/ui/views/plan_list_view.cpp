/*
 * Builds the session list page: a top bar of log and export actions, a scrolling column of session
 * cards and an export display floating over both. The constructor picks the page from the store's
 * content, and cards are then made in batches from the event loop so that a long list does not
 * block the first showing. A card reports its buttons through a callback to onCardButton, which
 * opens a page or an address, while a tap on the card itself goes straight to the store. Exports
 * run through startExport, whose returned callback drives the display from busy to outcome to
 * hidden.
 */
#include "ui/views/plan_list_view.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

#include "logparse/manager/log_interact_manager.h"
#include "ui/components/icon_label.h"
#include "ui/components/page_title_bar.h"
#include "ui/components/theme_divider.h"
#include "ui/navigation/shell_support.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "utils/debug_log.h"

namespace pellomar {

namespace {

// A flat text button in the primary colour, as the list's actions look.
QPushButton* textButton(const QString& text, QWidget* parent) {
    // The object name is what ties the button to the selectors of buttonSheet; without it the
    // button would keep the platform look.
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("planListButton"));
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setFont(pixelFont(13));
    return b;
}

QString buttonSheet(const Theme& theme) {
    // HexArgb keeps the alpha channel, which the plain colour name would drop. The hover fill is
    // the primary colour at alpha 28 of 255, about 11 percent, so the text in the same colour
    // stays readable on it.
    return QStringLiteral(
               "QPushButton#planListButton { color: %1; background: transparent; border: 1px solid %1;"
               " border-radius: 4px; padding: 3px 10px; }"
               "QPushButton#planListButton:hover { background: %2; }"
               "QPushButton#planListButton:focus { border: 2px solid %1; }")
        .arg(theme.primaryColor.name(QColor::HexArgb),
             QColor(theme.primaryColor.red(), theme.primaryColor.green(), theme.primaryColor.blue(), 28)
                 .name(QColor::HexArgb));
}

void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// A wrapped, selectable text that measures its height once per width: the
// session list lays out every card again whenever cards are added, asking
// each text for its height at a few widths, and measuring such a text means
// laying out a whole text document.
class CardTextLabel : public QLabel {
  public:
    using QLabel::QLabel;
    // Keeps the last few width and height pairs. When six are held, a new width drops the one
    // measured first, even if it was asked for recently. Neither a new text nor new margins clear
    // the pairs, so both have to be set before the first layout, as the PlanListCell constructor
    // does.
    int heightForWidth(int width) const override {
        for (const auto& [w, h] : m_measured)
            if (w == width) return h;
        const int height = QLabel::heightForWidth(width);
        if (m_measured.size() == kKept) m_measured.erase(m_measured.begin());
        m_measured.emplace_back(width, height);
        return height;
    }

  protected:
    void changeEvent(QEvent* event) override {
        // Cleared before the base class handles the event, so that a height asked for during that
        // handling is measured with the new font or style.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_measured.clear();
        QLabel::changeEvent(event);
    }

  private:
    static constexpr std::size_t kKept = 6;
    mutable std::vector<std::pair<int, int>> m_measured;
};

}  // namespace

// ---- ClassTimeBar ----

int ClassTimeBar::labelWidth() const {
    // A negative width means not measured yet. Both labels get the width of the wider text plus 8,
    // which keeps the track centred between them.
    if (m_labelWidth < 0) {
        const QFontMetrics metrics(pixelFont(kLabelPixelSize));
        m_labelWidth = std::max(metrics.horizontalAdvance(m_state.startText()),
                                metrics.horizontalAdvance(m_state.endText())) +
                       8;
    }
    return m_labelWidth;
}

QRectF ClassTimeBar::track() const {
    // Half a mark of room at each end keeps the first and last marks whole.
    const double inset = labelWidth() + kMarkWidth / 2.0 + 1;
    // On a card too narrow for both labels the width stops at 0 instead of turning negative. For
    // example, a rectangle 100 wide with an inset of 60 would otherwise give -20.
    return QRectF(m_rect.left() + inset, m_rect.top() + (m_rect.height() - kTrackHeight) / 2.0,
                  std::max(0.0, m_rect.width() - 2 * inset), kTrackHeight);
}

// The position is in the card's coordinates, the same as m_rect, because the bar is no widget of
// its own. An empty result means there is nothing to show there.
QString ClassTimeBar::toolTipAt(const QPoint& pos) const {
    if (!m_rect.contains(pos)) return {};
    const QRectF t = track();
    return m_state.toolTipAt(pos.x(), t.left(), t.width());
}

void ClassTimeBar::paint(QPainter& p, const Theme& theme) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF t = track();
    p.setPen(Qt::NoPen);
    p.setBrush(theme.classTimeBarBackground);
    // The groove is drawn half a mark wider at each end than the track used for positions, so a
    // mark centred on either end of the track still lies fully on it.
    p.drawRoundedRect(t.adjusted(-kMarkWidth / 2.0, 0, kMarkWidth / 2.0, 0), kTrackHeight / 2.0,
                      kTrackHeight / 2.0);

    p.setPen(QPen(theme.classTimeBarMarkRim, 1));
    const double top = m_rect.top() + (m_rect.height() - kMarkHeight) / 2.0;
    for (const ClassTimeMark& mark : m_state.marks()) {
        // Rounding puts each mark's centre on a whole unit, so marks look alike rather than being
        // blurred differently by antialiasing.
        const double x = std::round(ClassTimeBarState::xOf(mark.fraction, t.left(), t.width()));
        p.setBrush(QColor::fromRgba(mark.color));
        p.drawRoundedRect(QRectF(x - kMarkWidth / 2.0, top, kMarkWidth, kMarkHeight), 1.5, 1.5);
    }

    p.setFont(pixelFont(kLabelPixelSize));
    p.setPen(theme.classTimeBarLabel);
    const int label = labelWidth();
    p.drawText(QRect(m_rect.left(), m_rect.top(), label, m_rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_state.startText());
    // QRect::right() is the last column inside the rectangle, hence the 1. With left 16, width 300
    // and a label of 60, right() is 315 and the label starts at 256, ending exactly on column 315.
    p.drawText(QRect(m_rect.right() + 1 - label, m_rect.top(), label, m_rect.height()),
               Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_state.endText());
    p.restore();
}

// ---- PlanListCell ----

PlanListCell::PlanListCell(PlanDicObserver& store, std::string planId, LogPlatform platform,
                           ButtonAction onButton, QWidget* parent)
    : QFrame(parent), m_store(store), m_planId(std::move(planId)) {
    // The text label is made first, then the buttons, the class-time bar and the diagnosis line,
    // and the grid comes last, so no layout measures the text before its bottom margin for the bar
    // is known.
    setObjectName(QStringLiteral("planListCell"));
    setFocusPolicy(Qt::StrongFocus);
    const QString text = PlanListCellState::cardText(store, m_planId);
    setAccessibleName(text);
    m_text = new CardTextLabel(text, this);
    m_text->setObjectName(QStringLiteral("planCellText"));
    m_text->setFont(pixelFont(14));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setWordWrap(true);
    // A word longer than the card (a device line without spaces) is cut at
    // the card's edge instead of pushing the buttons out of sight; the whole
    // text can still be selected and copied, and is the card's name.
    QSizePolicy textPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Replacing the size policy also replaces its height-for-width flag, so it is set again here.
    // Without it the grid would not ask the wrapped text how tall it gets at a given width.
    textPolicy.setHeightForWidth(true);
    m_text->setSizePolicy(textPolicy);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label receives its own mouse and tooltip events; the filter lets the card see them first
    // and follow the label's geometry.
    m_text->installEventFilter(this);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 0, 0);
    // The session's interactions, read once for the playback button and the
    // class-time bar.
    const std::vector<LogParseIrcEntity> interactions = store.getCurMetadataArr(m_planId);
    const bool hasMetadata = !interactions.empty();
    for (PlanCellButton which : PlanListCellState::buttons(store, m_planId, hasMetadata)) {
        auto* b = textButton(planCellButtonText(which), this);
        // Each button holds its own copy of the callback and of its kind, since both the loop
        // variable and the constructor's parameter are gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [onButton, which] { onButton(which); });
        buttons->addWidget(b);
        m_buttons[which] = b;
    }
    buttons->addStretch(1);

    ClassTimeBarState bar = ClassTimeBarState::forSession(store, m_planId, interactions);
    // A keyboard or screen-reader user reaches the card, not the bar or the
    // line: the card's description carries both.
    m_diagnosis = PlanListCellState::diagnosisLine(store, m_planId, platform);
    // The description has to be read from the bar before it is moved into m_bar below.
    setAccessibleDescription(PlanListCellState::description(m_diagnosis, bar.description()));
    if (bar.hasBar()) {
        m_bar = std::make_unique<ClassTimeBar>(std::move(bar));
        // Room under the lines, measured with them.
        m_text->setContentsMargins(0, 0, 0, ClassTimeBar::kGap + ClassTimeBar::kHeight);
    }

    // The diagnosis line under the text and its bar: a label of its own, so
    // the card's selectable text stays the session's.
    const QString line = QString::fromStdString(m_diagnosis.text);
    m_diagnosisLabel = new CardTextLabel(line, this);
    m_diagnosisLabel->setObjectName(QStringLiteral("planCellDiagnosis"));
    m_diagnosisLabel->setAccessibleName(line);
    m_diagnosisLabel->setFont(pixelFont(13));
    m_diagnosisLabel->setWordWrap(true);
    m_diagnosisLabel->setSizePolicy(textPolicy);
    m_diagnosisLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // One grid (no nested layout for the text column): the text over the
    // line, the buttons beside both.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    grid->addWidget(m_text, 0, 0);
    grid->addWidget(m_diagnosisLabel, 1, 0);
    // The buttons span three rows, though the text and the diagnosis line fill only the first two.
    // The empty third row takes the stretch, so when the buttons are taller than the text, the
    // spare height gathers at the bottom and the two labels stay together at the top.
    grid->addLayout(buttons, 0, 1, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(2, 1);
    applyTheme();
}

// Returns null for a button this session does not offer, so callers have to check.
QAbstractButton* PlanListCell::button(PlanCellButton which) const {
    auto it = m_buttons.find(which);
    return it == m_buttons.end() ? nullptr : it->second;
}

// The order is that of m_buttons, which need not be the order on screen.
std::vector<PlanCellButton> PlanListCell::shownButtons() const {
    std::vector<PlanCellButton> shown;
    for (const auto& [which, b] : m_buttons) shown.push_back(which);
    return shown;
}

void PlanListCell::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    // The buttons' style sheet comes from the list, once for all cards.
    setTextColor(m_text, theme.listTextColor);
    // An alert changes only the colour of the line; its text was fixed in the constructor.
    setTextColor(m_diagnosisLabel, m_diagnosis.hasAlert ? theme.findingAlert : theme.diagnosisLineText);
    update();
}

void PlanListCell::tapped() {
    getPlanListDetail(m_store, m_planId);
}

// Handles tooltips for the bar, both those sent to the card and those eventFilter passes on from
// the text label. Off the bar, a tip still showing is hidden and the event is marked as ignored.
// The bar's geometry is given to showText so that the tip closes when the pointer leaves the bar.
bool PlanListCell::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && m_bar) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = m_bar->toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this, m_bar->geometry());
        }
        return true;
    }
    return QFrame::event(event);
}

void PlanListCell::changeEvent(QEvent* event) {
    // The bar is not a widget and gets no font event itself, so the card tells it.
    if (event->type() == QEvent::FontChange && m_bar) m_bar->fontChanged();
    QFrame::changeEvent(event);
}

void PlanListCell::placeClassTimeBar() {
    if (!m_bar) return;
    const QRect text = m_text->geometry();
    // The bar takes the lowest kHeight units of the label, which the label's bottom margin keeps
    // free of text. QRect::bottom() is the last row inside, hence the 1: a label with top 12 and
    // height 80 has bottom() 91, and the bar ends on that row.
    m_bar->setGeometry(
        QRect(text.left(), text.bottom() + 1 - ClassTimeBar::kHeight, text.width(), ClassTimeBar::kHeight));
    update();
}

void PlanListCell::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the card and released outside does not count, which lets the
    // user back out of a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tapped();
    QFrame::mouseReleaseEvent(event);
}

void PlanListCell::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the one on the number pad. Auto-repeat is left out
    // so that holding a key down opens the session once rather than again and again.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        !event->isAutoRepeat()) {
        tapped();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool PlanListCell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && m_bar) {
        switch (event->type()) {
            case QEvent::Move:
            // Qt has already stored the new geometry when it sends these events, so
            // placeClassTimeBar reads current values even though the filter runs before the label
            // handles them.
            case QEvent::Resize:
                placeClassTimeBar();
                break;
            case QEvent::ToolTip: {
                // The bar lies under the text's rectangle: its tooltips are
                // the card's.
                auto* help = static_cast<QHelpEvent*>(event);
                // The position arrives in the label's coordinates while the bar is placed in the
                // card's, so it is mapped first. Returning true then keeps the label from handling
                // the same tooltip.
                QHelpEvent mapped(QEvent::ToolTip, m_text->mapTo(this, help->pos()), help->globalPos());
                this->event(&mapped);
                return true;
            }
            default:
                break;
        }
    }
    // A click on the text counts as a tap on the card, unless it selected
    // something to copy.
    if (watched == m_text && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The event is not consumed here; it still reaches the label, which needs the release to
        // finish a selection.
        if (me->button() == Qt::LeftButton && !m_text->hasSelectedText()) tapped();
    }
    return QFrame::eventFilter(watched, event);
}

void PlanListCell::paintEvent(QPaintEvent*) {
    const Theme& theme = ThemeController::instance().theme();
    QPainter p(this);
    p.fillRect(rect(), theme.listTileColor);
    // The card paints before its child widgets, so the bar lies beneath the label and shows
    // through the margin left for it.
    if (m_bar) m_bar->paint(p, theme);
    if (hasFocus()) {
        QPen pen(theme.primaryColor, 2);
        p.setPen(pen);
        // A pen of width 2 reaches one unit to each side of its line. Drawn one unit inside a card
        // 100 wide, it covers 0 to 2 and 98 to 100, so the focus frame is not clipped.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// ---- ExportOverlay ----

ExportOverlay::ExportOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("exportOverlay"));
    auto* column = new QVBoxLayout(this);
    // The padding around the contents, plus the room of the shadow.
    column->setContentsMargins(QMargins(24, 18, 24, 18) + cardShadowMargins());
    column->setSpacing(10);
    auto* busy = new QProgressBar(this);
    // A range of 0 to 0 makes the progress bar a moving busy indicator, as no percentage is known.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(140);
    busy->setAccessibleName(QStringLiteral("导出中"));
    m_busy = busy;
    m_mark = makeIconLabel(BrennIcon::check, 36, this);
    m_mark->setObjectName(QStringLiteral("exportMark"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("exportText"));
    m_text->setFont(pixelFont(15, true));
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    column->addWidget(m_mark, 0, Qt::AlignHCenter);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    // The display sits in no layout of its parent, so it watches the parent's resizes to stay
    // centred. The parent must not be null.
    parent->installEventFilter(this);
    hide();
}

// Shows either the busy bar or the mark, never both. The mark is a cross for a failure and a check
// otherwise; failed has no visible effect while busy is true, because the mark is hidden then.
void ExportOverlay::showState(const QString& text, bool busy, bool failed) {
    m_text->setText(text);
    setAccessibleName(text);
    m_busy->setVisible(busy);
    m_mark->setVisible(!busy);
    m_mark->setText(brennIconText(failed ? BrennIcon::close : BrennIcon::check));
    // Styles and fonts are settled before the size is taken from them.
    ensurePolished();
    m_text->ensurePolished();
    place();
    show();
    // Children added to the list after this one would otherwise cover it.
    raise();
}

QRect ExportOverlay::surface() const {
    return rect().marginsRemoved(cardShadowMargins());
}

void ExportOverlay::applyTheme(const Theme& theme) {
    setTextColor(m_text, theme.listTextColor);
    setIconColor(m_mark, theme.primaryColor);
    update();
}

void ExportOverlay::place() {
    QWidget* list = parentWidget();
    if (!list) return;
    const QMargins shadow = cardShadowMargins();
    // The minimum width applies to the visible card, so the shadow's room is added to it. Without
    // that the card would come out narrower than kMinimumWidth by the left and right shadow.
    const QSize s = sizeHint().expandedTo(QSize(kMinimumWidth + shadow.left() + shadow.right(), 0));
    // In a list 800 wide, a display 200 wide starts at 300. If the list is narrower than the
    // display the start is negative, and both sides are cut about equally.
    setGeometry(QRect(QPoint((list->width() - s.width()) / 2, (list->height() - s.height()) / 2), s));
}

bool ExportOverlay::event(QEvent* event) {
    const bool done = QWidget::event(event);
    // A text, a font or a style that changes the contents' size.
    if (event->type() == QEvent::LayoutRequest) place();
    return done;
}

bool ExportOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ExportOverlay::paintEvent(QPaintEvent*) {
    const Theme& theme = ThemeController::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = surface();
    paintCardShadow(p, card, theme, kRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.overlaySurfaceColor);
    p.drawRoundedRect(card, kRadius, kRadius);
}

// ---- PlanListView ----

PlanListView::PlanListView(PlanDicObserver& store, QString platform, PlanListActions actions,
                           PlanListServices services, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_platform(std::move(platform)),
      m_actions(std::move(actions)),
      m_services(std::move(services)) {
    setObjectName(QStringLiteral("planListView"));
    // A caller may supply its own opener; otherwise the desktop's default handler is used.
    // launchURL goes through this one function.
    if (!m_services.openUrl)
        m_services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The sheet comes first, so that the children are styled once, as they
    // are made, rather than all again when it is set.
    applyStyleSheet();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The content is chosen once, here. Sessions get the full page, loading and a tip from the
    // store share one centred label, and nothing leaves only an empty stretch.
    m_content = PlanListViewState::content(store);
    if (m_content == PlanListContent::sessions) {
        buildSessionPage();
    } else if (m_content != PlanListContent::nothing) {
        m_centreText =
            new QLabel(m_content == PlanListContent::loading ? QStringLiteral("加载中...")
                                                             : QString::fromStdString(store.tipString),
                       this);
        m_centreText->setObjectName(QStringLiteral("planListCentreText"));
        m_centreText->setAlignment(Qt::AlignCenter);
        m_centreText->setWordWrap(true);
        m_centreText->setFont(pixelFont(32));
        column->addWidget(m_centreText, 1);
    } else {
        column->addStretch(1);
    }

    // The export display lies over everything, centred.
    m_overlay = new ExportOverlay(this);

    onThemeChanged(this, [this] { applyTheme(); });
    applyTheme();
}

PlanListView::~PlanListView() {
    *m_alive = false;
}

void PlanListView::buildSessionPage() {
    // Relies on the constructor having installed its vertical layout before calling this.
    auto* column = static_cast<QVBoxLayout*>(layout());
    const PlanListTopBar bar = PlanListViewState::topBar(m_store);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("planListTopBar"));
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(10);
    if (bar.otherLog) {
        auto* b = textButton(QStringLiteral("其他日志"), top);
        connect(b, &QPushButton::clicked, this, [this] {
            // The page actions are optional, so each is tested before it is called; a button
            // without one does nothing.
            if (m_actions.openOtherLog) m_actions.openOtherLog();
        });
        row->addWidget(b);
        m_otherLog = b;
    }
    if (bar.deviceList) {
        auto* b = textButton(QStringLiteral("设备列表"), top);
        connect(b, &QPushButton::clicked, this, [this] {
            if (m_actions.openDeviceList) m_actions.openDeviceList();
        });
        row->addWidget(b);
        m_deviceList = b;
    }
    row->addStretch(1);
    m_exportLabel = new QLabel(QStringLiteral("导出 :  "), top);
    m_exportLabel->setFont(pixelFont(13));
    row->addWidget(m_exportLabel);
    auto* app = textButton(QStringLiteral("App日志"), top);
    connect(app, &QPushButton::clicked, this, [this] { exportAppLog(); });
    row->addWidget(app);
    m_appLog = app;
    if (bar.rtcLog) {
        auto* b = textButton(QStringLiteral("RTC日志"), top);
        connect(b, &QPushButton::clicked, this, [this] { exportRtcLog(); });
        row->addWidget(b);
        m_rtcLog = b;
    }
    column->addWidget(top);
    column->addWidget(new ThemeDivider(this));

    // Every session's heartbeat count (and with it pattern name and metadata)
    // before the first card.
    m_sessionIds = PlanListViewState::prepareSessions(m_store, m_platform);
    // Returning here leaves m_scroll and m_cardColumn unset, which is why buildAllCards checks the
    // column first. The top bar stays, so logs can still be exported.
    if (m_sessionIds.empty()) {
        m_centreText = new QLabel(QStringLiteral("暂无场次数据"), this);
        m_centreText->setObjectName(QStringLiteral("planListCentreText"));
        m_centreText->setAlignment(Qt::AlignCenter);
        m_centreText->setFont(pixelFont(16));
        column->addWidget(m_centreText, 1);
        return;
    }
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("planListScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("planListCards"));
    m_cardColumn = new QVBoxLayout(list);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(0);
    // This stretch must stay the last item: it pushes the cards up when they do not fill the view,
    // and buildNextBatch inserts just before it.
    m_cardColumn->addStretch(1);
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);
    // The first batch is made at once so the page opens with cards; the later ones are queued by
    // buildNextBatch itself.
    buildNextBatch(kFirstBatch);
}

void PlanListView::buildNextBatch(int count) {
    // Cards are made in the order of m_sessionIds, so the number of cards is also the index of the
    // next session. With 45 sessions, 40 cards and a count of 20, the end is 45 and five cards are
    // added.
    const std::size_t end = std::min(m_sessionIds.size(), m_cards.size() + static_cast<std::size_t>(count));
    // Reached when buildAllCards has finished the list while a queued batch was still waiting;
    // that batch then adds nothing.
    if (end <= m_cards.size()) return;
    // A batch goes into the list as one block, made before it is shown: the
    // list's layout then grows by one item per batch, and showing a batch
    // does not lay out the cards of the batches before it again.
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("planListBlock"));
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(0);
    for (std::size_t i = m_cards.size(); i < end; ++i) {
        const std::string id = m_sessionIds[i];
        auto* card = new PlanListCell(
            m_store, id, logPlatformOf(m_platform), [this, id](PlanCellButton b) { onCardButton(id, b); },
            block);
        // The divider goes above every card but the very first of the list. Testing m_cards rather
        // than the block's own contents also puts one between the last card of a batch and the
        // first of the next.
        if (!m_cards.empty()) blockColumn->addWidget(new ThemeDivider(block));
        blockColumn->addWidget(card);
        m_cards.push_back(card);
    }
    // Before the stretch that keeps the cards at the top.
    m_cardColumn->insertWidget(m_cardColumn->count() - 1, block);
    if (m_cards.size() < m_sessionIds.size()) {
        QPointer<PlanListView> self(this);
        // A delay of 0 runs the next batch once control returns to the event loop, so input and
        // painting get their turn between batches.
        QTimer::singleShot(0, this, [self] {
            if (self) self->buildNextBatch(kBatch);
        });
    }
}

void PlanListView::buildAllCards() {
    // The full session count is more than is left once some cards exist; buildNextBatch limits it
    // to the sessions that have none.
    if (m_cardColumn) buildNextBatch(static_cast<int>(m_sessionIds.size()));
}

void PlanListView::onCardButton(const std::string& planId, PlanCellButton button) {
    switch (button) {
        case PlanCellButton::ircLog:
            if (m_actions.openIrcList) m_actions.openIrcList(planId);
            break;
        case PlanCellButton::heartAnalysis:
            // The heartbeat page's action takes no session, so the chosen session's records are
            // put into the store before it is opened.
            m_store.heartArr = m_store.getHeartArr(planId);
            if (m_actions.openHeartList) m_actions.openHeartList();
            break;
        case PlanCellButton::diagnosis:
            if (m_actions.openDiagnosis) m_actions.openDiagnosis(planId);
            break;
        case PlanCellButton::learningReport:
            launchURL(QString::fromStdString(
                learningReportUrl(m_services.reportSite.toStdString(), m_store.userId, planId)));
            break;
        case PlanCellButton::businessLog:
            if (m_actions.openBusinessLog) m_actions.openBusinessLog(planId);
            break;
        case PlanCellButton::playback:
            // Runs before the interactions are fetched, so the list handed to the page is read
            // after this call has done its work.
            getInterListDetail(m_store, planId);
            if (m_actions.openInteractList)
                m_actions.openInteractList(m_store.getCurMetadataArr(planId), planId);
            break;
        case PlanCellButton::rtcMonitor:
            launchURL(QString::fromStdString(liveMonitorUrl(m_services.monitorSite.toStdString())));
            break;
        case PlanCellButton::psPlayer:
            launchURL(
                QString::fromStdString(logSearchUrl(m_services.logSearchSite.toStdString(), m_store.userId)));
            break;
    }
}

void PlanListView::launchURL(const QString& address) {
    // Strict parsing rejects malformed text instead of repairing it. A relative address such as
    // "reports/today" still counts as valid, so the scheme is checked separately. Each failure,
    // including a refusal by the opener, ends in one log line and no message to the user.
    const QUrl url(address, QUrl::StrictMode);
    const bool opened =
        url.isValid() && !url.scheme().isEmpty() && m_services.openUrl && m_services.openUrl(url);
    if (!opened) debugLog({"Could not launch ", address.toStdString()});
}

// Shows the busy state at once and returns the callback that the export must call with its
// outcome. That callback may be copied and may outlive the view, so it holds only a weak pointer
// to m_alive and checks it before touching any member.
std::function<void(bool)> PlanListView::startExport() {
    m_state.exportStarted();
    showExportState();
    // Reports the outcome, then clears it a second later. Nothing happens
    // once the list is gone.
    std::weak_ptr<bool> alive = m_alive;
    return [this, alive](bool ok) {
        if (alive.expired()) return;
        if (ok)
            m_state.exportSucceeded();
        else
            m_state.exportFailed();
        showExportState();
        // With this view as the timer's context, Qt drops the pending call when the view is
        // destroyed, so no second check is needed inside.
        QTimer::singleShot(1000, this, [this] {
            m_state.clearResult();
            showExportState();
        });
    };
}

void PlanListView::exportAppLog() {
    // Started before the platform check, so that without an export platform the user sees a
    // failure instead of a button that does nothing.
    std::function<void(bool)> report = startExport();
    if (!m_services.exportPlatform) return report(false);
    writeLogFile(
        *m_services.exportPlatform, m_store, m_store.userId, m_store.logText, [report] { report(true); },
        [report](const std::string& reason) {
            // The reason goes to the log only; the display shows just the outcome.
            debugLog({"App日志 export failed: ", reason});
            report(false);
        });
}

void PlanListView::exportRtcLog() {
    std::function<void(bool)> report = startExport();
    if (!m_services.exportPlatform) return report(false);
    downloadFile(
        *m_services.exportPlatform, m_store.userId, m_store.rtcLogUrl, [report] { report(false); },
        [report] { report(true); });
}

// Brings the display in line with m_state and has to be called after each change to it. An empty
// text means there is neither a running export nor a result to show.
void PlanListView::showExportState() {
    const QString text = m_state.overlayText();
    if (text.isEmpty()) {
        m_overlay->hide();
        return;
    }
    m_overlay->showState(text, m_state.exportLoading == 1, m_state.exportResult == 2);
}

void PlanListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

void PlanListView::applyStyleSheet() {
    const Theme& theme = ThemeController::instance().theme();
    // Each half fills in its own %1 and %2: arg applies to the second literal before the two are
    // joined, so the button colours and the page colours do not mix.
    const QString sheet =
        buttonSheet(theme) +
        QStringLiteral(
            "#planListTopBar { background: %1; } QScrollArea#planListScroll, #planListCards {"
            " background: %2; }")
            .arg(theme.listTileColor.name(QColor::HexArgb), theme.pageBackground.name(QColor::HexArgb));
    // Setting a sheet restyles every child at once: only when it changes.
    if (sheet != styleSheet()) setStyleSheet(sheet);
}

void PlanListView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    applyStyleSheet();
    // Which of these labels exist depends on the page that was built: the centred text is missing
    // when cards are shown, and the export label exists only on the session page.
    if (m_centreText) setTextColor(m_centreText, theme.primaryColor);
    if (m_exportLabel) setTextColor(m_exportLabel, theme.listTextColor);
    m_overlay->applyTheme(theme);
    // Cards made later are not in this list yet; they take the current theme in their own
    // constructor.
    for (PlanListCell* card : m_cards) card->applyTheme();
    update();
}

}  // namespace pellomar
