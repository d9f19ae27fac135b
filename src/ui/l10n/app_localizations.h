#pragma once

// The interface texts that exist in Chinese and English: the settings pages
// and the theme-colour names. Everything else is Chinese only.

#include <QList>
#include <QLocale>
#include <QString>

#include "app/settings/app_config.h"
#include "app/settings/app_settings.h"
#include "app/settings/service_probe.h"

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

    // The service addresses: settings entry and page title, the entry's
    // subtitle, the line under the page's title.
    QString serviceAddresses;
    QString serviceAddressesSubtitle;
    QString serviceAddressesHint;
    // The four addresses' names.
    QString addressLogService, addressMonitorSite, addressLogSearchSite, addressReportSite;
    // Where an address comes from; %1 is the variable or the option.
    QString addressStored, addressDefault, addressFromEnvironment, addressFromCommandLine;
    QString restoreDefault;
    // A restore button's accessible name; %1: the address's name.
    QString restoreDefaultOf;
    QString testConnection;
    QString testingConnection;     // the button while a test runs
    QString connectionTesting;     // the verdict while a test runs
    QString connectionResultName;  // what the verdict line is (its accessible description)
    // Why a typed address is refused (AddressProblem without none).
    QString problemEmpty, problemSpaces, problemNoScheme, problemBadScheme, problemNoHost, problemUserInfo,
        problemBadPort, problemQuery, problemFragment, problemPath, problemMalformed;
    // Connection test verdicts; %1: seconds (timeout), Qt's text (other
    // network failures).
    QString probeReachable, probeRefused, probeHostNotFound, probeTimeout, probeNotJson, probeNoErrorCode,
        probeNetworkError;

    QString themeModeLabel(ThemeModeSetting mode) const;
    QString themeColorLabel(ThemeColor color) const;
    QString addressName(ServiceAddress which) const;
    // "已保存的设置", "默认值", "由环境变量 PELLOMAR_… 设置", "由命令行选项 --service 设置".
    QString addressSourceText(ServiceAddress which, AddressSource source) const;
    // Empty for AddressProblem::none.
    QString addressProblemText(AddressProblem problem) const;
    // The verdict of a connection test with the given limit.
    QString probeResultText(const ProbeResult& result, int timeoutMs) const;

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
