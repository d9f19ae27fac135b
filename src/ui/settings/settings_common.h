#pragma once

// Pieces the settings pages share: the text table of the settings' language,
// a tappable entry with icon, title, subtitle and chevron, a divider, a
// themed title bar and an icon label.

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

#include "app/settings/app_config.h"
#include "ui/l10n/app_localizations.h"
#include "ui/theme/theme.h"

namespace pellomar {

// The table of the language the settings hold (pages follow the settings
// directly, whatever order listeners run in).
const AppLocalizations& settingsTexts(const AppConfigState& state);

// A BrennIcon glyph as a label.
QLabel* makeIconLabel(char16_t codePoint, int pixelSize, QWidget* parent = nullptr);
void setIconColor(QLabel* icon, const QColor& color);

// A horizontal divider one physical pixel thick, in the theme's colour.
class SettingsDivider : public QWidget {
    Q_OBJECT

  public:
    explicit SettingsDivider(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A list entry: leading icon, title (16 px), subtitle (12 px), trailing
// chevron; both icons in the primary colour. A tap runs the action, and so do
// Space / Enter / Return once Tab has reached it (outlined then). Screen
// readers see a button named by the title, described by the subtitle.
class SettingEntry : public QWidget {
    Q_OBJECT

  public:
    SettingEntry(char16_t icon, std::function<void()> onTap, QWidget* parent = nullptr);
    void setTexts(const QString& title, const QString& subtitle);
    void setSubtitleColor(const QColor& color);
    void applyTheme(const Theme& theme);
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_chevron;
    QColor m_subtitleColor;
    std::function<void()> m_onTap;
};

// The pages' title bar: back button on the left, centred bold 16 px title,
// colours of the theme's title bar. The back glyph is a button named "返回"
// (tooltip too) that Tab reaches and Space / Enter / Return press.
class SettingsTitleBar : public QWidget {
    Q_OBJECT

  public:
    SettingsTitleBar(std::function<void()> onBack, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // Puts `widget` at the right end, followed by `spaceAfter` units, in
    // place of the space that balances the back control.
    void setTrailing(QWidget* widget, int spaceAfter);
    void applyTheme(const Theme& theme);
    QLabel* titleLabel() const { return m_title; }
    QLabel* backButton() const { return m_back; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* m_back;
    QLabel* m_title;
    std::function<void()> m_onBack;
};

}  // namespace pellomar
