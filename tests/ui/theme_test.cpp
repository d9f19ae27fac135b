// The two themes, the controller that follows the settings and the system,
// and the two text tables.

#include "ui/theme/theme.h"

#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "ui/l10n/app_localizations.h"
#include "ui/l10n/toolkit_translations.h"

using namespace pellomar;

namespace {

// The mode tells the themes apart, so it is no shared value: the function
// that sets the values both themes share cannot set it (a light theme marked
// dark keeps the window dark when the switch chooses light).
template <typename T>
concept HasMode = requires(T t) {
    // Satisfied only when a type lets its `dark` member be named, so a type without one gives
    // false instead of a compile error.
    t.dark;
};
// Checked when the test is compiled. sharedValuesAgreeModeDiffers compares the shared part of a
// light and a dark theme for equality, which could not hold if `dark` were part of it.
static_assert(HasMode<Theme> && !HasMode<ThemeSharedValues>);

}  // namespace

// The controller and the text tables are reached through static functions and outlive a test, so
// what one test sets is still there for the next unless init() or cleanup() undoes it. Qt Test
// runs those two around each test function, and around each row of one that has a _data slot. A
// new bloc per run means each starts from the default settings.
class ThemeTest : public QObject {
    Q_OBJECT

  private:
    // Outlives the controller's hold on it: detached in cleanup() first.
    std::unique_ptr<AppConfigBloc> m_bloc;

  private slots:
    void init() {
        // crossFadeCoversTheWindowThenGoes raises the duration to 200, so it is put back here for
        // whatever runs after it.
        ThemeController::instance().setCrossFadeDurationMs(0);
        // A fixed light system keeps the results independent of the scheme of the machine that
        // runs the tests. Tests that need a dark system install their own probe.
        ThemeController::instance().setSystemDarkProbe([] { return false; });
        m_bloc = std::make_unique<AppConfigBloc>();
    }
    // Also runs when a check has failed and returned early, so the tests need no detaching of
    // their own.
    void cleanup() {
        ThemeController::instance().detach();
        m_bloc.reset();
    }

    void lightThemeValues() {
        AppConfigState s;
        // Colour and font are the two settings this theme takes from the state. Neucha differs
        // from the ComicNeue that an untouched state gives in darkThemeValues, so a builder that
        // ignored the setting would fail.
        s.themeColor = ThemeColor::green;
        s.fontFamily = "Neucha";
        const Theme t = buildLightTheme(s);
        QVERIFY(!t.dark);
        QCOMPARE(t.fontFamily, QString("Neucha"));
        // rgba() packs alpha, red, green and blue from the top byte down, so the leading FF also
        // checks that the colour is opaque.
        QCOMPARE(t.primaryColor.rgba(), 0xFF4CAF50u);
        QCOMPARE(t.pageBackground.rgba(), 0xFFF3F4F6u);
        QCOMPARE(t.listTileColor.rgba(), 0xFFFFFFFFu);
        QCOMPARE(t.dividerColor.rgba(), 0xFFDEE0E2u);
        QCOMPARE(t.titleBarBackground.rgba(), 0xFFFFFFFFu);
        QCOMPARE(t.titleBarText.rgba(), 0xFF000000u);
        QCOMPARE(t.titleBarFontPixelSize, 16);
        QVERIFY(t.titleBarBold);
        QVERIFY(!t.titleBarShadow);
        QCOMPARE(t.chipHorizontalPadding, 10.0);
        QVERIFY(!t.tabBarDivider);
        QCOMPARE(t.bottomBarBackground.rgba(), 0xFFFFFFFFu);
        // Compared with px1() and not with a number, because the thickness depends on the screen's
        // pixel ratio.
        QCOMPARE(t.dividerThickness, px1());
        QCOMPARE(t.pageTransition, PageTransitionKind::fade);
    }

    void darkThemeValues() {
        AppConfigState s;
        // Red is set to show that it has no effect: the primary colour expected below is the dark
        // theme's own blue.
        s.themeColor = ThemeColor::red;
        const Theme t = buildDarkTheme(s);
        QVERIFY(t.dark);
        // No font is set in this test, so this is the default of a new state.
        QCOMPARE(t.fontFamily, QString("ComicNeue"));
        QCOMPARE(t.primaryColor.rgba(), 0xFF4699FBu);
        QCOMPARE(t.pageBackground.rgba(), 0xFF010201u);
        QCOMPARE(t.listTileColor.rgba(), 0xFF181818u);
        QCOMPARE(t.listTextColor.rgba(), 0xFFD6D6D6u);
        QCOMPARE(t.dividerColor.rgba(), 0xFF2F2F2Fu);
        QCOMPARE(t.titleBarBackground.rgba(), 0xFF181818u);
        QCOMPARE(t.titleBarText.rgba(), 0xFFCCCCCCu);
        QCOMPARE(t.titleBarIconColor.rgba(), 0xFFCCCCCCu);
        QCOMPARE(t.floatingButtonBackground.rgba(), 0xFF4699FBu);
        QCOMPARE(t.floatingButtonForeground.rgba(), 0xFFFFFFFFu);
        QCOMPARE(t.bottomBarBackground.rgba(), 0xFF181818u);
        QCOMPARE(t.bottomBarSelected.rgba(), 0xFF4699FBu);
    }

    // For every setting that feeds them, the two themes agree on the values
    // they share and differ in what tells them apart; each mode brings its
    // own builder's theme in force, back and forth as the rail's switch goes.
    void sharedValuesAgreeModeDiffers_data() {
        // Enum values travel through the table as int and are cast back in the test. QFETCH finds
        // a column by its name and needs the same type as declared here.
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("font");
        QTest::newRow("blue, ComicNeue") << int(ThemeColor::blue) << "ComicNeue";
        QTest::newRow("red, Neucha") << int(ThemeColor::red) << "Neucha";
        QTest::newRow("dark colour, local font") << int(ThemeColor::dark) << "local";
    }
    void sharedValuesAgreeModeDiffers() {
        QFETCH(int, color);
        QFETCH(QString, font);
        AppConfigBloc& bloc = *m_bloc;
        bloc.switchThemeColor(static_cast<ThemeColor>(color));
        bloc.switchFontFamily(font);
        // Both themes are built from one state before the controller is attached, so they serve as
        // independent expected values further down.
        const Theme light = buildLightTheme(bloc.state());
        const Theme dark = buildDarkTheme(bloc.state());
        // The casts narrow the comparison to the common base, leaving out members such as `dark`
        // and the page colours that must differ.
        QVERIFY(static_cast<const ThemeSharedValues&>(light) == static_cast<const ThemeSharedValues&>(dark));
        // Two colours that were never set would also compare equal, so two of the shared ones are
        // checked to hold real values.
        QVERIFY(light.interactCategorySelected.isValid() && light.toastText.isValid());
        // "local" is not a family name. The builders turn it into an empty string, which stands
        // for the toolkit's own font.
        QCOMPARE(light.fontFamily, font == QLatin1String("local") ? QString() : font);
        QVERIFY(!light.dark);
        QVERIFY(dark.dark);
        // Lightness runs from 0 to 255. With the values pinned above, 0xF3F4F6 comes to about 244
        // and 0x010201 to about 1; the text colour goes the other way, dark on light.
        QVERIFY(light.pageBackground.lightness() > dark.pageBackground.lightness());
        QVERIFY(light.listTileColor.lightness() > dark.listTileColor.lightness());
        QVERIFY(light.listTextColor.lightness() < dark.listTextColor.lightness());

        ThemeController& c = ThemeController::instance();
        c.attach(bloc);
        // Each mode comes twice, so both themes are also entered after the other has been in
        // force, and a value left behind by the earlier one would show.
        for (const ThemeModeSetting mode : {ThemeModeSetting::dark, ThemeModeSetting::light,
                                            ThemeModeSetting::dark, ThemeModeSetting::light}) {
            bloc.changeThemeMode(mode);
            const Theme& wanted = mode == ThemeModeSetting::dark ? dark : light;
            QCOMPARE(c.isDark(), wanted.dark);
            QCOMPARE(c.theme().pageBackground, wanted.pageBackground);
            QCOMPARE(c.theme().primaryColor, wanted.primaryColor);
            // The palette is checked as well as the controller's theme, since widgets that paint
            // from the palette never ask the controller.
            QCOMPARE(QApplication::palette().color(QPalette::Window), wanted.pageBackground);
        }
    }

    void px1FollowsTheScreen() {
        QVERIFY(px1() > 0);
        // One device pixel in logical units: a ratio of 2 gives 0.5, a ratio of 1 gives 1.0.
        QCOMPARE(px1(), 1.0 / QGuiApplication::primaryScreen()->devicePixelRatio());
    }

    // Theme mode and system scheme -> dark theme in force?
    void modeSelectsTheme_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("systemDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("system light") << int(ThemeModeSetting::system) << false << false;
        QTest::newRow("system dark") << int(ThemeModeSetting::system) << true << true;
        // In the last two rows the mode contradicts the system, so a controller that only listened
        // to the probe would fail them.
        QTest::newRow("light on a dark system") << int(ThemeModeSetting::light) << true << false;
        QTest::newRow("dark on a light system") << int(ThemeModeSetting::dark) << false << true;
    }
    void modeSelectsTheme() {
        QFETCH(int, mode);
        QFETCH(bool, systemDark);
        QFETCH(bool, dark);
        ThemeController& c = ThemeController::instance();
        // Set before attach(), so the row's value is in place whenever the controller first asks.
        // The lambda holds a copy and may stay installed after the test returns.
        c.setSystemDarkProbe([systemDark] { return systemDark; });
        AppConfigBloc& bloc = *m_bloc;
        c.attach(bloc);
        bloc.changeThemeMode(static_cast<ThemeModeSetting>(mode));
        QCOMPARE(c.isDark(), dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), c.theme().pageBackground);
    }

    void followsTheSystemWhileModeIsSystem() {
        ThemeController& c = ThemeController::instance();
        bool systemDark = false;
        // Captured by reference so that the test can change the system's answer under a probe that
        // is already installed.
        c.setSystemDarkProbe([&systemDark] { return systemDark; });
        AppConfigBloc& bloc = *m_bloc;
        c.attach(bloc);
        // Created after attach(), so a signal sent while attaching is not counted.
        QSignalSpy spy(&c, &ThemeController::themeChanged);
        QVERIFY(!c.isDark());
        systemDark = true;
        // Changing the local variable notifies nobody, so the test asks for the new reading
        // itself. No mode has been set up to here, so this also relies on a new bloc starting in
        // system mode.
        c.refreshSystemScheme();
        QVERIFY(c.isDark());
        QCOMPARE(spy.count(), 1);
        // The probe still reports dark at this point, so a light result shows that the explicit
        // mode wins.
        bloc.changeThemeMode(ThemeModeSetting::light);
        QVERIFY(!c.isDark());
        // The installed probe refers to a local of this function, so it is replaced before that
        // local goes away.
        c.setSystemDarkProbe([] { return false; });
    }

    void themeColourOnlyTintsTheLightTheme() {
        ThemeController& c = ThemeController::instance();
        AppConfigBloc& bloc = *m_bloc;
        c.attach(bloc);
        bloc.changeThemeMode(ThemeModeSetting::dark);
        // Chosen while dark is in force: the dark primary colour does not move, but the choice is
        // kept in the state and appears as 0xF44336 once the mode is light.
        bloc.switchThemeColor(ThemeColor::red);
        QCOMPARE(c.theme().primaryColor.rgba(), 0xFF4699FBu);
        bloc.changeThemeMode(ThemeModeSetting::light);
        QCOMPARE(c.theme().primaryColor.rgba(), 0xFFF44336u);
    }

    void localFontKeepsTheDefaultFont() {
        ThemeController& c = ThemeController::instance();
        AppConfigBloc& bloc = *m_bloc;
        c.attach(bloc);
        // Checked first so that the switch below starts from ComicNeue, a font the theme really
        // put in force.
        QCOMPARE(QApplication::font().families().value(0), QString("ComicNeue"));
        bloc.switchFontFamily("local");
        QVERIFY(c.theme().fontFamily.isEmpty());
        // Back to the family the application started with, not to the
        // ComicNeue chosen before.
        QCOMPARE(QApplication::font().families(), QStringList{toolkitDefaultFont().family()});
        // If the toolkit's default were ComicNeue itself, the comparison above would pass even
        // with nothing restored.
        QVERIFY(toolkitDefaultFont().family() != QStringLiteral("ComicNeue"));
    }

    // The text fields' context menu and other texts of the toolkit follow
    // the interface language.
    void toolkitTextsFollowTheLanguage() {
        ThemeController& c = ThemeController::instance();
        AppConfigBloc& bloc = *m_bloc;
        c.attach(bloc);
        bloc.switchLanguage(Language::zh_CN);
        QCOMPARE(ToolkitTranslations::current(), QString("zh_CN"));
        // translate() returns the source text when no installed translator knows it, so a result
        // other than "&Undo" shows that the Chinese translation is in place.
        const QString undo = QCoreApplication::translate("QLineEdit", "&Undo");
        QVERIFY2(undo != QStringLiteral("&Undo"), qPrintable(undo));
        QVERIFY(undo.contains(QChar(0x64A4)));  // 撤
        bloc.switchLanguage(Language::en_US);
        // English is the source language of these texts, so no translation is in force and the
        // name is empty.
        QCOMPARE(ToolkitTranslations::current(), QString());
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Undo"));
        // Going back to Chinese shows that the translation can be put in again after it has been
        // taken out.
        bloc.switchLanguage(Language::zh_CN);
        QVERIFY(QCoreApplication::translate("QLineEdit", "&Paste") != QStringLiteral("&Paste"));
    }

    void languageSelectsTheTable() {
        ThemeController& c = ThemeController::instance();
        AppConfigBloc& bloc = *m_bloc;
        c.attach(bloc);
        // No language has been chosen yet, so the Chinese label also pins the default.
        // themeColorLabel() is given no locale and answers from the table in force.
        QCOMPARE(themeColorLabel(ThemeColor::blue), QString("冷漠之蓝"));
        bloc.switchLanguage(Language::en_US);
        QCOMPARE(themeColorLabel(ThemeColor::blue), QString("Indifferent Blue"));
        QCOMPARE(AppLocalizations::l10n().settingTitle, QString("Application Setting"));
        bloc.switchLanguage(Language::zh_CN);
        QCOMPARE(AppLocalizations::l10n().settingTitle, QString("应用设置"));
    }

    void crossFadeCoversTheWindowThenGoes() {
        QWidget window;
        window.resize(200, 100);
        // The window is shown before the theme changes, so that there is a visible window to lay
        // the cover over.
        window.show();
        ThemeController& c = ThemeController::instance();
        c.setCrossFadeDurationMs(200);
        AppConfigBloc& bloc = *m_bloc;
        c.attach(bloc);
        bloc.changeThemeMode(ThemeModeSetting::dark);
        // The cover is found by its object name and the animation as the cover's child, so both
        // that name and that parent are part of what the test fixes.
        auto* cover = window.findChild<QLabel*>("themeCrossFade");
        QVERIFY(cover);
        QCOMPARE(cover->geometry(), window.rect());
        auto* fade = cover->findChild<QPropertyAnimation*>();
        QVERIFY(fade);
        QCOMPARE(fade->duration(), 200);
        // Reaching the full duration ends the animation at once, and its end is what leads to the
        // cover's removal.
        fade->setCurrentTime(200);  // drive it to the end instead of waiting
        // Deferred deletions otherwise wait for an event loop, and none runs here, so they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window.findChild<QLabel*>("themeCrossFade"));
    }

    void tables_data() {
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("field");
        // A pointer to member picks the same field from both tables, so one row holds the Chinese
        // and the English text. The row's name doubles as the key into the expected texts.
        auto row = [](const char* name, auto member) {
            QTest::newRow(name) << AppLocalizations::chinese().*member << AppLocalizations::english().*member
                                << QString(name);
        };
        row("settingTitle", &AppLocalizations::settingTitle);
        row("darkMode", &AppLocalizations::darkMode);
        row("lightMode", &AppLocalizations::lightMode);
        row("followSystem", &AppLocalizations::followSystem);
        row("followSystemTip", &AppLocalizations::followSystemTip);
        row("manualSettings", &AppLocalizations::manualSettings);
        row("themeColorSetting", &AppLocalizations::themeColorSetting);
        row("fontSetting", &AppLocalizations::fontSetting);
        row("settingLanguage", &AppLocalizations::settingLanguage);
        row("languageSettingTitle", &AppLocalizations::languageSettingTitle);
    }
    void tables() {
        QFETCH(QString, zh);
        QFETCH(QString, en);
        QFETCH(QString, field);
        // Built once and shared by the rows. A row without an entry here would be compared with
        // empty strings, so a new row above needs its entry too.
        static const QHash<QString, QPair<QString, QString>> expected{
            {"settingTitle", {"应用设置", "Application Setting"}},
            {"darkMode", {"深色模式", "Dark Mode "}},
            {"lightMode", {"浅色模式", "Light mode"}},
            {"followSystem", {"跟随系统", "Follow system"}},
            {"followSystemTip",
             {"开启后,将跟随系统打开或关闭深色模式",
              "After activation, it will follow the system to turn on or off dark mode"}},
            {"manualSettings", {"手动设置", "Manual settings"}},
            {"themeColorSetting", {"主题色设置", "Theme Color"}},
            {"fontSetting", {"字体设置", "Font Setting"}},
            {"settingLanguage", {"多语言", "Setting Language"}},
            {"languageSettingTitle", {"设置语言", "Language Setting"}},
        };
        QCOMPARE(zh, expected.value(field).first);
        // The match is exact, including the blank at the end of "Dark Mode ".
        QCOMPARE(en, expected.value(field).second);
    }

    void colourLabels_data() {
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::newRow("red") << int(ThemeColor::red) << "毁灭之红"
                             << "Destruction Red  ";
        QTest::newRow("orange") << int(ThemeColor::orange) << "愤怒之橙"
                                << "Anger Orange";
        QTest::newRow("yellow") << int(ThemeColor::yellow) << "警告之黄"
                                << "Warning Yellow";
        QTest::newRow("green") << int(ThemeColor::green) << "伪装之绿"
                               << "Disguising Green";
        QTest::newRow("blue") << int(ThemeColor::blue) << "冷漠之蓝"
                              << "Indifferent Blue";
        QTest::newRow("indigo") << int(ThemeColor::indigo) << "无限之靛"
                                << "Infinite Indigo";
        QTest::newRow("purple") << int(ThemeColor::purple) << "神秘之紫"
                                << "Mysterious Purple";
        QTest::newRow("dark") << int(ThemeColor::dark) << "归宿之黑"
                              << "Destiny Black";
    }
    void colourLabels() {
        QFETCH(int, color);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        const auto c = static_cast<ThemeColor>(color);
        // The tables are asked for by locale, so this test needs no attached controller and leaves
        // the table in force alone.
        QCOMPARE(AppLocalizations::of(languageLocale(Language::zh_CN)).themeColorLabel(c), zh);
        QCOMPARE(AppLocalizations::of(languageLocale(Language::en_US)).themeColorLabel(c), en);
    }

    void lookupByLanguageCode() {
        // Addresses are compared to show that the very same table comes back, not a copy. Only the
        // language counts: zh_TW and en_GB have no table of their own.
        QCOMPARE(&AppLocalizations::of(QLocale("zh_TW")), &AppLocalizations::chinese());
        QCOMPARE(&AppLocalizations::of(QLocale("en_GB")), &AppLocalizations::english());
        QCOMPARE(AppLocalizations::supportedLocales().size(), 2);
        // Written out instead of using the macro below because the message is checked too; it has
        // to name the refused locale in quotes.
        try {
            AppLocalizations::of(QLocale("fr_FR"));
            QFAIL("French has no table");
        } catch (const std::invalid_argument& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains("\"fr_FR\""));
        }
        // A refused locale leaves the table in force alone.
        AppLocalizations::setLocale(QLocale("en_US"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AppLocalizations::setLocale(QLocale("de_DE")));
        QCOMPARE(&AppLocalizations::l10n(), &AppLocalizations::english());
        // The table in force is shared by the whole process, so Chinese is put back after the
        // switch to English.
        AppLocalizations::setLocale(QLocale("zh_CN"));
    }
};

// Creates the application object before the slots run, which the fonts, palette and widgets need.
// The moc include that follows is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
