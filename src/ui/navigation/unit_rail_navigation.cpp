/*
 * Draws a vertical rail of menu entries and animates which one is selected. setEntries hands the
 * entry count and active index to the state object, whose Change decides between rebuilding the
 * widgets with their values set at once and animating just the entry left and the entry reached.
 * Each entry's animation feeds setValue, and the repaint derives box width and icon size from that
 * value. Taps go the other way, through the entry's callback to the action handler with that
 * entry's ActionType.
 */
#include "ui/navigation/unit_rail_navigation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/components/accessible_control.h"
#include "ui/navigation/painted_icons.h"
#include "ui/navigation/shell_support.h"

namespace pellomar {

UnitRailNavigationState::Change UnitRailNavigationState::update(int count, std::optional<int> active) {
    Change change;
    // m_count starts at -1, so the first call takes this branch even for an empty menu.
    if (count != m_count) {
        m_count = count;
        m_active = active;
        initialValues.assign(static_cast<std::size_t>(count), 0.0);
        // With no active entry the first one still starts at 1; setEntries leaves it unselected,
        // so it has the wide box but the dimmed text.
        if (count > 0) initialValues[static_cast<std::size_t>(active.value_or(0))] = 1.0;
        change.recreated = true;
        return change;
    }
    if (active != m_active) {
        change.from = m_active;
        change.to = active;
        m_active = active;
    }
    return change;
}

UnitRailMenu::UnitRailMenu(MenuMeta meta, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_meta(std::move(meta)), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("railEntry"));
    setFixedSize(static_cast<int>(UnitRailNavigationState::kFullWidth),
                 static_cast<int>(UnitRailNavigationState::kHeight));
    setCursor(Qt::PointingHandCursor);
    makeAccessibleButton(this, m_meta.label, [this] {
        if (m_onTap) m_onTap();
    });
    m_controller.setDuration(UnitRailNavigationState::kDurationMs);
    connect(&m_controller, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setValue(v.toDouble()); });
}

void UnitRailMenu::setValue(double v) {
    m_value = v;
    update();
}

void UnitRailMenu::setSelected(bool selected) {
    m_selected = selected;
    update();
}

// The box grows from 106.6 px at value 0 (130 * 0.82) to 123.5 px at value 1 (130 * 0.95). The
// widget itself stays 130 wide, so the animation needs repaints but no new layout.
QRectF UnitRailMenu::boxRect() const {
    const double w = UnitRailNavigationState::widthAt(m_value);
    return QRectF(0, 0, w, UnitRailNavigationState::kHeight);
}

void UnitRailMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    // Half of kHeight (42), so the half circle on the right joins the top and bottom edges
    // exactly.
    const qreal r = 21;
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -180);
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    const Theme& theme = ThemeController::instance().theme();
    p.fillPath(path, theme.primaryColor);

    QColor fg = Qt::white;
    if (!m_selected) fg.setAlphaF(0.7);
    QFont f = font();
    f.setPixelSize(14);
    p.setFont(f);
    const double iconSize = UnitRailNavigationState::iconSizeAt(m_value);
    const int textWidth = QFontMetrics(f).horizontalAdvance(m_meta.label);
    const double total = iconSize + 6 + textWidth;
    // Icon, 6 px gap and label are centred as one group, so they shift as the box and icon grow.
    const double x = box.center().x() - total / 2;
    paintIcon(p, PaintedIcon::devices, QRectF(x, box.center().y() - iconSize / 2, iconSize, iconSize), fg);
    p.setPen(fg);
    p.drawText(QRectF(x + iconSize + 6, box.top(), textWidth + 2, box.height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_meta.label);
    // Inside the box, in the colour of text on the primary colour: an outline
    // in the primary colour itself would not show against the box.
    if (showsFocus(this))
        paintFocusOutline(p, box.adjusted(3, 3, -3, -3), 16,
                          theme.palette().color(QPalette::HighlightedText));
}

void UnitRailMenu::mouseReleaseEvent(QMouseEvent* event) {
    // The position check lets the user cancel a press by dragging off the entry before letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    event->accept();
}

void UnitRailNavigation::placeInTabOrder() {
    // New entries join the end of the window's Tab order; move them to where
    // the rail shows them, after the last control that comes before us.
    QWidget* previous = nullptr;
    // The focus chain is a ring, so the walk backwards has to stop at the window. The rail's own
    // children are skipped, since the new entries are in the chain already.
    for (QWidget* w = previousInFocusChain(); w && w != window(); w = w->previousInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !isAncestorOf(w)) {
            previous = w;
            break;
        }
    }
    if (!previous) return;
    for (UnitRailMenu* entry : m_entries) {
        QWidget::setTabOrder(previous, entry);
        previous = entry;
    }
}

UnitRailNavigation::UnitRailNavigation(OnAction onAction, QWidget* parent)
    : QWidget(parent), m_onAction(std::move(onAction)), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 24, 0, 0);
    m_layout->setSpacing(10);
    m_layout->addStretch(1);
}

void UnitRailNavigation::setEntries(const std::vector<MenuMeta>& menus, std::optional<int> active) {
    // The state compares only counts, so two entries replaced by two others are noticed here;
    // compare before m_menus is overwritten.
    const bool sameMenus = menus == m_menus;
    const auto change = m_state.update(static_cast<int>(menus.size()), active);
    if (change.recreated || !sameMenus) {
        for (auto* e : m_entries) {
            m_layout->removeWidget(e);
            // Out of the Tab order until it is gone.
            e->hide();
            // Deferred, because a tap on an entry may lead back here while that entry is still
            // handling its mouse event.
            e->deleteLater();
        }
        m_entries.clear();
        m_menus = menus;
        for (std::size_t i = 0; i < menus.size(); ++i) {
            const ActionType type = menus[i].type;
            auto* entry = new UnitRailMenu(
                menus[i],
                [this, type] {
                    if (m_onAction) m_onAction(type);
                },
                this);
            // Inserting at i keeps the entries above the stretch added in the constructor.
            m_layout->insertWidget(static_cast<int>(i), entry);
            m_entries.push_back(entry);
        }
        placeInTabOrder();
        const auto& values = m_state.initialValues;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            m_entries[i]->setValue(i < values.size() ? values[i] : 0.0);
            m_entries[i]->setSelected(active && *active == static_cast<int>(i));
        }
        return;
    }
    // Starts from the value now shown, so an interrupted run doesn't jump: an entry caught at 0.4
    // on its way to 1 goes back from 0.4. An absent or out-of-range index is ignored.
    auto run = [this](std::optional<int> index, double target) {
        if (!index || *index < 0 || *index >= static_cast<int>(m_entries.size())) return;
        UnitRailMenu* e = m_entries[static_cast<std::size_t>(*index)];
        e->controller().stop();
        e->controller().setStartValue(e->value());
        e->controller().setEndValue(target);
        e->controller().start();
    };
    run(change.from, 0.0);
    run(change.to, 1.0);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i]->setSelected(active && *active == static_cast<int>(i));
}

}  // namespace pellomar
