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

QLabel* makeIconLabel(char16_t codePoint, int pixelSize, QWidget* parent) {
    loadApplicationFonts();
    auto* label = new QLabel(brennIconText(codePoint), parent);
    QFont font(QString::fromLatin1(kBrennIconFamily));
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setFixedSize(pixelSize + 4, pixelSize + 4);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setIconColor(QLabel* icon, const QColor& color) {
    QPalette p = icon->palette();
    p.setColor(QPalette::WindowText, color);
    icon->setPalette(p);
}

SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent) {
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
    makeAccessibleButton(this, QString(), [this] {
        if (m_onTap) m_onTap();
    });
}

void SettingEntry::setTexts(const QString& title, const QString& subtitle) {
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    setAccessibleName(title.trimmed());
    setAccessibleDescription(subtitle);
}

void SettingEntry::setSubtitleColor(const QColor& color) {
    m_subtitleColor = color;
    setIconColor(m_subtitle, color);
}

void SettingEntry::applyTheme(const Theme& theme) {
    setIconColor(m_icon, theme.primaryColor);
    setIconColor(m_chevron, theme.primaryColor);
    setIconColor(m_title, theme.listTextColor);
    update();
}

void SettingEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().listTileColor);
    if (showsFocus(this)) paintFocusOutline(p, rect(), 4);
}

// Taps are the entry's own (not the start of a window drag).
void SettingEntry::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void SettingEntry::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

SettingsTitleBar::SettingsTitleBar(std::function<void()> onBack, QWidget* parent)
    : QWidget(parent),
      m_back(makeIconLabel(BrennIcon::arrowBack, 22)),
      m_title(new QLabel),
      m_onBack(std::move(onBack)) {
    setObjectName(QStringLiteral("settingsTitleBar"));
    m_back->setObjectName(QStringLiteral("settingsBack"));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->installEventFilter(this);
    makeAccessibleButton(m_back, QStringLiteral("返回"), [this] {
        if (m_onBack) m_onBack();
    });
    m_back->setToolTip(QStringLiteral("返回"));
    m_title->setObjectName(QStringLiteral("settingsTitle"));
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

void SettingsTitleBar::setTitle(const QString& title) {
    m_title->setText(title);
}

void SettingsTitleBar::setTrailing(QWidget* widget, int spaceAfter) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    delete row->takeAt(row->count() - 1);
    const QMargins m = row->contentsMargins();
    row->setContentsMargins(m.left(), m.top(), 0, m.bottom());
    row->addWidget(widget);
    row->addSpacing(spaceAfter);
}

void SettingsTitleBar::applyTheme(const Theme& theme) {
    setIconColor(m_title, theme.titleBarText);
    setIconColor(m_back, theme.titleBarIconColor);
    update();
}

void SettingsTitleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().titleBarBackground);
    // Around the back glyph, which leaves no room inside itself.
    if (showsFocus(m_back)) paintFocusOutline(p, QRectF(m_back->geometry()).adjusted(-4, -4, 4, 4), 6);
}

bool SettingsTitleBar::eventFilter(QObject* watched, QEvent* event) {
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
