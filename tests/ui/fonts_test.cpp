// The fonts built into the program register under the family names the
// settings store, and the icon font has the theme switch's two glyphs.

#include "ui/theme/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>
#include <QTest>

#include "app/settings/app_config.h"

using namespace pellomar;

class FontsTest : public QObject {
    Q_OBJECT

  private slots:
    void everyListedFamilyIsShipped() {
        const QStringList families = loadApplicationFonts();
        for (const QString& family : fontFamilySupport()) {
            if (family == QLatin1String(kLocalFontFamily)) {
                QVERIFY(!families.contains(family));
                continue;
            }
            QVERIFY2(families.contains(family), qPrintable(family));
            QVERIFY(QFontDatabase::families().contains(family));
        }
        QVERIFY(families.contains(kBrennIconFamily));
        // A second call registers nothing twice.
        QCOMPARE(loadApplicationFonts(), families);
    }

    void iconFontHasTheThemeSwitchGlyphs() {
        loadApplicationFonts();
        const QRawFont raw(QStringLiteral(":/fonts/BrennIcon.ttf"), 24);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), QString(kBrennIconFamily));
        for (char16_t cp :
             {BrennIcon::lightMode, BrennIcon::darkMode, BrennIcon::settings, BrennIcon::check}) {
            QVERIFY2(raw.supportsCharacter(QChar(cp)), qPrintable(QString::number(cp, 16)));
        }
        // The two theme glyphs differ (sun and moon).
        const auto sun = raw.glyphIndexesForString(brennIconText(BrennIcon::lightMode));
        const auto moon = raw.glyphIndexesForString(brennIconText(BrennIcon::darkMode));
        QVERIFY(sun.value(0) != moon.value(0));
        QVERIFY(!raw.supportsCharacter(QChar('A')));
    }
};

QTEST_MAIN(FontsTest)
#include "fonts_test.moc"
