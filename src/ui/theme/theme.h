#pragma once

// The light and dark themes built from the appearance settings, and the
// controller that keeps the one in force (following the system's colour
// scheme for the mode `system`) and the text table in step with them.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/settings/app_config.h"

class QPainter;
class QRectF;
class QWidget;

namespace pellomar {

enum class PageTransitionKind { fade, slide };

// The values both themes give the same. One function sets them for both
// builders and is handed only this part of a theme, so it can neither set nor
// read what tells the themes apart: the mode (`dark`), whose copy in the light
// theme would keep the window dark, the backgrounds, and the primary colour
// with the values made from it.
struct ThemeSharedValues {
    // Empty for "local": the toolkit's default font stays.
    QString fontFamily;
    qreal dividerThickness = 1;  // one physical pixel
    qreal dividerSpace = 1;      // one physical pixel of space with it
    bool tabBarDivider = false;
    PageTransitionKind pageTransition = PageTransitionKind::fade;

    // Interaction views
    // Category buttons of the interaction list (green and grey, shade 200).
    QColor interactCategorySelected;
    QColor interactCategoryUnselected;
    QColor interactCategoryText;
    // Event-name buttons of the interaction detail's header.
    QColor interactHeaderSelected;
    QColor interactHeaderUnselected;
    QColor interactHeaderText;
    // "返回" of the interaction detail.
    QColor interactBackButton;
    QColor interactBackButtonText;
    // Alpha of an event cell's tint of its category colour (opacity 0.1).
    int interactCellTintAlpha = 26;

    // Heartbeat view
    QColor heartFilterSelected;  // the selected filter: 0x664CAF50
    QColor heartFilterNormal;    // the other filters: 0x339E9E9E
    QColor heartStatusLineText;  // the status lines: 0xFF4CAF50
    // The timeline strip over the list.
    QColor heartTimelineSuccess;  // a successful report: 0xFF4CAF50
    QColor heartTimelineFailure;  // a failed report: 0xFFF44336
    QColor heartTimelineSilence;  // the band over a silence: translucent orange

    // Record lists (IRC, folder details, device lines) and their search
    QColor recordMatchText;   // occurrences of the search text: 0xFFF44336
    QColor searchArrowColor;  // the match arrows: 0xFF4CAF50
    QColor toastText;         // "复制成功": white

    bool operator==(const ThemeSharedValues&) const = default;
};

// Named values screens use instead of fixed colours.
struct Theme : ThemeSharedValues {
    bool dark = false;
    QColor primaryColor;
    QColor secondaryColor;
    QColor pageBackground;
    QColor listTileColor;
    QColor listTextColor;
    QColor dividerColor;
    // The rail, the panels' top bar and their drag strips: 0xFF2C3036 in the
    // dark theme, white in the light one.
    QColor barBackground;
    QColor titleBarBackground;
    QColor titleBarText;
    QColor titleBarIconColor;
    int titleBarFontPixelSize = 16;
    bool titleBarBold = true;
    bool titleBarShadow = false;
    // Inner space of chips left and right; negative: the toolkit's default.
    qreal chipHorizontalPadding = -1;
    bool tabBarRipple = true;
    QColor floatingButtonBackground;  // invalid: the toolkit's default
    QColor floatingButtonForeground;
    QColor bottomBarBackground;
    QColor bottomBarSelected;  // invalid: the toolkit's default

    // Heartbeat view
    QColor heartCardColor;      // the heartbeat card
    QColor heartDetailText;     // the detail lines: black, the list text colour when dark
    QColor heartRowSelected;    // behind the selected rows of the list
    QColor heartTimelineAxis;   // the line the reports sit on
    QColor heartTimelineLabel;  // the times at its ends, the silence summary

    // Session cards: the bar of the class time (interaction marks carry
    // their kind's colour).
    QColor classTimeBarBackground;
    QColor classTimeBarMarkRim;  // a thin edge that keeps yellow and black marks visible
    QColor classTimeBarLabel;    // start and end times beside the bar
    // The export display over the session list: a surface of its own,
    // clearly apart from the cards (listTileColor) it lies on.
    QColor overlaySurfaceColor;

    // Session diagnosis: the severities of findings (marks on the diagnosis
    // page; the card's line takes the alert colour when an alert is among
    // them), the card's line otherwise, and the folder tags of the session's
    // timeline.
    QColor findingAlert;
    QColor findingWarning;
    QColor findingNote;
    QColor diagnosisLineText;
    QColor folderTagBackground;
    QColor folderTagText;

    // Record lists
    QColor recordLineText;   // 0xFF2F3032 light, the list text colour dark
    QColor searchFieldFill;  // 0xFFF1F2F3 light
    QColor searchHintText;   // the field's hint, grey
    QColor toastBackground;  // "复制成功": the primary colour

    // Two themes are not compared as wholes: the comparison of the shared
    // part alone would find the light and the dark theme equal.
    bool operator==(const Theme&) const = delete;

    // The same values as a palette for the plain widgets.
    QPalette palette() const;
};

// The cards' light shadow: the primary colour at 10 %, a little wider than
// the card and reaching below it. Painted first, under a card whose corners
// have the radius `radius`.
void paintCardShadow(QPainter& painter, const QRectF& card, const Theme& theme, qreal radius = 4);
// The room the shadow takes beyond the card on each side, for a widget that
// paints a card and its shadow within its own rectangle.
QMargins cardShadowMargins();

// One physical pixel in device-independent units: 1 / the screen's device
// pixel ratio (1 without a screen).
double px1();

// The toolkit's default font as the application had it before the settings
// changed it (taken when the theme controller is first attached, or now).
void captureToolkitDefaultFont();
QFont toolkitDefaultFont();
// The families that draw a font setting: the toolkit's default family for
// "local" (or an empty name), else the family with the CJK fallback.
QStringList fontFamiliesFor(const QString& fontFamily);

// The page transition of this platform: fade on the desktop, slide on mobile.
PageTransitionKind platformPageTransition();

Theme buildLightTheme(const AppConfigState& state);
Theme buildDarkTheme(const AppConfigState& state);

// The theme in force for the whole window.
class ThemeController : public QObject {
    Q_OBJECT

  public:
    static ThemeController& instance();

    // Follows the settings from now on (replacing an earlier holder) and
    // applies the current ones at once.
    void attach(AppConfigBloc& bloc);
    void detach();

    const Theme& theme() const { return m_theme; }
    bool isDark() const { return m_theme.dark; }
    const AppConfigState& settings() const { return m_settings; }
    // Both themes as last built.
    const Theme& lightTheme() const { return m_light; }
    const Theme& darkTheme() const { return m_dark; }

    // Whether the system is in dark mode (used for the mode `system`). Qt 6.4
    // has no public colour-scheme query, so the default probe reads the
    // palette the platform gave the application before ours replaced it.
    // Tests and platform hooks may put in their own.
    void setSystemDarkProbe(std::function<bool()> probe);
    // Asks the probe again (on a system theme change) and applies the result.
    void refreshSystemScheme();

    // Whether a change of theme cross-fades the visible windows, and over how
    // long (200 ms; 0 switches at once).
    void setCrossFadeDurationMs(int ms) { m_crossFadeMs = ms; }
    int crossFadeDurationMs() const { return m_crossFadeMs; }
    // Grabs the window's current look and fades it out over the new one.
    void crossFade(QWidget* window);

    static double px1() { return pellomar::px1(); }

  signals:
    void themeChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ThemeController();
    void rebuild(bool animate);
    void applyToApplication();

    AppConfigBloc* m_bloc = nullptr;
    Observable::Subscription m_subscription;
    AppConfigState m_settings;
    Theme m_light;
    Theme m_dark;
    Theme m_theme;
    std::function<bool()> m_systemDark;
    bool m_systemIsDark = false;
    bool m_paletteCaptured = false;
    QPalette m_systemPalette;
    int m_crossFadeMs = 200;
    bool m_applying = false;
};

}  // namespace pellomar
