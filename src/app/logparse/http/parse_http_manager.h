#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace pellomar {

// Messages of the log-list request, as the stores show them.
inline constexpr std::string_view kBadTimeMessage = "时间不合法，请检查！";
inline constexpr std::string_view kRequestFailedMessage = "请求失败";
inline constexpr std::string_view kNoLogMessage = "未查询到相关日志";
inline constexpr std::string_view kListBrokenMessage = "日志解析异常";

// What a log-list reply with status 200 says: the file addresses in reply
// order, or the message to show.
struct LogListReply {
    bool ok = false;
    std::vector<std::string> linkArr;
    std::string message;
};
LogListReply readLogListReply(std::string_view body);

// Client of the log-list service: GET {base}/api/v1/log_file_list with
// "student_id" and "timestamp", answered through one of the two blocks.
class ParseHttpManager : public QObject {
    Q_OBJECT
  public:
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr const char* kLogListPath = "/api/v1/log_file_list";

    ParseHttpManager(QNetworkAccessManager& network, QString serviceUrl, QObject* parent = nullptr);
    // Abandons a request in flight: no block is called for it any more.
    ~ParseHttpManager() override;

    // Called with the non-empty list of file addresses of a successful reply.
    std::function<void(const std::vector<std::string>& linkArr)> successBlock;
    // Called with the message to show.
    std::function<void(const std::string& message)> failureBlock;

    // The whole list request gives up after this long (10 s).
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Starts the list request for the user and the day and returns; a date
    // that cannot be read fails at once, without a request.
    void getDVLogs(const std::string& userId, const std::string& date);
    // Drops the request in flight; its blocks are not called.
    void abandon();

    // The "timestamp" of a date: the local date-time's Unix seconds plus 17
    // hours, truncated toward zero, followed by "001" (for a yyyyMMdd date the
    // Unix time of 17:00:00.001 local time in milliseconds).
    static std::optional<std::string> requestTimestamp(std::string_view date);
    // The request address: base address (a trailing "/" is dropped) + path,
    // then the user ID percent-encoded as a query value and the time stamp.
    static QUrl logListUrl(const QString& serviceUrl, std::string_view userId, std::string_view timestamp);
    // Drops a reply in flight: `receiver` hears nothing more of it, the
    // request is aborted and the reply deleted later; `reply` becomes null.
    static void dropReply(QPointer<QNetworkReply>& reply, QObject* receiver);

  private:
    void onFinished();
    void onTimeout();
    void fail(std::string_view message);

    QNetworkAccessManager& m_network;
    QString m_serviceUrl;
    int m_timeoutMs = kDefaultTimeoutMs;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
};

}  // namespace pellomar
