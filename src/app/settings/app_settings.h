#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "logparse/entity/observable.h"

class QSettings;

namespace pellomar {

struct LogFetchOptions;

// The four addresses of the settings: the log-list service the request flow
// asks, and the three outside sites a session card opens.
enum class ServiceAddress { logService, monitorSite, logSearchSite, reportSite };
inline constexpr std::array<ServiceAddress, 4> kServiceAddresses{
    ServiceAddress::logService, ServiceAddress::monitorSite, ServiceAddress::logSearchSite,
    ServiceAddress::reportSite};

// Where the address in force comes from, strongest first: the command line
// (--service, log-list service only), an environment variable, the store,
// the built-in default.
enum class AddressSource { commandLine, environment, stored, defaultValue };

// Why a typed address cannot be stored.
enum class AddressProblem {
    none,
    empty,
    spaces,     // white space inside the address
    noScheme,   // does not start with "scheme://"
    badScheme,  // a scheme other than http and https
    noHost,     // nothing between "://" and the port or path
    userInfo,   // "user@" or "user:password@" before the host
    badPort,    // not a number from 1 to 65535
    query,      // "?..."
    fragment,   // "#..."
    path,       // a path on the log-list service's base address
    malformed,  // anything else the URL parser refuses (a broken IPv6 literal, ...)
};

struct AddressCheck {
    AddressProblem problem = AddressProblem::none;
    // The address as it is stored (set when problem is none): white space
    // around it trimmed, a trailing "/" dropped.
    QString address;
    bool ok() const { return problem == AddressProblem::none; }
};

// Checks a typed address: http or https, a host (name, IPv4 or bracketed
// IPv6 literal), an optional port from 1 to 65535, no user info, no query,
// no fragment. The outside sites may have a path (the pages' addresses are
// appended to it); the log-list service's base address may not, apart from
// a lone "/" after the host, which is dropped.
AddressCheck checkServiceAddress(ServiceAddress which, const QString& text);

// The addresses and bounds the request flow and the session cards need, kept
// in the key-value store. An environment variable overrides the stored value
// of an address (and the command line overrides both, where it has an
// option), so a support machine can be pointed elsewhere without touching the
// store. Listeners are told when a stored address changes.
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

    // The window's command-line option that overrides the log-list service.
    static constexpr const char* kLogServiceOption = "--service";

    // Defaults: the bundled sample service on its fixed loopback port, and
    // placeholder sites that resolve nowhere until a real one is configured.
    static constexpr const char* kDefaultLogService = "http://127.0.0.1:18640";
    static constexpr const char* kDefaultMonitorSite = "https://monitor.example.invalid";
    static constexpr const char* kDefaultLogSearchSite = "https://logsearch.example.invalid";
    static constexpr const char* kDefaultReportSite = "https://report.example.invalid";

    // Key, environment variable and default of an address.
    static const char* keyOf(ServiceAddress which);
    static const char* environmentOf(ServiceAddress which);
    static const char* defaultOf(ServiceAddress which);

    // The application's own store (organisation "Pellomar", application
    // "pellomar"; on Linux ~/.config/Pellomar/pellomar.conf).
    AppSettings();
    // A store in an INI file of its own (tests, other tools).
    explicit AppSettings(const QString& iniFile);
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // The address in force and where it comes from.
    QString address(ServiceAddress which) const;
    AddressSource addressSource(ServiceAddress which) const;
    // Stores an address (written to the store at once) and tells the
    // listeners. Callers check it first (checkServiceAddress).
    void setAddress(ServiceAddress which, const QString& url);
    // Forgets the stored address (the default, or an override, is in force
    // again) and tells the listeners.
    void clearAddress(ServiceAddress which);

    // The log-list service's address for this run only (--service); empty:
    // none. Overrides the environment and the store.
    void setCommandLineLogService(const QString& url);
    const QString& commandLineLogService() const { return m_commandLineLogService; }

    // Called after every change of a stored address (or of the command-line
    // one), while the subscription lives.
    [[nodiscard]] Observable::Subscription subscribe(std::function<void()> listener) {
        return m_changes.subscribe(std::move(listener));
    }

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
    QString environmentValue(ServiceAddress which) const;
    QString storedValue(ServiceAddress which) const;

    std::unique_ptr<QSettings> m_store;
    QString m_commandLineLogService;
    Observable m_changes;
};

}  // namespace pellomar
