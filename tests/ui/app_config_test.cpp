// The appearance settings: the stored record, loading and its failures, and
// the four changes through a temporary settings file.

#include "app/settings/app_config.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pellomar;

// Registers the state with Qt's meta-type system. The macro has to stand outside any namespace,
// hence the qualified name.
Q_DECLARE_METATYPE(pellomar::AppConfigState)

class AppConfigTest : public QObject {
    Q_OBJECT

  private:
    // Lives as long as the test object, so the settings files of all test functions share one
    // directory, which is removed at the end.
    QTemporaryDir m_dir;
    QString m_file;

    // The text stored under "app-config" as the store would read it back.
    QString storedText() {
        // Reads through a second QSettings object on the same file instead of the store's own
        // pointer. The format has to match the one the store writes.
        QSettings check(m_file, QSettings::IniFormat);
        return check.value(AppConfigCao::kKey).toString();
    }
    // Bypasses the bloc and the record type, so malformed text can be put under the key. Needs the
    // store that init() has opened.
    void storeRaw(const QVariant& value) {
        SpStorage::instance().store()->setValue(AppConfigCao::kKey, value);
    }

  private slots:
    // Qt Test runs this before each test function and again before each data row. Rows of one
    // function get the same file name, so the file is removed to keep a row from seeing the record
    // of the one before. The store is a singleton that outlives a test, and initSp() keeps a store
    // that is already open, so without close() the new path would be ignored.
    void init() {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + ".ini");
        QFile::remove(m_file);
        SpStorage::instance().close();
        QVERIFY(SpStorage::instance().initSp(m_file));
    }
    // Runs after a failed test too. One test closes the store itself, so close() has to accept a
    // store that is already closed.
    void cleanup() { SpStorage::instance().close(); }

    // No initApp() here: these values come from the state's own initialisers. Both showBackGround
    // and showOverlayTool start as true, while a load without a record sets them to false; later
    // tests use that difference to tell which path was taken.
    void initialStateBeforeLoading() {
        AppConfigBloc bloc;
        const AppConfigState& s = bloc.state();
        QCOMPARE(s.fontFamily, QString("ComicNeue"));
        QCOMPARE(s.themeColor, ThemeColor::blue);
        QCOMPARE(s.showBackGround, true);
        QCOMPARE(s.showOverlayTool, true);
        QCOMPARE(s.showPerformanceOverlay, false);
        QCOMPARE(s.themeMode, ThemeModeSetting::system);
        QCOMPARE(s.language, Language::zh_CN);
        // The text leaves out showOverlayTool, themeMode and language, so two states that differ
        // just in those print alike. Compare states with ==, not by this text.
        QCOMPARE(s.toString(), QString("AppState{fontFamily: ComicNeue, themeColor: ThemeColor.blue, "
                                       "showBackGround: true, codeStyleIndex: 0, itemStyleIndex: 0, "
                                       "showPerformanceOverlay: false}"));
    }

    // An absent record counts as a successful load of the record's defaults, not as a failure: the
    // listener is called and the two flags turn false.
    void missingRecordLoadsDefaultsAndWritesNothing() {
        AppConfigBloc bloc;
        int notified = 0;
        bloc.addListener([&] { ++notified; });
        bloc.initApp();
        QCOMPARE(notified, 1);  // the two flags differ from the initial state
        const AppConfigState& s = bloc.state();
        QCOMPARE(s.fontFamily, QString("ComicNeue"));
        QCOMPARE(s.themeColor, ThemeColor::blue);
        QCOMPARE(s.themeMode, ThemeModeSetting::system);
        QCOMPARE(s.language, Language::zh_CN);
        QCOMPARE(s.showBackGround, false);
        QCOMPARE(s.showOverlayTool, false);
        QCOMPARE(s.showPerformanceOverlay, false);
        QCOMPARE(s.codeStyleIndex, 0);
        QCOMPARE(s.itemStyleIndex, 0);
        // Loading must not create the record; a later change is what first writes it.
        QVERIFY(!SpStorage::instance().store()->contains(AppConfigCao::kKey));
    }

    // Stored records and what loading makes of them; an empty expected font
    // means loading fails and the initial state stays.
    void loading_data() {
        // The colour, mode and language columns are positions in the support lists, which
        // loading() looks up. They are not enum values.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("color");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("showBackGround");

        // Index 0 is a real choice and must not be taken for "not set": the font becomes "local",
        // not the default at index 1. The absent keys give the defaults: colour 4, mode 0,
        // language 0 and no background.
        QTest::newRow("font index 0 is local") << R"({"fontFamilyIndex":0})"
                                               << "local" << 4 << 0 << 0 << false;
        // Takes the last valid index for font (5), mode (2) and language (1); the rows further
        // down show that one more makes loading fail.
        QTest::newRow("full record")
            << R"({"showBackGround":true,"showOverlayTool":false,"showPerformanceOverlay":false,"fontFamilyIndex":5,)"
               R"("themeColorIndex":7,"codeStyleIndex":2,"themeModeIndex":2,"itemStyleIndex":1,"languageIndex":1})"
            << "Neucha" << 7 << 2 << 1 << true;
        // A null is treated like an absent key, so the font falls back to index 1, ComicNeue. The
        // colour is an explicit 0, which must stay 0 and not become the default 4.
        QTest::newRow("nulls take defaults")
            << R"({"fontFamilyIndex":null,"themeColorIndex":0,"showBackGround":null})"
            << "ComicNeue" << 0 << 0 << 0 << false;
        QTest::newRow("unknown keys ignored") << R"({"themeModeIndex":1,"extra":"x"})"
                                              << "ComicNeue" << 4 << 1 << 0 << false;
        // From this row on loading fails. The numbers and the flag are fillers that loading() does
        // not compare, since it returns early on an empty font.
        QTest::newRow("not JSON") << "{fontFamilyIndex:"
                                  << "" << 0 << 0 << 0 << false;
        QTest::newRow("not an object") << "[1,2]"
                                       << "" << 0 << 0 << 0 << false;
        // Types are strict: digits in a string are not converted to a number.
        QTest::newRow("int as text") << R"({"themeColorIndex":"3"})"
                                     << "" << 0 << 0 << 0 << false;
        // A fraction is refused, not cut down to 3.
        QTest::newRow("int as real") << R"({"themeColorIndex":3.5})"
                                     << "" << 0 << 0 << 0 << false;
        // The reverse of the two rows above: a number does not pass for a bool, even if it is 1.
        QTest::newRow("bool as int") << R"({"showBackGround":1})"
                                     << "" << 0 << 0 << 0 << false;
        // The font list has the indexes 0 to 5, so 6 is the first one outside.
        QTest::newRow("font index past the list") << R"({"fontFamilyIndex":6})"
                                                  << "" << 0 << 0 << 0 << false;
        QTest::newRow("negative colour index") << R"({"themeColorIndex":-1})"
                                               << "" << 0 << 0 << 0 << false;
        QTest::newRow("mode index past the list") << R"({"themeModeIndex":3})"
                                                  << "" << 0 << 0 << 0 << false;
        QTest::newRow("language index past the list") << R"({"languageIndex":2})"
                                                      << "" << 0 << 0 << 0 << false;
    }
    void loading() {
        QFETCH(QString, stored);
        QFETCH(QString, font);
        QFETCH(int, color);
        QFETCH(int, mode);
        QFETCH(int, language);
        QFETCH(bool, showBackGround);
        // Has to come before initApp(), which reads the record from the store.
        storeRaw(stored);

        AppConfigBloc bloc;
        int notified = 0;
        bloc.addListener([&] { ++notified; });
        bloc.initApp();
        if (font.isEmpty()) {
            QCOMPARE(notified, 0);
            // Compares the whole state: one bad field rejects the entire record, with no partial
            // load and no notification.
            QCOMPARE(bloc.state(), AppConfigState{});
            return;
        }
        // One call for the whole record, however many fields it changes.
        QCOMPARE(notified, 1);
        QCOMPARE(bloc.state().fontFamily, font);
        // Going through the list ties the stored number to the list's order. Reordering a support
        // list would change what existing records mean.
        QCOMPARE(bloc.state().themeColor, themeColorSupport()[color]);
        QCOMPARE(bloc.state().themeMode, themeModeSupport()[mode]);
        QCOMPARE(bloc.state().language, languageSupport()[language]);
        QCOMPARE(bloc.state().showBackGround, showBackGround);
    }

    // A single change writes the complete record, not just the changed key. The text is compared
    // exactly, so key order and the absence of spaces are part of the format.
    void switchingColourWritesCompactRecordInKeyOrder() {
        AppConfigBloc bloc;
        bloc.initApp();
        bloc.switchThemeColor(ThemeColor::dark);
        QCOMPARE(bloc.state().themeColor, ThemeColor::dark);
        // Writes pending changes to the file before storedText() looks at it.
        SpStorage::instance().store()->sync();
        // Colour dark is index 7. The flags are false because initApp() loaded the record's
        // defaults first; without that call the initial true values would be written.
        QCOMPARE(storedText(),
                 QString(R"({"showBackGround":false,"showOverlayTool":false,"showPerformanceOverlay":false,)"
                         R"("fontFamilyIndex":1,"themeColorIndex":7,"codeStyleIndex":0,"themeModeIndex":0,)"
                         R"("itemStyleIndex":0,"languageIndex":0})"));
    }

    // Makes four changes in a row, so a later write that dropped an earlier change would show up
    // after the reload.
    void changesSurviveARestart() {
        {
            AppConfigBloc bloc;
            bloc.initApp();
            bloc.switchFontFamily("Inconsolata");
            bloc.switchThemeColor(ThemeColor::green);
            bloc.changeThemeMode(ThemeModeSetting::dark);
            bloc.switchLanguage(Language::en_US);
            SpStorage::instance().close();  // flushes to the file
        }
        // close() left no store open, so the same file has to be opened again before the second
        // bloc can load.
        QVERIFY(SpStorage::instance().initSp(m_file));
        // A fresh bloc starts from the initial state; the values checked below can therefore come
        // just from the file.
        AppConfigBloc reloaded;
        reloaded.initApp();
        QCOMPARE(reloaded.state().fontFamily, QString("Inconsolata"));
        QCOMPARE(reloaded.state().themeColor, ThemeColor::green);
        QCOMPARE(reloaded.state().themeMode, ThemeModeSetting::dark);
        QCOMPARE(reloaded.state().language, Language::en_US);
    }

    // A failed load must not block later saving. The bloc keeps its initial state, and the next
    // change replaces the unreadable text with a complete record.
    void brokenRecordIsOverwrittenByTheNextChange() {
        storeRaw("not json");
        AppConfigBloc bloc;
        bloc.initApp();
        QCOMPARE(bloc.state(), AppConfigState{});
        bloc.switchLanguage(Language::en_US);
        // The initial state's flags are what gets written.
        const std::optional<AppConfigPo> po = SpStorage::instance().cao()->read();
        // A value here shows that the text under the key can be parsed again.
        QVERIFY(po.has_value());
        QCOMPARE(po->languageIndex, 1);
        // True gives away the source: a record built from the loading defaults would have false in
        // both flags.
        QCOMPARE(po->showBackGround, true);
        QCOMPARE(po->showOverlayTool, true);
    }

    void sameValueNotifiesNobody() {
        AppConfigBloc bloc;
        bloc.initApp();
        int notified = 0;
        // Added after initApp(), so the notification for loading is not counted.
        bloc.addListener([&] { ++notified; });
        // These four calls repeat the values that loading without a record gives, so none of them
        // is a change.
        bloc.changeThemeMode(ThemeModeSetting::system);
        bloc.switchThemeColor(ThemeColor::blue);
        bloc.switchFontFamily("ComicNeue");
        bloc.switchLanguage(Language::zh_CN);
        QCOMPARE(notified, 0);
        bloc.changeThemeMode(ThemeModeSetting::light);
        QCOMPARE(notified, 1);
        // The comparison is with the current state, not with the loaded one: light was new a
        // moment ago and no longer is, so the count stays at 1.
        bloc.changeThemeMode(ThemeModeSetting::light);
        QCOMPARE(notified, 1);
    }

    // The record stores a font as its index in the list, and a name outside the list has none. The
    // request is dropped without a notification and the old font stays.
    void unknownFontFamilyIsIgnored() {
        AppConfigBloc bloc;
        int notified = 0;
        bloc.addListener([&] { ++notified; });
        bloc.switchFontFamily("Papyrus");
        QCOMPARE(notified, 0);
        QCOMPARE(bloc.state().fontFamily, QString("ComicNeue"));
    }

    void changesWithoutAnOpenStoreStillApply() {
        // init() has opened a store, so the test has to close it again.
        SpStorage::instance().close();
        AppConfigBloc bloc;
        bloc.initApp();  // nothing to load
        // Unlike an open store without a record, no store at all leaves the initial state, with
        // both flags still true.
        QCOMPARE(bloc.state(), AppConfigState{});
        // The state changes although there is nowhere to write it; the choice then lasts as long
        // as the bloc.
        bloc.switchThemeColor(ThemeColor::red);
        QCOMPARE(bloc.state().themeColor, ThemeColor::red);
    }

    // copyWith() takes a set of replacements and keeps the fields not named in it. The carried
    // fields get values other than their defaults, so a copy that reset them to 0, 0 and false
    // would be noticed.
    void copyWithKeepsCarriedFields() {
        AppConfigState s;
        s.codeStyleIndex = 3;
        s.itemStyleIndex = 2;
        s.showPerformanceOverlay = true;
        const AppConfigState t = s.copyWith({.themeColor = ThemeColor::purple});
        QCOMPARE(t.themeColor, ThemeColor::purple);
        QCOMPARE(t.fontFamily, s.fontFamily);
        QCOMPARE(t.codeStyleIndex, 3);
        QCOMPARE(t.itemStyleIndex, 2);
        QCOMPARE(t.showPerformanceOverlay, true);
        QCOMPARE(t.showOverlayTool, true);
        QVERIFY(!(t == s));
        // An empty set of replacements gives an equal copy.
        QVERIFY(s.copyWith({}) == s);
    }

    // Follows a state to the record, to JSON text and back. Each choice becomes its position in
    // its list: BalooBhai2 is 3, yellow 2, light 1 and en_US 1.
    void recordRoundTrip() {
        AppConfigState s;
        s.fontFamily = "BalooBhai2";
        s.themeColor = ThemeColor::yellow;
        s.themeMode = ThemeModeSetting::light;
        s.language = Language::en_US;
        s.codeStyleIndex = 4;
        const AppConfigPo po = s.toAppConfigPo();
        QCOMPARE(po.fontFamilyIndex, 3);
        QCOMPARE(po.themeColorIndex, 2);
        QCOMPARE(po.themeModeIndex, 1);
        QCOMPARE(po.languageIndex, 1);
        const std::optional<AppConfigPo> back = AppConfigPo::fromJsonText(po.toJsonText());
        QVERIFY(back.has_value());
        QCOMPARE(*back, po);
        // fromPo() gives an optional, so the expected state is wrapped in one to compare both the
        // presence and the content.
        QCOMPARE(AppConfigState::fromPo(*back), std::optional<AppConfigState>(s));
        // Feeds the result of toJson() straight back, without the step through text.
        QCOMPARE(AppConfigPo::fromPo(po.toJson()), std::optional<AppConfigPo>(po));
    }

    void swatchesAndLanguages() {
        QCOMPARE(themeColorPrimaryArgb(ThemeColor::red), 0xFFF44336u);
        QCOMPARE(themeColorPrimaryArgb(ThemeColor::dark), 0xFF2D2D2Du);
        // A rough brightness: the sum of red, green and blue, with alpha left out. For 0xFFF44336
        // that is 244 + 67 + 54 = 365; for 0xFF2D2D2D it is 3 × 45 = 135.
        auto sum = [](quint32 argb) { return ((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF); };
        for (ThemeColor c : themeColorSupport()) {
            // Shade 500 and the primary colour must stay the same value, so a change to one needs
            // the other.
            QCOMPARE(themeColorShadeArgb(c, 500), themeColorPrimaryArgb(c));
            // Lighter to darker.
            for (std::size_t i = 1; i < themeColorShadeKeys().size(); ++i)
                QVERIFY(sum(themeColorShadeArgb(c, themeColorShadeKeys()[i - 1])) >=
                        sum(themeColorShadeArgb(c, themeColorShadeKeys()[i])));
        }
        QCOMPARE(languageLocale(Language::zh_CN).language(), QLocale::Chinese);
        QCOMPARE(languageLocale(Language::en_US).territory(), QLocale::UnitedStates);
        QCOMPARE(languageDisplayName(Language::zh_CN), QString("简体中文"));
        QCOMPARE(languageLocaleName(Language::en_US), QString("en_US"));
    }

    // initSp() answers true for a second path but does not switch to it. Moving to another file
    // needs close() first, which is why init() calls it.
    void secondInitSpKeepsTheFirstStore() {
        QSettings* first = SpStorage::instance().store();
        QVERIFY(SpStorage::instance().initSp(m_dir.filePath("other.ini")));
        QCOMPARE(SpStorage::instance().store(), first);
    }
};

// Uses the variant of the main function that creates just a core application, as no test here
// opens a window.
QTEST_GUILESS_MAIN(AppConfigTest)
#include "app_config_test.moc"
