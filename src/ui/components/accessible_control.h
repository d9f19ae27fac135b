#pragma once

// What screen readers, UI automation and keyboard users need from the
// controls we paint ourselves: an accessible name and role, a press action
// they can run, Tab focus, Space / Enter / Return to press, and a focus
// outline that shows where the keyboard is.
//
// Qt describes a plain QWidget as a nameless client area without actions, so
// a painted control gets an AccessibleControl (a child object of its widget,
// made by the functions below). Our accessible factory, installed with the
// first one, finds it there and gives the widget an interface with the
// control's role, press action, checked state and painted items.

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QToolButton>
#include <functional>
#include <optional>

class QColor;
class QKeyEvent;
class QPainter;
class QRect;
class QRectF;
class QWidget;

namespace pellomar {

// Space, Return and Enter (keypad), without Ctrl, Alt or Meta.
bool isActivationKey(const QKeyEvent* event);

class AccessibleControl : public QObject {
    Q_OBJECT

  public:
    // Items a widget paints itself (the tabs of a tab strip), each an
    // accessible child of the widget. Positions in the widget's coordinates.
    struct Items {
        std::function<int()> count;
        std::function<QString(int)> name;
        std::function<QRect(int)> rect;
        std::function<bool(int)> selected;
        // The item the keyboard is on while the widget has the focus, or -1.
        std::function<int()> current;
        std::function<void(int)> press;
        QAccessible::Role role = QAccessible::PageTab;
    };

    AccessibleControl(QWidget* widget, QAccessible::Role role, std::function<void()> press);

    // The control of `widget`, or null for a widget without one.
    static AccessibleControl* of(const QWidget* widget);

    QWidget* widget() const;
    QAccessible::Role role() const { return m_role; }
    bool canPress() const { return static_cast<bool>(m_press); }
    // What a tap, Space / Enter / Return and the accessible press action do.
    void press();

    // Check boxes and radio buttons: reported as checkable, and checked when
    // `checked` says so.
    void setChecked(std::function<bool()> checked) { m_checked = std::move(checked); }
    std::optional<bool> checked() const;
    // Tells assistive technology that the checked state has changed.
    void notifyCheckedChanged();

    void setItems(Items items) { m_items = std::move(items); }
    const Items* items() const { return m_items ? &*m_items : nullptr; }
    // Tells assistive technology that the keyboard moved to item current().
    void notifyCurrentItemChanged();

    // True while the widget has the focus and it did not come from a click:
    // the moment to draw the focus outline.
    bool focusVisible() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAccessible::Role m_role;
    std::function<void()> m_press;
    std::function<bool()> m_checked;
    std::optional<Items> m_items;
    bool m_keyboardFocus = false;
};

// Makes a painted widget a button for the keyboard and assistive technology:
// the accessible name and role, Tab and click focus (Qt::StrongFocus), and
// `press` run by Space / Enter / Return and by the accessible press action.
// The widget keeps handling its mouse itself. Call it before anything asks
// for the widget's accessible interface; an interface made earlier is
// replaced.
AccessibleControl* makeAccessibleButton(QWidget* widget, const QString& name, std::function<void()> press,
                                        QAccessible::Role role = QAccessible::Button);

// Makes a widget that paints several items (the tabs of a strip) a list of
// them: role `role`, one accessible child per item with its own press action,
// Tab and click focus. The widget handles its keys itself.
AccessibleControl* makeAccessibleItemList(QWidget* widget, AccessibleControl::Items items,
                                          QAccessible::Role role = QAccessible::PageTabList);

// A tool button for icon buttons (window buttons, back buttons): Qt gives it
// its accessible button; this one is also pressed by Enter and Return, not
// only Space, and draws the focus outline. Like any tool button it takes the
// focus from the keyboard only (Qt::TabFocus).
class KeyboardToolButton : public QToolButton {
    Q_OBJECT

  public:
    using QToolButton::QToolButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// Marks a widget that only pictures something next to a control (the icon
// inside a text field) as a nameless graphic, which screen readers pass
// over, instead of the button or label Qt would announce.
void makeAccessibleDecoration(QWidget* widget);

// Whether `widget` shows its focus now: it has the focus and, for a widget
// with an AccessibleControl, the focus did not come from a click.
bool showsFocus(const QWidget* widget);

// The focus outline: a rounded rectangle 2 units wide just inside `rect`, in
// the theme's primary colour or in `color`.
void paintFocusOutline(QPainter& painter, const QRectF& rect, qreal radius = 4);
void paintFocusOutline(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

}  // namespace pellomar
