/*
 * Shows one session's diagnosis: a header card with two buttons over a list of findings, or a
 * centred text when there are none. The state is computed once in the constructor; the model holds
 * its rows, the delegate paints them through the model's roles, and a row number leads back to the
 * state for the timeline target. Double click, Enter and the header's second button all end in
 * openTimeline, which pushes a new page under this page's path. Colours come from the theme
 * controller, either while painting or through applyTheme.
 */
#include "ui/views/diagnosis_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/components/accessible_control.h"
#include "ui/components/copy_toast.h"
#include "ui/components/page_title_bar.h"
#include "ui/navigation/shell_support.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/views/session_timeline_page.h"

namespace pellomar {

namespace {

// Starts from the widget's present palette, so roles such as the selection colours stay as they
// were. Both text roles are set because labels draw with WindowText and text editing widgets with
// Text.
void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// The header's card: the list tile's colour with the cards' light shadow.
class HeaderCard : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // Painting is clipped to the widget, so the card is drawn smaller than the widget by the
    // shadow's margins; otherwise the shadow would be cut off.
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = ThemeController::instance().theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).marginsRemoved(cardShadowMargins());
        // The radius has to match the 6 of the card drawn below; the default of 4 would leave the
        // shadow's corners out of line with it.
        paintCardShadow(p, card, theme, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(theme.listTileColor);
        p.drawRoundedRect(card, 6, 6);
    }
};

QPushButton* pageButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // Both buttons share this name because the style sheet in applyTheme selects them by it.
    // Changed here alone, they would lose their border and colours.
    b->setObjectName(QStringLiteral("diagnosisButton"));
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    b->setFont(pixelFont(13));
    return b;
}

}  // namespace

// Reads the theme at each call, so code that asks while painting follows a theme change without
// keeping a colour of its own.
QColor severityColor(FindingSeverity severity) {
    const Theme& theme = ThemeController::instance().theme();
    switch (severity) {
        case FindingSeverity::alert:
            return theme.findingAlert;
        case FindingSeverity::warning:
            return theme.findingWarning;
        case FindingSeverity::note:
            return theme.findingNote;
    }
    // Reached only for a value outside the enum, for example a wrong number cast from the model's
    // int; it is coloured as a note.
    return theme.findingNote;
}

// ---- DiagnosisFindingModel ----

DiagnosisFindingModel::DiagnosisFindingModel(std::vector<DiagnosisRow> rows, QObject* parent)
    : QAbstractListModel(parent), m_rows(std::move(rows)) {}

// The list is flat: a valid parent is itself a row, and rows have no children.
int DiagnosisFindingModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DiagnosisFindingModel::data(const QModelIndex& index, int role) const {
    // A valid index has no negative row, so the cast to an unsigned type below cannot wrap; only
    // the upper end needs a check.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const DiagnosisRow& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
        // All three roles give the whole line. The tooltip therefore shows text that the delegate
        // had to shorten, and typing in the list searches from the time onwards.
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return row.accessibleName;
        case TimeRole:
            return row.time;
        // The enum travels as an int, and the delegate casts it back before it asks for the
        // colour.
        case SeverityRole:
            return static_cast<int>(row.severity);
        case SeverityTextRole:
            return row.severityText;
        case TextRole:
            return row.text;
        default:
            return {};
    }
}

// ---- DiagnosisFindingDelegate ----

int DiagnosisFindingDelegate::timeWidth() {
    // Measures the longest form, a range of two times, so the marks of all rows stand in one
    // column; a single time leaves the rest blank. The font size must stay the one paint uses.
    QFont f;
    f.setPixelSize(kTextPixelSize);
    return QFontMetrics(f).horizontalAdvance(QStringLiteral("00:00:00–00:00:00")) + 4;
}

QSize DiagnosisFindingDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    QFont f;
    f.setPixelSize(kTextPixelSize);
    // The height is one text line plus 10 above and below it inside the card and 4 above and below
    // outside: a line of 20 gives 20 + 20 + 8 = 48. It does not depend on the index, which the
    // list's uniform item sizes require.
    return {300, QFontMetrics(f).height() + 2 * kPadding + 2 * kMarginV};
}

QRect DiagnosisFindingDelegate::markRect(const QRect& rect) {
    QFont f;
    f.setPixelSize(kMarkPixelSize);
    const QFontMetrics metrics(f);
    // The other severity words also have two characters, so this one measure serves for them all;
    // a longer word would have to be measured here too.
    const int width = metrics.horizontalAdvance(QStringLiteral("严重")) + 14;
    const int height = metrics.height() + 4;
    const QRect card = rect.adjusted(kMarginH, kMarginV, -kMarginH, -kMarginV);
    // Repeats the steps of paint from the row's left edge: margin 10, padding 10, the time column,
    // then a gap of 8. A row starting at 0 has its mark at 28 plus the time's width.
    const int left = card.left() + kPadding + timeWidth() + 8;
    return {left, card.top() + (card.height() - height) / 2, width, height};
}

void DiagnosisFindingDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const Theme& theme = ThemeController::instance().theme();
    // The view uses the same painter for the next row, so pen, brush and font must be restored at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(kMarginH, kMarginV, -kMarginH, -kMarginV);
    paintCardShadow(*painter, card, theme);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.listTileColor);
    painter->drawRoundedRect(card, 4, 4);
    // Selection lays a translucent primary colour over the finished card instead of replacing its
    // colour, so the text colours need no second set. The pen is still off here, so the tint gets
    // no edge.
    if (option.state & QStyle::State_Selected) {
        QColor tint = theme.primaryColor;
        tint.setAlpha(theme.dark ? 70 : 40);
        painter->setBrush(tint);
        painter->drawRoundedRect(card, 4, 4);
    }
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // The outline marks the current row only while the list holds the keyboard focus, and is left
    // out when the option names no item view.
    if ((option.state & QStyle::State_HasFocus) && view && view->hasFocus())
        paintFocusOutline(*painter, card, 4);

    QFont textFont;
    textFont.setPixelSize(kTextPixelSize);
    const QFontMetrics metrics(textFont);
    // Padding is taken off at the sides only; the full height remains, so the vertical centring of
    // the texts agrees with that of the mark.
    const QRect inner = card.toRect().adjusted(kPadding, 0, -kPadding, 0);
    painter->setFont(textFont);
    painter->setPen(theme.listTextColor);
    painter->drawText(QRect(inner.left(), inner.top(), timeWidth(), inner.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(DiagnosisFindingModel::TimeRole).toString());

    // The severity mark: its word in the severity's colour on a tint of it.
    const auto severity =
        static_cast<FindingSeverity>(index.data(DiagnosisFindingModel::SeverityRole).toInt());
    const QColor colour = severityColor(severity);
    const QRect mark = markRect(option.rect);
    QColor tint = colour;
    tint.setAlpha(theme.dark ? 46 : 30);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(tint);
    // Moved in by half a pixel on each side, so the one-pixel border lies within the mark's
    // rectangle and is not spread over two pixel rows. The same pen then colours the word.
    painter->drawRoundedRect(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QFont markFont;
    markFont.setPixelSize(kMarkPixelSize);
    markFont.setBold(true);
    painter->setFont(markFont);
    painter->drawText(mark, Qt::AlignCenter | Qt::TextSingleLine,
                      index.data(DiagnosisFindingModel::SeverityTextRole).toString());

    painter->setFont(textFont);
    painter->setPen(theme.recordLineText);
    // QRect::right() is the last column inside, hence the 1 before the gap of 10. With the mark
    // ending at 200 and the inner area at 500, the text starts at 211, is 290 wide and ends at
    // 500.
    const QRect textRect(mark.right() + 1 + 10, inner.top(), inner.right() - mark.right() - 10,
                         inner.height());
    // The row has room for one line, so the text is shortened to the width it is drawn in. The
    // metrics belong to textFont, which was set again after the mark's bold font.
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(index.data(DiagnosisFindingModel::TextRole).toString(),
                                         Qt::ElideRight, textRect.width()));
    painter->restore();
}

// ---- DiagnosisPage ----

DiagnosisPage::DiagnosisPage(const PlanDicObserver& store, const std::string& planId, ClientApp app,
                             LogPlatform platform, Navigator& navigator, QString path, QWidget* parent)
    : QWidget(parent),
      m_store(store),
      m_navigator(navigator),
      m_path(std::move(path)),
      m_state(DiagnosisPageState::forSession(store, planId, app, platform)) {
    // The store and the navigator are kept as references and used again by openTimeline, so both
    // must outlive the page.
    setObjectName(QStringLiteral("diagnosisPage"));
    // Made in reading order, which is the order Tab follows.
    m_titleBar = new PageTitleBar([&navigator] { navigator.pop(); }, this);
    m_titleBar->setTitle(m_state.title());

    // The header: selectable text beside its two buttons, on a card.
    m_headerCard = new HeaderCard(this);
    m_headerCard->setObjectName(QStringLiteral("diagnosisHeaderCard"));
    auto* headerRow = new QHBoxLayout(m_headerCard);
    // The shadow's margins are added to the padding because the card is painted inside them;
    // without them the text would sit too close to the card's edge.
    headerRow->setContentsMargins(QMargins(16, 12, 16, 12) + cardShadowMargins());
    headerRow->setSpacing(12);
    m_header = new QLabel(m_state.headerText(), m_headerCard);
    m_header->setObjectName(QStringLiteral("diagnosisHeader"));
    m_header->setAccessibleName(QStringLiteral("诊断概要"));
    m_header->setAccessibleDescription(m_state.headerText());
    m_header->setFont(pixelFont(14));
    m_header->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Must follow the interaction flags: QLabel sets its own focus policy there, for these flags
    // focus by click, and Tab would then pass over the header.
    m_header->setFocusPolicy(Qt::StrongFocus);
    m_header->setWordWrap(true);
    // An ignored width lets long lines wrap instead of widening the window, and height for width
    // makes the layout ask how tall the wrapped text becomes.
    QSizePolicy headerPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerPolicy.setHeightForWidth(true);
    m_header->setSizePolicy(headerPolicy);
    m_header->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    m_copyButton = pageButton(QStringLiteral("复制摘要"), m_headerCard);
    m_copyButton->setToolTip(QStringLiteral("把诊断摘要复制到剪贴板，可直接贴进工单"));
    m_timelineButton = pageButton(QStringLiteral("全部日志"), m_headerCard);
    m_timelineButton->setToolTip(QStringLiteral("按时间列出本场次的全部记录"));
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_timelineButton);
    buttons->addStretch(1);
    headerRow->addWidget(m_header, 1);
    headerRow->addLayout(buttons);
    connect(m_copyButton, &QPushButton::clicked, this, &DiagnosisPage::copySummary);
    connect(m_timelineButton, &QPushButton::clicked, this, [this] { openTimeline(std::nullopt); });

    m_caption = new QLabel(QStringLiteral("发现（按时间，Enter 或双击在全部日志中查看）"), this);
    m_caption->setObjectName(QStringLiteral("diagnosisCaption"));
    m_caption->setFont(pixelFont(13));

    // The model's rows stand in the state's order. openTimeline depends on this, since it hands
    // the row of a list index to targetOf.
    m_model = new DiagnosisFindingModel(m_state.rows(), this);
    m_delegate = new DiagnosisFindingDelegate(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("diagnosisFindings"));
    m_list->setAccessibleName(QStringLiteral("诊断发现列表"));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // Key presses go to the focused list first, so the page has to filter them there; its own key
    // handler would see only what the list lets through.
    m_list->installEventFilter(this);
    connect(m_list, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { openTimeline(index.row()); });
    // With a current row from the start, Enter works before any arrow key has been pressed.
    if (m_model->rowCount() > 0) m_list->setCurrentIndex(m_model->index(0));

    m_empty = new QLabel(DiagnosisPageState::emptyText(), this);
    m_empty->setObjectName(QStringLiteral("diagnosisEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(pixelFont(16));
    // Exactly one of the empty text and the list is shown. Both have stretch 1 in the column, and
    // since a hidden widget takes no room, the shown one gets the whole space.
    m_empty->setVisible(m_model->rowCount() == 0);
    m_list->setVisible(m_model->rowCount() > 0);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 0);
    body->setSpacing(6);
    body->addWidget(m_headerCard);
    auto* caption = new QHBoxLayout;
    caption->setContentsMargins(12, 4, 12, 0);
    caption->addWidget(m_caption);
    body->addLayout(caption);
    column->addLayout(body);
    column->addWidget(m_list, 1);
    column->addWidget(m_empty, 1);

    m_toast = new CopyToast(this);

    // Each call puts its second widget after its first, so the chain has to run from front to
    // back.
    setTabOrder(m_titleBar->backButton(), m_header);
    setTabOrder(m_header, m_copyButton);
    setTabOrder(m_copyButton, m_timelineButton);
    setTabOrder(m_timelineButton, m_list);
    // The list has the keyboard when the page opens.
    setFocusProxy(m_model->rowCount() > 0 ? static_cast<QWidget*>(m_list) : m_copyButton);

    // Comes after all the widgets are made, because it sets colours on nearly every one of them.
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

DiagnosisPage::~DiagnosisPage() = default;

// Copies the summary the state builds from the diagnosis, which is not the header text on the
// card.
void DiagnosisPage::copySummary() {
    QGuiApplication::clipboard()->setText(m_state.summary());
    m_toast->showMessage(QStringLiteral("复制成功"));
}

void DiagnosisPage::openTimeline(std::optional<int> row) {
    std::optional<TimelineTarget> target;
    // A missing row and one out of range both leave the target empty. With 3 findings, rows 0 to 2
    // give a target, while -1 and 3 open the timeline at its start.
    if (row && *row >= 0 && *row < m_model->rowCount()) target = m_state.targetOf(*row);
    auto* page =
        new SessionTimelinePage(m_store, m_state.planId(), m_state.timelineTitle(), m_navigator, target);
    // Sent before the push, so a directly connected slot gets the page while it is not yet with
    // the navigator.
    emit timelineOpened(page);
    m_navigator.pushPage(m_path + QStringLiteral("/timeline"), page);
}

bool DiagnosisPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, so that bit is masked out. With
        // Ctrl, Shift or Alt held the key goes on to the list.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            const QModelIndex current = m_list->currentIndex();
            if (current.isValid()) openTimeline(current.row());
            // Taken even without a current row, so the list does not handle the key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DiagnosisPage::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    m_titleBar->applyTheme(theme);
    setTextColor(m_header, theme.listTextColor);
    setTextColor(m_caption, theme.diagnosisLineText);
    setTextColor(m_empty, theme.primaryColor);
    const QString primary = theme.primaryColor.name(QColor::HexArgb);
    // The primary colour with its alpha replaced by 28, about 11 %: #ff4caf50 becomes #1c4caf50.
    // HexArgb keeps the alpha in the name, where the plain form would drop it.
    const QString hover =
        QColor(theme.primaryColor.red(), theme.primaryColor.green(), theme.primaryColor.blue(), 28)
            .name(QColor::HexArgb);
    // Set on the card, so the rules reach only the buttons inside it. Both colours go in with one
    // call, which fills each place marked %1 or %2.
    m_headerCard->setStyleSheet(
        QStringLiteral(
            "QPushButton#diagnosisButton { color: %1; background: transparent; border: 1px solid %1;"
            " border-radius: 4px; padding: 4px 12px; }"
            "QPushButton#diagnosisButton:hover { background: %2; }"
            "QPushButton#diagnosisButton:focus { border: 2px solid %1; }")
            .arg(primary, hover));
    // The view and its viewport both get the page's background, so the space between and below the
    // cards matches the page around the list.
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, theme.pageBackground);
    listPalette.setColor(QPalette::Window, theme.pageBackground);
    m_list->setPalette(listPalette);
    m_list->viewport()->setAutoFillBackground(true);
    m_list->viewport()->setPalette(listPalette);
    // The page's own background is read from the theme in paintEvent, so it changes only with a
    // repaint.
    update();
}

void DiagnosisPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
