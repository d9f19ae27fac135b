/*
 * Keeps at most one Qt translator installed in the application, following the interface language.
 * The installed translator and its locale name live together in one static record that apply()
 * changes and current() reads. The name is set only after a catalogue has loaded, so a failed load
 * leaves it empty and the next apply() for the same locale tries again.
 */
#include "ui/l10n/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "utils/debug_log.h"

namespace pellomar {

namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
    QString name;
};

Installed& installed() {
    static Installed state;
    return state;
}

}  // namespace

bool ToolkitTranslations::apply(const QLocale& locale) {
    Installed& state = installed();
    const QString name = locale.language() == QLocale::English ? QString() : locale.name();
    if (name == state.name && (name.isEmpty() || state.translator)) return !name.isEmpty();
    if (state.translator) {
        // Take the translator out of the application before destroying it, so the application
        // holds no pointer to a deleted object.
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
    }
    state.name.clear();
    if (name.isEmpty() || !QCoreApplication::instance()) return false;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        debugLog({"no toolkit translations for ", name.toStdString(), " in ", folder.toStdString()});
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    state.translator = std::move(translator);
    state.name = name;
    return true;
}

QString ToolkitTranslations::current() {
    return installed().name;
}

}  // namespace pellomar
