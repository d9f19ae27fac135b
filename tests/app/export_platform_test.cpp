// The platform side of exports: desktop folder, background writing, and the
// RTC download against a small HTTP peer on 127.0.0.1.

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "app/platform/qt_export_platform.h"
#include "logparse/manager/log_export.h"

using namespace pellomar;

namespace {

// Answers every request with one canned reply, then closes the connection.
class CannedServer : public QObject {
  public:
    explicit CannedServer(QByteArray reply) : m_reply(std::move(reply)) {
        // Port 0 lets the system choose a free port; url() reads it back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The reply goes out only once the blank line that ends the request head has
                    // been read.
                    if (!socket->readAll().contains("\r\n\r\n")) return;
                    socket->write(m_reply);
                    socket->flush();
                    // Qt closes the connection only after the pending bytes are written, so the
                    // client gets the whole canned reply before the end of the stream.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& path) const {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

  private:
    QTcpServer m_server;
    QByteArray m_reply;
};

// announced replaces the true length in Content-Length. With 1000 announced and the 9 bytes of
// "only part" sent, the client sees a connection that ends too early; -1 announces the body's own
// size.
QByteArray httpReply(int status, const QByteArray& body, qint64 announced = -1) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found") + "\r\n";
    head += "Content-Length: " + QByteArray::number(announced >= 0 ? announced : body.size()) +
            "\r\nConnection: close\r\n\r\n";
    return head + body;
}

struct Outcome {
    int successes = 0;
    int failures = 0;
};

// Runs one download and counts its callbacks. A good download reports success twice, so the wait
// ends at two successes or at the first failure. After 10 seconds it warns and returns the counts
// reached so far, which the caller's comparisons then judge.
Outcome download(QtExportPlatform& platform, const QString& url) {
    Outcome o;
    bool failed = false;
    downloadFile(
        platform, "u1", url.toStdString(),
        [&] {
            ++o.failures;
            failed = true;
        },
        [&] { ++o.successes; });
    if (!QTest::qWaitFor([&] { return o.successes == 2 || failed; }, 10000))
        qWarning("download did not finish");
    return o;
}

}  // namespace

class ExportPlatformTest : public QObject {
    Q_OBJECT
  private slots:
    void macDesktopRule() {
        // The rule needs only a user name and no platform object, so it is tested on other systems
        // as well.
        QCOMPARE(QtExportPlatform::macDesktopFor("alice"), QString("/Users/alice/Desktop"));
    }

    void wholeLogIsWrittenInTheBackgroundAndReportedHere() {
        QTemporaryDir desk;
        QtExportPlatform platform(desk.path(), false);
        PlanDicObserver store;
        store.planDic["1001"]["IRC"] = {makeLogItem({.attachment = "hello"})};
        bool done = false;
        QString failure;
        writeLogFile(
            platform, store, "u1", makeSharedText("full text"), [&] { done = true; },
            [&](std::string why) { failure = QString::fromStdString(why); });
        QVERIFY(!done);  // asynchronous: nothing happened before the event loop ran
        // Either callback ends the wait, so an error is shown with its own text by the next check
        // and not as a timeout.
        QTRY_VERIFY(done || !failure.isEmpty());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QFile whole(desk.filePath("u1/全量日志"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QCOMPARE(whole.readAll(), QByteArray("full text"));
        // The record of session 1001 lands in a file named after its folder, inside a directory
        // named after the session.
        QVERIFY(QFile::exists(desk.filePath("u1/1001/IRC")));
    }

    void desktopFollowsTheDesktopEnvironment() {
#ifndef Q_OS_MACOS
        QTemporaryDir home;
        QDir(home.path()).mkpath(".config");
        QDir(home.path()).mkpath("Schreibtisch");
        QFile dirs(home.filePath(".config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        // $HOME is written literally; whoever reads the file has to expand it, which the final
        // comparison with the full path proves.
        dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        dirs.close();
        // Both variables are set before the platform object exists, so its lookup finds the
        // temporary home and not that of the account running the test.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
        // Made without a folder, unlike in the other tests, so the platform has to find the
        // desktop itself.
        QtExportPlatform platform;
        std::optional<std::string> folder;
        bool called = false;
        platform.desktopFolder([&](std::optional<std::string> f, std::string) {
            folder = f;
            called = true;
        });
        QTRY_VERIFY(called);
        QVERIFY(folder.has_value());
        QCOMPARE(QString::fromStdString(*folder), home.filePath("Schreibtisch"));
#endif
    }

    void rtcDownloadSucceedsTwiceAndKeepsTheFile() {
        QTemporaryDir desk;
        QtExportPlatform platform(desk.path(), false);
        CannedServer server(httpReply(200, "ARCHIVE"));
        // The %20 in the address must become a space in the name of the saved file.
        Outcome o = download(platform, server.url("/logs/RTC%20engine.zip"));
        QCOMPARE(o.successes, 2);
        QCOMPARE(o.failures, 0);
        QFile saved(desk.filePath("u1/RTC日志/RTC engine.zip"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("ARCHIVE"));
        // Hidden files are counted too, so a partial file left beside the finished one would be
        // noticed.
        QCOMPARE(QDir(desk.filePath("u1/RTC日志")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void failedOrBrokenDownloadsLeaveNoFile_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("status 404") << httpReply(404, "missing");
        QTest::newRow("broken off") << httpReply(200, "only part", 1000);
    }
    void failedOrBrokenDownloadsLeaveNoFile() {
        QFETCH(QByteArray, reply);
        QTemporaryDir desk;
        QtExportPlatform platform(desk.path(), false);
        CannedServer server(reply);
        Outcome o = download(platform, server.url("/RTC.zip"));
        QCOMPARE(o.failures, 1);
        QCOMPARE(o.successes, 0);
        // The count is also 0 when the directory was never made, as QDir lists nothing for a
        // missing path.
        QCOMPARE(QDir(desk.filePath("u1/RTC日志")).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    void unreachablePeerFails() {
        QTemporaryDir desk;
        QtExportPlatform platform(desk.path(), false);
        quint16 port;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        Outcome o = download(platform, QString("http://127.0.0.1:%1/RTC.zip").arg(port));
        QCOMPARE(o.failures, 1);
    }
};

QTEST_GUILESS_MAIN(ExportPlatformTest)
#include "export_platform_test.moc"
