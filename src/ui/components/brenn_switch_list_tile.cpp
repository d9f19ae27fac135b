/*
 * Paints a two-state switch and sets it beside two labels in a list entry; neither widget changes
 * its own value on a tap. A tap on the switch arrives through its toggle callback, one elsewhere
 * through the entry's release handler, and both end in changed(), which hands the wanted value to
 * the owner. The owner answers with setValue(), which stores it in the switch, the one place it is
 * kept.
 */
#include "ui/components/brenn_switch_list_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/components/accessible_control.h"

namespace pellomar {

namespace {
constexpr qreal kSwitchScale = 0.8;
constexpr qreal kSwitchWidth = 51 * kSwitchScale;
constexpr qreal kSwitchHeight = 31 * kSwitchScale;
}  // namespace

BrennSwitch::BrennSwitch(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

QSize BrennSwitch::sizeHint() const {
    // Rounds 40.8 × 24.8 up to 41 × 25, so the track, painted in fractional units, is not cut off
    // at the right and bottom.
    return {static_cast<int>(std::ceil(kSwitchWidth)), static_cast<int>(std::ceil(kSwitchHeight))};
}

void BrennSwitch::setValue(bool value) {
    if (value == m_value) return;
    m_value = value;
    update();
}

void BrennSwitch::setActiveColor(QColor color) {
    m_activeColor = color;
    update();
}

void BrennSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(0, 0, kSwitchWidth, kSwitchHeight);
    // fromRgba keeps the alpha byte (0x28), so the background shows through the track when off;
    // the QColor constructor taking a QRgb would drop it.
    p.setBrush(m_value ? m_activeColor : QColor::fromRgba(0x28787880));
    p.drawRoundedRect(track, kSwitchHeight / 2, kSwitchHeight / 2);
    const qreal inset = 2 * kSwitchScale;
    const qreal knob = kSwitchHeight - 2 * inset;
    // The knob is 24.8 - 3.2 = 21.6 across, so its left edge is at 1.6 when off and at 40.8 - 1.6
    // - 21.6 = 17.6 when on.
    const qreal x = m_value ? kSwitchWidth - inset - knob : inset;
    p.setBrush(QColor::fromRgba(0x26000000));
    p.drawEllipse(QRectF(x, inset + 0.8, knob, knob));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, inset, knob, knob));
}

void BrennSwitch::mouseReleaseEvent(QMouseEvent* event) {
    // Accepted whatever the button, so the release does not travel up to the entry, whose own
    // handler would report the same click again.
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onToggle)
        m_onToggle(!m_value);
}

BrennSwitchListTile::BrennSwitchListTile(const QString& title, const QString& subtitle, bool value,
                                         std::function<void(bool)> onChanged,
                                         ListTileControlAffinity controlAffinity, QWidget* parent)
    : QWidget(parent),
      m_title(new QLabel(title)),
      m_subtitle(new QLabel(subtitle)),
      m_switch(new BrennSwitch),
      m_affinity(controlAffinity),
      m_onChanged(std::move(onChanged)),
      m_accessible(makeAccessibleButton(
          this, title.trimmed(), [this] { changed(!this->value()); }, QAccessible::CheckBox)) {
    m_accessible->setChecked([this] { return this->value(); });
    setAccessibleDescription(subtitle);
    m_title->setObjectName(QStringLiteral("switchTileTitle"));
    m_subtitle->setObjectName(QStringLiteral("switchTileSubtitle"));
    m_subtitle->setWordWrap(true);
    m_switch->setObjectName(QStringLiteral("switchTileSwitch"));
    m_switch->setValue(value);
    m_switch->setOnToggle([this](bool v) { changed(v); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    // The labels and the switch were made without a parent; they become children of this entry
    // through this layout.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    // Leading puts the switch first; trailing and platform put it last.
    if (controlAffinity == ListTileControlAffinity::leading) {
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
        row->addLayout(texts, 1);
    } else {
        row->addLayout(texts, 1);
        row->addWidget(m_switch, 0, Qt::AlignVCenter);
    }
}

bool BrennSwitchListTile::value() const {
    return m_switch->value();
}
void BrennSwitchListTile::setValue(bool value) {
    if (value == m_switch->value()) return;
    // The switch goes first: the checked-state callback reads value(), which must already be the
    // new one when the change is announced.
    m_switch->setValue(value);
    m_accessible->notifyCheckedChanged();
}
void BrennSwitchListTile::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title.trimmed());
}
void BrennSwitchListTile::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    setAccessibleDescription(subtitle);
}
void BrennSwitchListTile::setSelectedColor(QColor color) {
    m_switch->setActiveColor(color);
}

// Stores nothing. With the value false, a tap passes true here while value() stays false; a second
// tap before the owner calls setValue(true) passes true again.
void BrennSwitchListTile::changed(bool value) {
    if (m_onChanged) m_onChanged(value);
}

void BrennSwitchListTile::paintEvent(QPaintEvent*) {
    // Over the background the owner has filled in.
    if (!showsFocus(this)) return;
    QPainter p(this);
    paintFocusOutline(p, rect(), 4);
}

void BrennSwitchListTile::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) changed(!value());
}

}  // namespace pellomar
