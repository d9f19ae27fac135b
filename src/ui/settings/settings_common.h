#pragma once

// Pieces the settings pages share: the text table of the settings' language,
// a tappable entry with icon, title, subtitle and chevron and a divider.

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

#include "app/settings/app_config.h"
#include "ui/components/icon_label.h"
#include "ui/components/page_title_bar.h"
#include "ui/l10n/app_localizations.h"
#include "ui/theme/theme.h"

namespace pellomar {

// The table of the language the settings hold (pages follow the settings
// directly, whatever order listeners run in).
const AppLocalizations& settingsTexts(const AppConfigState& state);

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

}  // namespace pellomar
