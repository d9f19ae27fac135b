// The service addresses: which typed addresses are accepted and how they are
// stored, where the address in force comes from (command line, environment,
// store, default), and that a stored change reaches the listeners and the
// settings file at once.

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "app/logparse/http/parse_http_manager.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app/settings/app_settings.h"

using namespace pellomar;

Q_DECLARE_METATYPE(pellomar::ServiceAddress)
Q_DECLARE_METATYPE(pellomar::AddressProblem)
Q_DECLARE_METATYPE(pellomar::AddressSource)

class ServiceAddressTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString iniFile() const { return m_dir.filePath("settings.ini"); }
    // The stored value as another reader of the file sees it.
    QVariant onDisk(const char* key) const { return QSettings(iniFile(), QSettings::IniFormat).value(key); }

  private slots:
    void init() {
        QFile::remove(iniFile());
        for (ServiceAddress which : kServiceAddresses) qunsetenv(AppSettings::environmentOf(which));
    }

    void checkedAddresses_data() {
        QTest::addColumn<ServiceAddress>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<AddressProblem>("problem");
        QTest::addColumn<QString>("stored");
        const auto log = ServiceAddress::logService;
        const auto monitor = ServiceAddress::monitorSite;
        const auto search = ServiceAddress::logSearchSite;
        const auto report = ServiceAddress::reportSite;
        const auto ok = AddressProblem::none;
        // Accepted, and how they are kept.
        QTest::newRow("http") << log << "http://127.0.0.1:18640" << ok << "http://127.0.0.1:18640";
        QTest::newRow("https with port")
            << log << "https://logs.example.com:8443" << ok << "https://logs.example.com:8443";
        QTest::newRow("highest port")
            << log << "http://logs.example.com:65535" << ok << "http://logs.example.com:65535";
        QTest::newRow("spaces around")
            << log << "  http://logs.example.com \t" << ok << "http://logs.example.com";
        QTest::newRow("lone trailing slash dropped")
            << log << "http://logs.example.com:8080/" << ok << "http://logs.example.com:8080";
        QTest::newRow("scheme in capitals")
            << log << "HTTPS://Logs.Example.com" << ok << "HTTPS://Logs.Example.com";
        QTest::newRow("IPv6 literal with port") << log << "http://[::1]:18640" << ok << "http://[::1]:18640";
        QTest::newRow("IPv6 literal") << log << "http://[2001:db8::7]/" << ok << "http://[2001:db8::7]";
        QTest::newRow("site with path") << monitor << "https://monitor.example.com/console" << ok
                                        << "https://monitor.example.com/console";
        QTest::newRow("site path's trailing slash dropped")
            << search << "https://search.example.com/app/" << ok << "https://search.example.com/app";
        QTest::newRow("site host only, slash")
            << report << "https://report.example.com/" << ok << "https://report.example.com";
        // Refused.
        QTest::newRow("empty") << log << "" << AddressProblem::empty << "";
        QTest::newRow("only spaces") << monitor << "   " << AddressProblem::empty << "";
        QTest::newRow("space inside host")
            << log << "http://logs example.com" << AddressProblem::spaces << "";
        QTest::newRow("space in port")
            << log << "http://logs.example.com:80 80" << AddressProblem::spaces << "";
        QTest::newRow("missing scheme") << log << "logs.example.com:8080" << AddressProblem::noScheme << "";
        QTest::newRow("address and port only") << log << "127.0.0.1:18640" << AddressProblem::noScheme << "";
        QTest::newRow("scheme-relative")
            << monitor << "//monitor.example.com" << AddressProblem::noScheme << "";
        QTest::newRow("one slash") << log << "http:/logs.example.com" << AddressProblem::noScheme << "";
        QTest::newRow("ftp") << log << "ftp://logs.example.com" << AddressProblem::badScheme << "";
        QTest::newRow("file") << report << "file:///tmp/report" << AddressProblem::badScheme << "";
        QTest::newRow("no host") << log << "http://" << AddressProblem::noHost << "";
        QTest::newRow("port without host") << log << "http://:8080" << AddressProblem::noHost << "";
        QTest::newRow("path without host") << monitor << "https:///console" << AddressProblem::noHost << "";
        QTest::newRow("empty IPv6 brackets") << log << "http://[]:80" << AddressProblem::noHost << "";
        QTest::newRow("user info") << log << "http://admin@logs.example.com" << AddressProblem::userInfo
                                   << "";
        QTest::newRow("user and password")
            << search << "https://admin:secret@search.example.com:443" << AddressProblem::userInfo << "";
        QTest::newRow("port 0") << log << "http://logs.example.com:0" << AddressProblem::badPort << "";
        QTest::newRow("port out of range")
            << log << "http://logs.example.com:65536" << AddressProblem::badPort << "";
        QTest::newRow("port of six digits")
            << log << "http://logs.example.com:000080" << AddressProblem::badPort << "";
        QTest::newRow("empty port") << log << "http://logs.example.com:" << AddressProblem::badPort << "";
        QTest::newRow("port with a letter")
            << monitor << "https://monitor.example.com:8o80" << AddressProblem::badPort << "";
        QTest::newRow("query") << log << "http://logs.example.com?student_id=1" << AddressProblem::query
                               << "";
        QTest::newRow("query after slash")
            << log << "http://logs.example.com/?a=1" << AddressProblem::query << "";
        QTest::newRow("query on a site's path")
            << report << "https://report.example.com/r?id=2" << AddressProblem::query << "";
        QTest::newRow("fragment") << log << "http://logs.example.com#top" << AddressProblem::fragment << "";
        QTest::newRow("fragment on a site")
            << monitor << "https://monitor.example.com/#/livemonitor" << AddressProblem::fragment << "";
        QTest::newRow("path on the log service")
            << log << "http://logs.example.com/api" << AddressProblem::path << "";
        QTest::newRow("two slashes on the log service")
            << log << "http://logs.example.com//" << AddressProblem::path << "";
        QTest::newRow("list path itself on the log service")
            << log << "http://logs.example.com/api/v1/log_file_list" << AddressProblem::path << "";
        QTest::newRow("unclosed IPv6 literal")
            << log << "http://[::1:18640" << AddressProblem::malformed << "";
        QTest::newRow("IPv6 without brackets")
            << log << "http://::1:18640" << AddressProblem::malformed << "";
        QTest::newRow("text after IPv6 literal")
            << log << "http://[::1]x:80" << AddressProblem::malformed << "";
        QTest::newRow("character not allowed in a host")
            << log << "http://logs<example.com" << AddressProblem::malformed << "";
    }
    void checkedAddresses() {
        QFETCH(ServiceAddress, which);
        QFETCH(QString, text);
        QFETCH(AddressProblem, problem);
        QFETCH(QString, stored);
        const AddressCheck check = checkServiceAddress(which, text);
        QCOMPARE(check.problem, problem);
        QCOMPARE(check.ok(), problem == AddressProblem::none);
        QCOMPARE(check.address, stored);
        if (!check.ok() || which != ServiceAddress::logService) return;
        // What the request flow makes of an accepted base address.
        const QUrl list = ParseHttpManager::logListUrl(check.address, "42", "1700000000001");
        QVERIFY2(list.isValid(), qPrintable(list.errorString()));
        QCOMPARE(list.path(), QString(ParseHttpManager::kLogListPath));
        QCOMPARE(list.host(), QUrl(check.address).host());
        QCOMPARE(list.query(), QString("student_id=42&timestamp=1700000000001"));
    }

    // Command line (log-list service only) over environment over store over
    // default, for each address.
    void sourcesInOrder_data() {
        QTest::addColumn<ServiceAddress>("which");
        for (ServiceAddress which : kServiceAddresses) QTest::newRow(AppSettings::keyOf(which)) << which;
    }
    void sourcesInOrder() {
        QFETCH(ServiceAddress, which);
        AppSettings settings(iniFile());
        const char* env = AppSettings::environmentOf(which);
        QCOMPARE(settings.addressSource(which), AddressSource::defaultValue);
        QCOMPARE(settings.address(which), QString(AppSettings::defaultOf(which)));

        settings.setAddress(which, "http://stored.example:1");
        QCOMPARE(settings.addressSource(which), AddressSource::stored);
        QCOMPARE(settings.address(which), QString("http://stored.example:1"));

        qputenv(env, " http://env.example:2 ");
        QCOMPARE(settings.addressSource(which), AddressSource::environment);
        QCOMPARE(settings.address(which), QString("http://env.example:2"));

        settings.setCommandLineLogService("http://option.example:3");
        const bool logService = which == ServiceAddress::logService;
        QCOMPARE(settings.addressSource(which),
                 logService ? AddressSource::commandLine : AddressSource::environment);
        QCOMPARE(settings.address(which),
                 QString(logService ? "http://option.example:3" : "http://env.example:2"));

        settings.setCommandLineLogService({});
        // Forgetting the stored value leaves the override in force ...
        settings.clearAddress(which);
        QCOMPARE(settings.addressSource(which), AddressSource::environment);
        // ... and without it the default.
        qputenv(env, "");
        QCOMPARE(settings.addressSource(which), AddressSource::defaultValue);
        QCOMPARE(settings.address(which), QString(AppSettings::defaultOf(which)));
        // The other addresses never moved.
        for (ServiceAddress other : kServiceAddresses)
            QCOMPARE(settings.addressSource(other), AddressSource::defaultValue);
    }

    // The file changes at once, and the listeners hear of every change.
    void changesReachFileAndListeners() {
        AppSettings settings(iniFile());
        int heard = 0;
        Observable::Subscription listener = settings.subscribe([&] { ++heard; });
        settings.setAddress(ServiceAddress::reportSite, "https://report.example.com");
        QCOMPARE(heard, 1);
        QCOMPARE(onDisk(AppSettings::kReportSiteKey).toString(), QString("https://report.example.com"));
        settings.setLogServiceUrl("http://10.0.0.5:8080");
        QCOMPARE(heard, 2);
        QCOMPARE(onDisk(AppSettings::kLogServiceKey).toString(), QString("http://10.0.0.5:8080"));
        settings.clearAddress(ServiceAddress::reportSite);
        QCOMPARE(heard, 3);
        QVERIFY(!onDisk(AppSettings::kReportSiteKey).isValid());
        QCOMPARE(onDisk(AppSettings::kLogServiceKey).toString(), QString("http://10.0.0.5:8080"));
        settings.setCommandLineLogService("http://127.0.0.1:1");
        QCOMPARE(heard, 4);
        // The command line's address is for this run: never stored.
        QCOMPARE(onDisk(AppSettings::kLogServiceKey).toString(), QString("http://10.0.0.5:8080"));
        listener.reset();
        settings.clearAddress(ServiceAddress::logService);
        QCOMPARE(heard, 4);
    }

    // The request flow's options take the address in force, the command
    // line's included.
    void fetchOptionsTakeTheAddressInForce() {
        AppSettings settings(iniFile());
        settings.setAddress(ServiceAddress::logService, "http://stored.example:8080");
        QCOMPARE(settings.logFetchOptions().serviceUrl, QString("http://stored.example:8080"));
        settings.setCommandLineLogService("http://127.0.0.1:9");
        QCOMPARE(settings.logFetchOptions().serviceUrl, QString("http://127.0.0.1:9"));
        QCOMPARE(settings.commandLineLogService(), QString("http://127.0.0.1:9"));
    }

    // Every default passes its own check, so "恢复默认" never shows an address
    // the page would refuse.
    void defaultsPassTheCheck() {
        for (ServiceAddress which : kServiceAddresses) {
            const AddressCheck check = checkServiceAddress(which, AppSettings::defaultOf(which));
            QVERIFY2(check.ok(), AppSettings::defaultOf(which));
            QCOMPARE(check.address, QString(AppSettings::defaultOf(which)));
        }
    }
};

QTEST_GUILESS_MAIN(ServiceAddressTest)
#include "service_address_test.moc"
