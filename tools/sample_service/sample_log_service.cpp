/*
 * Answers HTTP requests on a local QTcpServer inside the Qt event loop, one request per
 * connection. Bytes gather per socket in m_pending until the blank line that ends the headers; the
 * request is then parsed, recorded in m_seen, announced by requestSeen and routed by handle() to
 * the log list, a sample file or a deliberately faulty download. The lists hold full links made
 * with baseUrl(), so the paths written by listFor() and faultList() must match the prefixes that
 * handle() tests. Each socket owns the file or timer that feeds its answer, so these go away with
 * the connection.
 */
#include "sample_log_service.h"

#include <zlib.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <memory>

namespace pellomar {

namespace {

// Limit for input that still lacks the blank line; past it, onReadyRead() answers 400 instead of
// buffering on.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
// A sample file is sent in pieces of this size, with at most about
// kFileSendAhead bytes waiting in the connection's buffer.
constexpr qint64 kFileReadPiece = 256 * 1024;
constexpr qint64 kFileSendAhead = 1024 * 1024;

// Covers the statuses sent here. A new one needs a case, or its status line will say "Unknown".
QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 500:
            return "Internal Server Error";
        default:
            return "Unknown";
    }
}

// Ends with the blank line, so the body must be written right after it. The announced length
// needn't be what is sent: the stalled and broken downloads announce more, and that is how the
// client can tell.
QByteArray head(int status, const QByteArray& contentType, qint64 contentLength) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(contentLength) +
           "\r\nConnection: close\r\n\r\n";
}

// Writes a whole answer and closes the connection once it has been sent.
void respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body) {
    socket->write(head(status, contentType, body.size()));
    socket->write(body);
    // disconnectFromHost() lets queued bytes go out first, where abort() would drop them.
    socket->disconnectFromHost();
}

// The HTTP status is 200 even when the reply reports a failure, which is told only by error_code
// in the JSON.
void respondJson(QTcpSocket* socket, const QJsonObject& reply) {
    respond(socket, 200, "application/json; charset=utf-8",
            QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// `data` is any JSON value rather than an array, so that faultNullData can send null. Ordinary
// lists carry error_code 1.
QJsonObject listReply(int errorCode, const QJsonValue& data) {
    QJsonObject reply;
    reply.insert("error_code", errorCode);
    reply.insert("data", data);
    return reply;
}

// Log-like lines for the fault downloads; what they say never matters because
// the download fails before anything is decoded.
QByteArray fillerText(qsizetype bytes) {
    const QByteArray line =
        R"({"s_l1":"{\"appid\":\"1305801\",\"userid\":\"fault\",\"clits\":1710468000000,\"data\":{}}"})"
        "\n";
    QByteArray text;
    // Room for one more line, because the loop can overshoot by less than a line. The cut below
    // then gives the exact size, often in the middle of a line.
    text.reserve(bytes + line.size());
    while (text.size() < bytes) text += line;
    text.truncate(bytes);
    return text;
}

// The day whose files "faultOnlyAndroid" and "faultErrorCode0" borrow.
const QString kBorrowedUser = QStringLiteral("20231234");
const QString kBorrowedDay = QStringLiteral("20240315");

}  // namespace

// Compresses in one call, which works because the output buffer is sized for the worst case. The
// input size must fit zlib's unsigned int counter.
QByteArray gzipped(const QByteArray& data) {
    z_stream zs{};
    // Window bits of 15 plus 16 ask zlib for a gzip header and trailer instead of its own format.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() depends on the settings chosen above, so it comes after the initialisation.
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(data.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Only wires up the signal; nothing is accepted until listen() is called.
SampleLogService::SampleLogService(SampleServiceOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    connect(&m_server, &QTcpServer::newConnection, this, &SampleLogService::onNewConnection);
}

SampleLogService::~SampleLogService() {
    // Open connections go first, without telling us: their disconnect handler
    // would touch members that are already gone.
    m_server.close();
    // QTcpServer is the parent of the sockets it hands out, so this finds every one still open.
    // The handlers must be cut before abort(), which emits disconnected.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
        socket->disconnect(this);
        socket->abort();
    }
}

// Binds to the loopback address only. Port 0 lets the system choose a free one, and false means
// that binding failed.
bool SampleLogService::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

// Maps a time in milliseconds to "yyyyMMdd", with the day changing at 05:00 UTC: 1710478800000
// gives 20240315 and one millisecond less gives 20240314. Text that isn't a whole number gives an
// empty string, which answerLogList() turns into a 400.
QString SampleLogService::dayOfTimestamp(const QByteArray& timestamp) {
    bool ok = false;
    qint64 millis = timestamp.toLongLong(&ok);
    if (!ok) return {};
    return QDateTime::fromMSecsSinceEpoch(millis - 5LL * 3600 * 1000, Qt::UTC).date().toString("yyyyMMdd");
}

void SampleLogService::onNewConnection() {
    // Several connections may be waiting by the time this runs, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The buffer is keyed by the socket's address and must go with it, or a later socket at
        // the same address could inherit old bytes. deleteLater() is needed because the socket is
        // still emitting this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

// Runs for every batch of bytes, so a request may need several calls. It is parsed once, when its
// headers are complete.
void SampleLogService::onReadyRead(QTcpSocket* socket) {
    // Anything sent after the first request, such as a body or a second request, is read and
    // dropped.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    // The whole buffer is searched again each time, since the four bytes may be split between two
    // reads.
    qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer.size() > kMaxHeaderBytes) {
            socket->setProperty("answered", true);
            respond(socket, 400, "text/plain", "header too large\n");
        }
        return;
    }
    // The lines are copied before the entry is removed; `buffer` refers into m_pending and must
    // not be used after that.
    QList<QByteArray> lines = buffer.left(end).split('\n');
    m_pending.remove(socket);
    socket->setProperty("answered", true);

    SeenRequest request;
    // Splitting at the newline leaves a carriage return on each line, which trimmed() removes. The
    // three parts are method, target and version.
    QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3) {
        respond(socket, 400, "text/plain", "bad request line\n");
        return;
    }
    request.method = requestLine[0];
    request.target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i].trimmed();
        qsizetype colon = line.indexOf(':');
        // Skips lines with no colon or no name. Only the first colon divides, so "Host:
        // localhost:80" keeps "localhost:80" as its value.
        if (colon <= 0) continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Recorded before it is answered, so requests that end in 404 or 405 are seen too, but
    // malformed request lines are not.
    m_seen.append(request);
    emit requestSeen();
    handle(socket, request);
}

void SampleLogService::handle(QTcpSocket* socket, const SeenRequest& request) {
    if (request.method != "GET") {
        respond(socket, 405, "text/plain", "only GET\n");
        return;
    }
    const QByteArray path = request.path();
    if (path == "/api/v1/log_file_list") {
        answerLogList(socket, QUrlQuery(QString::fromUtf8(request.query())));
    } else if (path.startsWith("/files/")) {
        // Both "/files/" and "/fault/" are seven characters long, hence the 7 here and below.
        serveSampleFile(socket, path.mid(7));
    } else if (path.startsWith("/fault/")) {
        QByteArray rest = path.mid(7);
        // Only the part up to the next slash counts: "/fault/stall/dataios_fault_ios.txt" gives
        // "stall". The file name is there for the client.
        serveFaultFile(socket, rest.left(rest.indexOf('/') < 0 ? rest.size() : rest.indexOf('/')));
    } else {
        respond(socket, 404, "text/plain", "not found\n");
    }
}

// Lists one iOS and one Android log, both leading to the same fault in serveFaultFile().
QByteArray SampleLogService::faultList(const QByteArray& kind) const {
    QJsonArray data;
    for (const char* name : {"dataios_fault_ios.txt", "dataandroid_fault_android.txt"})
        data.append(QJsonObject{{"name", baseUrl() + "/fault/" + QString::fromLatin1(kind) + '/' + name}});
    return QJsonDocument(listReply(1, data)).toJson(QJsonDocument::Compact);
}

// Returns the complete reply as JSON bytes. A user or day without a folder gets a normal reply
// with an empty list, not an error.
QByteArray SampleLogService::listFor(const QString& user, const QString& day) const {
    QJsonArray data;
    const QString dir = m_options.samplesDir + '/' + user + '/' + day;
    if (!QFileInfo(dir).isDir()) return QJsonDocument(listReply(1, data)).toJson(QJsonDocument::Compact);

    const QString stem = user + '_' + day;
    // In all three arrays index 0 is iOS and 1 is Android; the loop below relies on it.
    const QString text[2] = {"dataios_" + stem + "_ios.txt", "dataandroid_" + stem + "_android.txt"};
    const QString archive[2] = {"dataios_" + stem + "_ios.tar.gz", "dataandroid_" + stem + "_android.tar.gz"};
    const QString rtc[2] = {"RTCengine_ios_" + stem + ".zip", "dataandroid_RTC_" + stem + ".zip"};
    for (int p = 0; p < 2; ++p) {
        QStringList names;
        switch (m_options.listing) {
            case SampleListing::All:
                names = {text[p], text[p] + ".gz", archive[p]};
                break;
            case SampleListing::Archive:
                names = {archive[p]};
                break;
            case SampleListing::Gzip:
                names = {text[p] + ".gz"};
                break;
            case SampleListing::Text:
                names = {text[p]};
                break;
        }
        // The RTC archive after the logs on iOS and before them on Android:
        // its place in the list must not matter.
        if (p == 0) {
            names.append(rtc[p]);
        } else {
            names.prepend(rtc[p]);
        }
        for (const QString& name : names) {
            // Only files that exist are listed, so a bundle lacking some forms gives a shorter
            // list rather than dead links.
            if (!QFileInfo(dir + '/' + name).isFile()) continue;
            data.append(QJsonObject{{"name", baseUrl() + "/files/" + user + '/' + day + '/' + name}});
        }
    }
    return QJsonDocument(listReply(1, data)).toJson(QJsonDocument::Compact);
}

// The user name picks the answer: the fault names get their special replies, and any other name
// gets the real list. Both parameters are checked first, so a fault user needs a valid timestamp
// as well.
void SampleLogService::answerLogList(QTcpSocket* socket, const QUrlQuery& query) {
    const QString user = query.queryItemValue("student_id", QUrl::FullyDecoded);
    const QByteArray timestamp = query.queryItemValue("timestamp", QUrl::FullyDecoded).toLatin1();
    const QString day = dayOfTimestamp(timestamp);
    if (user.isEmpty() || day.isEmpty()) {
        respond(socket, 400, "text/plain", "student_id and timestamp are required\n");
        return;
    }
    const QByteArray json = "application/json; charset=utf-8";
    if (user == "fault500") {
        respond(socket, 500, "text/plain", "internal error\n");
    } else if (user == "faultNotJson") {
        respond(socket, 200, "text/html", "<html><body>down for maintenance</body></html>\n");
    } else if (user == "faultErrorCode0") {
        // listFor() returns finished bytes, so they are parsed again to take out the data. The
        // list is a normal one and only error_code differs.
        QJsonDocument borrowed = QJsonDocument::fromJson(listFor(kBorrowedUser, kBorrowedDay));
        respondJson(socket, listReply(0, borrowed.object().value("data")));
    } else if (user == "faultEmptyData") {
        respondJson(socket, listReply(1, QJsonArray()));
    } else if (user == "faultNullData") {
        respondJson(socket, listReply(1, QJsonValue::Null));
    } else if (user == "faultBadName") {
        // The name is a number where a client expects a string.
        respondJson(socket, listReply(1, QJsonArray{QJsonObject{{"name", 42}}}));
    } else if (user == "faultSlow") {
        // The socket is the timer's context, so the reply is dropped if the socket is deleted
        // first. Other connections are served during the wait.
        QTimer::singleShot(m_options.slowReplyMs, socket,
                           [socket] { respondJson(socket, listReply(1, QJsonArray())); });
    } else if (user == "faultStall") {
        respond(socket, 200, json, faultList("stall"));
    } else if (user == "faultTrickle") {
        respond(socket, 200, json, faultList("trickle"));
    } else if (user == "faultBreak") {
        respond(socket, 200, json, faultList("break"));
    } else if (user == "faultTruncatedGzip") {
        respond(socket, 200, json, faultList("truncatedgzip"));
    } else if (user == "faultNotUtf8") {
        respond(socket, 200, json, faultList("notutf8"));
    } else if (user == "faultDownload404") {
        // serveFaultFile() has no case for "missing", so the list succeeds and each download gets
        // its 404.
        respond(socket, 200, json, faultList("missing"));
    } else if (user == "faultOnlyAndroid") {
        // The Android files of a sample day and the iOS RTC archive: iOS has
        // no log file to download.
        QJsonArray data;
        const QJsonArray all =
            QJsonDocument::fromJson(listFor(kBorrowedUser, kBorrowedDay)).object().value("data").toArray();
        for (const QJsonValue& v : all) {
            QString name = v.toObject().value("name").toString();
            // Keeps names without "ios" plus the RTC archive: "dataios_20231234_20240315_ios.txt"
            // is left out, while "RTCengine_ios_20231234_20240315.zip" stays.
            if (!name.contains("ios") || name.contains("RTCengine")) data.append(v);
        }
        respondJson(socket, listReply(1, data));
    } else {
        respond(socket, 200, json, listFor(user, day));
    }
}

void SampleLogService::serveSampleFile(QTcpSocket* socket, const QByteArray& relativePath) {
    // Decoded before the checks, so that they see the path as it will be opened: "%2e%2e" counts
    // as "..".
    const QString rel = QUrl::fromPercentEncoding(relativePath);
    if (rel.isEmpty() || rel.startsWith('/') || rel.split('/').contains("..")) {
        respond(socket, 404, "text/plain", "not found\n");
        return;
    }
    // The socket owns the file, so a client that leaves early also closes it.
    auto* file = new QFile(m_options.samplesDir + '/' + rel, socket);
    if (!QFileInfo(*file).isFile() || !file->open(QIODevice::ReadOnly)) {
        delete file;
        respond(socket, 404, "text/plain", "not found\n");
        return;
    }
    // The body streams from the file as the connection takes it, as a file
    // server sends it: the first bytes leave at once rather than after the
    // whole file was read, and a big file is never held whole.
    socket->write(head(200, "application/octet-stream", file->size()));
    auto pump = [socket, file] {
        // bytesWritten still arrives while the last bytes drain after the file was closed.
        if (!file->isOpen()) return;
        // Tops the buffer up to the limit: starting empty, four pieces of 256 KiB reach 1 MiB. An
        // empty file ends at the first read.
        while (socket->bytesToWrite() < kFileSendAhead) {
            const QByteArray piece = file->read(kFileReadPiece);
            if (piece.isEmpty()) {
                // The end (or a read error, which leaves the body short of
                // its announced length for the client to see).
                file->close();
                socket->disconnectFromHost();
                return;
            }
            socket->write(piece);
        }
    };
    // Each time bytes leave, the pump refills the buffer. With the file as context, the link ends
    // when the file is deleted.
    connect(socket, &QTcpSocket::bytesWritten, file, pump);
    pump();
}

void SampleLogService::serveFaultFile(QTcpSocket* socket, const QByteArray& kind) {
    const QByteArray octets = "application/octet-stream";
    if (kind == "stall") {
        // Announces a megabyte, sends the first few kilobytes, then nothing:
        // the connection stays open until the client gives up.
        socket->write(head(200, octets, kStallTotalBytes));
        socket->write(fillerText(kStallSentBytes));
    } else if (kind == "trickle") {
        // A slow but steady download: a piece every tick until the announced
        // size is sent, so the client shows progress for several seconds.
        socket->write(head(200, octets, kTrickleTotalBytes));
        // A child of the socket, so it stops when the client leaves.
        auto* timer = new QTimer(socket);
        // The count must outlive this call and be shared by all ticks, hence the shared pointer.
        auto sent = std::make_shared<qint64>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent] {
            // The last piece may be shorter, so the total matches the announced length exactly.
            const qint64 piece = std::min(kTricklePieceBytes, kTrickleTotalBytes - *sent);
            socket->write(fillerText(piece));
            *sent += piece;
            if (*sent >= kTrickleTotalBytes) timer->stop();
        });
        timer->start(kTrickleTickMs);
    } else if (kind == "break") {
        // Announces 262144 bytes, sends 131072 and closes, so the client sees a body cut short.
        QByteArray body = fillerText(256 * 1024);
        socket->write(head(200, octets, body.size()));
        socket->write(body.left(body.size() / 2));
        socket->disconnectFromHost();
    } else if (kind == "truncatedgzip") {
        // Unlike "break", the announced length is that of the half sent. The download itself
        // succeeds and only unpacking it fails.
        QByteArray gz = gzipped(fillerText(256 * 1024));
        respond(socket, 200, octets, gz.left(gz.size() / 2));
    } else if (kind == "notutf8") {
        // The bytes 0xFF and 0xFE never occur in UTF-8. They come after 16 KiB of good text, so a
        // check of the first few kilobytes alone won't find them.
        respond(socket, 200, octets, fillerText(16 * 1024) + "\xff\xfe\n" + fillerText(16 * 1024));
    } else {
        respond(socket, 404, "text/plain", "not found\n");
    }
}

}  // namespace pellomar
