#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;
class QUrlQuery;

namespace pellomar {

// Which log forms the list names for a sample day (the RTC archives are always
// listed).
enum class SampleListing { All, Archive, Gzip, Text };

struct SampleServiceOptions {
    // The bundle written by pellomar-sample-gen --bundle.
    QString samplesDir;
    SampleListing listing = SampleListing::All;
    // How long the "faultSlow" list reply waits: beyond the client's 10 s.
    int slowReplyMs = 12000;
};

// `data` as one gzip member (the form the service sends its gzip bodies in).
QByteArray gzipped(const QByteArray& data);

// A stand-in for the log-list service and the log file servers: a minimal
// HTTP/1.1 responder on 127.0.0.1 that answers "/api/v1/log_file_list" for the
// sample users and days, serves the sample files, and plays the faults the
// request flow has to survive (see README.md). One request per connection.
class SampleLogService : public QObject {
    Q_OBJECT
  public:
    static constexpr quint16 kDefaultPort = 18640;
    // The stalled download announces this many bytes and sends the first
    // kStallSentBytes of them.
    static constexpr qint64 kStallTotalBytes = 1 << 20;
    static constexpr qint64 kStallSentBytes = 4096;
    // faultTrickle: each download sends kTricklePieceBytes every
    // kTrickleTickMs until kTrickleTotalBytes (about 13 s).
    static constexpr qint64 kTrickleTotalBytes = 2 << 20;
    static constexpr qint64 kTricklePieceBytes = 16 * 1024;
    static constexpr int kTrickleTickMs = 100;

    struct SeenRequest {
        QByteArray method;
        QByteArray target;                             // path and query as sent
        QList<QPair<QByteArray, QByteArray>> headers;  // names as sent
        QByteArray path() const {
            return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        }
        QByteArray query() const {
            return target.indexOf('?') < 0 ? QByteArray() : target.mid(target.indexOf('?') + 1);
        }
    };

    explicit SampleLogService(SampleServiceOptions options, QObject* parent = nullptr);
    ~SampleLogService() override;

    // Listens on 127.0.0.1 only; port 0 picks a free port.
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    QString errorString() const { return m_server.errorString(); }

    SampleServiceOptions& options() { return m_options; }
    const QList<SeenRequest>& seenRequests() const { return m_seen; }
    void clearSeenRequests() { m_seen.clear(); }

    // The sample day a list request's "timestamp" names: the UTC date of the
    // timestamp minus 5 hours. The client sends 17:00:00.001 of the day in its
    // own time zone, so this is right for any zone from UTC-11 to UTC+12.
    static QString dayOfTimestamp(const QByteArray& timestamp);

  signals:
    void requestSeen();

  private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void handle(QTcpSocket* socket, const SeenRequest& request);
    void answerLogList(QTcpSocket* socket, const QUrlQuery& query);
    void serveSampleFile(QTcpSocket* socket, const QByteArray& relativePath);
    void serveFaultFile(QTcpSocket* socket, const QByteArray& kind);
    QByteArray listFor(const QString& user, const QString& day) const;
    QByteArray faultList(const QByteArray& kind) const;

    SampleServiceOptions m_options;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<SeenRequest> m_seen;
};

}  // namespace pellomar
