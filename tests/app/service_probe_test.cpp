// The connection test of the log-list service, against the sample service's
// server class on a free loopback port: the request it sends, its verdict
// for a working service, an HTTP error, a body that is not JSON, a closed
// port and a reply too slow for its limit, and that a new test drops the one
// in flight.

#include "app/settings/service_probe.h"

#include <QDate>
#include <QTcpServer>
#include <QtTest>
#include <optional>

#include "app/logparse/http/parse_http_manager.h"
#include "app_test_support.h"
#include "sample_log_service.h"

using namespace pellomar;

Q_DECLARE_METATYPE(pellomar::ProbeOutcome)

namespace {

constexpr int kWaitMs = 20000;  // generous: sanitizer builds are slow

// Collects the verdicts of a probe.
struct Verdicts {
    QList<ProbeResult> results;
    explicit Verdicts(ServiceProbe& probe) {
        probe.resultBlock = [this](const ProbeResult& r) { results << r; };
    }
};

}  // namespace

class ServiceProbeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SampleLogService> m_service;

  private slots:
    void initTestCase() {
        test::useTimeZone("Asia/Shanghai");
        m_service = std::make_unique<SampleLogService>(SampleServiceOptions{});
        QVERIFY2(m_service->listen(0), qPrintable(m_service->errorString()));
    }
    void cleanupTestCase() { m_service.reset(); }
    void init() { m_service->clearSeenRequests(); }

    // The request is the flow's own list request, for the probe user and
    // today.
    void sendsTheLogListRequest() {
        ServiceProbe probe;
        Verdicts verdicts(probe);
        probe.start(m_service->baseUrl() + '/');
        QVERIFY(probe.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(verdicts.results.size(), 1, kWaitMs);
        QVERIFY(!probe.isRunning());
        QCOMPARE(m_service->seenRequests().size(), 1);
        const SampleLogService::SeenRequest& seen = m_service->seenRequests().front();
        QCOMPARE(seen.method, QByteArray("GET"));
        const std::string today = QDate::currentDate().toString("yyyyMMdd").toStdString();
        const QUrl expected = ParseHttpManager::logListUrl(m_service->baseUrl(), ServiceProbe::kProbeUserId,
                                                           *ParseHttpManager::requestTimestamp(today));
        QCOMPARE(seen.target, expected.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        QCOMPARE(seen.path(), QByteArray("/api/v1/log_file_list"));
        QVERIFY(seen.query().startsWith("student_id=pellomar-connection-test&timestamp="));
    }

    // The sample service's users and fault users (chosen by the user ID).
    void verdictOfTheReply_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<ProbeOutcome>("outcome");
        QTest::addColumn<int>("status");
        QTest::newRow("probe user: empty list") << ServiceProbe::kProbeUserId << ProbeOutcome::reachable << 0;
        QTest::newRow("error_code 0 still answers") << "faultErrorCode0" << ProbeOutcome::reachable << 0;
        QTest::newRow("status 500") << "fault500" << ProbeOutcome::httpStatus << 500;
        QTest::newRow("HTML body") << "faultNotJson" << ProbeOutcome::notJson << 0;
    }
    void verdictOfTheReply() {
        QFETCH(QString, user);
        QFETCH(ProbeOutcome, outcome);
        QFETCH(int, status);
        ServiceProbe probe;
        probe.setUserId(user);
        Verdicts verdicts(probe);
        probe.start(m_service->baseUrl());
        QTRY_COMPARE_WITH_TIMEOUT(verdicts.results.size(), 1, kWaitMs);
        QCOMPARE(verdicts.results.front().outcome, outcome);
        QCOMPARE(verdicts.results.front().httpStatus, status);
    }

    void closedPortIsRefused() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        ServiceProbe probe;
        Verdicts verdicts(probe);
        probe.start(QStringLiteral("http://127.0.0.1:%1").arg(port));
        QTRY_COMPARE_WITH_TIMEOUT(verdicts.results.size(), 1, kWaitMs);
        QCOMPARE(verdicts.results.front().outcome, ProbeOutcome::connectionRefused);
        QVERIFY(!verdicts.results.front().detail.isEmpty());
    }

    // The service answers faultSlow long after the (shortened) limit.
    void slowReplyTimesOut() {
        m_service->options().slowReplyMs = 30000;
        ServiceProbe probe;
        probe.setTimeoutMs(150);
        probe.setUserId("faultSlow");
        Verdicts verdicts(probe);
        probe.start(m_service->baseUrl());
        QTRY_COMPARE_WITH_TIMEOUT(verdicts.results.size(), 1, kWaitMs);
        QCOMPARE(verdicts.results.front().outcome, ProbeOutcome::timeout);
        QVERIFY(!probe.isRunning());
    }

    // A new press drops the test in flight: only the new one reports.
    void newTestDropsTheOneInFlight() {
        m_service->options().slowReplyMs = 30000;
        ServiceProbe probe;
        probe.setTimeoutMs(kWaitMs);
        probe.setUserId("faultSlow");
        Verdicts verdicts(probe);
        probe.start(m_service->baseUrl());
        QTRY_COMPARE_WITH_TIMEOUT(m_service->seenRequests().size(), 1, kWaitMs);
        probe.setUserId("fault500");
        probe.start(m_service->baseUrl());
        QTRY_COMPARE_WITH_TIMEOUT(verdicts.results.size(), 1, kWaitMs);
        QCOMPARE(verdicts.results.front().outcome, ProbeOutcome::httpStatus);
        QVERIFY(!probe.isRunning());
        // Cancelled outright: nothing more comes, not even a timeout.
        probe.setTimeoutMs(50);
        probe.setUserId("faultSlow");
        probe.start(m_service->baseUrl());
        probe.cancel();
        QVERIFY(!probe.isRunning());
        QTest::qWait(200);
        QCOMPARE(verdicts.results.size(), 1);
    }

    void outcomeOfNetworkErrors_data() {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<ProbeOutcome>("outcome");
        QTest::newRow("refused") << QNetworkReply::ConnectionRefusedError << ProbeOutcome::connectionRefused;
        QTest::newRow("host not found") << QNetworkReply::HostNotFoundError << ProbeOutcome::hostNotFound;
        QTest::newRow("socket timeout") << QNetworkReply::TimeoutError << ProbeOutcome::timeout;
        QTest::newRow("closed") << QNetworkReply::RemoteHostClosedError << ProbeOutcome::networkError;
        QTest::newRow("TLS") << QNetworkReply::SslHandshakeFailedError << ProbeOutcome::networkError;
    }
    void outcomeOfNetworkErrors() {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(ProbeOutcome, outcome);
        QCOMPARE(ServiceProbe::outcomeOf(error), outcome);
    }

    void outcomeOfBodies_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ProbeOutcome>("outcome");
        QTest::newRow("list") << QByteArray(R"({"data":[],"error_code":1})") << ProbeOutcome::reachable;
        QTest::newRow("error_code null") << QByteArray(R"({"error_code":null})") << ProbeOutcome::reachable;
        QTest::newRow("no error_code") << QByteArray(R"({"data":[]})") << ProbeOutcome::noErrorCode;
        QTest::newRow("array") << QByteArray(R"([{"error_code":1}])") << ProbeOutcome::notJson;
        QTest::newRow("HTML") << QByteArray("<html></html>") << ProbeOutcome::notJson;
        QTest::newRow("cut off") << QByteArray(R"({"error_code":1)") << ProbeOutcome::notJson;
        QTest::newRow("empty") << QByteArray() << ProbeOutcome::notJson;
    }
    void outcomeOfBodies() {
        QFETCH(QByteArray, body);
        QFETCH(ProbeOutcome, outcome);
        QCOMPARE(ServiceProbe::outcomeOfBody(body), outcome);
    }
};

QTEST_GUILESS_MAIN(ServiceProbeTest)
#include "service_probe_test.moc"
