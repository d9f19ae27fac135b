/*
 * Supplies what the settings pages share: the text lookup for a config state, a thin divider and a
 * tappable entry. An entry's owner hands it texts, subtitle colour and theme, while painting reads
 * the current theme directly. Mouse taps and the accessible button action both end in the same
 * m_onTap callback.
 */
#include "ui/settings/settings_common.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/components/accessible_control.h"
#include "ui/theme/fonts.h"

namespace pellomar {

const AppLocalizations& settingsTexts(const AppConfigState& state) {
    return AppLocalizations::of(languageLocale(state.language));
}

SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent) {
    // Widget heights are whole numbers, so the height is rounded up: if px1() were 0.75, 1.5 would
    // become 2, where a bare cast would give 1.
    setFixedHeight(static_cast<int>(std::ceil(2 * px1())));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsDivider::paintEvent(QPaintEvent*) {
    const Theme& theme = ThemeController::instance().theme();
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), theme.dividerThickness), theme.dividerColor);
}

SettingEntry::SettingEntry(char16_t icon, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent),
      m_icon(makeIconLabel(icon, 22)),
      m_title(new QLabel),
      m_subtitle(new QLabel),
      m_chevron(makeIconLabel(BrennIcon::chevronRight, 20)),
      m_onTap(std::move(onTap)) {
    m_title->setObjectName(QStringLiteral("entryTitle"));
    m_subtitle->setObjectName(QStringLiteral("entrySubtitle"));
    QFont titleFont;  // sizes only: the family follows the window
    titleFont.setPixelSize(16);
    m_title->setFont(titleFont);
    QFont subFont;  // sizes only: the family follows the window
    subFont.setPixelSize(12);
    m_subtitle->setFont(subFont);
    // The labels start without a parent; the entry becomes their parent once this layout joins the
    // row layout installed on it.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(16);
    row->addWidget(m_icon);
    row->addLayout(texts, 1);
    row->addWidget(m_chevron);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    // The name is empty here because setTexts() supplies it later.
    makeAccessibleButton(this, QString(), [this] {
        if (m_onTap) m_onTap();
    });
}

void SettingEntry::setTexts(const QString& title, const QString& subtitle) {
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    // Padding spaces in a title are shown but kept out of the accessible name: " Font " is
    // announced as "Font".
    setAccessibleName(title.trimmed());
    setAccessibleDescription(subtitle);
}

void SettingEntry::setSubtitleColor(const QColor& color) {
    m_subtitleColor = color;
    setIconColor(m_subtitle, color);
}

// Leaves the subtitle alone, so the colour given to setSubtitleColor() survives until the owner
// sets another.
void SettingEntry::applyTheme(const Theme& theme) {
    setIconColor(m_icon, theme.primaryColor);
    setIconColor(m_chevron, theme.primaryColor);
    setIconColor(m_title, theme.listTextColor);
    update();
}

void SettingEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().listTileColor);
    // Drawn after the fill, which would otherwise cover it.
    if (showsFocus(this)) paintFocusOutline(p, rect(), 4);
}

// Taps are the entry's own (not the start of a window drag).
void SettingEntry::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void SettingEntry::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Sliding off the entry before letting go cancels the tap, and other buttons do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

}  // namespace pellomar
