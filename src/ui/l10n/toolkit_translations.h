#pragma once

#include <QLocale>
#include <QString>

namespace pellomar {

// The toolkit's own texts (the text fields' context menu, standard dialog
// buttons) in the interface language, from the catalogues the toolkit ships
// ("qtbase_<language>" in its translations folder). English is the toolkit's
// own language and needs none.
class ToolkitTranslations {
  public:
    // Puts the catalogue of `locale` in force, replacing the one before.
    // Returns false when no catalogue exists for it (the toolkit's English
    // texts stay); a debug line names the folder searched.
    static bool apply(const QLocale& locale);
    // The locale name of the catalogue in force ("zh_CN"), or empty.
    static QString current();
};

}  // namespace pellomar
