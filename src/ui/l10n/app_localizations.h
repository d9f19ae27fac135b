#pragma once

// The interface texts that exist in Chinese and English: the settings pages
// and the theme-colour names. Everything else is Chinese only.

#include <QList>
#include <QLocale>
#include <QString>

#include "app/settings/app_config.h"

namespace pellomar {

class AppLocalizations {
  public:
    // Main settings page title.
    QString settingTitle;
    // Dark-mode entry and page title, and the mode `dark`.
    QString darkMode;
    // The mode `light`.
    QString lightMode;
    // The mode `system` and the follow-system switch title.
    QString followSystem;
    QString followSystemTip;
    QString manualSettings;
    QString themeColorSetting;
    QString fontSetting;
    QString settingLanguage;
    QString languageSettingTitle;
    // The theme colours' labels in declaration order of ThemeColor.
    QString colorRed, colorOrange, colorYellow, colorGreen, colorBlue, colorIndigo, colorPurple, colorDark;

    QString themeModeLabel(ThemeModeSetting mode) const;
    QString themeColorLabel(ThemeColor color) const;

    static const AppLocalizations& chinese();
    static const AppLocalizations& english();

    // The table for a locale: Chinese for language code "zh", English for
    // "en". Any other language is a programming error: throws
    // std::invalid_argument quoting the locale.
    static const AppLocalizations& of(const QLocale& locale);
    // The table in force (the settings' language; Chinese until set).
    static const AppLocalizations& l10n();
    static void setLocale(const QLocale& locale);
    static QLocale locale();
    // "en" and "zh".
    static QList<QLocale> supportedLocales();
    static bool isSupported(const QLocale& locale);
};

// ThemeColor's `label`: its name in the language in force.
QString themeColorLabel(ThemeColor color);

}  // namespace pellomar
