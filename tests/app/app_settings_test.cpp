// Addresses and bounds in the key-value store, with their environment
// overrides.

#include "app/settings/app_settings.h"

#include <QTemporaryDir>
#include <QtTest>

#include "app/logparse/repository/user_log_parse_repository.h"

using namespace pellomar;

namespace {

// Reads and writes one address setting.
struct Address {
    // A non-empty value in this variable wins over the stored address, and the stored address wins
    // over the fallback.
    const char* env;
    const char* fallback;
    // Member pointers let one test body serve the four addresses; they are called as
    // (settings.*a.get)().
    QString (AppSettings::*get)() const;
    void (AppSettings::*set)(const QString&);
};

// addresses_data picks entries by index 0 to 3, so the order here must match its row names.
const Address kAddresses[] = {
    {AppSettings::kLogServiceEnv, AppSettings::kDefaultLogService, &AppSettings::logServiceUrl,
     &AppSettings::setLogServiceUrl},
    {AppSettings::kMonitorSiteEnv, AppSettings::kDefaultMonitorSite, &AppSettings::monitorSite,
     &AppSettings::setMonitorSite},
    {AppSettings::kLogSearchSiteEnv, AppSettings::kDefaultLogSearchSite, &AppSettings::logSearchSite,
     &AppSettings::setLogSearchSite},
    {AppSettings::kReportSiteEnv, AppSettings::kDefaultReportSite, &AppSettings::reportSite,
     &AppSettings::setReportSite},
};

}  // namespace

class AppSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString iniFile() const { return m_dir.filePath("settings.ini"); }

  private slots:
    // Qt Test runs this before each test function and each data row. Without it, an address stored
    // or a variable set by one row would hide the fallback the next one expects.
    void init() {
        QFile::remove(iniFile());
        for (const auto& a : kAddresses) qunsetenv(a.env);
    }

    void addresses_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("log service") << 0;
        QTest::newRow("monitor site") << 1;
        QTest::newRow("log search site") << 2;
        QTest::newRow("report site") << 3;
    }

    void addresses() {
        QFETCH(int, which);
        const Address& a = kAddresses[which];
        {
            // The inner scope ends this object before the file is opened again, so the second
            // object has to find the stored address by itself.
            AppSettings settings(iniFile());
            QCOMPARE((settings.*a.get)(), QString::fromUtf8(a.fallback));
            (settings.*a.set)("http://stored.example:1");
        }
        AppSettings reopened(iniFile());
        QCOMPARE((reopened.*a.get)(), QString("http://stored.example:1"));
        qputenv(a.env, "http://env.example:2");
        QCOMPARE((reopened.*a.get)(), QString("http://env.example:2"));
        // A variable that is set but empty counts as not set: the stored address comes back, not
        // an empty one.
        qputenv(a.env, "");
        QCOMPARE((reopened.*a.get)(), QString("http://stored.example:1"));
        // Each address has its own key and variable.
        for (const auto& other : kAddresses)
            if (&other != &a) QCOMPARE((reopened.*other.get)(), QString::fromUtf8(other.fallback));
    }

    void defaultServiceIsTheSampleService() {
        AppSettings settings(iniFile());
        QCOMPARE(settings.logServiceUrl(), QString("http://127.0.0.1:18640"));
        // Options made without the settings must name the same service as untouched settings do.
        QCOMPARE(LogFetchOptions{}.serviceUrl, settings.logServiceUrl());
    }

    void fetchOptionsFollowTheSettings() {
        AppSettings settings(iniFile());
        // 4 << 30 is 4294967296, one more than 32 bits can hold, hence the cast before the shift.
        QCOMPARE(settings.maxLogTextBytes(), std::uint64_t(4) << 30);
        settings.setLogServiceUrl("http://logs.example:8080");
        settings.setMaxLogTextBytes(std::uint64_t(5) << 30);
        LogFetchOptions options = settings.logFetchOptions();
        QCOMPARE(options.serviceUrl, QString("http://logs.example:8080"));
        QCOMPARE(options.maxLogTextBytes, std::uint64_t(5) << 30);
        // The timeouts were not set above, so these are the values the options carry by default:
        // 10 and 60 seconds.
        QCOMPARE(options.listTimeoutMs, 10000);
        QCOMPARE(options.stallTimeoutMs, 60000);
    }
};

QTEST_GUILESS_MAIN(AppSettingsTest)
#include "app_settings_test.moc"
