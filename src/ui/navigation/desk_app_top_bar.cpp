/*
 * Draws the top bar's tabs and handles their input, and adds a simpler title bar with a back
 * button. The bar owns the titles and the selected index; the strip holds a reference to them and
 * computes its rectangles anew for painting, hit testing, scrolling and accessibility, so these
 * agree. A click or activation key goes from the strip's select() through a callback to the bar's
 * selectTab(), which stores the index and then tells the bar's owner. The strip separately keeps
 * the tab the keyboard is on, which can differ from the selected one until it is activated.
 */
#include "ui/navigation/desk_app_top_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

#include "ui/components/accessible_control.h"
#include "ui/navigation/painted_icons.h"
#include "ui/navigation/shell_support.h"
#include "ui/navigation/window_buttons.h"

namespace pellomar {

QFont DeskAppTopBarState::labelFont(const QFont& base, bool selected) {
    QFont f = base;
    f.setPixelSize(14);
    f.setWeight(selected ? QFont::Bold : QFont::Normal);
    return f;
}

std::vector<QRectF> DeskAppTopBarState::tabRects(const QFont& base) const {
    std::vector<QRectF> rects;
    // Widths from the bold face, so a tab keeps its width when selected.
    const QFontMetricsF metrics(labelFont(base, true));
    qreal x = 0;
    // Centres the tabs vertically: (64 - 46) / 2 = 9. Horizontally they touch with no gap, so
    // labels 28 and 40 wide give tabs at x 0 to 40 and 40 to 92.
    const qreal y = (kBarHeight - kTabHeight) / 2;
    for (const QString& title : titles) {
        const qreal w = kLabelPadding * 2 + metrics.horizontalAdvance(title);
        rects.emplace_back(x, y, w, kTabHeight);
        x += w;
    }
    return rects;
}

// An index outside the titles gives a null line, which paintEvent() checks for before drawing.
QLineF DeskAppTopBarState::underline(const QFont& base) const {
    const auto rects = tabRects(base);
    if (index < 0 || index >= static_cast<int>(rects.size())) return {};
    return roundRectUnderline(rects[static_cast<std::size_t>(index)], QMarginsF(0, 0, 0, 0), kUnderlineWidth);
}

// QRectF::contains() counts the edges as inside, so a point exactly on the border between two tabs
// belongs to the left one. Points above or below the tabs, such as y = 5, give -1 although they
// lie within the bar.
int DeskAppTopBarState::tabAt(const QPointF& point, const QFont& base) const {
    const auto rects = tabRects(base);
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point)) return static_cast<int>(i);
    return -1;
}

// The state is kept by reference and must outlive the strip. The accessible item list gets
// callbacks instead of copies, so it reports the titles, rectangles and selection as they are when
// asked.
DeskTabStrip::DeskTabStrip(DeskAppTopBarState& state, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), m_state(state), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("deskTabStrip"));
    setCursor(Qt::PointingHandCursor);
    AccessibleControl::Items tabs;
    tabs.count = [this] { return static_cast<int>(m_state.titles.size()); };
    tabs.name = [this](int i) { return m_state.titles.value(i); };
    tabs.rect = [this](int i) {
        const auto rects = m_state.tabRects(font());
        return i >= 0 && i < static_cast<int>(rects.size())
                   ? rects[static_cast<std::size_t>(i)].toAlignedRect()
                   : QRect();
    };
    tabs.selected = [this](int i) { return i == m_state.index; };
    // Without focus no tab is reported as current, even though m_current keeps its last value.
    tabs.current = [this] { return hasFocus() ? m_current : -1; };
    tabs.press = [this](int i) { select(i); };
    tabs.role = QAccessible::PageTab;
    m_accessible = makeAccessibleItemList(this, std::move(tabs), QAccessible::PageTabList);
}

// Moves the keyboard position along with the selection, so arrow keys continue from a clicked tab.
// The shared index isn't written here: the callback does that, and without one the selection stays
// as it was.
void DeskTabStrip::select(int index) {
    if (index < 0 || index >= static_cast<int>(m_state.titles.size())) return;
    m_current = index;
    if (m_onSelect) m_onSelect(index);
    update();
}

void DeskTabStrip::moveCurrent(int index) {
    const int count = static_cast<int>(m_state.titles.size());
    // Must come before the clamp, whose upper bound would be -1 without titles. This also covers
    // the End key, which then passes -1.
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    // At either end the clamped index equals the current one, so Left on the first tab neither
    // wraps around nor sends a notification.
    if (index == m_current) return;
    m_current = index;
    update();
    // Bring the tab into view when the strip is wider than its scroll area.
    const auto rects = m_state.tabRects(font());
    // The scroll area puts the strip inside its viewport, hence the grandparent below. Half the
    // tab's width plus 8 as the margin around its centre shows the whole tab with a little space:
    // a tab 40 wide gets 28 on each side.
    const QRect r = rects[static_cast<std::size_t>(index)].toAlignedRect();
    if (auto* area = qobject_cast<QScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
        area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 8, 0);
    m_accessible->notifyCurrentItemChanged();
}

void DeskTabStrip::focusInEvent(QFocusEvent* event) {
    // The keyboard starts on the selected tab.
    const int count = static_cast<int>(m_state.titles.size());
    m_current = count == 0 ? 0 : std::clamp(m_state.index, 0, count - 1);
    QWidget::focusInEvent(event);
}

void DeskTabStrip::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
            moveCurrent(m_current - 1);
            return;
        case Qt::Key_Right:
            moveCurrent(m_current + 1);
            return;
        case Qt::Key_Home:
            moveCurrent(0);
            return;
        case Qt::Key_End:
            moveCurrent(static_cast<int>(m_state.titles.size()) - 1);
            return;
        default:
            break;
    }
    if (isActivationKey(event)) {
        // Holding the key down selects once; the repeats are swallowed here and don't reach the
        // base class.
        if (!event->isAutoRepeat()) select(m_current);
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize DeskTabStrip::sizeHint() const {
    const auto rects = m_state.tabRects(font());
    // The tabs start at x = 0 without gaps, so the last right edge is the total width. It is
    // rounded up so that a fractional width doesn't cut off the last tab.
    const qreal w = rects.empty() ? 0 : rects.back().right();
    return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(DeskAppTopBarState::kBarHeight));
}

void DeskTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ThemeController::instance().theme().primaryColor;
    const auto rects = m_state.tabRects(font());
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const bool selected = static_cast<int>(i) == m_state.index;
        p.setFont(DeskAppTopBarState::labelFont(font(), selected));
        p.setPen(selected ? primary : QColor(Qt::gray));
        p.drawText(rects[i], Qt::AlignCenter, m_state.titles[static_cast<int>(i)]);
    }
    const QLineF line = m_state.underline(font());
    if (!line.isNull()) {
        QPen pen(primary, DeskAppTopBarState::kUnderlineWidth);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(line);
    }
    if (showsFocus(this) && m_current >= 0 && m_current < static_cast<int>(rects.size()))
        paintFocusOutline(p, rects[static_cast<std::size_t>(m_current)], 6);
}

void DeskTabStrip::mouseReleaseEvent(QMouseEvent* event) {
    // Uses the release position alone, so the tab under the pointer at release is selected,
    // wherever the press began. The event is accepted for other buttons and empty space too, which
    // keeps it from reaching the parent widgets.
    const int i = m_state.tabAt(event->position(), font());
    if (event->button() == Qt::LeftButton && i >= 0) select(i);
    event->accept();
}

DeskAppTopBar::DeskAppTopBar(QStringList titles, std::function<void(int)> onTabSelected, QWidget* parent)
    : DragToMoveAreaNoDouble(nullptr, parent), m_onTabSelected(std::move(onTabSelected)) {
    setObjectName(QStringLiteral("deskAppTopBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(static_cast<int>(DeskAppTopBarState::kBarHeight));
    // The titles must be in place before the strip is measured further down, since its size hint
    // is computed from them.
    m_state.titles = std::move(titles);
    m_strip = new DeskTabStrip(m_state, [this](int i) { selectTab(i); });
    m_scroll = new QScrollArea(this);
    // The scroll area takes ownership of the strip, which was created without a parent.
    m_scroll->setWidget(m_strip);
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMaximumWidth(DeskAppTopBarState::kMaxTabBarWidth);
    m_scroll->setFixedHeight(static_cast<int>(DeskAppTopBarState::kBarHeight));
    m_scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    // The strip inside is the Tab stop, not the scroll area around it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // With widgetResizable off the scroll area leaves the strip's size alone, so it is set here
    // once from the size hint. The titles have no setter, so the width needs no later update.
    m_strip->resize(m_strip->sizeHint());
    m_buttons = new WindowButtons(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 0, Qt::AlignLeft);
    layout->addStretch(1);
    layout->addWidget(m_buttons, 0, Qt::AlignTop | Qt::AlignRight);
    onThemeChanged(this, [this] { applyTheme(); });
    applyTheme();
}

// Stores the index before calling out, so the callback already finds the new tab in state().
// Selecting the tab that is already selected calls the callback again; an index out of range does
// nothing.
void DeskAppTopBar::selectTab(int index) {
    if (index < 0 || index >= m_state.titles.size()) return;
    m_state.index = index;
    m_strip->update();
    if (m_onTabSelected) m_onTabSelected(index);
}

void DeskAppTopBar::applyTheme() {
    setStyleSheet(QStringLiteral("#deskAppTopBar { background: %1; }")
                      .arg(ThemeController::instance().theme().barBackground.name()));
    m_strip->update();
}

UnitAppbar::UnitAppbar(const QString& title, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), m_title(title) {
    setObjectName(QStringLiteral("unitAppbar"));
    setFixedHeight(kHeight);
    auto* back = new KeyboardToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(QStringLiteral("返回"));
    back->setToolTip(QStringLiteral("返回"));
    back->setAutoRaise(true);
    back->setIcon(paintedIcon(PaintedIcon::back, Qt::black, 20));
    back->setIconSize(QSize(20, 20));
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack) onBack();
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(back, 0, Qt::AlignVCenter | Qt::AlignLeft);
    layout->addStretch(1);
}

void UnitAppbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QFont f = font();
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(Qt::black);
    // Centred on the full width of the bar, not on the space right of the button, so the back
    // button doesn't push the title off centre.
    p.drawText(rect(), Qt::AlignCenter, m_title);
}

}  // namespace pellomar
