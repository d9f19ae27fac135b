/*
 * Sends one log-list request and turns whatever happens into a single ProbeResult. start arms
 * m_timer beside the reply, and either onFinished or onTimeout ends the test, each stopping the
 * other's source before it reports. Both report through finish, which calls resultBlock, while
 * cancel ends a test silently.
 */
#include "app/settings/service_probe.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>

#include "app/logparse/http/parse_http_manager.h"

namespace pellomar {

ServiceProbe::ServiceProbe(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ServiceProbe::onTimeout);
}

ServiceProbe::~ServiceProbe() {
    cancel();
}

ProbeOutcome ServiceProbe::outcomeOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            return ProbeOutcome::connectionRefused;
        case QNetworkReply::HostNotFoundError:
            return ProbeOutcome::hostNotFound;
        case QNetworkReply::TimeoutError:
            return ProbeOutcome::timeout;
        // Anything without an outcome of its own lands here, so new Qt error codes need no change.
        default:
            return ProbeOutcome::networkError;
    }
}

// Only the presence of "error_code" matters, not its value: {"error_code":5} is reachable, {} has
// no error code, and [] is valid JSON but no object.
ProbeOutcome ServiceProbe::outcomeOfBody(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return ProbeOutcome::notJson;
    return doc.object().contains(QStringLiteral("error_code")) ? ProbeOutcome::reachable
                                                               : ProbeOutcome::noErrorCode;
}

// There is one reply and one timer, so the test in flight has to go first.
void ServiceProbe::start(const QString& baseUrl) {
    cancel();
    const std::string date = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    const std::string timestamp = ParseHttpManager::requestTimestamp(date).value_or(std::string());
    const QUrl url = ParseHttpManager::logListUrl(baseUrl, m_userId.toStdString(), timestamp);
    if (!url.isValid() || url.host().isEmpty()) {
        // This result is delivered before start returns, so resultBlock must be set beforehand.
        finish({ProbeOutcome::networkError, 0, url.errorString()});
        return;
    }
    m_reply = m_network.get(QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::finished, this, &ServiceProbe::onFinished);
    m_timer.start(m_timeoutMs);
}

void ServiceProbe::cancel() {
    m_timer.stop();
    ParseHttpManager::dropReply(m_reply, this);
}

void ServiceProbe::onTimeout() {
    if (!m_reply) return;
    // Cancelled before reporting, so a late reply cannot bring a second result.
    cancel();
    finish({ProbeOutcome::timeout, 0, {}});
}

void ServiceProbe::onFinished() {
    QNetworkReply* reply = m_reply;
    if (reply == nullptr) return;
    // Cleared before reporting: the block may call start, whose cancel must not find this reply.
    // deleteLater keeps it alive for the reads below.
    m_reply = nullptr;
    m_timer.stop();
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before the error because Qt also sets an error for statuses such as 404, which would
    // hide the number. A refused connection has no status and falls through.
    if (status.isValid() && status.toInt() != 200) {
        finish({ProbeOutcome::httpStatus, status.toInt(), {}});
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        finish({outcomeOf(reply->error()), 0, reply->errorString()});
        return;
    }
    finish({outcomeOfBody(reply->readAll()), 0, {}});
}

void ServiceProbe::finish(const ProbeResult& result) {
    // A copy: the block may start the next test.
    if (auto block = resultBlock) block(result);
}

}  // namespace pellomar
