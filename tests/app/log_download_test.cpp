// One download against a small server on 127.0.0.1 that sends its whole
// answer at once: the body arrives intact, is copied a bounded piece per turn
// of the event loop, and gives exactly one outcome.

#include "app/logparse/repository/log_download.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace pellomar;

namespace {

// Answers every request with `head` and `body` in one write, then closes.
class OneShotServer : public QTcpServer {
  public:
    QByteArray head;
    QByteArray body;

  protected:
    void incomingConnection(qintptr handle) override {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            if (!socket->readAll().contains("\r\n\r\n")) return;
            socket->write(head + body);
            socket->disconnectFromHost();
        });
    }
};

QByteArray pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

}  // namespace

class LogDownloadTest : public QObject {
    Q_OBJECT

  private slots:
    void largeBodyArrivesWholeInBoundedPieces_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with Content-Length") << true;
        QTest::newRow("without, closed at the end") << false;
    }
    void largeBodyArrivesWholeInBoundedPieces() {
        QFETCH(bool, announced);
        OneShotServer server;
        server.body = pattern(4 * LogDownload::kReadChunk + 12345);
        server.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (announced) server.head += "Content-Length: " + QByteArray::number(server.body.size()) + "\r\n";
        server.head += "\r\n";
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        QNetworkAccessManager network;
        LogDownload download(network, "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/log.txt",
                             false);
        std::vector<std::int64_t> received;
        int successes = 0, failures = 0;
        std::shared_ptr<TextBuffer> body;
        download.progressBlock = [&](std::int64_t got, std::int64_t total) {
            received.push_back(got);
            QCOMPARE(total, announced ? static_cast<std::int64_t>(server.body.size()) : std::int64_t(-1));
        };
        download.successBlock = [&](std::shared_ptr<TextBuffer> b) {
            ++successes;
            body = std::move(b);
        };
        download.failureBlock = [&](const std::string&) { ++failures; };
        download.start();
        QTRY_VERIFY_WITH_TIMEOUT(successes + failures > 0, 20000);
        QCoreApplication::processEvents();  // no second outcome follows
        QCOMPARE(successes, 1);
        QCOMPARE(failures, 0);
        QVERIFY(body);
        QCOMPARE(QByteArray(body->data(), static_cast<qsizetype>(body->size())), server.body);
        // Every piece copied in one turn is bounded, so a body that arrived
        // at once still took several turns.
        QVERIFY(received.size() >= 5);
        std::int64_t before = 0;
        for (std::int64_t got : received) {
            QVERIFY(got >= before);
            QVERIFY(got - before <= LogDownload::kReadChunk);
            before = got;
        }
        QCOMPARE(before, static_cast<std::int64_t>(server.body.size()));
    }

    // Handed on piece by piece, each piece read into the array the spare
    // block gives (there: the last piece back, its stale bytes and larger
    // capacity left as they are): the pieces are the body, in order, and the
    // download keeps none of it.
    void piecesAreReadIntoSpareArrays() {
        OneShotServer server;
        server.body = pattern(4 * LogDownload::kReadChunk + 12345);
        server.head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(server.body.size()) + "\r\n\r\n";
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));

        QNetworkAccessManager network;
        LogDownload download(network, "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/log.txt",
                             false);
        QByteArray joined;
        QByteArray spare;
        const char* spareData = nullptr;
        int pieces = 0, intoSpare = 0, successes = 0, failures = 0;
        bool bodyKept = false;
        download.spareBlock = [&] {
            spareData = spare.isEmpty() ? nullptr : spare.constData();
            return std::exchange(spare, QByteArray());
        };
        download.pieceBlock = [&](QByteArray piece) {
            ++pieces;
            if (spareData != nullptr && piece.constData() == spareData) ++intoSpare;
            QVERIFY(piece.size() <= LogDownload::kReadChunk);
            joined += piece;
            piece.fill('#', LogDownload::kReadChunk + 100);
            spare = std::move(piece);
        };
        download.successBlock = [&](std::shared_ptr<TextBuffer> b) {
            ++successes;
            bodyKept = b != nullptr;
        };
        download.failureBlock = [&](const std::string&) { ++failures; };
        download.start();
        QTRY_VERIFY_WITH_TIMEOUT(successes + failures > 0, 20000);
        QCOMPARE(successes, 1);
        QCOMPARE(failures, 0);
        QVERIFY(!bodyKept);
        QVERIFY(joined == server.body);
        QVERIFY(pieces >= 5);
        QCOMPARE(intoSpare, pieces - 1);
    }

    // A body over the allowed size is refused part way, once.
    void oversizedBodyRefusedOnce() {
        OneShotServer server;
        server.body = pattern(3 * LogDownload::kReadChunk);
        server.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QNetworkAccessManager network;
        LogDownload download(network, "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/log.txt",
                             false);
        download.setMaxBytes(static_cast<std::uint64_t>(LogDownload::kReadChunk) + 1);
        int successes = 0;
        std::vector<std::string> reasons;
        download.successBlock = [&](std::shared_ptr<TextBuffer>) { ++successes; };
        download.failureBlock = [&](const std::string& why) { reasons.push_back(why); };
        download.start();
        QTRY_VERIFY_WITH_TIMEOUT(successes + static_cast<int>(reasons.size()) > 0, 20000);
        QTest::qWait(200);
        QCOMPARE(successes, 0);
        QCOMPARE(reasons.size(), std::size_t(1));
        QVERIFY(reasons.front().rfind("body larger than the allowed size", 0) == 0);
    }
};

QTEST_GUILESS_MAIN(LogDownloadTest)
#include "log_download_test.moc"
