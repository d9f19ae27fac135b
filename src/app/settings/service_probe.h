#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

namespace pellomar {

// What one connection test found.
enum class ProbeOutcome {
    reachable,          // a JSON object with "error_code" came back
    connectionRefused,  // nothing listens at the address
    hostNotFound,       // the host name does not resolve
    timeout,            // no reply within the limit
    httpStatus,         // a status other than 200 (ProbeResult::httpStatus)
    notJson,            // status 200, but the body is no JSON object
    noErrorCode,        // a JSON object without "error_code"
    networkError,       // any other failure (TLS, connection closed, ...): ProbeResult::detail
};

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::networkError;
    int httpStatus = 0;
    // Qt's description of a network failure (networkError only).
    QString detail;
};

// The connection test of the log-list service: one log-list request, the
// same the request flow sends (GET BASE/api/v1/log_file_list?student_id=
// &timestamp=), for a fixed probe user and today, with a time limit. It runs
// on the event loop; a new start drops the test in flight.
class ServiceProbe : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultTimeoutMs = 5000;
    // The user the test asks for: no real student has it.
    static constexpr const char* kProbeUserId = "pellomar-connection-test";

    explicit ServiceProbe(QObject* parent = nullptr);
    // Drops the test in flight (its block is not called).
    ~ServiceProbe() override;

    // Called once per test that was not dropped.
    std::function<void(const ProbeResult&)> resultBlock;

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The user ID sent (tests pick the sample service's fault users).
    const QString& userId() const { return m_userId; }
    void setUserId(const QString& userId) { m_userId = userId; }

    // Starts a test of the base address (already checked) and returns.
    void start(const QString& baseUrl);
    // Drops the test in flight; its block is not called.
    void cancel();
    bool isRunning() const { return !m_reply.isNull(); }

    // How a failed reply is reported, by Qt's error code.
    static ProbeOutcome outcomeOf(QNetworkReply::NetworkError error);
    // The outcome of a finished reply with status 200: its body.
    static ProbeOutcome outcomeOfBody(const QByteArray& body);

  private:
    void onFinished();
    void onTimeout();
    void finish(const ProbeResult& result);

    QNetworkAccessManager m_network;
    int m_timeoutMs = kDefaultTimeoutMs;
    QString m_userId = QString::fromLatin1(kProbeUserId);
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
};

}  // namespace pellomar
