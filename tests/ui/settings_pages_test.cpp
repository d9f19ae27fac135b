// The settings pages and the language sheet, driven through their widgets
// with a recording navigator and a settings holder on a temporary file.

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>
#include <QWindow>

#include "ui/components/brenn_switch_list_tile.h"
#include "ui/components/feedback_widget.h"
#include "ui/navigation/drag_to_move_area.h"
#include "ui/settings/setting_page.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/theme.h"

using namespace pellomar;

namespace {

// Stands in for the real navigator: no page changes, and a call to go(), push() or pop() adds one
// line to the log. A test can then compare the whole log and so check the order and the number of
// calls as well as the paths.
class RecordingNavigator : public Navigator {
  public:
    void go(const QString& path) override { log << "go " + path; }
    void push(const QString& path) override { log << "push " + path; }
    void pop() override { log << "pop"; }
    QString location() const override { return "/settings"; }
    // Public so that the tests read it directly. The navigator outlives a single test, so init()
    // clears the log; without that, the exact comparisons would see lines of earlier tests.
    QStringList log;
};

// Clicks in the widget's own coordinates, at its centre when no point is given. QPoint(0, 0)
// counts as null in Qt, so the top left pixel can't be asked for with this helper: it would be
// taken as the centre.
void click(QWidget* w, QPoint at = {}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
}

}  // namespace

// One object serves the whole run, and Qt Test calls init() and cleanup() around each test
// function and, for the data-driven ones, around each row. The pages are locals of the test
// functions, so they are gone before cleanup() destroys the settings they refer to.
class SettingsPagesTest : public QObject {
    Q_OBJECT

  private:
    // Lives as long as the test object and removes its files at the end. The file in it is named
    // after the test function, without the row, so the rows of a data-driven test open the same
    // file one after the other. Such a test has to set the values it depends on itself, as
    // pagesInBothThemes() does with the theme mode.
    QTemporaryDir m_dir;
    std::unique_ptr<AppConfigBloc> m_bloc;
    RecordingNavigator m_nav;

  private slots:
    void init() {
        // The storage is a singleton, so it is closed first and then opened on this test's own
        // file. A failure to open it ends init(), and Qt Test then doesn't run the test function.
        SpStorage::instance().close();
        QVERIFY(SpStorage::instance().initSp(m_dir.filePath(QString(QTest::currentTestFunction()) + ".ini")));
        m_bloc = std::make_unique<AppConfigBloc>();
        m_bloc->initApp();
        m_nav.log.clear();
        // With no cross-fade, a theme change is complete when the setter returns, so the tests can
        // read colours and isDark() right after it without waiting.
        ThemeController::instance().setCrossFadeDurationMs(0);
        // Pins the system's answer to "light". Otherwise a test that follows the system would
        // depend on the desktop it runs on.
        ThemeController::instance().setSystemDarkProbe([] { return false; });
        ThemeController::instance().attach(*m_bloc);
    }
    // Undoes init() from the top down: the theme controller lets go of the settings holder while
    // it still exists, then the holder goes, then the storage beneath it is closed.
    void cleanup() {
        ThemeController::instance().detach();
        m_bloc.reset();
        SpStorage::instance().close();
    }

    // The page is never shown and no event loop runs here, so the new texts have to arrive within
    // the setter calls themselves. The first half also pins the defaults that an empty settings
    // file gives: follow the system, blue, ComicNeue and simplified Chinese.
    void mainPageFollowsTheSettings() {
        SettingPage page(*m_bloc, m_nav);
        QCOMPARE(page.titleBar()->titleLabel()->text(), QString("应用设置"));
        QCOMPARE(page.darkModeEntry()->titleLabel()->text(), QString("深色模式"));
        QCOMPARE(page.darkModeEntry()->subtitleLabel()->text(), QString("跟随系统"));
        QCOMPARE(page.themeColorEntry()->titleLabel()->text(), QString("主题色设置"));
        QCOMPARE(page.themeColorEntry()->subtitleLabel()->text(), QString("冷漠之蓝"));
        // The subtitle is written in the colour it names. rgba() gives alpha, red, green and blue
        // from the top byte down, so 0xFF2196F3 is the blue at full opacity.
        QCOMPARE(page.themeColorEntry()->subtitleLabel()->palette().color(QPalette::WindowText).rgba(),
                 0xFF2196F3u);
        QCOMPARE(page.fontEntry()->subtitleLabel()->text(), QString("ComicNeue"));
        QCOMPARE(page.languageEntry()->titleLabel()->text(), QString("多语言"));
        QCOMPARE(page.languageEntry()->subtitleLabel()->text(), QString("简体中文: zh_CN"));

        m_bloc->switchLanguage(Language::en_US);
        m_bloc->changeThemeMode(ThemeModeSetting::dark);
        m_bloc->switchThemeColor(ThemeColor::red);
        QCOMPARE(page.titleBar()->titleLabel()->text(), QString("Application Setting"));
        // The blanks at the end of this and some later English texts are part of the strings.
        // QCOMPARE compares them exactly, so trimming them in the translations would fail here.
        QCOMPARE(page.darkModeEntry()->titleLabel()->text(), QString("Dark Mode "));
        QCOMPARE(page.darkModeEntry()->subtitleLabel()->text(), QString("Dark Mode "));
        QCOMPARE(page.themeColorEntry()->subtitleLabel()->text(), QString("Destruction Red  "));
        QCOMPARE(page.languageEntry()->titleLabel()->text(), QString("Setting Language"));
        QCOMPARE(page.languageEntry()->subtitleLabel()->text(), QString("English: en_US"));
    }

    void mainPageSubtitleNamesTheMode_data() {
        // The enums travel through the table as int, which Qt Test stores without any type
        // registration, and are cast back after fetching.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("system zh") << int(ThemeModeSetting::system) << int(Language::zh_CN) << "跟随系统";
        QTest::newRow("light zh") << int(ThemeModeSetting::light) << int(Language::zh_CN) << "浅色模式";
        QTest::newRow("system en") << int(ThemeModeSetting::system) << int(Language::en_US)
                                   << "Follow system";
        QTest::newRow("light en") << int(ThemeModeSetting::light) << int(Language::en_US) << "Light mode";
    }
    void mainPageSubtitleNamesTheMode() {
        QFETCH(int, mode);
        QFETCH(int, language);
        QFETCH(QString, subtitle);
        AppConfigState s;
        s.themeMode = static_cast<ThemeModeSetting>(mode);
        s.language = static_cast<Language>(language);
        // from() is tested on a state filled in by hand, without a page or the settings holder.
        // The dark mode subtitle isn't in the table; mainPageFollowsTheSettings() checks it in
        // English.
        QCOMPARE(SettingPageState::from(s).darkModeSubtitle, subtitle);
    }

    void mainPageEntriesNavigate() {
        SettingPage page(*m_bloc, m_nav);
        // The page is sized and shown before the clicks because click() aims at the centre of a
        // widget, which is settled once the layout has run.
        page.resize(600, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        click(page.darkModeEntry());
        click(page.themeColorEntry());
        click(page.fontEntry());
        click(page.titleBar()->backButton());
        QCOMPARE(m_nav.log, QStringList({"push /settings/dark_mode", "push /settings/theme_color",
                                         "push /settings/font_setting", "pop"}));
    }

    // The title bar is part of the page's drag area; the back control still
    // pops the page.
    void titleBarMovesTheWindow() {
        SettingPage page(*m_bloc, m_nav);
        page.resize(600, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        int moves = 0;
        // Replaces the real window move with a counter, so the test doesn't hand the mouse to the
        // window system.
        page.dragArea()->setStartMove([&](QWindow*) { ++moves; });
        QWidget* bar = page.titleBar()->titleLabel();
        const QPoint start(bar->width() / 2, bar->height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        // The move is built by hand so that it carries the left button as held down: a move event
        // has no button of its own, hence NoButton first and LeftButton in the set of held ones.
        // It goes to the title's label, so the drag area must notice it through its child.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(40, 0)),
                         bar->mapToGlobal(QPointF(start + QPoint(40, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(40, 0));
        // The 40 pixel drag starts exactly one move, and the release after it must not count as a
        // press on a control that navigates.
        QCOMPARE(moves, 1);
        QVERIFY(m_nav.log.isEmpty());
    }

    void sheetClosesWithEscape() {
        SettingPage page(*m_bloc, m_nav);
        page.resize(600, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* sheet = showLanguageSheet(&page, *m_bloc);
        QTest::keyClick(sheet, Qt::Key_Escape);
        // The closed sheet is deleted through a posted event. Delivering those events here makes
        // it vanish now; without this line findChild() could still find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page.findChild<BottomSheet*>());
    }

    void languageSheetSwitchesAndStaysOpen() {
        SettingPage page(*m_bloc, m_nav);
        page.resize(600, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        click(page.languageEntry());
        auto* sheet = page.findChild<BottomSheet*>();
        QVERIFY(sheet);
        // Over the settings page alone, sliding up from its bottom edge.
        QCOMPARE(sheet->parentWidget(), &page);
        // The sheet widget covers the whole page, and the content inside it is what slides.
        QCOMPARE(sheet->geometry(), page.rect());
        auto* content = sheet->findChild<LanguageSettingPage*>();
        QVERIFY(content);
        QVERIFY(sheet->slideAnimation()->state() == QAbstractAnimation::Running);
        QVERIFY(content->geometry().bottom() > sheet->height());
        // The animation's time is set by hand, so the halfway check doesn't depend on the speed of
        // the machine. Halfway, the content's top edge is already inside the sheet and its bottom
        // edge still below it.
        sheet->slideAnimation()->setCurrentTime(BottomSheet::kSlideMs / 2);
        QVERIFY(content->y() < sheet->height() && content->geometry().bottom() > sheet->height());
        sheet->slideAnimation()->setCurrentTime(BottomSheet::kSlideMs);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1: in a sheet 500
        // high, content resting on the lower edge has bottom() 499.
        QCOMPARE(content->geometry().bottom() + 1, sheet->height());
        QCOMPARE(content->width(), page.width());
        QCOMPARE(content->titleLabel()->text(), QString("设置语言"));
        QCOMPARE(content->entries().size(), std::size_t(2));
        QCOMPARE(content->entries()[0]->titleLabel()->text(), QString("简体中文"));
        QCOMPARE(content->entries()[1]->titleLabel()->text(), QString("English"));
        QVERIFY(content->entries()[0]->isChecked());
        QVERIFY(!content->entries()[1]->isChecked());

        // One click has to reach three places: the stored state, the open sheet's own texts and
        // check marks, and the page beneath it.
        click(content->entries()[1]);
        QCOMPARE(m_bloc->state().language, Language::en_US);
        QCOMPARE(content->titleLabel()->text(), QString("Language Setting"));
        QVERIFY(content->entries()[1]->isChecked());
        QVERIFY(!content->entries()[0]->isChecked());
        QCOMPARE(page.titleBar()->titleLabel()->text(), QString("Application Setting"));
        QVERIFY(page.findChild<BottomSheet*>());  // still open

        // A tap on the scrim above the sheet closes it.
        click(sheet, QPoint(10, 10));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page.findChild<BottomSheet*>());
    }

    void darkModePageFollowingTheSystem() {
        ThemeModelSetting page(*m_bloc, m_nav);
        QCOMPARE(page.titleBar()->titleLabel()->text(), QString("深色模式"));
        QCOMPARE(page.followSystemTile()->titleLabel()->text(), QString("跟随系统"));
        QCOMPARE(page.followSystemTile()->subtitleLabel()->text(),
                 QString("开启后,将跟随系统打开或关闭深色模式"));
        // While the system is followed neither manual entry is checked, even though the probe set
        // in init() reports a light system.
        QVERIFY(page.followSystemTile()->value());
        QVERIFY(!page.lightEntry()->isChecked());
        QVERIFY(!page.darkEntry()->isChecked());
        QCOMPARE(page.lightEntry()->titleLabel()->text(), QString("浅色模式"));
        QCOMPARE(page.darkEntry()->titleLabel()->text(), QString("深色模式"));
    }

    void darkModePageChoices() {
        ThemeModelSetting page(*m_bloc, m_nav);
        page.resize(500, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A manual choice while following the system turns the switch off.
        click(page.lightEntry());
        QCOMPARE(m_bloc->state().themeMode, ThemeModeSetting::light);
        QVERIFY(!page.followSystemTile()->value());
        QVERIFY(page.lightEntry()->isChecked());
        QVERIFY(!page.darkEntry()->isChecked());

        click(page.darkEntry());
        QCOMPARE(m_bloc->state().themeMode, ThemeModeSetting::dark);
        QVERIFY(page.darkEntry()->isChecked());
        QVERIFY(!page.lightEntry()->isChecked());
        // The click goes through the settings holder to the theme controller attached in init(),
        // so this checks the whole path and not just the page.
        QVERIFY(ThemeController::instance().isDark());

        // Switch on: follow the system again; off: light.
        click(page.followSystemTile()->switchControl());
        QCOMPARE(m_bloc->state().themeMode, ThemeModeSetting::system);
        QVERIFY(page.followSystemTile()->value());
        // Switching off doesn't bring back the earlier manual choice: dark was picked before the
        // switch went on, yet the mode is now light.
        click(page.followSystemTile()->switchControl());
        QCOMPARE(m_bloc->state().themeMode, ThemeModeSetting::light);

        m_bloc->switchLanguage(Language::en_US);
        QCOMPARE(page.titleBar()->titleLabel()->text(), QString("Dark Mode "));
        QCOMPARE(page.followSystemTile()->titleLabel()->text(), QString("Follow system"));
        QCOMPARE(page.lightEntry()->titleLabel()->text(), QString("Light mode"));
        QCOMPARE(page.findChild<QLabel*>("manualHeading")->text(), QString("Manual settings"));
    }

    void colorStrings_data() {
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QString>("text");
        QTest::newRow("blue") << 0xFF2196F3u << "#FF2196F3";
        QTest::newRow("dark") << 0xFF2D2D2Du << "#FF2D2D2D";
        // Small values keep their leading zeros, so the text has eight digits after the sign. The
        // alpha of 00 also has to survive, which is why the test builds the colour with
        // fromRgba(); the plain QColor(QRgb) constructor would make it opaque.
        QTest::newRow("padded") << 0x0000ABCDu << "#0000ABCD";
    }
    void colorStrings() {
        QFETCH(quint32, argb);
        QFETCH(QString, text);
        QCOMPARE(colorString(QColor::fromRgba(argb)), text);
    }

    void themeColourPage() {
        ThemeColorSettingPage page(*m_bloc, m_nav);
        page.resize(700, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.title(), QString("主题色设置"));
        QCOMPARE(page.tiles().size(), std::size_t(8));
        QCOMPARE(page.tiles()[0]->color(), ThemeColor::red);
        QCOMPARE(page.tiles()[7]->color(), ThemeColor::dark);
        QCOMPARE(page.tiles()[7]->headerText(), QString("#FF2D2D2D"));
        QCOMPARE(page.tiles()[7]->label(), QString("归宿之黑"));
        QVERIFY(page.tiles()[4]->isCurrent());  // blue
        // The top byte is the alpha. The current tile's header is its theme colour at 0x58, the
        // others' is grey at the weaker 0x37. On the font page both kinds use 0x58.
        QCOMPARE(page.tiles()[4]->headerColor().rgba(), 0x582196F3u);
        QCOMPARE(page.tiles()[0]->headerColor().rgba(), 0x379E9E9Eu);
        // Four a row.
        QCOMPARE(page.feedbackFor(ThemeColor::green)->y(), page.feedbackFor(ThemeColor::red)->y());
        // Blue has index 4, so with four tiles a row it opens the second one, below red at index
        // 0.
        QVERIFY(page.feedbackFor(ThemeColor::blue)->y() > page.feedbackFor(ThemeColor::red)->y());

        FeedbackWidget* dark = page.feedbackFor(ThemeColor::dark);
        QCOMPARE(dark->scaleFactor(), 0.95);
        QCOMPARE(dark->halfDurationMs(), 200);
        // The press effect takes 200 ms for each half, but the click must change the setting
        // without waiting for it.
        click(dark);
        QCOMPARE(m_bloc->state().themeColor, ThemeColor::dark);  // at once
        QVERIFY(page.tiles()[7]->isCurrent());
        QVERIFY(!page.tiles()[4]->isCurrent());

        m_bloc->switchLanguage(Language::en_US);
        QCOMPARE(page.tiles()[7]->label(), QString("Destiny Black"));
        QCOMPARE(page.title(), QString("主题色设置"));
    }

    void fontPage() {
        FontSettingPage page(*m_bloc, m_nav);
        page.resize(700, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.titleBar()->titleLabel()->text(), QString("字体设置 - font setting"));
        QStringList families;
        for (FontCell* cell : page.cells()) families << cell->family();
        // The order matters as well as the names, because the choice is stored as an index:
        // Inconsolata is cell 4 here and is read back as 4 at the end.
        QCOMPARE(families, fontFamilySupport());
        QVERIFY(page.cells()[1]->isCurrent());  // ComicNeue
        QCOMPARE(page.cells()[1]->headerColor().rgba(), 0x582196F3u);
        QCOMPARE(page.cells()[0]->headerColor().rgba(), 0x589E9E9Eu);
        // "local" is painted in the toolkit's default face, whatever family
        // the window uses now (ComicNeue here); the others in their own.
        const QString defaultFace = QFontInfo(toolkitDefaultFont()).family();
        const QString comicFace = QFontInfo(page.cells()[1]->cellFont(16)).family();
        // Guards the checks below. If the ComicNeue font failed to load, both names could resolve
        // to the same face and the comparisons would prove nothing.
        QVERIFY(defaultFace != comicFace);
        // repaint() paints before it returns, while update() would wait for the event loop, so
        // paintedFamily() can be read straight away.
        page.cells()[0]->repaint();
        page.cells()[1]->repaint();
        page.cells()[5]->repaint();
        QCOMPARE(page.cells()[0]->paintedFamily(), defaultFace);
        QCOMPARE(page.cells()[1]->paintedFamily(), comicFace);
        QVERIFY(page.cells()[5]->paintedFamily().contains(QStringLiteral("Neucha")));

        click(page.feedbackFor("Inconsolata"));
        QCOMPARE(m_bloc->state().fontFamily, QString("Inconsolata"));
        QVERIFY(page.cells()[4]->isCurrent());
        QVERIFY(!page.cells()[1]->isCurrent());
        QCOMPARE(page.titleBar()->titleLabel()->font().families().value(0), QString("Inconsolata"));

        m_bloc->switchLanguage(Language::en_US);
        QCOMPARE(page.titleBar()->titleLabel()->text(), QString("字体设置 - font setting"));
        // The choice is stored.
        QCOMPARE(SpStorage::instance().cao()->read()->fontFamilyIndex, 4);
    }

    // Renders each page in both themes (PNG beside the test binary, for a
    // look by eye) and checks the page background in a free corner.
    void pagesInBothThemes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pagesInBothThemes() {
        QFETCH(bool, dark);
        m_bloc->changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
        const QString suffix = dark ? "dark" : "light";
        // Owns the pages until the function returns, which is before cleanup() runs. They are
        // built after the theme mode is set, so they start in the theme under test.
        std::vector<std::pair<QString, std::unique_ptr<QWidget>>> pages;
        pages.emplace_back("setting_page", std::make_unique<SettingPage>(*m_bloc, m_nav));
        pages.emplace_back("theme_model_setting", std::make_unique<ThemeModelSetting>(*m_bloc, m_nav));
        pages.emplace_back("theme_color_setting_page",
                           std::make_unique<ThemeColorSettingPage>(*m_bloc, m_nav));
        pages.emplace_back("font_setting_page", std::make_unique<FontSettingPage>(*m_bloc, m_nav));
        for (auto& [name, page] : pages) {
            page->resize(790, 680);
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page.get()));
            const QImage image = page->grab().toImage();
            image.save(QString(PELLOMAR_UI_TEST_OUTPUT) + "/" + name + "_" + suffix + ".png");
            // The theme colour page has the same light background in both themes; the other pages
            // take theirs from the current theme.
            const QRgb expected = name == "theme_color_setting_page"
                                      ? 0xFFF3F4F6u
                                      : ThemeController::instance().theme().pageBackground.rgba();
            // The position is worked out from the image's size, not the widget's, so it stays in
            // the corner on a screen with a higher pixel ratio.
            QCOMPARE(image.pixel(image.width() - 3, image.height() - 3), expected);
        }
    }

    void pagesStopListeningWhenGone() {
        // Listeners that were there before the pages don't matter, since the count is compared
        // with this one. The inner block destroys the pages, and a single listener left behind
        // would make the second count differ.
        const std::size_t before = m_bloc->listenerCount();
        {
            SettingPage a(*m_bloc, m_nav);
            ThemeModelSetting b(*m_bloc, m_nav);
            ThemeColorSettingPage c(*m_bloc, m_nav);
            FontSettingPage d(*m_bloc, m_nav);
            QVERIFY(m_bloc->listenerCount() > before);
        }
        QCOMPARE(m_bloc->listenerCount(), before);
        m_bloc->switchThemeColor(ThemeColor::purple);  // no listener of a gone page runs
        QCOMPARE(m_bloc->state().themeColor, ThemeColor::purple);
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(SettingsPagesTest)
#include "settings_pages_test.moc"
