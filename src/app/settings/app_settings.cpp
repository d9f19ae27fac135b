#include "app/settings/app_settings.h"

#include <QSettings>

#include "app/logparse/repository/user_log_parse_repository.h"

namespace pellomar {

AppSettings::AppSettings()
    : m_store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Pellomar",
                                          "pellomar")) {}

AppSettings::AppSettings(const QString& iniFile)
    : m_store(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

AppSettings::~AppSettings() = default;

QString AppSettings::address(const char* key, const char* env, const char* fallback) const {
    QString fromEnv = qEnvironmentVariable(env).trimmed();
    if (!fromEnv.isEmpty()) return fromEnv;
    QString stored = m_store->value(key).toString().trimmed();
    return stored.isEmpty() ? QString::fromUtf8(fallback) : stored;
}

QString AppSettings::logServiceUrl() const {
    return address(kLogServiceKey, kLogServiceEnv, kDefaultLogService);
}
void AppSettings::setLogServiceUrl(const QString& url) {
    m_store->setValue(kLogServiceKey, url);
}

QString AppSettings::monitorSite() const {
    return address(kMonitorSiteKey, kMonitorSiteEnv, kDefaultMonitorSite);
}
void AppSettings::setMonitorSite(const QString& url) {
    m_store->setValue(kMonitorSiteKey, url);
}

QString AppSettings::logSearchSite() const {
    return address(kLogSearchSiteKey, kLogSearchSiteEnv, kDefaultLogSearchSite);
}
void AppSettings::setLogSearchSite(const QString& url) {
    m_store->setValue(kLogSearchSiteKey, url);
}

QString AppSettings::reportSite() const {
    return address(kReportSiteKey, kReportSiteEnv, kDefaultReportSite);
}
void AppSettings::setReportSite(const QString& url) {
    m_store->setValue(kReportSiteKey, url);
}

std::uint64_t AppSettings::maxLogTextBytes() const {
    bool ok = false;
    qulonglong v = m_store->value(kMaxLogTextBytesKey).toULongLong(&ok);
    return ok && v > 0 ? v : Utils::kDefaultMaxLogTextBytes;
}
void AppSettings::setMaxLogTextBytes(std::uint64_t bytes) {
    m_store->setValue(kMaxLogTextBytesKey, QVariant::fromValue<qulonglong>(bytes));
}

LogFetchOptions AppSettings::logFetchOptions() const {
    LogFetchOptions options;
    options.serviceUrl = logServiceUrl();
    options.maxLogTextBytes = maxLogTextBytes();
    return options;
}

}  // namespace pellomar
