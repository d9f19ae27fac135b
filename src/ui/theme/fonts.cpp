/*
 * Registers the font files bundled as resources with Qt's font database, once per process, and
 * keeps the resulting family names for later calls.
 */
#include "ui/theme/fonts.h"

#include <QDir>
#include <QFontDatabase>

// The resource lives in a static library, so it is registered by hand.
static void initFontResources() {
    // Q_INIT_RESOURCE must not be used inside a namespace, hence this global function.
    Q_INIT_RESOURCE(fonts);
}

namespace pellomar {

QStringList loadApplicationFonts() {
    static QStringList families;
    static bool loaded = false;
    if (loaded) return families;
    // Set before loading, so a font that fails is not tried again.
    loaded = true;
    initFontResources();
    const QDir dir(QStringLiteral(":/fonts"));
    for (const QString& file :
         dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
        const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
        if (id < 0) {
            qWarning("font %s could not be loaded", qPrintable(file));
            continue;
        }
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family)) families << family;
    }
    return families;
}

}  // namespace pellomar
