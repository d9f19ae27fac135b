/*
 * Builds the light and dark themes from the settings and applies the chosen one to the whole
 * application. ThemeController holds the shared state: attach() captures the toolkit's own font
 * and palette, subscribes to the settings bloc and runs the first rebuild(). Later changes of the
 * settings or of the system's look come back through rebuild(), which picks a theme, fades the
 * visible windows, sets locale, palette and font, and then emits themeChanged(). The captures have
 * to come before the first application, since afterwards the toolkit reports the values set here.
 */
#include "ui/theme/theme.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>
#include <optional>

#include "ui/l10n/app_localizations.h"
#include "ui/l10n/toolkit_translations.h"

namespace pellomar {

// The width of one physical pixel in logical units: 0.5 at a device pixel ratio of 2. Without a
// screen, or with a ratio that is not positive, it is 1.
double px1() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return ratio > 0 ? 1.0 / ratio : 1.0;
}

// To be called before the card is painted, as the shadow lies mostly under it. Painter state is
// restored for the caller.
void paintCardShadow(QPainter& painter, const QRectF& card, const Theme& theme, qreal radius) {
    QColor shadow = theme.primaryColor;
    shadow.setAlphaF(0.1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    // For a card from (0, 0) to (100, 50) the shadow spans (-1, 1) to (101, 52.5): one unit out at
    // the sides, two and a half below and nothing above. cardShadowMargins() has to leave room for
    // this.
    painter.drawRoundedRect(card.translated(0, 1.5).adjusted(-1, -0.5, 1, 1), radius + 1, radius + 1);
    painter.restore();
}

QMargins cardShadowMargins() {
    // One unit to the sides, two and a half below (whole pixels, with the
    // antialiased edge).
    return {2, 0, 2, 3};
}

PageTransitionKind platformPageTransition() {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return PageTransitionKind::slide;
#else
    return PageTransitionKind::fade;
#endif
}

namespace {
// Empty until the first capture, which tells "not captured yet" from a real font.
std::optional<QFont>& capturedDefaultFont() {
    static std::optional<QFont> font;
    return font;
}
}  // namespace

// Only the first call with a GUI application running has an effect. A later capture would pick up
// the font applyToApplication() has set, and the way back to the default would be lost.
void captureToolkitDefaultFont() {
    if (!capturedDefaultFont() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        capturedDefaultFont() = QGuiApplication::font();
}

// Without a GUI application nothing is captured and a default-constructed QFont is returned.
QFont toolkitDefaultFont() {
    captureToolkitDefaultFont();
    return capturedDefaultFont().value_or(QFont());
}

// Gives the list for QFont::setFamilies(), where later entries serve characters the first lacks.
// The empty name and the "local" name both mean the toolkit's default family.
QStringList fontFamiliesFor(const QString& fontFamily) {
    if (fontFamily.isEmpty() || fontFamily == QLatin1String(kLocalFontFamily))
        return {toolkitDefaultFont().family()};
    // Chinese text falls back to the CJK font the install step provides.
    return {fontFamily, QStringLiteral("WenQuanYi Micro Hei")};
}

namespace {
// Turns the "local" name into an empty family, the form a Theme carries; fontFamiliesFor() turns
// it back into a real family when the font is applied.
QString themeFontFamily(const AppConfigState& state) {
    return state.fontFamily == QLatin1String(kLocalFontFamily) ? QString() : state.fontFamily;
}
}  // namespace

namespace {

// The values both themes share. It is handed only the shared part of the
// theme: the mode and the colours that differ are the builders' own.
void setValuesOfBothThemes(ThemeSharedValues& t, const AppConfigState& state) {
    t.fontFamily = themeFontFamily(state);
    t.dividerThickness = px1();
    t.dividerSpace = px1();
    t.tabBarDivider = false;
    t.pageTransition = platformPageTransition();
    // Interaction views
    t.interactCategorySelected = QColor::fromRgba(0xFFA5D6A7);
    t.interactCategoryUnselected = QColor::fromRgba(0xFFEEEEEE);
    t.interactCategoryText = QColor::fromRgba(0xFF000000);
    t.interactHeaderSelected = QColor::fromRgba(0xFF4CAF50);
    t.interactHeaderUnselected = QColor::fromRgba(0xFF9E9E9E);
    t.interactHeaderText = QColor::fromRgba(0xFF000000);
    t.interactBackButton = QColor::fromRgba(0xFF2196F3);
    t.interactBackButtonText = QColor::fromRgba(0xFFFFFFFF);
    // An alpha out of 255, so about a tenth.
    t.interactCellTintAlpha = 26;
    // Heartbeat view
    t.heartFilterSelected = QColor::fromRgba(0x664CAF50);
    t.heartFilterNormal = QColor::fromRgba(0x339E9E9E);
    t.heartStatusLineText = QColor::fromRgba(0xFF4CAF50);
    t.heartTimelineSuccess = QColor::fromRgba(0xFF4CAF50);
    t.heartTimelineFailure = QColor::fromRgba(0xFFF44336);
    t.heartTimelineSilence = QColor::fromRgba(0x59FF9800);
    // Record lists
    t.recordMatchText = QColor::fromRgba(0xFFF44336);
    t.searchArrowColor = QColor::fromRgba(0xFF4CAF50);
    t.toastText = QColor::fromRgba(0xFFFFFFFF);
}

}  // namespace

Theme buildLightTheme(const AppConfigState& state) {
    Theme t;
    setValuesOfBothThemes(t, state);
    t.dark = false;
    t.barBackground = QColor(Qt::white);
    // Set before the secondary and toast colours, which copy it.
    t.primaryColor = themeColorPrimary(state.themeColor);
    t.secondaryColor = t.primaryColor;
    t.pageBackground = QColor::fromRgba(0xFFF3F4F6);
    t.listTileColor = QColor::fromRgba(0xFFFFFFFF);
    t.listTextColor = QColor::fromRgba(0xFF000000);  // the toolkit's default text colour
    t.dividerColor = QColor::fromRgba(0xFFDEE0E2);
    t.titleBarBackground = QColor::fromRgba(0xFFFFFFFF);
    t.titleBarText = QColor::fromRgba(0xFF000000);
    t.titleBarIconColor = QColor::fromRgba(0xFF000000);
    t.chipHorizontalPadding = 10;
    t.tabBarRipple = false;
    t.bottomBarBackground = QColor::fromRgba(0xFFFFFFFF);

    // Heartbeat view
    t.heartCardColor = QColor::fromRgba(0xFFFFFFFF);
    t.heartDetailText = QColor::fromRgba(0xFF000000);
    t.heartRowSelected = QColor::fromRgba(0x334CAF50);
    t.heartTimelineAxis = QColor::fromRgba(0xFFBDBDBD);
    t.heartTimelineLabel = QColor::fromRgba(0xFF616161);

    // Session cards
    t.classTimeBarBackground = QColor::fromRgba(0xFFE3E6EA);
    t.classTimeBarMarkRim = QColor::fromRgba(0x8C000000);
    t.classTimeBarLabel = QColor::fromRgba(0xFF616161);
    // A cool grey under the list text: darker than the white cards and the
    // page.
    t.overlaySurfaceColor = QColor::fromRgba(0xFFDCE2EA);

    // Session diagnosis: dark enough for small text on the white cards.
    t.findingAlert = QColor::fromRgba(0xFFD32F2F);
    t.findingWarning = QColor::fromRgba(0xFFB45309);
    t.findingNote = QColor::fromRgba(0xFF546E7A);
    t.diagnosisLineText = QColor::fromRgba(0xFF616161);
    t.folderTagBackground = QColor::fromRgba(0xFFE6EAF0);
    t.folderTagText = QColor::fromRgba(0xFF37474F);

    // Record lists
    t.recordLineText = QColor::fromRgba(0xFF2F3032);
    t.searchFieldFill = QColor::fromRgba(0xFFF1F2F3);
    t.searchHintText = QColor::fromRgba(0xFF9E9E9E);
    t.toastBackground = t.primaryColor;
    return t;
}

Theme buildDarkTheme(const AppConfigState& state) {
    Theme t;
    setValuesOfBothThemes(t, state);
    t.dark = true;
    t.barBackground = QColor::fromRgba(0xFF2C3036);
    // The theme colour only tints the light theme.
    t.primaryColor = QColor::fromRgba(0xFF4699FB);
    t.secondaryColor = t.primaryColor;
    t.pageBackground = QColor::fromRgba(0xFF010201);
    t.listTileColor = QColor::fromRgba(0xFF181818);
    t.listTextColor = QColor::fromRgba(0xFFD6D6D6);
    t.dividerColor = QColor::fromRgba(0xFF2F2F2F);
    t.titleBarBackground = QColor::fromRgba(0xFF181818);
    t.titleBarText = QColor::fromRgba(0xFFCCCCCC);
    t.titleBarIconColor = QColor::fromRgba(0xFFCCCCCC);
    t.chipHorizontalPadding = -1;
    t.tabBarRipple = true;
    t.floatingButtonBackground = QColor::fromRgba(0xFF4699FB);
    t.floatingButtonForeground = QColor::fromRgba(0xFFFFFFFF);
    t.bottomBarBackground = QColor::fromRgba(0xFF181818);
    t.bottomBarSelected = QColor::fromRgba(0xFF4699FB);

    // Heartbeat view
    t.heartCardColor = QColor::fromRgba(0xFF181818);
    // Black would be unreadable on the dark page: the list text colour.
    t.heartDetailText = QColor::fromRgba(0xFFD6D6D6);
    t.heartRowSelected = QColor::fromRgba(0x4D4CAF50);
    t.heartTimelineAxis = QColor::fromRgba(0xFF4A4E55);
    t.heartTimelineLabel = QColor::fromRgba(0xFFA8A8A8);

    // Session cards
    t.classTimeBarBackground = QColor::fromRgba(0xFF33373D);
    t.classTimeBarMarkRim = QColor::fromRgba(0xB3FFFFFF);
    t.classTimeBarLabel = QColor::fromRgba(0xFFA8A8A8);
    // Lighter than the cards, as a raised surface is in the dark.
    t.overlaySurfaceColor = QColor::fromRgba(0xFF353A42);

    // Session diagnosis: light enough for small text on the dark cards.
    t.findingAlert = QColor::fromRgba(0xFFFF6B6B);
    t.findingWarning = QColor::fromRgba(0xFFFFB74D);
    t.findingNote = QColor::fromRgba(0xFF90A4AE);
    t.diagnosisLineText = QColor::fromRgba(0xFFA8A8A8);
    t.folderTagBackground = QColor::fromRgba(0xFF2E333A);
    t.folderTagText = QColor::fromRgba(0xFFB0BEC5);

    // Record lists
    t.recordLineText = t.listTextColor;
    t.searchFieldFill = QColor::fromRgba(0xFF2C3036);
    t.searchHintText = QColor::fromRgba(0xFF8A8A8A);
    t.toastBackground = t.primaryColor;
    return t;
}

// Maps the theme onto the palette roles of standard widgets. setColor() without a colour group
// covers active, inactive and disabled alike, so disabled widgets get the same colours.
QPalette Theme::palette() const {
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::Base, listTileColor);
    p.setColor(QPalette::AlternateBase, pageBackground);
    p.setColor(QPalette::Button, listTileColor);
    p.setColor(QPalette::WindowText, listTextColor);
    p.setColor(QPalette::Text, listTextColor);
    p.setColor(QPalette::ButtonText, listTextColor);
    p.setColor(QPalette::Highlight, primaryColor);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, primaryColor);
    p.setColor(QPalette::Mid, dividerColor);
    // The same greys as searchHintText in each theme. This QColor constructor ignores the alpha
    // byte and gives an opaque colour, unlike fromRgba().
    p.setColor(QPalette::PlaceholderText, dark ? QColor(0xFF8A8A8A) : QColor(0xFF9E9E9E));
    return p;
}

// ---- ThemeController ----

ThemeController& ThemeController::instance() {
    static ThemeController* controller = new ThemeController;  // lives to the end of the process
    return *controller;
}

// Builds from the default settings, so there is a usable light theme before a bloc is attached.
ThemeController::ThemeController() {
    m_light = buildLightTheme(m_settings);
    m_dark = buildDarkTheme(m_settings);
    m_theme = m_light;
    // The default probe compares lightness: a window colour of 40 under text of 220 counts as
    // dark, the reverse as light, and equal values as light.
    m_systemDark = [this] {
        const QColor window = m_systemPalette.color(QPalette::Window);
        const QColor text = m_systemPalette.color(QPalette::WindowText);
        return window.lightness() < text.lightness();
    };
}

void ThemeController::attach(AppConfigBloc& bloc) {
    // Drops an earlier bloc's subscription, so attaching again does not leave two sources driving
    // rebuild().
    detach();
    // Before our first change of the application font: "local" returns to it.
    captureToolkitDefaultFont();
    // Done once, and before the rebuild below replaces the application's palette with the theme's.
    // The event filter is installed in the same step so that attaching again does not repeat it.
    if (!m_paletteCaptured && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_systemPalette = QGuiApplication::palette();
        m_paletteCaptured = true;
        QCoreApplication::instance()->installEventFilter(this);
    }
    m_systemIsDark = m_systemDark ? m_systemDark() : false;
    m_bloc = &bloc;
    m_subscription = bloc.subscribe([this] { rebuild(true); });
    // No fade here: this is the first application of the bloc's settings, not a change the user
    // made.
    rebuild(false);
}

// The last settings and theme stay in force; only the link to the bloc ends.
void ThemeController::detach() {
    m_subscription.reset();
    m_bloc = nullptr;
}

// Takes effect at once if the new probe answers differently from the stored value. An empty probe
// counts as a light system.
void ThemeController::setSystemDarkProbe(std::function<bool()> probe) {
    m_systemDark = std::move(probe);
    refreshSystemScheme();
}

void ThemeController::refreshSystemScheme() {
    const bool dark = m_systemDark ? m_systemDark() : false;
    // Nothing is rebuilt or signalled when the answer is unchanged. Without a bloc the answer is
    // only stored, and attach() asks again.
    if (dark == m_systemIsDark) return;
    m_systemIsDark = dark;
    if (m_bloc) rebuild(true);
}

bool ThemeController::eventFilter(QObject* watched, QEvent* event) {
    // The platform announces a new system look with ThemeChange.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ThemeChange && !m_applying)
        refreshSystemScheme();
    // The event is only observed here and goes on to its receiver. A filter on the application
    // object sees the events of other objects too, hence the check of watched above.
    return QObject::eventFilter(watched, event);
}

// Brings everything in line with the current settings. The order matters: windows are pictured
// while they still have the old look, and listeners are told last, when theme, locale, palette and
// font are in place.
void ThemeController::rebuild(bool animate) {
    if (m_bloc) m_settings = m_bloc->state();
    m_light = buildLightTheme(m_settings);
    m_dark = buildDarkTheme(m_settings);
    const bool dark = m_settings.themeMode == ThemeModeSetting::dark ||
                      (m_settings.themeMode == ThemeModeSetting::system && m_systemIsDark);
    // A reference into the two themes just built; m_theme still holds the old look, which the
    // comparison below needs.
    const Theme& next = dark ? m_dark : m_light;
    // A change of language alone, for example, passes without a fade but is still applied and
    // signalled.
    const bool lookChanged = next.dark != m_theme.dark || next.primaryColor != m_theme.primaryColor ||
                             next.fontFamily != m_theme.fontFamily;
    if (animate && lookChanged && m_crossFadeMs > 0 &&
        qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Popups and tooltips are left out, as are hidden windows, which have no visible change to
        // soften.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isWindow() && w->windowType() != Qt::Popup &&
                w->windowType() != Qt::ToolTip)
                crossFade(w);
    }
    m_theme = next;
    AppLocalizations::setLocale(languageLocale(m_settings.language));
    // The toolkit's standard texts follow the application's tables.
    ToolkitTranslations::apply(languageLocale(m_settings.language));
    applyToApplication();
    emit themeChanged();
}

void ThemeController::applyToApplication() {
    // Palette and font here belong to QApplication, so without one the theme is still computed and
    // signalled, just not applied.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Setting palette and font can send events back through eventFilter(). The flag keeps a
    // ThemeChange arriving meanwhile from starting another refresh.
    m_applying = true;
    QApplication::setPalette(m_theme.palette());
    // Only the family follows the settings; "local" (an empty family here)
    // brings back the toolkit's default one.
    QFont font = QApplication::font();
    // Starting from the current application font keeps its size and weight.
    font.setFamilies(fontFamiliesFor(m_theme.fontFamily));
    QApplication::setFont(font);
    m_applying = false;
}

// Lays a picture of the old look over the window and fades it out while the new look is painted
// beneath. A duration of zero or less, or an empty window, means no cover.
void ThemeController::crossFade(QWidget* window) {
    if (!window || m_crossFadeMs <= 0 || window->size().isEmpty()) return;
    auto* cover = new QLabel(window);
    cover->setObjectName(QStringLiteral("themeCrossFade"));
    // Clicks reach the real widgets during the fade.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Grabbed while the cover is still hidden, so it does not appear in its own picture.
    cover->setPixmap(window->grab());
    cover->setGeometry(window->rect());
    cover->show();
    cover->raise();
    // The effect belongs to the cover once set on it, and the animation is its child. Deleting the
    // cover at the end frees both, and so does closing down the window that owns it.
    auto* effect = new QGraphicsOpacityEffect(cover);
    effect->setOpacity(1.0);
    cover->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", cover);
    fade->setDuration(m_crossFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
    fade->start();
}

}  // namespace pellomar
