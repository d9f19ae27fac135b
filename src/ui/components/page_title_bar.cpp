#include "ui/components/page_title_bar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/components/accessible_control.h"
#include "ui/components/icon_label.h"
#include "ui/theme/fonts.h"

namespace pellomar {

namespace {

// Gap between the title and the controls beside it.
constexpr int kTitleGap = 8;

// A title that keeps its whole text (for screen readers, for callers) and
// paints as much of it as its width holds, elided at the right.
class ElidedTitle : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
};

}  // namespace

PageTitleBar::TitlePlace PageTitleBar::placeTitle(int textWidth, int barWidth, int left, int right) {
    TitlePlace place;
    const int centred = (barWidth - textWidth) / 2;
    if (centred >= left && centred + textWidth <= right) {
        place.x = centred;
        place.width = textWidth;
        return place;
    }
    // No room to centre it: as far right as it fits, never left of `left`.
    place.x = std::max(left, std::min(centred, right - textWidth));
    place.width = std::max(0, std::min(textWidth, right - place.x));
    place.elided = place.width < textWidth;
    return place;
}

PageTitleBar::PageTitleBar(std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      m_back(makeIconLabel(BrennIcon::arrowBack, 22)),
      m_title(new ElidedTitle(this)),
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
    m_title->installEventFilter(this);
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    QFont f;  // sizes only: the family follows the window
    f.setPixelSize(16);
    f.setBold(true);
    m_title->setFont(f);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(m_back);
    // The title is placed by hand over the middle (layoutTitle).
    row->addStretch(1);
    row->addSpacing(m_back->width());
}

void PageTitleBar::setTitle(const QString& title) {
    m_title->setText(title);
    layoutTitle();
}

void PageTitleBar::layoutTitle() {
    const int left = m_back->geometry().right() + 1 + kTitleGap;
    const int right = m_trailing ? m_trailing->geometry().left() - kTitleGap : width() - 12;
    // Rounded up: a width a fraction short of the text would elide it.
    const int textWidth =
        static_cast<int>(std::ceil(QFontMetricsF(m_title->font()).horizontalAdvance(m_title->text())));
    const TitlePlace place = placeTitle(textWidth, width(), left, right);
    m_title->setGeometry(place.x, 0, place.width, height());
    m_title->setToolTip(place.elided ? m_title->text() : QString());
}

void PageTitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutTitle();
}

void PageTitleBar::setTrailing(QWidget* widget, int spaceAfter) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    delete row->takeAt(row->count() - 1);
    const QMargins m = row->contentsMargins();
    row->setContentsMargins(m.left(), m.top(), 0, m.bottom());
    row->addWidget(widget);
    row->addSpacing(spaceAfter);
    m_trailing = widget;
    // Its size follows its contents; the title follows it.
    widget->installEventFilter(this);
    layoutTitle();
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
    if ((watched == m_trailing || watched == m_back) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        layoutTitle();
    // A new font (the settings' family reaches every widget) changes the
    // title's width.
    if (watched == m_title && event->type() == QEvent::FontChange) layoutTitle();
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
