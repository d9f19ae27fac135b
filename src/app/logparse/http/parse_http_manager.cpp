/*
 * Fetches the list of log file addresses for one user and day. getDVLogs drops any earlier
 * request, builds the address, sends it and starts the timer; then either onFinished or onTimeout
 * ends the request and calls one block. Both clear m_reply before calling a block, so a block can
 * start the next request at once. At most one request is in flight, and an abandoned one calls no
 * block.
 */
#include "app/logparse/http/parse_http_manager.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <boost/json.hpp>
#include <cmath>

#include "utils/debug_log.h"
#include "utils/time_text.h"

namespace pellomar {

namespace {

// Accepts the number 1 in each numeric form the parser can produce, so 1 and 1.0 both count; the
// text "1", true or a missing field do not.
bool isOne(const boost::json::value* v) {
    if (v == nullptr) return false;
    if (v->is_int64()) return v->get_int64() == 1;
    if (v->is_uint64()) return v->get_uint64() == 1;
    if (v->is_double()) return v->get_double() == 1.0;
    return false;
}

LogListReply failure(std::string_view message) {
    return {false, {}, std::string(message)};
}

}  // namespace

// Separates two kinds of failure: a body of the wrong shape gives kListBrokenMessage, while a
// well-formed reply with another error_code or no data gives kNoLogMessage. The code is checked
// before "data", so a refusing reply may leave "data" out.
LogListReply readLogListReply(std::string_view body) {
    boost::system::error_code ec;
    boost::json::value doc = boost::json::parse(body, ec);
    if (ec || !doc.is_object()) {
        debugLog(
            {"log list reply is not a JSON object: ", ec ? ec.message() : std::string("other JSON value")});
        return failure(kListBrokenMessage);
    }
    const boost::json::object& reply = doc.get_object();
    if (!isOne(reply.if_contains("error_code"))) return failure(kNoLogMessage);
    const boost::json::value* data = reply.if_contains("data");
    if (data == nullptr || data->is_null()) return failure(kNoLogMessage);
    if (!data->is_array()) {
        debugLog("log list reply: \"data\" is not an array");
        return failure(kListBrokenMessage);
    }
    LogListReply result;
    for (const auto& element : data->get_array()) {
        const boost::json::value* name =
            element.is_object() ? element.get_object().if_contains("name") : nullptr;
        if (name == nullptr || !name->is_string()) {
            debugLog("log list reply: an element of \"data\" has no text \"name\"");
            // One bad element rejects the whole list, including addresses already collected;
            // failure() returns a fresh result with no links.
            return failure(kListBrokenMessage);
        }
        result.linkArr.emplace_back(name->get_string());
    }
    // An empty array counts as no logs, which lets successBlock rely on at least one address.
    if (result.linkArr.empty()) return failure(kNoLogMessage);
    result.ok = true;
    return result;
}

ParseHttpManager::ParseHttpManager(QNetworkAccessManager& network, QString serviceUrl, QObject* parent)
    : QObject(parent), m_network(network), m_serviceUrl(std::move(serviceUrl)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ParseHttpManager::onTimeout);
}

ParseHttpManager::~ParseHttpManager() {
    abandon();
}

// Works from local midnight for a plain date. With local time at UTC, 20231115 starts at
// 1700006400 s; adding 61200 (17 hours) gives 1700067600, and the text becomes "1700067600001".
std::optional<std::string> ParseHttpManager::requestTimestamp(std::string_view date) {
    auto millis = parseLocalDateTime(date);
    if (!millis) return std::nullopt;
    double seconds = static_cast<double>(*millis) / 1000.0 + 61200.0;
    auto whole = static_cast<std::int64_t>(std::trunc(seconds));
    return std::to_string(whole) + "001";
}

// The user ID is encoded before it joins the query, so "a&b" becomes "a%26b" and cannot start
// another parameter. The finished bytes are then parsed as already encoded, which avoids encoding
// the percent signs twice.
QUrl ParseHttpManager::logListUrl(const QString& serviceUrl, std::string_view userId,
                                  std::string_view timestamp) {
    QByteArray address = serviceUrl.trimmed().toUtf8();
    while (address.endsWith('/')) address.chop(1);
    address += kLogListPath;
    address += "?student_id=";
    address += QByteArray(userId.data(), static_cast<qsizetype>(userId.size())).toPercentEncoding();
    address += "&timestamp=";
    address += QByteArray(timestamp.data(), static_cast<qsizetype>(timestamp.size())).toPercentEncoding();
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

void ParseHttpManager::getDVLogs(const std::string& userId, const std::string& date) {
    abandon();
    auto timestamp = requestTimestamp(date);
    if (!timestamp) {
        fail(kBadTimeMessage);
        return;
    }
    QUrl url = logListUrl(m_serviceUrl, userId, *timestamp);
    // An address such as "example.com" without a scheme can still parse as a relative URL, so
    // scheme and host are checked besides validity.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        debugLog({"log list: unusable service address ", m_serviceUrl.toStdString()});
        fail(kListBrokenMessage);
        return;
    }
    QNetworkRequest request(url);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &ParseHttpManager::onFinished);
    m_timer.start(m_timeoutMs);
}

// The order matters: abort() can emit finished() during the call, so the receiver is disconnected
// and the pointer cleared first. Otherwise onFinished would run for a request that was meant to be
// dropped.
void ParseHttpManager::dropReply(QPointer<QNetworkReply>& reply, QObject* receiver) {
    if (QNetworkReply* r = reply) {
        reply = nullptr;
        r->disconnect(receiver);
        r->abort();
        r->deleteLater();
    }
}

void ParseHttpManager::abandon() {
    m_timer.stop();
    dropReply(m_reply, this);
}

void ParseHttpManager::onTimeout() {
    if (!m_reply) return;
    abandon();
    debugLog({"log list: no reply within ", std::to_string(m_timeoutMs), " ms"});
    fail(kListBrokenMessage);
}

void ParseHttpManager::onFinished() {
    QNetworkReply* reply = m_reply;
    if (reply == nullptr) return;
    // Clearing the pointer first keeps a new getDVLogs call from a block from aborting this
    // finished reply. Deletion is deferred because the reply is still emitting its signal.
    m_reply = nullptr;
    m_timer.stop();
    reply->deleteLater();

    QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Checked before error(), because Qt also reports an error for statuses such as 404; those
    // must show kRequestFailedMessage. Without a status, as when the connection fails, the next
    // check decides.
    if (status.isValid() && status.toInt() != 200) {
        debugLog({"log list: HTTP status ", std::to_string(status.toInt())});
        fail(kRequestFailedMessage);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        debugLog({"log list: ", reply->errorString().toStdString()});
        fail(kListBrokenMessage);
        return;
    }
    QByteArray body = reply->readAll();
    LogListReply result =
        readLogListReply(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    if (!result.ok) {
        fail(result.message);
        return;
    }
    // Copies: a block may end this manager's request (a new press), and the
    // block must outlive its own call.
    if (auto block = successBlock) block(result.linkArr);
}

void ParseHttpManager::fail(std::string_view message) {
    if (auto block = failureBlock) block(std::string(message));
}

}  // namespace pellomar
