// The log-list request and its reply, and the choice of files from the list.

#include <QtTest>

#include "app/logparse/http/parse_http_manager.h"
#include "app/logparse/repository/log_link_classifier.h"
#include "app/utils/utils.h"
#include "app_test_support.h"

using namespace pellomar;

namespace {

std::vector<std::string> toStd(const QStringList& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.toStdString());
    return out;
}

QStringList toQt(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& s : list) out << QString::fromStdString(s);
    return out;
}

}  // namespace

class LogListTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanupTestCase() { test::useTimeZone("Asia/Shanghai"); }

    void requestTimestamp_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");  // "" when the date cannot be read
        QTest::newRow("UTC+8") << QByteArray("Asia/Shanghai") << "20240115"
                               << "1705309200001";
        QTest::newRow("UTC") << QByteArray("UTC") << "20240115"
                             << "1705338000001";
        QTest::newRow("summer time") << QByteArray("America/New_York") << "20240315"
                                     << "1710536400001";
        // Local midnight plus 17 hours of seconds, not 17:00 on the clock.
        QTest::newRow("day summer time starts") << QByteArray("America/New_York") << "20240310"
                                                << "1710108000001";
        QTest::newRow("date-time") << QByteArray("Asia/Shanghai") << "2024-01-15 08:30:00"
                                   << "1705339800001";
        // -0.5 s truncates toward zero.
        QTest::newRow("before 1970") << QByteArray("UTC") << "1969-12-31T06:59:59.5"
                                     << "0001";
        QTest::newRow("unreadable") << QByteArray("UTC") << "2024/01/15"
                                    << "";
    }

    void requestTimestamp() {
        QFETCH(QByteArray, tz);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        test::useTimeZone(tz.constData());
        auto ts = ParseHttpManager::requestTimestamp(date.toStdString());
        QCOMPARE(ts ? QString::fromStdString(*ts) : QString(), expected);
    }

    void logListUrl_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain") << "http://127.0.0.1:18640"
                               << "20231234"
                               << QByteArray(
                                      "http://127.0.0.1:18640/api/v1/log_file_list"
                                      "?student_id=20231234&timestamp=1705309200001");
        QTest::newRow("trailing slash") << "https://logs.example.com/"
                                        << "20231234"
                                        << QByteArray(
                                               "https://logs.example.com/api/v1/log_file_list"
                                               "?student_id=20231234&timestamp=1705309200001");
        QTest::newRow("user ID encoded as a query value")
            << "http://127.0.0.1:18640"
            << "a b&c+d/é=?#%"
            << QByteArray(
                   "http://127.0.0.1:18640/api/v1/log_file_list"
                   "?student_id=a%20b%26c%2Bd%2F%C3%A9%3D%3F%23%25&timestamp=1705309200001");
    }

    void logListUrl() {
        QFETCH(QString, base);
        QFETCH(QString, userId);
        QFETCH(QByteArray, expected);
        QUrl url = ParseHttpManager::logListUrl(base, userId.toStdString(), "1705309200001");
        QVERIFY(url.isValid());
        QCOMPARE(url.toEncoded(), expected);
    }

    void defaultTimeout() {
        QNetworkAccessManager network;
        ParseHttpManager manager(network, "http://127.0.0.1:1");
        QCOMPARE(manager.timeoutMs(), 10000);
    }

    void readLogListReply_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("message");  // "" on success
        const QString none = "未查询到相关日志";
        const QString broken = "日志解析异常";
        QTest::newRow("two files in reply order")
            << QByteArray(R"({"error_code":1,"data":[{"name":"h/b_ios.txt"},{"name":"h/a_ios.txt"}]})")
            << QStringList{"h/b_ios.txt", "h/a_ios.txt"} << "";
        QTest::newRow("other members ignored")
            << QByteArray(R"({"msg":"ok","data":[{"size":3,"name":"x"}],"error_code":1})") << QStringList{"x"}
            << "";
        QTest::newRow("error_code 1.0")
            << QByteArray(R"({"error_code":1.0,"data":[{"name":"x"}]})") << QStringList{"x"} << "";
        QTest::newRow("error_code 0")
            << QByteArray(R"({"error_code":0,"data":[{"name":"x"}]})") << QStringList{} << none;
        QTest::newRow("error_code as text")
            << QByteArray(R"({"error_code":"1","data":[{"name":"x"}]})") << QStringList{} << none;
        QTest::newRow("no error_code") << QByteArray(R"({"data":[{"name":"x"}]})") << QStringList{} << none;
        QTest::newRow("error_code before a bad data")
            << QByteArray(R"({"error_code":2,"data":7})") << QStringList{} << none;
        QTest::newRow("no data") << QByteArray(R"({"error_code":1})") << QStringList{} << none;
        QTest::newRow("null data") << QByteArray(R"({"error_code":1,"data":null})") << QStringList{} << none;
        QTest::newRow("empty data") << QByteArray(R"({"error_code":1,"data":[]})") << QStringList{} << none;
        QTest::newRow("data not an array")
            << QByteArray(R"({"error_code":1,"data":{"name":"x"}})") << QStringList{} << broken;
        QTest::newRow("name not text")
            << QByteArray(R"({"error_code":1,"data":[{"name":"x"},{"name":5}]})") << QStringList{} << broken;
        QTest::newRow("element without name")
            << QByteArray(R"({"error_code":1,"data":[{}]})") << QStringList{} << broken;
        QTest::newRow("element not an object")
            << QByteArray(R"({"error_code":1,"data":["x"]})") << QStringList{} << broken;
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << QStringList{} << broken;
        QTest::newRow("JSON but not an object") << QByteArray("[1]") << QStringList{} << broken;
        QTest::newRow("empty body") << QByteArray("") << QStringList{} << broken;
    }

    void readLogListReply() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, links);
        QFETCH(QString, message);
        LogListReply reply = pellomar::readLogListReply(std::string_view(body.constData(), body.size()));
        QCOMPARE(reply.ok, message.isEmpty());
        QCOMPARE(toQt(reply.linkArr), links);
        QCOMPARE(QString::fromStdString(reply.message), message);
    }

    void splitLogLinks_data() {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("ios");
        QTest::addColumn<QStringList>("android");
        QTest::newRow("reply order kept")
            << QStringList{"a_ios_1", "b_android_1", "c_ios_2", "d_other", "e_android_2"}
            << QStringList{"a_ios_1", "c_ios_2"} << QStringList{"b_android_1", "e_android_2"};
        QTest::newRow("both names count as iOS")
            << QStringList{"x_android_ios"} << QStringList{"x_android_ios"} << QStringList{};
        QTest::newRow("case-sensitive")
            << QStringList{"dataIOS_1_IOS.txt", "dataANDROID.txt"} << QStringList{} << QStringList{};
        // The whole address is tested, host included.
        QTest::newRow("host containing ios")
            << QStringList{"http://bios.example/dataandroid_1_android.txt"}
            << QStringList{"http://bios.example/dataandroid_1_android.txt"} << QStringList{};
    }

    void splitLogLinks() {
        QFETCH(QStringList, links);
        QFETCH(QStringList, ios);
        QFETCH(QStringList, android);
        LogLinkSplit split = pellomar::splitLogLinks(toStd(links));
        QCOMPARE(toQt(split.iosLinkArr), ios);
        QCOMPARE(toQt(split.androidLinkArr), android);
    }

    void classifyLogLinks_data() {
        QTest::addColumn<bool>("ios");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rtc");
        QTest::addColumn<QString>("download");
        auto row = [](const char* name, bool ios, const QStringList& links, const QString& archive,
                      const QString& text, const QString& rtc, const QString& download) {
            QTest::newRow(name) << ios << links << archive << text << rtc << download;
        };
        const QString iosArchive = "h/dataios_1_ios.tar.gz";
        const QString iosText = "h/dataios_1_ios.txt";
        const QString iosRtc = "h/RTCengine_ios_1.zip";
        row("iOS archive preferred, RTC first", true, {iosRtc, iosText, iosArchive}, iosArchive, iosText,
            iosRtc, iosArchive);
        row("iOS archive preferred, RTC last", true, {iosArchive, iosText, iosRtc}, iosArchive, iosText,
            iosRtc, iosArchive);
        row("iOS text only (gzip)", true, {"h/dataios_1_ios.txt.gz"}, "", "h/dataios_1_ios.txt.gz", "",
            "h/dataios_1_ios.txt.gz");
        row("iOS RTCengine without dataios still RTC", true, {"h/RTCengine_ios.zip"}, "", "",
            "h/RTCengine_ios.zip", "");
        row("iOS RTCengine wins over tar.gz", true, {"h/dataios_RTCengine_ios.tar.gz"}, "", "",
            "h/dataios_RTCengine_ios.tar.gz", "");
        row("iOS without dataios ignored", true, {"h/logs_ios.txt", "h/ios.tar.gz"}, "", "", "", "");
        row("iOS neither archive nor text", true, {"h/dataios_1_ios.log"}, "", "", "", "");
        row("two archives: the later wins", true, {"h/dataios_a_ios.tar.gz", "h/dataios_b_ios.tar.gz"},
            "h/dataios_b_ios.tar.gz", "", "", "h/dataios_b_ios.tar.gz");
        row("Android RTC archive never the log", false,
            {"h/dataandroid_RTC_1.tar.gz", "h/dataandroid_1_android.txt"}, "", "h/dataandroid_1_android.txt",
            "h/dataandroid_RTC_1.tar.gz", "h/dataandroid_1_android.txt");
        row("Android RTC without dataandroid ignored", false, {"h/RTC_android_1.zip"}, "", "", "", "");
        row("Android archive preferred over a later text", false,
            {"h/dataandroid_1_android.tar.gz", "h/dataandroid_1_android.txt"},
            "h/dataandroid_1_android.tar.gz", "h/dataandroid_1_android.txt", "",
            "h/dataandroid_1_android.tar.gz");
        row("Android two RTC: the later wins", false, {"h/dataandroid_RTC_1.zip", "h/dataandroid_RTC_2.zip"},
            "", "", "h/dataandroid_RTC_2.zip", "");
        row("Android case-sensitive", false, {"h/dataandroid_1_ANDROID.TXT"}, "", "", "", "");
    }

    void classifyLogLinks() {
        QFETCH(bool, ios);
        QFETCH(QStringList, links);
        QFETCH(QString, archive);
        QFETCH(QString, text);
        QFETCH(QString, rtc);
        QFETCH(QString, download);
        PlatformLogLinks got =
            pellomar::classifyLogLinks(ios ? LogPlatform::iOS : LogPlatform::Android, toStd(links));
        QCOMPARE(QString::fromStdString(got.archiveUrl), archive);
        QCOMPARE(QString::fromStdString(got.textUrl), text);
        QCOMPARE(QString::fromStdString(got.rtcLogUrl), rtc);
        QCOMPARE(QString::fromStdString(got.downloadUrl()), download);
        QCOMPARE(got.downloadIsArchive(), !archive.isEmpty());
    }

    void gzipHelpers() {
        QVERIFY(!Utils::isGzipped(""));
        QVERIFY(!Utils::isGzipped("\x1f"));
        QVERIFY(Utils::isGzipped("\x1f\x8b"));
        QVERIFY(!Utils::isGzipped("\x8b\x1f"));
        // Two gzip members one after the other read as one text.
        const char twoMembers[] =
            "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\x48\xcd\xc9\xc9\xd7\x51\x00\x00\x99\x56\xea\x11\x07"
            "\x00\x00\x00"
            "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x2b\xcf\x2f\xca\x49\xe1\x02\x00\xa8\x61\x38\xdd\x06\x00"
            "\x00\x00";
        SharedText text = Utils::gzipDecode(std::string_view(twoMembers, sizeof(twoMembers) - 1));
        QCOMPARE(QByteArray::fromStdString(std::string(textOf(text))), QByteArray("hello, world\n"));
        QCOMPARE(QByteArray::fromStdString(std::string(textOf(Utils::gzipDecode("plain text")))),
                 QByteArray("plain text"));
        QVERIFY_THROWS_EXCEPTION(BodyError, Utils::gzipDecode("bad \xff byte"));
        TextBuffer big;
        big.append("0123456789", 10);
        QVERIFY_THROWS_EXCEPTION(BodyError, Utils::gzipDecode(std::move(big), 9));
    }
};

QTEST_GUILESS_MAIN(LogListTest)
#include "log_list_test.moc"
