/*
 * Builds a rounded search field from a painted magnifier and a frameless line edit. The bar paints
 * the fill and outline, and the transparent line edit lets them show through. Edits and Enter in
 * the line edit are passed on as the bar's own signals, while the owner reports a bad pattern back
 * through setError().
 */
#include "ui/components/desk_content_search_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/components/accessible_control.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

namespace pellomar {

namespace {

class SearchGlyph : public QWidget {
  public:
    explicit SearchGlyph(QWidget* parent) : QWidget(parent) {
        setFixedSize(18, 18);
        makeAccessibleDecoration(this);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintSearchGlyph(p, rect(), ThemeController::instance().theme().searchHintText);
    }
};

}  // namespace

void paintSearchGlyph(QPainter& painter, const QRectF& rect, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The glyph lives in the largest centred square, so a rectangle that is not square does not
    // stretch it. At 18 units the pen is 1.8 wide, the lens spans 2.16 to 12.06 and the handle
    // runs from 10.71, at the lens rim, to 15.84. Below 15 units the pen stays at 1.5.
    const qreal s = std::min(rect.width(), rect.height());
    const QPointF origin = rect.center() - QPointF(s / 2, s / 2);
    QPen pen(color, std::max<qreal>(1.5, s / 10));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF lens(origin + QPointF(s * 0.12, s * 0.12), QSizeF(s * 0.55, s * 0.55));
    painter.drawEllipse(lens);
    painter.drawLine(lens.center() + QPointF(s * 0.2, s * 0.2), origin + QPointF(s * 0.88, s * 0.88));
    painter.restore();
}

DeskContentSearchBar::DeskContentSearchBar(QWidget* parent) : QWidget(parent), m_field(new QLineEdit(this)) {
    setObjectName(QStringLiteral("deskContentSearchBar"));
    setFixedSize(kWidth, kHeight);
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("输入关键字"));
    m_field->setAccessibleName(QStringLiteral("输入关键字"));
    m_field->setFrame(false);
    m_field->setFont(pixelFont(12));
    m_field->setClearButtonEnabled(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 8, 0);
    row->setSpacing(6);
    row->addWidget(new SearchGlyph(this));
    row->addWidget(m_field, 1);
    setFocusProxy(m_field);
    // QLineEdit emits textChanged for setText() as well as for typing, so listeners also hear
    // changes made by code.
    connect(m_field, &QLineEdit::textChanged, this, &DeskContentSearchBar::textChanged);
    connect(m_field, &QLineEdit::returnPressed, this, [this] { emit submitted(m_field->text()); });
    applyTheme();
}

void DeskContentSearchBar::setError(const QString& reason) {
    if (reason == m_error) return;
    m_error = reason;
    setToolTip(reason);
    m_field->setToolTip(reason);
    m_field->setAccessibleDescription(reason);
    update();
}

void DeskContentSearchBar::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    QPalette p = m_field->palette();
    // An opaque base would cover the rounded fill that the bar paints beneath the field.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, theme.listTextColor);
    p.setColor(QPalette::PlaceholderText, theme.searchHintText);
    // The palette holds copies of the colours, so this must run again after a theme change;
    // paintEvent reads the theme afresh each time.
    m_field->setPalette(p);
    update();
}

void DeskContentSearchBar::paintEvent(QPaintEvent*) {
    const Theme& theme = ThemeController::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.searchFieldFill);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    // An error outranks focus, so the mark stays visible while the user is typing.
    if (!m_error.isEmpty())
        paintFocusOutline(p, rect(), 6, theme.recordMatchText);
    else if (m_field->hasFocus())
        paintFocusOutline(p, rect(), 6);
}

}  // namespace pellomar
