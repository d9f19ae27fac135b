/*
 * Works out which address is in force for the log-list service and the outside sites, and checks
 * typed addresses. checkServiceAddress touches no settings, and setAddress stores its argument as
 * given, so a caller runs the check first and stores the address it returns. On reading,
 * addressSource ranks the layers and address fetches the value from the winning one, so the two
 * agree on precedence. Address changes are announced through m_changes, after the store has been
 * synced where it is involved.
 */
#include "app/settings/app_settings.h"

#include <QSettings>
#include <QUrl>

#include "app/logparse/repository/user_log_parse_repository.h"

namespace pellomar {

namespace {

// QChar's letter test also accepts letters outside ASCII, so the code unit is tested as well.
// "h2+x" passes, "2h" fails on its first character.
bool isSchemeText(QStringView scheme) {
    if (scheme.isEmpty() || !(scheme.front().isLetter() && scheme.front().unicode() < 0x80)) return false;
    for (QChar c : scheme) {
        const bool ascii = c.unicode() < 0x80;
        if (!ascii || !(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.')) return false;
    }
    return true;
}

bool isPortText(QStringView port) {
    // Five digits at most keep toInt clear of overflow. Leading zeros count towards the length:
    // "00080" is port 80, "000080" is refused.
    if (port.isEmpty() || port.size() > 5) return false;
    // Comparing with the digits themselves also shuts out a sign, which toInt would accept: "+80"
    // is no port.
    for (QChar c : port)
        if (c < u'0' || c > u'9') return false;
    const int value = port.toInt();
    return value >= 1 && value <= 65535;
}

AddressCheck refused(AddressProblem problem) {
    return {problem, {}};
}

}  // namespace

AddressCheck checkServiceAddress(ServiceAddress which, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return refused(AddressProblem::empty);
    for (QChar c : t)
        if (c.isSpace()) return refused(AddressProblem::spaces);

    const qsizetype separator = t.indexOf(QStringLiteral("://"));
    if (separator <= 0 || !isSchemeText(QStringView(t).left(separator)))
        return refused(AddressProblem::noScheme);
    const QString scheme = t.left(separator).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return refused(AddressProblem::badScheme);

    // Authority up to the first "/", "?" or "#"; the rest is path, query and
    // fragment.
    const qsizetype authorityStart = separator + 3;
    qsizetype authorityEnd = t.size();
    for (QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = t.indexOf(stop, authorityStart);
        if (at >= 0 && at < authorityEnd) authorityEnd = at;
    }
    const QStringView authority = QStringView(t).mid(authorityStart, authorityEnd - authorityStart);
    // Must come before the split at the colon: "user:pw@host" would otherwise be read as host
    // "user" with the bad port "pw@host".
    if (authority.contains(u'@')) return refused(AddressProblem::userInfo);

    QStringView host;
    QStringView port;
    bool hasPort = false;
    // A bracketed literal has colons of its own, so the port is looked for only behind the "]".
    // "[::1]:8080" gives host "[::1]" and port "8080"; "[]" has size 2 and counts as no host.
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0) return refused(AddressProblem::malformed);
        host = authority.left(close + 1);
        const QStringView after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':')) return refused(AddressProblem::malformed);
            hasPort = true;
            port = after.mid(1);
        }
        if (host.size() <= 2) return refused(AddressProblem::noHost);
    } else {
        const qsizetype colon = authority.indexOf(u':');
        host = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0) {
            hasPort = true;
            port = authority.mid(colon + 1);
            // A second colon: an IPv6 literal without its brackets.
            if (port.contains(u':')) return refused(AddressProblem::malformed);
        }
        if (host.isEmpty()) return refused(AddressProblem::noHost);
    }
    // hasPort tells "host:" from "host": both leave port empty, but the first is refused as a bad
    // port.
    if (hasPort && !isPortText(port)) return refused(AddressProblem::badPort);

    qsizetype pathEnd = t.size();
    for (QChar stop : {u'?', u'#'}) {
        const qsizetype at = t.indexOf(stop, authorityEnd);
        if (at >= 0 && at < pathEnd) pathEnd = at;
    }
    if (pathEnd < t.size())
        return refused(t.at(pathEnd) == u'?' ? AddressProblem::query : AddressProblem::fragment);
    // With query and fragment ruled out, the rest of the text is the path. A lone "/" passes for
    // the log service, but "//" does not.
    const QStringView path = QStringView(t).mid(authorityEnd);
    if (which == ServiceAddress::logService && !path.isEmpty() && path != u"/")
        return refused(AddressProblem::path);

    // The scans above give precise reasons; the strict parse catches what they let through, such
    // as "[zz]", whose brackets match but hold no IPv6 address.
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return refused(AddressProblem::malformed);

    // The pages' addresses and the list path are appended with a "/" of
    // their own.
    QString address = t;
    while (address.size() > authorityEnd && address.endsWith(u'/')) address.chop(1);
    return {AddressProblem::none, address};
}

// The switch has no default label, so a compiler that warns about unhandled enumerators points
// here when one is added. The return after it serves values outside the enumeration.
const char* AppSettings::keyOf(ServiceAddress which) {
    switch (which) {
        case ServiceAddress::logService:
            return kLogServiceKey;
        case ServiceAddress::monitorSite:
            return kMonitorSiteKey;
        case ServiceAddress::logSearchSite:
            return kLogSearchSiteKey;
        case ServiceAddress::reportSite:
            return kReportSiteKey;
    }
    return kLogServiceKey;
}

const char* AppSettings::environmentOf(ServiceAddress which) {
    switch (which) {
        case ServiceAddress::logService:
            return kLogServiceEnv;
        case ServiceAddress::monitorSite:
            return kMonitorSiteEnv;
        case ServiceAddress::logSearchSite:
            return kLogSearchSiteEnv;
        case ServiceAddress::reportSite:
            return kReportSiteEnv;
    }
    return kLogServiceEnv;
}

const char* AppSettings::defaultOf(ServiceAddress which) {
    switch (which) {
        case ServiceAddress::logService:
            return kDefaultLogService;
        case ServiceAddress::monitorSite:
            return kDefaultMonitorSite;
        case ServiceAddress::logSearchSite:
            return kDefaultLogSearchSite;
        case ServiceAddress::reportSite:
            return kDefaultReportSite;
    }
    return kDefaultLogService;
}

AppSettings::AppSettings()
    : m_store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Pellomar",
                                          "pellomar")) {}

AppSettings::AppSettings(const QString& iniFile)
    : m_store(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
AppSettings::~AppSettings() = default;

// Trimmed, so a variable that is unset, empty or blank counts as absent and the next layer is
// asked.
QString AppSettings::environmentValue(ServiceAddress which) const {
    return qEnvironmentVariable(environmentOf(which)).trimmed();
}

QString AppSettings::storedValue(ServiceAddress which) const {
    return m_store->value(keyOf(which)).toString().trimmed();
}

// The first layer with a non-empty value wins, so the order of these tests is the precedence.
AddressSource AppSettings::addressSource(ServiceAddress which) const {
    if (which == ServiceAddress::logService && !m_commandLineLogService.isEmpty())
        return AddressSource::commandLine;
    if (!environmentValue(which).isEmpty()) return AddressSource::environment;
    if (!storedValue(which).isEmpty()) return AddressSource::stored;
    return AddressSource::defaultValue;
}

QString AppSettings::address(ServiceAddress which) const {
    switch (addressSource(which)) {
        case AddressSource::commandLine:
            return m_commandLineLogService;
        case AddressSource::environment:
            return environmentValue(which);
        case AddressSource::stored:
            return storedValue(which);
        case AddressSource::defaultValue:
            break;
    }
    return QString::fromUtf8(defaultOf(which));
}

// The value is stored even while an override is in force; address() then goes on returning the
// override until that is gone.
void AppSettings::setAddress(ServiceAddress which, const QString& url) {
    m_store->setValue(keyOf(which), url);
    // On disk at once: another instance, or a crash, sees the new address.
    m_store->sync();
    m_changes.notifyListeners();
}

void AppSettings::clearAddress(ServiceAddress which) {
    m_store->remove(keyOf(which));
    m_store->sync();
    m_changes.notifyListeners();
}

// Held in memory and not written to the store. Blank text trims to empty, which lifts the
// override.
void AppSettings::setCommandLineLogService(const QString& url) {
    m_commandLineLogService = url.trimmed();
    m_changes.notifyListeners();
}

QString AppSettings::logServiceUrl() const {
    return address(ServiceAddress::logService);
}
void AppSettings::setLogServiceUrl(const QString& url) {
    setAddress(ServiceAddress::logService, url);
}

QString AppSettings::monitorSite() const {
    return address(ServiceAddress::monitorSite);
}
void AppSettings::setMonitorSite(const QString& url) {
    setAddress(ServiceAddress::monitorSite, url);
}

QString AppSettings::logSearchSite() const {
    return address(ServiceAddress::logSearchSite);
}
void AppSettings::setLogSearchSite(const QString& url) {
    setAddress(ServiceAddress::logSearchSite, url);
}

QString AppSettings::reportSite() const {
    return address(ServiceAddress::reportSite);
}
void AppSettings::setReportSite(const QString& url) {
    setAddress(ServiceAddress::reportSite, url);
}

std::uint64_t AppSettings::maxLogTextBytes() const {
    bool ok = false;
    // A missing key or text that is no number leaves ok false. Zero is turned down too, so the
    // default applies in these cases.
    qulonglong v = m_store->value(kMaxLogTextBytesKey).toULongLong(&ok);
    return ok && v > 0 ? v : Utils::kDefaultMaxLogTextBytes;
}
void AppSettings::setMaxLogTextBytes(std::uint64_t bytes) {
    // std::uint64_t is unsigned long on some platforms, a type for which QVariant has no
    // constructor of its own; naming qulonglong keeps the call unambiguous and matches the read.
    m_store->setValue(kMaxLogTextBytesKey, QVariant::fromValue<qulonglong>(bytes));
}

LogFetchOptions AppSettings::logFetchOptions() const {
    LogFetchOptions options;
    options.serviceUrl = logServiceUrl();
    options.maxLogTextBytes = maxLogTextBytes();
    return options;
}

}  // namespace pellomar
