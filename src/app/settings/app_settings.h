#pragma once

#include <QString>
#include <cstdint>
#include <memory>

class QSettings;

namespace pellomar {

struct LogFetchOptions;

// The addresses and bounds the request flow and the session cards need, kept
// in the key-value store. An environment variable overrides the stored value
// of an address (and the command line overrides both, where it has an
// option), so a support machine can be pointed elsewhere without touching the
// store.
class AppSettings {
  public:
    // Keys in the store.
    static constexpr const char* kLogServiceKey = "log-service-url";
    static constexpr const char* kMonitorSiteKey = "monitor-site-url";
    static constexpr const char* kLogSearchSiteKey = "log-search-site-url";
    static constexpr const char* kReportSiteKey = "report-site-url";
    static constexpr const char* kMaxLogTextBytesKey = "max-log-text-bytes";

    // Environment variables that override the stored addresses.
    static constexpr const char* kLogServiceEnv = "PELLOMAR_LOG_SERVICE";
    static constexpr const char* kMonitorSiteEnv = "PELLOMAR_MONITOR_SITE";
    static constexpr const char* kLogSearchSiteEnv = "PELLOMAR_LOG_SEARCH_SITE";
    static constexpr const char* kReportSiteEnv = "PELLOMAR_REPORT_SITE";

    // Defaults: the bundled sample service on its fixed loopback port, and
    // placeholder sites that resolve nowhere until a real one is configured.
    static constexpr const char* kDefaultLogService = "http://127.0.0.1:18640";
    static constexpr const char* kDefaultMonitorSite = "https://monitor.example.invalid";
    static constexpr const char* kDefaultLogSearchSite = "https://logsearch.example.invalid";
    static constexpr const char* kDefaultReportSite = "https://report.example.invalid";

    // The application's own store (organisation "Pellomar", application
    // "pellomar"; on Linux ~/.config/Pellomar/pellomar.conf).
    AppSettings();
    // A store in an INI file of its own (tests, other tools).
    explicit AppSettings(const QString& iniFile);
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Base address of the log-list service (scheme, host, port).
    QString logServiceUrl() const;
    void setLogServiceUrl(const QString& url);
    // Sites of the three outside pages of a session card.
    QString monitorSite() const;
    void setMonitorSite(const QString& url);
    QString logSearchSite() const;
    void setLogSearchSite(const QString& url);
    QString reportSite() const;
    void setReportSite(const QString& url);
    // Largest decompressed log text accepted (default 4 GiB).
    std::uint64_t maxLogTextBytes() const;
    void setMaxLogTextBytes(std::uint64_t bytes);

    // What the request flow needs from the settings.
    LogFetchOptions logFetchOptions() const;

    QSettings& store() { return *m_store; }

  private:
    QString address(const char* key, const char* env, const char* fallback) const;

    std::unique_ptr<QSettings> m_store;
};

}  // namespace pellomar
