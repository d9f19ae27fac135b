/*
 * Keeps three parallel arrays, one entry per name, holding the cut label, left edge and width, and
 * answers painting, hit testing and scrolling from them. Replacing the names or changing the font
 * rebuilds the arrays through relayout; scrolling and resizing leave them alone, because the edges
 * are stored unscrolled. Mouse, activation keys and the accessibility callbacks meet in press(),
 * which moves the current button, brings it into view and emits pressed(). Arrow, Home and End
 * keys move the current button without emitting. An index of -1 means no button, both for the
 * current one and for the one held down.
 */
#include "ui/views/interact_event_name_strip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "ui/components/accessible_control.h"
#include "ui/theme/theme.h"
#include "ui/views/interact_row_list_view.h"

namespace pellomar {

namespace {
constexpr int kArrowSpace = 6;
constexpr qreal kRadius = 4;
}  // namespace

InteractEventNameStrip::InteractEventNameStrip(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // One click on the bar's arrows moves 24 pixels.
    horizontalScrollBar()->setSingleStep(24);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
    // Room for the buttons and, when they do not fit, the scroll bar under
    // them, so the header does not jump when it appears.
    setFixedHeight(kTopMargin + kButtonHeight + kTopMargin + horizontalScrollBar()->sizeHint().height());

    // The callbacks read the members each time they are called, so a new set of names needs no
    // second registration.
    AccessibleControl::Items items;
    items.count = [this] { return count(); };
    items.name = [this](int i) {
        const std::string& n = name(i);
        // A record without a name still gets a spoken text. The name given here is the whole one,
        // not the label cut for painting.
        return n.empty() ? QStringLiteral("（空）") : QString::fromStdString(n);
    };
    items.rect = [this](int i) { return buttonRect(i); };
    items.selected = [this](int i) { return isHighlighted(i); };
    items.current = [this] { return m_current; };
    items.press = [this](int i) { press(i); };
    items.role = QAccessible::Button;
    makeAccessibleItemList(this, std::move(items), QAccessible::List);
    setAccessibleName(QStringLiteral("事件名"));
}

// Measuring and painting must both use this font, or labels would not fit the widths computed for
// them.
QFont InteractEventNameStrip::stripFont() const {
    QFont f = font();
    f.setPixelSize(kFontPixelSize);
    return f;
}

void InteractEventNameStrip::setNames(const std::vector<std::string>& names) {
    m_names = names;
    // With an empty list count() - 1 is -1, which is also the value for no current button. With 3
    // names left, a current index of 7 becomes 2.
    if (m_current >= count()) m_current = count() - 1;
    relayout();
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

// The function is asked again at every paint, and the answer is not stored. It sees only the name,
// so records with equal names are highlighted together.
void InteractEventNameStrip::setHighlight(std::function<bool(const std::string&)> highlighted) {
    m_highlighted = std::move(highlighted);
    viewport()->update();
}

bool InteractEventNameStrip::isHighlighted(int index) const {
    return index >= 0 && index < count() && m_highlighted && m_highlighted(name(index));
}

// Lays the buttons out from left to right in content coordinates. With an arrow 30 wide and a
// first label 60 wide, the first button is 80 wide and the second starts at 80 + 6 + 30 + 6 = 122.
// The left edges strictly increase, which the binary searches in buttonAt and paintEvent depend
// on.
void InteractEventNameStrip::relayout() {
    const QFontMetrics metrics(stripFont());
    m_arrowWidth = metrics.horizontalAdvance(QLatin1String(kArrow));
    m_labels.clear();
    m_left.clear();
    m_width.clear();
    m_labels.reserve(m_names.size());
    m_left.reserve(m_names.size());
    m_width.reserve(m_names.size());
    int x = 0;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // A long event name is cut before it is measured: only its start shows.
        QString label = metrics.elidedText(interactOneLine(m_names[i], 512), Qt::ElideRight, kMaxLabelWidth);
        // The padding alone makes 20, so the floor of 24 matters only for an empty or very narrow
        // label.
        const int width = std::max(24, metrics.horizontalAdvance(label) + 2 * kButtonPadding);
        m_labels.push_back(std::move(label));
        m_left.push_back(x);
        m_width.push_back(width);
        x += width;
        // No arrow follows the last button, so the content ends at its right edge.
        if (i + 1 < m_names.size()) x += kArrowSpace + m_arrowWidth + kArrowSpace;
    }
    m_contentWidth = x;
    QScrollBar* bar = horizontalScrollBar();
    // The range is the part that does not fit: content of 500 in a viewport of 300 gives 0 to 200.
    // Content that fits gives 0 to 0, and the bar stays hidden.
    bar->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    bar->setPageStep(viewport()->width());
    // sizeHint depends on the content width, so the surrounding layout has to ask for it again.
    updateGeometry();
}

// Does not check the index; callers pass one that is within the arrays.
QRect InteractEventNameStrip::contentRect(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return {m_left[i], kTopMargin, m_width[i], kButtonHeight};
}

QRect InteractEventNameStrip::buttonRect(int index) const {
    if (index < 0 || index >= count()) return {};
    // The viewport's offset is added because the result is in the widget's coordinates, while
    // painting and mouse positions use the viewport's.
    return contentRect(index).translated(viewport()->geometry().topLeft() -
                                         QPoint(horizontalScrollBar()->value(), 0));
}

int InteractEventNameStrip::buttonAt(const QPoint& viewportPos) const {
    const int x = viewportPos.x() + horizontalScrollBar()->value();
    // Finds the first button starting after x, so the one before it is the only candidate. With
    // edges 0 and 122 and a first width of 80, x = 50 hits button 0, while x = 100 lies on the
    // arrow and fails the contains test, giving -1.
    const auto next = std::upper_bound(m_left.begin(), m_left.end(), x);
    if (next == m_left.begin()) return -1;
    const int index = static_cast<int>(next - m_left.begin()) - 1;
    return contentRect(index).contains(QPoint(x, viewportPos.y())) ? index : -1;
}

void InteractEventNameStrip::press(int index) {
    if (index < 0 || index >= count()) return;
    m_current = index;
    scrollToButton(index);
    viewport()->update();
    emit pressed(index);
}

void InteractEventNameStrip::scrollToButton(int index) {
    if (index < 0 || index >= count()) return;
    const QRect r = contentRect(index);
    QScrollBar* bar = horizontalScrollBar();
    const int width = viewport()->width();
    if (r.left() < bar->value())
        bar->setValue(r.left());
    else if (r.right() > bar->value() + width)
        bar->setValue(r.right() - width + 1);
}

QSize InteractEventNameStrip::sizeHint() const {
    return {std::min(m_contentWidth, 600), height()};
}

// A minimum width of 0 lets the strip shrink below its content and scroll instead of widening its
// parent.
QSize InteractEventNameStrip::minimumSizeHint() const {
    return {0, height()};
}

void InteractEventNameStrip::paintEvent(QPaintEvent*) {
    if (m_names.empty()) return;
    const Theme& theme = ThemeController::instance().theme();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(stripFont());
    const int scroll = horizontalScrollBar()->value();
    // From here on everything is drawn in content coordinates, so contentRect can be used as it
    // is.
    painter.translate(-scroll, 0);
    const int right = scroll + viewport()->width();
    // The first button that reaches into view.
    auto first = std::upper_bound(m_left.begin(), m_left.end(), scroll);
    // Starts at the last button whose left edge is not past the scroll position. Even if that
    // button is already out of view, its arrow may still show, and it is drawn in the same pass.
    int index = first == m_left.begin() ? 0 : static_cast<int>(first - m_left.begin()) - 1;
    const AccessibleControl* control = AccessibleControl::of(this);
    for (; index < count() && m_left[static_cast<std::size_t>(index)] < right; ++index) {
        const QRect button = contentRect(index);
        painter.setPen(Qt::NoPen);
        QColor fill = isHighlighted(index) ? theme.interactHeaderSelected : theme.interactHeaderUnselected;
        if (index == m_pressedAt) fill = fill.darker(115);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(button), kRadius, kRadius);
        painter.setPen(theme.interactHeaderText);
        painter.drawText(button, Qt::AlignCenter, m_labels[static_cast<std::size_t>(index)]);
        if (index == m_current && control && control->focusVisible())
            paintFocusOutline(painter, QRectF(button).adjusted(-1, -1, 1, 1), kRadius + 1);
        if (index + 1 < count()) {
            painter.setPen(theme.listTextColor);
            painter.drawText(
                QRect(button.right() + 1 + kArrowSpace, button.top(), m_arrowWidth, button.height()),
                Qt::AlignCenter, QLatin1String(kArrow));
        }
    }
}

// The buttons' places do not depend on the viewport's width, so only the scroll range and page
// step are recomputed.
void InteractEventNameStrip::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    QScrollBar* bar = horizontalScrollBar();
    bar->setRange(0, std::max(0, m_contentWidth - viewport()->width()));
    bar->setPageStep(viewport()->width());
}

void InteractEventNameStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
    m_pressedAt = buttonAt(event->position().toPoint());
    viewport()->update();
}

void InteractEventNameStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseReleaseEvent(event);
    const int pressedAt = m_pressedAt;
    // Cleared before press(), so code run by the pressed() signal finds no button held down.
    m_pressedAt = -1;
    viewport()->update();
    // Counts as a press only if the release is over the button where it began; dragging off it
    // cancels.
    if (pressedAt >= 0 && buttonAt(event->position().toPoint()) == pressedAt) press(pressedAt);
}

void InteractEventNameStrip::keyPressEvent(QKeyEvent* event) {
    if (count() == 0) return QAbstractScrollArea::keyPressEvent(event);
    int next = m_current;
    switch (event->key()) {
        case Qt::Key_Left:
            // With no current button (-1), Left and Right both end on button 0.
            next = std::max(0, m_current - 1);
            break;
        case Qt::Key_Right:
            next = std::min(count() - 1, m_current + 1);
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count() - 1;
            break;
        default:
            if (isActivationKey(event)) {
                // Holding the key down presses once; repeats are swallowed. With no current button
                // the first one is pressed.
                if (!event->isAutoRepeat()) press(std::max(0, m_current));
                event->accept();
                return;
            }
            return QAbstractScrollArea::keyPressEvent(event);
    }
    // Accepted even at either end, where nothing moves, so the key does not travel on to a parent
    // widget.
    event->accept();
    if (next == m_current) return;
    m_current = next;
    scrollToButton(next);
    viewport()->update();
    if (AccessibleControl* control = AccessibleControl::of(this)) control->notifyCurrentItemChanged();
}

void InteractEventNameStrip::wheelEvent(QWheelEvent* event) {
    // A plain mouse wheel scrolls the row sideways.
    const QPoint delta = event->angleDelta();
    // A horizontal delta wins over a vertical one. The angle is used directly as pixels, so a
    // usual wheel notch of 120 moves 120 pixels; turning the wheel away from the user moves left.
    // setValue keeps the result in range.
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - steps);
    event->accept();
}

void InteractEventNameStrip::focusInEvent(QFocusEvent* event) {
    // The keyboard starts on the first button.
    if (m_current < 0 && count() > 0) m_current = 0;
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void InteractEventNameStrip::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Label cuts, widths and the arrow all come from font metrics. The rebuild keeps the names and
    // the current button.
    if (event->type() == QEvent::FontChange) relayout();
}

}  // namespace pellomar
