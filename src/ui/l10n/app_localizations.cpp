/*
 * Keeps a Chinese and an English text table and picks one by locale. A single process-wide locale,
 * Chinese at the start, is changed by setLocale() and read by l10n(), which goes through of() to
 * the matching table. Each table is built on first use and then stays constant. The label and text
 * methods turn enum values and probe results into strings of the table they are called on,
 * whatever locale is in force, and fill in %1 where the text they use has one.
 */
#include "ui/l10n/app_localizations.h"

#include <stdexcept>

namespace pellomar {

namespace {

// Sets the same fields as makeEnglish(). A text added to one function has to be added to the
// other, since a field left out keeps its default value and nothing falls back to the other
// language.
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
    t.serviceAddresses = QStringLiteral("服务地址");
    t.serviceAddressesSubtitle = QStringLiteral("日志列表服务和三个外部站点");
    t.serviceAddressesHint =
        QStringLiteral("改动在离开输入框或按回车时检查并保存，下一次请求和之后的会话卡片即用新地址。");
    t.addressLogService = QStringLiteral("日志列表服务");
    t.addressMonitorSite = QStringLiteral("课堂监控站点");
    t.addressLogSearchSite = QStringLiteral("日志检索站点");
    t.addressReportSite = QStringLiteral("学习报告站点");
    t.addressStored = QStringLiteral("已保存的设置");
    t.addressDefault = QStringLiteral("默认值");
    // addressSourceText() replaces %1 with the variable's name, so a translation may move the
    // marker but has to keep it.
    t.addressFromEnvironment = QStringLiteral("由环境变量 %1 设置");
    t.addressFromCommandLine = QStringLiteral("由命令行选项 %1 设置");
    t.restoreDefault = QStringLiteral("恢复默认");
    t.restoreDefaultOf = QStringLiteral("恢复默认：%1");
    t.testConnection = QStringLiteral("测试连接");
    t.testingConnection = QStringLiteral("测试中…");
    t.connectionTesting = QStringLiteral("正在连接…");
    t.connectionResultName = QStringLiteral("连接测试结果");
    t.problemEmpty = QStringLiteral("地址不能为空");
    t.problemSpaces = QStringLiteral("地址中不能有空格");
    t.problemNoScheme = QStringLiteral("须以 http:// 或 https:// 开头");
    t.problemBadScheme = QStringLiteral("只支持 http 和 https");
    t.problemNoHost = QStringLiteral("缺少主机名");
    t.problemUserInfo = QStringLiteral("不能包含用户信息（@ 之前的部分）");
    t.problemBadPort = QStringLiteral("端口须为 1 到 65535 之间的数字");
    t.problemQuery = QStringLiteral("不能包含查询参数（?）");
    t.problemFragment = QStringLiteral("不能包含片段（#）");
    t.problemPath = QStringLiteral("日志列表服务的地址不能带路径");
    t.problemMalformed = QStringLiteral("不是有效的地址");
    t.probeReachable = QStringLiteral("可以连接");
    t.probeRefused = QStringLiteral("无法连接：连接被拒绝");
    t.probeHostNotFound = QStringLiteral("无法连接：找不到主机");
    // %1 receives a bare number of seconds from probeResultText(); the unit belongs to the
    // translated text.
    t.probeTimeout = QStringLiteral("超时：%1 秒内没有回复");
    t.probeNotJson = QStringLiteral("回复不是 JSON");
    t.probeNoErrorCode = QStringLiteral("回复是 JSON，但没有 error_code");
    t.probeNetworkError = QStringLiteral("无法连接：%1");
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
    t.serviceAddresses = QStringLiteral("Service addresses");
    t.serviceAddressesSubtitle = QStringLiteral("Log-list service and the three outside sites");
    t.serviceAddressesHint = QStringLiteral(
        "A change is checked and saved when you leave the field or press Enter; the next request and the "
        "session cards made after it use it.");
    t.addressLogService = QStringLiteral("Log-list service");
    t.addressMonitorSite = QStringLiteral("Class monitor site");
    t.addressLogSearchSite = QStringLiteral("Log search site");
    t.addressReportSite = QStringLiteral("Learning report site");
    t.addressStored = QStringLiteral("Stored setting");
    t.addressDefault = QStringLiteral("Default");
    t.addressFromEnvironment = QStringLiteral("Set by the environment variable %1");
    t.addressFromCommandLine = QStringLiteral("Set by the command-line option %1");
    t.restoreDefault = QStringLiteral("Restore default");
    t.restoreDefaultOf = QStringLiteral("Restore default: %1");
    t.testConnection = QStringLiteral("Test connection");
    t.testingConnection = QStringLiteral("Testing…");
    t.connectionTesting = QStringLiteral("Connecting…");
    t.connectionResultName = QStringLiteral("Connection test result");
    t.problemEmpty = QStringLiteral("The address is empty");
    t.problemSpaces = QStringLiteral("The address must not contain spaces");
    t.problemNoScheme = QStringLiteral("Must start with http:// or https://");
    t.problemBadScheme = QStringLiteral("Only http and https are supported");
    t.problemNoHost = QStringLiteral("The host name is missing");
    t.problemUserInfo = QStringLiteral("Must not contain user info (the part before @)");
    t.problemBadPort = QStringLiteral("The port must be a number from 1 to 65535");
    t.problemQuery = QStringLiteral("Must not contain a query (?)");
    t.problemFragment = QStringLiteral("Must not contain a fragment (#)");
    t.problemPath = QStringLiteral("The log-list service address must not have a path");
    t.problemMalformed = QStringLiteral("Not a valid address");
    t.probeReachable = QStringLiteral("Reachable");
    t.probeRefused = QStringLiteral("No connection: connection refused");
    t.probeHostNotFound = QStringLiteral("No connection: host not found");
    t.probeTimeout = QStringLiteral("Timed out: no reply within %1 s");
    t.probeNotJson = QStringLiteral("The reply is not JSON");
    t.probeNoErrorCode = QStringLiteral("The reply is JSON but has no error_code");
    t.probeNetworkError = QStringLiteral("No connection: %1");
    return t;
}

// Returned by reference so that setLocale() can assign through it. Being a function-local static,
// it is initialised on the first call, whichever of the functions here comes first.
QLocale& currentLocale() {
    static QLocale locale(QLocale::Chinese, QLocale::China);
    return locale;
}

}  // namespace

// The switch has no default label, so compilers can warn when an enumerator lacks a case. A value
// outside the cases gets the follow-system text.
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

// Unlike themeModeLabel(), a value outside the cases gives an empty string, not a substitute
// label.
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

QString AppLocalizations::addressName(ServiceAddress which) const {
    switch (which) {
        case ServiceAddress::logService:
            return addressLogService;
        case ServiceAddress::monitorSite:
            return addressMonitorSite;
        case ServiceAddress::logSearchSite:
            return addressLogSearchSite;
        case ServiceAddress::reportSite:
            return addressReportSite;
    }
    return {};
}

// Only the environment case depends on `which`, because each address has its variable looked up by
// environmentOf(). The command-line text names the log service option whatever address is passed.
QString AppLocalizations::addressSourceText(ServiceAddress which, AddressSource source) const {
    switch (source) {
        case AddressSource::commandLine:
            return addressFromCommandLine.arg(QLatin1String(AppSettings::kLogServiceOption));
        case AddressSource::environment:
            return addressFromEnvironment.arg(QLatin1String(AppSettings::environmentOf(which)));
        case AddressSource::stored:
            return addressStored;
        case AddressSource::defaultValue:
            return addressDefault;
    }
    return {};
}

// `none` gives an empty string, so a caller can show the result without testing for a problem
// first. A value outside the cases is reported as malformed.
QString AppLocalizations::addressProblemText(AddressProblem problem) const {
    switch (problem) {
        case AddressProblem::none:
            return {};
        case AddressProblem::empty:
            return problemEmpty;
        case AddressProblem::spaces:
            return problemSpaces;
        case AddressProblem::noScheme:
            return problemNoScheme;
        case AddressProblem::badScheme:
            return problemBadScheme;
        case AddressProblem::noHost:
            return problemNoHost;
        case AddressProblem::userInfo:
            return problemUserInfo;
        case AddressProblem::badPort:
            return problemBadPort;
        case AddressProblem::query:
            return problemQuery;
        case AddressProblem::fragment:
            return problemFragment;
        case AddressProblem::path:
            return problemPath;
        case AddressProblem::malformed:
            return problemMalformed;
    }
    return problemMalformed;
}

QString AppLocalizations::probeResultText(const ProbeResult& result, int timeoutMs) const {
    switch (result.outcome) {
        case ProbeOutcome::reachable:
            return probeReachable;
        case ProbeOutcome::connectionRefused:
            return probeRefused;
        case ProbeOutcome::hostNotFound:
            return probeHostNotFound;
        case ProbeOutcome::timeout:
            // Milliseconds become seconds with at most three significant digits and no trailing
            // zeros: 5000 gives "5", 2500 gives "2.5" and 12345 gives "12.3". The C locale keeps
            // the decimal point a dot in both languages.
            return probeTimeout.arg(QLocale::c().toString(timeoutMs / 1000.0, 'g', 3));
        case ProbeOutcome::httpStatus:
            // Built here and not taken from the table, as the text is the same in both languages.
            return QStringLiteral("HTTP %1").arg(result.httpStatus);
        case ProbeOutcome::notJson:
            return probeNotJson;
        case ProbeOutcome::noErrorCode:
            return probeNoErrorCode;
        case ProbeOutcome::networkError:
            // The detail is inserted as it came from the probe, so this part of the message is not
            // translated.
            return probeNetworkError.arg(result.detail);
    }
    return probeNetworkError.arg(result.detail);
}

// Built once, on the first call, even if several threads make it together. The table lasts until
// the program exits, so callers may keep the reference.
const AppLocalizations& AppLocalizations::chinese() {
    static const AppLocalizations table = makeChinese();
    return table;
}

const AppLocalizations& AppLocalizations::english() {
    static const AppLocalizations table = makeEnglish();
    return table;
}

// Compares the language only, so zh_TW and en_GB both pass. The languages accepted here have to
// match the cases in of(), otherwise a locale reported as supported would make of() throw.
bool AppLocalizations::isSupported(const QLocale& locale) {
    // QLocale has already mapped deprecated codes (e.g. "iw") to current ones.
    return locale.language() == QLocale::Chinese || locale.language() == QLocale::English;
}

// Territory and script are ignored, as in isSupported(). Any other language throws
// std::invalid_argument, including that of QLocale::c(), whose language is C and not English.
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

// Looks the locale up on each call. A reference kept across setLocale() stays valid but still
// points to the table chosen earlier.
const AppLocalizations& AppLocalizations::l10n() {
    return of(currentLocale());
}

// An unsupported locale throws out of here and leaves the previous one in force. Nothing is
// signalled on success: strings already copied into widgets stay in the old language until they
// are set again.
void AppLocalizations::setLocale(const QLocale& locale) {
    // Refuse before taking it, so the table in force always exists.
    (void)of(locale);
    currentLocale() = locale;
}

// Returns a copy of the locale exactly as it was set, territory included, not just the language
// that selects the table.
QLocale AppLocalizations::locale() {
    return currentLocale();
}

// A hand-kept list with one entry per language, to be extended together with isSupported() and
// of().
QList<QLocale> AppLocalizations::supportedLocales() {
    return {QLocale(QLocale::English), QLocale(QLocale::Chinese)};
}

// Shortcut that uses the language in force at the time of the call; the member of the same name
// uses its own table.
QString themeColorLabel(ThemeColor color) {
    return AppLocalizations::l10n().themeColorLabel(color);
}

}  // namespace pellomar
