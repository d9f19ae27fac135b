#include "ui/components/page_title_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "ui/components/accessible_control.h"
#include "ui/components/icon_label.h"
#include "ui/theme/fonts.h"

namespace pellomar {

PageTitleBar::PageTitleBar(std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      m_back(makeIconLabel(BrennIcon::arrowBack, 22)),
      m_title(new QLabel),
      m_onBack(std::move(onBack)) {
    setObjectName(QStringLiteral("pageTitleBar"));
    m_back->setObjectName(QStringLiteral("pageBack"));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->installEventFilter(this);
    makeAccessibleButton(m_back, QStringLiteral("返回"), [this] {
        if (m_onBack) m_onBack();
    });
    m_back->setToolTip(QStringLiteral("返回"));
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont f;  // sizes only: the family follows the window
    f.setPixelSize(16);
    f.setBold(true);
    m_title->setFont(f);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(m_back);
    row->addWidget(m_title, 1);
    row->addSpacing(m_back->width());  // keeps the title centred
}

void PageTitleBar::setTitle(const QString& title) {
    m_title->setText(title);
}

void PageTitleBar::setTrailing(QWidget* widget, int spaceAfter) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    delete row->takeAt(row->count() - 1);
    const QMargins m = row->contentsMargins();
    row->setContentsMargins(m.left(), m.top(), 0, m.bottom());
    row->addWidget(widget);
    row->addSpacing(spaceAfter);
}

void PageTitleBar::applyTheme(const Theme& theme) {
    setIconColor(m_title, theme.titleBarText);
    setIconColor(m_back, theme.titleBarIconColor);
    update();
}

void PageTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().titleBarBackground);
    // Around the back glyph, which leaves no room inside itself.
    if (showsFocus(m_back)) paintFocusOutline(p, QRectF(m_back->geometry()).adjusted(-4, -4, 4, 4), 6);
}

bool PageTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_back && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && m_back->rect().contains(me->position().toPoint()) && m_onBack)
            m_onBack();
        return true;
    }
    // The outline around the back glyph is ours to draw.
    if (watched == m_back && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                              event->type() == QEvent::KeyPress))
        update();
    return QWidget::eventFilter(watched, event);
}

}  // namespace pellomar
