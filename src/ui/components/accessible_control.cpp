/*
 * Makes self-painted widgets usable from the keyboard and by assistive technology. A control
 * object, child of its widget, holds callbacks for pressing, the checked state and painted items.
 * When Qt asks for the widget's accessible interface, the factory finds that child and builds an
 * interface which reads the callbacks on each query, so nothing has to be copied when the widget
 * changes. The control also filters the widget's events, to turn activation keys into presses and
 * to remember whether the focus outline should show.
 */
#include "ui/components/accessible_control.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "ui/theme/theme.h"

namespace pellomar {

namespace {

// One painted item of a control: not an object of its own, so it lives as
// long as its list's interface (which registers and removes it).
class ItemInterface : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    // Keeps just the index. If the list shrinks from 5 items to 3, the interfaces for 3 and 4 turn
    // invalid, and they are valid again should it grow back.
    ItemInterface(QWidget* widget, AccessibleControl* control, int index)
        : m_widget(widget), m_control(control), m_index(index) {}

    bool isValid() const override {
        const AccessibleControl::Items* list = items();
        return list && m_index < list->count();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_widget ? QAccessible::queryAccessibleInterface(m_widget) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return items()->name(m_index);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid() || !m_widget->isVisible()) return {};
        const QRect r = items()->rect(m_index);
        // Item rectangles are in widget coordinates, but accessibility wants screen ones. With the
        // widget at (100, 200), an item at (80, 0) sized 80x30 is reported at (180, 200), still
        // 80x30.
        return QRect(m_widget->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        const AccessibleControl::Items* list = items();
        return list ? list->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const AccessibleControl::Items* list = items();
        s.focusable = true;
        s.selectable = true;
        s.selected = list->selected && list->selected(m_index);
        // The item has focus just when its widget does and the keyboard is on it; the widget's own
        // focus is not enough.
        s.focused = m_widget->hasFocus() && list->current && list->current() == m_index;
        // A hidden widget makes its items invisible. In a shown one, an item outside the visible
        // region, such as a tab scrolled out of view, counts as offscreen instead.
        if (!m_widget->isVisible()) {
            s.invisible = true;
        } else if (m_widget->visibleRegion().intersected(list->rect(m_index)).isEmpty()) {
            s.offscreen = true;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // A client may run the action long after it read the list, so the item and the widget's
        // enabled state are tested at this moment.
        if (action != pressAction() || !isValid() || !m_widget->isEnabled()) return;
        if (const AccessibleControl::Items* list = items(); list->press) list->press(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    // Null once the widget or its control is gone, or while the control has no items; callers test
    // for it.
    const AccessibleControl::Items* items() const {
        return m_widget && m_control ? m_control->items() : nullptr;
    }

    // Guarded pointers, since a client can still query this interface after the widget has been
    // destroyed.
    QPointer<QWidget> m_widget;
    QPointer<AccessibleControl> m_control;
    int m_index;
};

// The interface of a widget with an AccessibleControl. A button's children
// (labels, glyphs) are part of its picture and are not listed; a list's
// children are its painted items.
class ControlInterface : public QAccessibleWidget {
  public:
    ControlInterface(QWidget* widget, AccessibleControl* control)
        : QAccessibleWidget(widget, control->role()), m_control(control) {}

    // The items have no QObject whose destruction would make Qt drop them, so their registrations
    // end here. An id of 0 marks a slot whose item was not asked for.
    ~ControlInterface() override {
        for (QAccessible::Id id : m_itemIds)
            if (id) QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override {
        return m_control ? m_control->role() : QAccessibleWidget::role();
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (m_control) {
            // Without a checked callback there is no value, and the control is not reported as
            // checkable at all.
            if (const std::optional<bool> checked = m_control->checked()) {
                s.checkable = true;
                s.checked = *checked;
            }
        }
        return s;
    }

    int childCount() const override {
        const AccessibleControl::Items* list = items();
        return list ? list->count() : 0;
    }

    QAccessibleInterface* child(int index) const override {
        const AccessibleControl::Items* list = items();
        if (!list || index < 0 || index >= list->count()) return nullptr;
        // Items are made on first request. Asking for item 3 first grows the table to four slots
        // and leaves 0 to 2 at id 0. Slots stay when the list shrinks, so an index keeps the same
        // interface.
        if (static_cast<std::size_t>(index) >= m_itemIds.size())
            m_itemIds.resize(static_cast<std::size_t>(index) + 1, 0);
        QAccessible::Id& id = m_itemIds[static_cast<std::size_t>(index)];
        if (!id) id = QAccessible::registerAccessibleInterface(new ItemInterface(widget(), m_control, index));
        return QAccessible::accessibleInterface(id);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // Searching the items made so far is enough: a client cannot hold a pointer to one that
        // child() has not created.
        for (std::size_t i = 0; i < m_itemIds.size(); ++i)
            if (m_itemIds[i] && QAccessible::accessibleInterface(m_itemIds[i]) == child)
                return static_cast<int>(i);
        return -1;
    }

    QAccessibleInterface* focusChild() const override {
        const AccessibleControl::Items* list = items();
        if (list && list->current && widget()->hasFocus()) {
            // A current index of -1 makes child() return null, and the base class answers instead.
            if (QAccessibleInterface* item = child(list->current())) return item;
        }
        return QAccessibleWidget::focusChild();
    }

    QStringList actionNames() const override {
        QStringList names;
        if (canPress()) {
            names << pressAction();
            if (role() == QAccessible::CheckBox) names << toggleAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (canPress() && (action == pressAction() || action == toggleAction())) {
            // Press and toggle run the same callback. On a disabled widget the action ends here
            // and does not reach the base class.
            if (widget()->isEnabled()) m_control->press();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString& action) const override {
        if (canPress() && action == pressAction()) return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

  private:
    bool canPress() const { return m_control && m_control->canPress(); }
    const AccessibleControl::Items* items() const { return m_control ? m_control->items() : nullptr; }

    QPointer<AccessibleControl> m_control;
    mutable std::vector<QAccessible::Id> m_itemIds;
};

QAccessibleInterface* controlFactory(const QString&, QObject* object) {
    // Null tells Qt to go on to its other factories, so widgets without a control keep their usual
    // interface. The type test is what makes the cast below valid.
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    AccessibleControl* control = AccessibleControl::of(widget);
    return control ? new ControlInterface(widget, control) : nullptr;
}

// Installs the factory once, and drops an interface Qt made for the widget
// before it got its control (a QLabel announces its text as it is set, which
// makes one), so the next query comes to the factory.
void bindInterface(QWidget* widget) {
    static const bool installed = [] {
        QAccessible::installFactory(&controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // This query may itself create our interface, as the control is already a child of the widget.
    // The type test keeps that one and removes just a foreign one from Qt's cache.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<ControlInterface*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace

bool isActivationKey(const QKeyEvent* event) {
    // Shift and the keypad flag are not in the mask, so Shift+Enter and keypad Enter both
    // activate.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int key = event->key();
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

AccessibleControl::AccessibleControl(QWidget* widget, QAccessible::Role role, std::function<void()> press)
    : QObject(widget), m_role(role), m_press(std::move(press)) {
    setObjectName(QStringLiteral("accessibleControl"));
    widget->installEventFilter(this);
    // Has to run in the constructor's body: by then the object is a child of the widget and has
    // its full type, so the factory can find it.
    bindInterface(widget);
}

AccessibleControl* AccessibleControl::of(const QWidget* widget) {
    // Direct children only, or a container would be given the control of a button nested inside
    // it.
    return widget ? widget->findChild<AccessibleControl*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget* AccessibleControl::widget() const {
    // The constructor made the widget the parent, which the cast relies on. The widget also
    // deletes the control with itself.
    return static_cast<QWidget*>(parent());
}

void AccessibleControl::press() {
    // Item lists and decorations have no press callback; for them this does nothing.
    if (m_press) m_press();
}

std::optional<bool> AccessibleControl::checked() const {
    if (!m_checked) return std::nullopt;
    return m_checked();
}

void AccessibleControl::notifyCheckedChanged() {
    QAccessible::State changed;
    // Names the flag that changed, not its new value. Clients read the value through state().
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget(), changed);
    QAccessible::updateAccessibility(&event);
}

void AccessibleControl::notifyCurrentItemChanged() {
    // Without the widget's focus, the event would announce a focus that is elsewhere.
    if (!m_items || !m_items->current || !widget()->hasFocus()) return;
    const int current = m_items->current();
    // With 4 items, a current of -1 or 4 sends nothing; 0 to 3 are passed on as the child index.
    if (current < 0 || current >= m_items->count()) return;
    QAccessibleEvent event(widget(), QAccessible::Focus);
    event.setChild(current);
    QAccessible::updateAccessibility(&event);
}

bool AccessibleControl::focusVisible() const {
    return m_keyboardFocus && widget()->hasFocus();
}

bool AccessibleControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return false;
    switch (event->type()) {
        case QEvent::FocusIn: {
            // A click's focus is not drawn; a window coming back keeps what
            // it showed; Tab, shortcuts and the program's own focus are.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::MouseFocusReason)
                m_keyboardFocus = false;
            else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_keyboardFocus = true;
            // The outline depends on the focus, so gaining or losing it needs a repaint. Losing it
            // leaves m_keyboardFocus as it is, which lets a returning window show what it showed
            // before.
            widget()->update();
            break;
        }
        case QEvent::FocusOut:
            widget()->update();
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // After a click the outline is hidden; the first key pressed brings it up.
            if (!m_keyboardFocus) {
                m_keyboardFocus = true;
                widget()->update();
            }
            // Repeats are consumed too, so holding Space presses once and the widget's own key
            // handler sees none of it. An item list has no press callback here, and its keys go
            // through to the widget.
            if (m_press && isActivationKey(key)) {
                // One press per key stroke, not one per repeat.
                if (!key->isAutoRepeat()) press();
                key->accept();
                return true;
            }
            break;
        }
        default:
            break;
    }
    return false;
}

AccessibleControl* makeAccessibleButton(QWidget* widget, const QString& name, std::function<void()> press,
                                        QAccessible::Role role) {
    // The widget owns the control, so the returned pointer is good for as long as the widget
    // lives. It is made before the name is set, so that an interface requested from then on is
    // already ours.
    auto* control = new AccessibleControl(widget, role, std::move(press));
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setAccessibleName(name);
    return control;
}

AccessibleControl* makeAccessibleItemList(QWidget* widget, AccessibleControl::Items items,
                                          QAccessible::Role role) {
    // The empty press callback keeps the event filter from taking Space and Enter, which the
    // widget handles itself. Presses of single items go through the items' own callback.
    auto* control = new AccessibleControl(widget, role, {});
    control->setItems(std::move(items));
    widget->setFocusPolicy(Qt::StrongFocus);
    return control;
}

void KeyboardToolButton::keyPressEvent(QKeyEvent* event) {
    // Space is left to QToolButton, which shows the button held down until the key is released.
    // Return and Enter click at once, and their repeats are swallowed.
    if (event->key() != Qt::Key_Space && isActivationKey(event)) {
        if (!event->isAutoRepeat()) click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

void KeyboardToolButton::paintEvent(QPaintEvent* event) {
    // The button is painted first so that the outline lies on top of it.
    QToolButton::paintEvent(event);
    if (!showsFocus(this)) return;
    QPainter painter(this);
    paintFocusOutline(painter, rect(), 4);
}

void makeAccessibleDecoration(QWidget* widget) {
    // An existing control is kept, so a second call, or a call on a real button, changes nothing.
    if (AccessibleControl::of(widget)) return;
    new AccessibleControl(widget, QAccessible::Graphic, {});
}

bool showsFocus(const QWidget* widget) {
    if (!widget || !widget->hasFocus()) return false;
    if (const AccessibleControl* control = AccessibleControl::of(widget)) return control->focusVisible();
    // Widgets without a control have no record of how the focus came, so having it is enough.
    return true;
}

void paintFocusOutline(QPainter& painter, const QRectF& rect, qreal radius) {
    // The colour is read at each painting, so the outline follows a theme change at the next
    // repaint.
    paintFocusOutline(painter, rect, radius, ThemeController::instance().theme().primaryColor);
}

void paintFocusOutline(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 2);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The 2-unit pen is centred on its path, so moving the path in by 1 keeps the stroke inside.
    // For a width of 100 the path runs from 1 to 99 and the left edge covers 0 to 2; without this,
    // half the line would be clipped at the widget's border.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

}  // namespace pellomar
