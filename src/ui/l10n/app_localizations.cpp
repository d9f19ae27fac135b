#include "ui/l10n/app_localizations.h"

#include <stdexcept>

namespace pellomar {

namespace {

AppLocalizations makeChinese() {
    AppLocalizations t;
    t.settingTitle = QStringLiteral("应用设置");
    t.darkMode = QStringLiteral("深色模式");
    t.lightMode = QStringLiteral("浅色模式");
    t.followSystem = QStringLiteral("跟随系统");
    t.followSystemTip = QStringLiteral("开启后,将跟随系统打开或关闭深色模式");
    t.manualSettings = QStringLiteral("手动设置");
    t.themeColorSetting = QStringLiteral("主题色设置");
    t.fontSetting = QStringLiteral("字体设置");
    t.settingLanguage = QStringLiteral("多语言");
    t.languageSettingTitle = QStringLiteral("设置语言");
    t.colorRed = QStringLiteral("毁灭之红");
    t.colorOrange = QStringLiteral("愤怒之橙");
    t.colorYellow = QStringLiteral("警告之黄");
    t.colorGreen = QStringLiteral("伪装之绿");
    t.colorBlue = QStringLiteral("冷漠之蓝");
    t.colorIndigo = QStringLiteral("无限之靛");
    t.colorPurple = QStringLiteral("神秘之紫");
    t.colorDark = QStringLiteral("归宿之黑");
    return t;
}

AppLocalizations makeEnglish() {
    AppLocalizations t;
    t.settingTitle = QStringLiteral("Application Setting");
    t.darkMode = QStringLiteral("Dark Mode ");
    t.lightMode = QStringLiteral("Light mode");
    t.followSystem = QStringLiteral("Follow system");
    t.followSystemTip =
        QStringLiteral("After activation, it will follow the system to turn on or off dark mode");
    t.manualSettings = QStringLiteral("Manual settings");
    t.themeColorSetting = QStringLiteral("Theme Color");
    t.fontSetting = QStringLiteral("Font Setting");
    t.settingLanguage = QStringLiteral("Setting Language");
    t.languageSettingTitle = QStringLiteral("Language Setting");
    t.colorRed = QStringLiteral("Destruction Red  ");
    t.colorOrange = QStringLiteral("Anger Orange");
    t.colorYellow = QStringLiteral("Warning Yellow");
    t.colorGreen = QStringLiteral("Disguising Green");
    t.colorBlue = QStringLiteral("Indifferent Blue");
    t.colorIndigo = QStringLiteral("Infinite Indigo");
    t.colorPurple = QStringLiteral("Mysterious Purple");
    t.colorDark = QStringLiteral("Destiny Black");
    return t;
}

QLocale& currentLocale() {
    static QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

}  // namespace

QString AppLocalizations::themeModeLabel(ThemeModeSetting mode) const {
    switch (mode) {
        case ThemeModeSetting::system:
            return followSystem;
        case ThemeModeSetting::light:
            return lightMode;
        case ThemeModeSetting::dark:
            return darkMode;
    }
    return followSystem;
}

QString AppLocalizations::themeColorLabel(ThemeColor color) const {
    switch (color) {
        case ThemeColor::red:
            return colorRed;
        case ThemeColor::orange:
            return colorOrange;
        case ThemeColor::yellow:
            return colorYellow;
        case ThemeColor::green:
            return colorGreen;
        case ThemeColor::blue:
            return colorBlue;
        case ThemeColor::indigo:
            return colorIndigo;
        case ThemeColor::purple:
            return colorPurple;
        case ThemeColor::dark:
            return colorDark;
    }
    return {};
}

const AppLocalizations& AppLocalizations::chinese() {
    static const AppLocalizations table = makeChinese();
    return table;
}

const AppLocalizations& AppLocalizations::english() {
    static const AppLocalizations table = makeEnglish();
    return table;
}

bool AppLocalizations::isSupported(const QLocale& locale) {
    // QLocale has already mapped deprecated codes (e.g. "iw") to current ones.
    return locale.language() == QLocale::Chinese || locale.language() == QLocale::English;
}

const AppLocalizations& AppLocalizations::of(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::Chinese:
            return chinese();
        case QLocale::English:
            return english();
        default:
            break;
    }
    throw std::invalid_argument(("AppLocalizations: no text table for locale \"" + locale.name() +
                                 "\"; the supported languages are \"en\" and \"zh\"")
                                    .toStdString());
}

const AppLocalizations& AppLocalizations::l10n() {
    return of(currentLocale());
}

void AppLocalizations::setLocale(const QLocale& locale) {
    // Refuse before taking it, so the table in force always exists.
    (void)of(locale);
    currentLocale() = locale;
}

QLocale AppLocalizations::locale() {
    return currentLocale();
}

QList<QLocale> AppLocalizations::supportedLocales() {
    return {QLocale(QLocale::English), QLocale(QLocale::Chinese)};
}

QString themeColorLabel(ThemeColor color) {
    return AppLocalizations::l10n().themeColorLabel(color);
}

}  // namespace pellomar
