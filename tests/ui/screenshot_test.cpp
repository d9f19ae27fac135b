// Renders the window after start-up in the light and the dark theme to PNG
// files in the build tree, kept as CI artefacts for a look by eye. Not
// compared pixel by pixel.

#include <QDir>
#include <QImage>
#include <QTest>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "ui/navigation/quorvane.h"

using namespace pellomar;

class ScreenshotTest : public QObject {
    Q_OBJECT
  private slots:
    void frameAfterStartUp_data();
    void frameAfterStartUp();
};

void ScreenshotTest::frameAfterStartUp_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void ScreenshotTest::frameAfterStartUp() {
    QFETCH(bool, dark);
    loadApplicationFonts();
    LogParsePlanObserver holder;
    UserLogParseRepository repository;
    UserInputBloc userInputBloc(holder, repository);
    AppConfigBloc configBloc;
    ThemeController::instance().attach(configBloc);
    configBloc.changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
    std::function<void()> finish;
    AppStartBloc startBloc(AppStartRepository([] { return true; }), {},
                           [&](std::int64_t, std::function<void()> f) { finish = std::move(f); });
    Quorvane root(configBloc, startBloc, userInputBloc, {.userId = QStringLiteral("20231234")});
    root.resize(WindowsAdapter::kMinimumSize);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    root.start();
    QVERIFY(finish);
    finish();
    QCOMPARE(root.router().location(), QStringLiteral("/log_parse_dv"));

    const QImage image = root.grab().toImage();
    QCOMPARE(image.size() / image.devicePixelRatio(), QSize(920, 690));
    const QString path = QDir(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT))
                             .filePath(QStringLiteral("frame-%1.png").arg(dark ? "dark" : "light"));
    QVERIFY(image.save(path));
    // The rail's background tells the themes apart.
    const QColor rail = image.pixelColor(60, 300);
    QCOMPARE(rail.lightness() < 128, dark);
    // The settings gear is actually drawn (effects nested in effects once
    // left it blank): some of its pixels carry the primary colour.
    auto* gear = root.findChild<QWidget*>(QStringLiteral("settingsIcon"));
    QVERIFY(gear);
    const QRect area(gear->mapTo(&root, QPoint(0, 0)), gear->size());
    const QColor primary = ThemeController::instance().theme().primaryColor;
    int primaryPixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - primary.red()) < 40 && std::abs(c.green() - primary.green()) < 40 &&
                std::abs(c.blue() - primary.blue()) < 40)
                ++primaryPixels;
        }
    QVERIFY2(primaryPixels > 20, qPrintable(QString::number(primaryPixels)));
    ThemeController::instance().detach();
}

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
