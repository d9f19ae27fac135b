/*
 * Supplies the window's own minimise, maximise and close buttons and keeps the middle one in step
 * with the window. A click reads the current window state, lets WindowButtonsState pick the action
 * and applies it to the top-level window. An event filter on that window catches state changes
 * made elsewhere, and these, like theme changes and showing the buttons, end in refresh(), which
 * redraws the icons and relabels the middle button.
 */
#include "ui/navigation/window_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include "ui/components/accessible_control.h"
#include "ui/navigation/painted_icons.h"
#include "ui/navigation/shell_support.h"

namespace pellomar {

WindowAction WindowButtonsState::minimizeAction(Qt::WindowStates states) {
    return states.testFlag(Qt::WindowMinimized) ? WindowAction::restore : WindowAction::minimize;
}

WindowAction WindowButtonsState::maximizeAction(Qt::WindowStates states) {
    return states.testFlag(Qt::WindowMaximized) ? WindowAction::restore : WindowAction::maximize;
}

// Restore goes through showNormal, which clears both the minimised and the maximised state, so one
// action serves both buttons.
void WindowButtonsState::apply(QWidget* window, WindowAction action) {
    switch (action) {
        case WindowAction::minimize:
            window->showMinimized();
            break;
        case WindowAction::maximize:
            window->showMaximized();
            break;
        case WindowAction::restore:
            window->showNormal();
            break;
        case WindowAction::close:
            window->close();
            break;
    }
}

namespace {

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& label) {
    auto* b = new KeyboardToolButton(parent);
    b->setObjectName(name);
    b->setAccessibleName(label);
    b->setToolTip(label);
    b->setFixedSize(30, 30);
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

WindowButtons::WindowButtons(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->setAlignment(Qt::AlignTop | Qt::AlignRight);
    m_min = makeButton(this, QStringLiteral("minimizeButton"), QStringLiteral("最小化"));
    m_max = makeButton(this, QStringLiteral("maximizeButton"), QStringLiteral("最大化"));
    m_close = makeButton(this, QStringLiteral("closeButton"), QStringLiteral("关闭"));
    layout->addWidget(m_min);
    layout->addWidget(m_max);
    layout->addWidget(m_close);
    // window() is looked up at each click, not captured, so the buttons act on whatever window
    // holds them by then.
    connect(m_min, &QAbstractButton::clicked, this, [this] {
        WindowButtonsState::apply(window(), WindowButtonsState::minimizeAction(window()->windowState()));
    });
    connect(m_max, &QAbstractButton::clicked, this, [this] {
        WindowButtonsState::apply(window(), WindowButtonsState::maximizeAction(window()->windowState()));
        refresh();
    });
    connect(m_close, &QAbstractButton::clicked, this,
            [this] { WindowButtonsState::apply(window(), WindowAction::close); });
    onThemeChanged(this, [this] { refresh(); });
    refresh();
}

// The filter is installed on showing because the buttons may get their final top-level window only
// after construction. When they have moved to another window, the old one is let go first.
void WindowButtons::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Follow the window's state so maximise shows restore after a double
    // click of the system or a keyboard shortcut too.
    if (m_watched != window()) {
        if (m_watched) m_watched->removeEventFilter(this);
        m_watched = window();
        m_watched->installEventFilter(this);
    }
    refresh();
}

// Only observes: the event is passed on to the base class, so the window still handles its own
// state change.
bool WindowButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watched && event->type() == QEvent::WindowStateChange) refresh();
    return QWidget::eventFilter(watched, event);
}

// Icons are painted in a fixed colour, so a theme change needs new ones. Icon, accessible name and
// tooltip of the middle button change together, so what is seen and what is read out agree.
void WindowButtons::refresh() {
    const QColor color =
        ThemeController::instance().isDark() ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x33, 0x33, 0x33);
    m_min->setIcon(paintedIcon(PaintedIcon::minimize, color, 16));
    const bool maximized = window()->windowState().testFlag(Qt::WindowMaximized);
    m_max->setIcon(paintedIcon(maximized ? PaintedIcon::restore : PaintedIcon::maximize, color, 16));
    const QString maxLabel = maximized ? QStringLiteral("还原") : QStringLiteral("最大化");
    m_max->setAccessibleName(maxLabel);
    m_max->setToolTip(maxLabel);
    m_close->setIcon(paintedIcon(PaintedIcon::close, color, 16));
}

}  // namespace pellomar
