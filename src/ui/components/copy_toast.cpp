/*
 * Shows a message label over its parent page and hides it with a single-shot timer. Each message
 * sets text and colour, then position, then visibility, and the timer starts last.
 */
#include "ui/components/copy_toast.h"

#include <QAccessible>
#include <QPainter>
#include <QTimer>

#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

namespace pellomar {

CopyToast::CopyToast(QWidget* page) : QLabel(page), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("copyToast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignCenter);
    setFont(pixelFont(14));
    setMargin(10);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void CopyToast::showMessage(const QString& text, int ms) {
    setText(text);
    setAccessibleName(text);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, ThemeController::instance().theme().toastText);
    setPalette(p);
    // Placed after setText, because adjustSize() measures the current text and the position
    // depends on that size.
    place();
    show();
    raise();
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    // Starting a running timer restarts it: a 500 ms message followed by another at 300 ms hides
    // at 800 ms.
    m_timer->start(ms);
}

void CopyToast::place() {
    adjustSize();
    QWidget* page = parentWidget();
    if (!page) return;
    move((page->width() - width()) / 2, page->height() - height() - 40);
}

void CopyToast::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeController::instance().theme().toastBackground);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    // QLabel opens its own painter on this widget, and two cannot be active at once.
    p.end();
    QLabel::paintEvent(event);
}

}  // namespace pellomar
