// The whole request flow against the sample service on 127.0.0.1: list
// request, choice of files, downloads, decompression and decoding on the
// worker, and what the six stores end with, for the sample days and for every
// fault the service plays.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <future>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/bloc/user_input_view_state.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app_test_support.h"
#include "logparse/manager/register_log_manager.h"
#include "sample_log_service.h"
#include "utils/body_decode.h"

using namespace pellomar;

// Test data travels in QVariant, so a column of this type needs the declaration before the first
// addColumn or QFETCH that uses it.
Q_DECLARE_METATYPE(pellomar::SampleListing)

namespace {

constexpr int kFlowTimeoutMs = 60000;  // generous: the asan build decodes slowly

// In the order of allStores(): notificationOrder names the store at index i by entry i.
const char* const kStoreNames[6] = {"ios.dv", "android.dv", "ios.sl", "android.sl", "ios.bk", "android.bk"};

// Gives the name a sample file carries; kind is the platform and the form joined by a dot.
// "ios.archive" for 20231234 and 20240315 gives dataios_20231234_20240315_ios.tar.gz. A kind not
// matched above the last line gets the Android RTC name, which is how "android.rtc" is answered.
QString fileName(const QString& kind, const QString& user, const QString& date) {
    const QString stem = user + '_' + date;
    if (kind == "ios.archive") return "dataios_" + stem + "_ios.tar.gz";
    if (kind == "ios.gzip") return "dataios_" + stem + "_ios.txt.gz";
    if (kind == "ios.text") return "dataios_" + stem + "_ios.txt";
    if (kind == "ios.rtc") return "RTCengine_ios_" + stem + ".zip";
    if (kind == "android.archive") return "dataandroid_" + stem + "_android.tar.gz";
    if (kind == "android.gzip") return "dataandroid_" + stem + "_android.txt.gz";
    if (kind == "android.text") return "dataandroid_" + stem + "_android.txt";
    return "dataandroid_RTC_" + stem + ".zip";
}

// The first line where two dumps differ, for a readable failure.
QString firstDifference(const std::string& a, const std::string& b) {
    QStringList la = QString::fromStdString(a).split('\n');
    QStringList lb = QString::fromStdString(b).split('\n');
    // value(i) is an empty string past the end, so a dump that stops early differs at its first
    // missing line that has text. Lines are counted from 0.
    for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i)
        if (la.value(i) != lb.value(i))
            return QString("line %1:\n  got      %2\n  expected %3").arg(i).arg(la.value(i), lb.value(i));
    return {};
}

// Name and value must match exactly, case included: requestAddressAndHeaders tells
// "Accept-encoding" from "Accept-Encoding" with it.
bool hasHeader(const SampleLogService::SeenRequest& r, const QByteArray& name, const QByteArray& value) {
    for (const auto& [n, v] : r.headers)
        if (n == name && v == value) return true;
    return false;
}

// Every header of that name, compared without case.
QList<QByteArray> headerValues(const SampleLogService::SeenRequest& r, const QByteArray& name) {
    QList<QByteArray> values;
    for (const auto& [n, v] : r.headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) values << v;
    return values;
}

// Lets held decodes go on when a test ends early, so the repository can wait
// for them.
struct GateRelease {
    QSemaphore& gate;
    // 100 permits are far more than the two decodes a request starts, and permits left over do no
    // harm.
    ~GateRelease() { gate.release(100); }
};

}  // namespace

// The request tests share one sample service, while each makes its own holder and repository.
// Because the service lives on from test to test, init has to bring its options and its list of
// seen requests back to a known state.
class FetchFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SampleLogService> m_service;
    // The sample generator's own account of what it wrote, which lets results be checked without
    // trusting the decoder.
    QJsonObject m_manifest;

    // The default timeouts of 20 seconds lie above the 12 seconds of a slow reply, so a test in
    // which a timeout should strike passes a shorter one.
    LogFetchOptions options(int listTimeoutMs = 20000, int stallTimeoutMs = 20000) const {
        LogFetchOptions o;
        // The sample days in parts of 64 KiB, decoded on several threads as big
        // days are.
        o.decodeSplit.partBytes = 65536;
        o.serviceUrl = m_service->baseUrl();
        o.listTimeoutMs = listTimeoutMs;
        o.stallTimeoutMs = stallTimeoutMs;
        return o;
    }

    // The disk and the service share the layout user/date/name, so this path and fileUrl lead to
    // the same file.
    QString samplePath(const QString& user, const QString& date, const QString& name) const {
        return QString(PELLOMAR_SAMPLES_DIR) + '/' + user + '/' + date + '/' + name;
    }

    QString fileUrl(const QString& user, const QString& date, const QString& name) const {
        return m_service->baseUrl() + "/files/" + user + '/' + date + '/' + name;
    }

    bool sawRequestFor(const QString& path) const {
        for (const auto& r : m_service->seenRequests())
            if (r.path() == path.toUtf8()) return true;
        return false;
    }

    // Sessions the generator wrote for one app of one platform and day.
    QStringList manifestSessions(const QString& user, const QString& date, const QString& platform,
                                 const QString& app) const {
        QStringList ids;
        // Qt returns an empty object or array for a missing key, so an unknown day or platform
        // ends in an empty list, not an error.
        for (const QJsonValue& day : m_manifest.value("days").toArray()) {
            QJsonObject d = day.toObject();
            if (d.value("user").toString() != user || d.value("date").toString() != date) continue;
            for (const QJsonValue& s : d.value(platform).toObject().value("sessions").toArray())
                if (s.toObject().value("app").toString() == app)
                    ids << s.toObject().value("planId").toString();
        }
        return ids;
    }

    // The platform's stores must hold what decoding `file` directly gives.
    void compareWithDirectDecode(LogParsePlanObserver& holder, LogPlatform platform, const QString& user,
                                 const QString& date, const QString& file, const QString& rtcUrl) {
        // Decodes the same file again on the calling thread, straight from disk. The dumps must
        // then agree, so neither the download nor the decoding on workers may change, lose or
        // reorder a record.
        TextBuffer raw = readFileBuffer(samplePath(user, date, file).toUtf8().constData());
        SharedText text = decodeBody(std::move(raw));
        LogParsePlanObserver expectedHolder;
        auto expected = storesOfPlatform(expectedHolder, platform);
        for (auto* s : expected) s->showObserverLoading();  // as the request left them
        // The three stores are passed in the order DV, SL, BK, the order of the apps array below.
        decodePlatformInto(platform, text, user.toStdString(), *expected[0], *expected[1], *expected[2]);
        const char* apps[3] = {"DV", "SL", "BK"};
        const QString platformKey = platform == LogPlatform::iOS ? "ios" : "android";
        auto got = storesOfPlatform(holder, platform);
        for (int i = 0; i < 3; ++i) {
            // dumpStore puts the user into its first line, so the expected store needs the same id
            // before the texts are compared.
            expected[i]->userId = user.toStdString();
            const PlanDicObserver& store = *got[i];
            QCOMPARE(store.tipStatus, TipStatus::results);
            QVERIFY(store.parseStarted);
            QVERIFY(!store.isParsing);
            const std::string g = test::dumpStore(store);
            const std::string e = test::dumpStore(*expected[i]);
            QVERIFY2(g == e, qPrintable(QString(apps[i]) + " " + firstDifference(g, e)));
            QCOMPARE(QString::fromStdString(store.rtcLogUrl), rtcUrl);
            // Each of the platform's three stores must offer the whole text, not just its own
            // app's part; only the lengths are compared.
            QCOMPARE(store.logTextView().size(), textOf(text).size());
            // Independent of the decoder: the sessions the generator wrote.
            const auto keys = test::sessionKeys(store);
            // Checked in one direction only: a listed session must be present, while a surplus one
            // is left to the comparison of the dumps.
            for (const QString& planId : manifestSessions(user, date, platformKey, apps[i]))
                QVERIFY2(std::find(keys.begin(), keys.end(), planId.toStdString()) != keys.end(),
                         qPrintable(QString("%1 %2 misses session %3").arg(platformKey, apps[i], planId)));
        }
    }

  private slots:
    void initTestCase() {
        qRegisterMetaType<SampleListing>();
        // Fixes the zone for the whole run, because the timestamp in the list request is derived
        // from a local date. The value expected in requestAddressAndHeaders holds for this zone
        // only.
        test::useTimeZone("Asia/Shanghai");
        RegisterLogManager::registerManager().registerAll();
        QFile manifest(QString(PELLOMAR_SAMPLES_DIR) + "/manifest.json");
        // A failure in initTestCase makes Qt Test skip the remaining tests, so a missing bundle is
        // reported once with this hint.
        QVERIFY2(manifest.open(QIODevice::ReadOnly),
                 "the sample bundle is missing (build the 'samples' target)");
        m_manifest = QJsonDocument::fromJson(manifest.readAll()).object();
        SampleServiceOptions serviceOptions;
        serviceOptions.samplesDir = PELLOMAR_SAMPLES_DIR;
        m_service = std::make_unique<SampleLogService>(serviceOptions);
        QVERIFY2(m_service->listen(0), qPrintable(m_service->errorString()));
    }

    // Runs before each test and each data row. Tests change the listing and the reply delay, and
    // several count requests from zero, so leftovers from an earlier test would falsify them.
    void init() {
        m_service->clearSeenRequests();
        m_service->options().listing = SampleListing::All;
        m_service->options().slowReplyMs = 12000;
    }

    void successPaths_data() {
        // listing sets which forms the service offers; form is the one the repository must then
        // choose. When all are offered, that is the archive.
        QTest::addColumn<SampleListing>("listing");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("form");  // which file is downloaded
        QTest::newRow("all forms listed: archive") << SampleListing::All << "20231234"
                                                   << "20240315"
                                                   << "archive";
        QTest::newRow("gzip text") << SampleListing::Gzip << "20231234"
                                   << "20240316"
                                   << "gzip";
        QTest::newRow("plain text") << SampleListing::Text << "20230566"
                                    << "20240315"
                                    << "text";
        QTest::newRow("archive only") << SampleListing::Archive << "20239081"
                                      << "20240316"
                                      << "archive";
    }

    void successPaths() {
        QFETCH(SampleListing, listing);
        QFETCH(QString, user);
        QFETCH(QString, date);
        QFETCH(QString, form);
        m_service->options().listing = listing;
        LogParsePlanObserver holder;
        UserLogParseRepository repository(options());
        repository.getLogData(holder, user.toStdString(), date.toStdString());
        // The event loop has not run since the call, so getLogData itself must have put the six
        // stores into loading.
        for (auto* s : holder.allStores()) QCOMPARE(s->tipStatus, TipStatus::loading);
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);

        for (LogPlatform platform : {LogPlatform::iOS, LogPlatform::Android}) {
            const QString p = platform == LogPlatform::iOS ? "ios" : "android";
            const QString file = fileName(p + '.' + form, user, date);
            // Checks the choice of file by itself, since two forms of the same day could decode to
            // the same records.
            QVERIFY2(sawRequestFor("/files/" + user + '/' + date + '/' + file), qPrintable(file));
            compareWithDirectDecode(holder, platform, user, date, file,
                                    fileUrl(user, date, fileName(p + ".rtc", user, date)));
            // A failed check inside the helper returns only from the helper, so the test has to
            // stop here itself.
            if (QTest::currentTestFailed()) return;
        }
        // One list request and one download per platform, nothing else.
        QCOMPARE(m_service->seenRequests().size(), 3);
    }

    // Writes the notifications of the holder and the six stores into one list and checks their
    // order. The holder's entry also tells which platforms had results at that moment: "holderI"
    // means that the first iOS store was already filled when the holder notified.
    void notificationOrder() {
        LogParsePlanObserver holder;
        UserLogParseRepository repository(options());
        QStringList events;
        holder.addListener([&] {
            QString finals;
            for (LogPlatform p : {LogPlatform::iOS, LogPlatform::Android}) {
                auto stores = storesOfPlatform(holder, p);
                if (test::storeFinished(*stores[0]) && stores[0]->tipStatus == TipStatus::results)
                    finals += p == LogPlatform::iOS ? "I" : "A";
            }
            events << "holder" + finals;
        });
        bool sawParsing = false;
        bool sawProgress = false;
        auto stores = holder.allStores();
        for (int i = 0; i < 6; ++i) {
            PlanDicObserver* s = stores[i];
            // s and i change with the loop and are captured by value; the event list and the flags
            // outlive the loop and are shared by reference.
            s->addListener([&, s, i] {
                events << kStoreNames[i];
                if (s->tipStatus == TipStatus::loading && s->isParsing) sawParsing = true;
                // The total is -1 while it is unknown, so this counts only progress reported
                // together with a plausible announced length.
                if (s->tipStatus == TipStatus::loading && s->downloadReceived > 0 &&
                    s->downloadTotal >= s->downloadReceived)
                    sawProgress = true;
            });
        }
        repository.getLogData(holder, "20231234", "20240315");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);

        // Reset, then loading: each pass over the six stores, then the holder.
        QStringList pass;
        for (const char* name : kStoreNames) pass << name;
        pass << "holder";
        // A pass has 7 entries, six stores and the holder, so two passes fill the first 14. Their
        // holder entries must be bare, which also shows that no platform had results yet.
        QCOMPARE(events.mid(0, 14), pass + pass);
        // After a platform's decode: the holder, then its DV, SL and BK stores,
        // with the results already in place.
        for (const QString p : {"ios", "android"}) {
            // Loading and progress notify the DV store as well; its last entry is the one that
            // follows the decode. The holder must stand directly before it, with SL and BK
            // directly after.
            qsizetype dv = events.lastIndexOf(p + ".dv");
            QVERIFY(dv >= 1 && dv + 2 < events.size());
            QVERIFY2(events[dv - 1].startsWith("holder") && events[dv - 1].contains(p == "ios" ? "I" : "A"),
                     qPrintable(events.join(' ')));
            QCOMPARE(events[dv + 1], p + ".sl");
            QCOMPARE(events[dv + 2], p + ".bk");
        }
        QVERIFY(sawParsing);
        QVERIFY(sawProgress);
    }

    void faultCases_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("listTimeoutMs");
        QTest::addColumn<int>("stallTimeoutMs");
        QTest::addColumn<QString>("iosTip");
        QTest::addColumn<QString>("androidTip");
        QTest::addColumn<QString>("debugLine");  // a debug line starts with this ({base} = service address)
        // Used wherever a timeout must not strike. Only the slow list reply and the stalled
        // download replace it, each with 500 ms for the timeout under test.
        const int slow = 20000;
        const QString failed = "加载失败 请重试";
        auto row = [](const char* name, const char* user, int listMs, int stallMs, const QString& ios,
                      const QString& android, const QString& debugLine) {
            QTest::newRow(name) << QString(user) << listMs << stallMs << ios << android << debugLine;
        };
        row("status 500", "fault500", slow, slow, "请求失败", "请求失败", "errorString请求失败");
        row("not JSON", "faultNotJson", slow, slow, "日志解析异常", "日志解析异常",
            "errorString日志解析异常");
        row("error_code 0", "faultErrorCode0", slow, slow, "未查询到相关日志", "未查询到相关日志",
            "errorString未查询到相关日志");
        row("empty data", "faultEmptyData", slow, slow, "未查询到相关日志", "未查询到相关日志",
            "errorString未查询到相关日志");
        row("null data", "faultNullData", slow, slow, "未查询到相关日志", "未查询到相关日志",
            "errorString未查询到相关日志");
        row("name not text", "faultBadName", slow, slow, "日志解析异常", "日志解析异常",
            "errorString日志解析异常");
        row("unknown user", "nobody", slow, slow, "未查询到相关日志", "未查询到相关日志",
            "errorString未查询到相关日志");
        // The service answers after 12 s; the list request gives up first.
        row("slow list reply", "faultSlow", 500, slow, "日志解析异常", "日志解析异常",
            "errorString日志解析异常");
        // Both platforms end with the failure tip, but the debug line names only the iOS file.
        // Like the next row, it expects the full address in that line.
        row("download stalls", "faultStall", slow, 500, failed, failed,
            "url获取data数据出错{base}/fault/stall/dataios_fault_ios.txt");
        row("download breaks off", "faultBreak", slow, slow, failed, failed,
            "url获取data数据出错{base}/fault/break/dataandroid_fault_android.txt");
        row("truncated gzip", "faultTruncatedGzip", slow, slow, failed, failed,
            "log download of iOS failed: body refused: gzip");
        row("not UTF-8", "faultNotUtf8", slow, slow, failed, failed,
            "log download of Android failed: body refused: the log text is not valid UTF-8");
        row("download status 404", "faultDownload404", slow, slow, failed, failed,
            "log download of iOS failed: HTTP status 404");
        // iOS lists only its RTC archive; the Android log is decoded (for a
        // user it does not contain).
        row("no iOS log file", "faultOnlyAndroid", slow, slow, "未查询到相关日志", "未匹配到日志数据",
            "no log file listed for iOS");
    }

    // Plays one fault and checks both what the user sees and what the debug log says. The same tip
    // stands for several causes, so only the debug line proves that the intended fault was the one
    // met.
    void faultCases() {
        QFETCH(QString, user);
        QFETCH(int, listTimeoutMs);
        QFETCH(int, stallTimeoutMs);
        QFETCH(QString, iosTip);
        QFETCH(QString, androidTip);
        QFETCH(QString, debugLine);
        // Declared before the repository and therefore destroyed after it, so the sink is still
        // there for lines written while the repository shuts down.
        test::DebugCapture debug;
        LogParsePlanObserver holder;
        UserLogParseRepository repository(options(listTimeoutMs, stallTimeoutMs));
        repository.getLogData(holder, user.toStdString(), "20240315");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        // Finished stores do not prove that the workers are idle, so they are waited for before
        // the debug lines are searched.
        repository.waitForDecodes();

        for (LogPlatform platform : {LogPlatform::iOS, LogPlatform::Android}) {
            const QString tip = platform == LogPlatform::iOS ? iosTip : androidTip;
            for (PlanDicObserver* s : storesOfPlatform(holder, platform)) {
                QCOMPARE(s->tipStatus, TipStatus::message);
                QCOMPARE(QString::fromStdString(s->tipString), tip);
                QVERIFY(s->planDic.empty());
                QVERIFY(!s->isParsing);
            }
        }
        // The service's port is known only once it listens, so the row carries {base} and the
        // address is filled in here.
        debugLine.replace("{base}", m_service->baseUrl());
        QVERIFY2(debug.hasLineStartingWith(debugLine.toStdString()), qPrintable(QString::fromStdString([&] {
                     std::string all;
                     for (const auto& l : debug.lines()) all += l + "\n";
                     return all;
                 }())));
        // The address names user 20231234, not the one requested: for this fault the service lists
        // that user's RTC file.
        if (user == "faultOnlyAndroid") {
            // The iOS RTC archive stays reachable although iOS has no log.
            QCOMPARE(QString::fromStdString(holder.planDicObserverIOSSl.rtcLogUrl),
                     fileUrl("20231234", "20240315", fileName("ios.rtc", "20231234", "20240315")));
        }
    }

    void unreachableService() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // Read while the probe still listens, since serverPort gives 0 once it is closed. The
        // closed port then has no listener to answer.
        const quint16 closedPort = probe.serverPort();
        probe.close();
        LogFetchOptions o = options();
        o.serviceUrl = QString("http://127.0.0.1:%1").arg(closedPort);
        LogParsePlanObserver holder;
        UserLogParseRepository repository(o);
        repository.getLogData(holder, "20231234", "20240315");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        // A connection that fails gives the same tip as a list reply that is not JSON, and it goes
        // to both platforms because the list request serves both.
        for (auto* s : holder.allStores())
            QCOMPARE(QString::fromStdString(s->tipString), QString("日志解析异常"));
    }

    // getLogData takes the date as 20240315. With slashes it is refused during the call itself:
    // the stores already show the message before the event loop has run.
    void unreadableDateFailsWithoutRequest() {
        LogParsePlanObserver holder;
        UserLogParseRepository repository(options());
        repository.getLogData(holder, "20231234", "2024/03/15");
        for (auto* s : holder.allStores()) {
            QCOMPARE(s->tipStatus, TipStatus::message);
            QCOMPARE(QString::fromStdString(s->tipString), QString("时间不合法，请检查！"));
        }
        // Gives a request sent by mistake a chance to show up before the list of requests is
        // checked to be empty.
        QCoreApplication::processEvents();
        QVERIFY(m_service->seenRequests().isEmpty());
    }

    void oversizedText_data() {
        QTest::addColumn<SampleListing>("listing");
        QTest::addColumn<QString>("reason");
        // The archive is about 60 KB but inflates to 800 KB; the plain text is
        // refused while it arrives.
        QTest::newRow("inflated text too large")
            << SampleListing::Archive << "body refused: gzip: text larger";
        QTest::newRow("download too large") << SampleListing::Text << "body larger than the allowed size";
    }

    void oversizedText() {
        QFETCH(SampleListing, listing);
        QFETCH(QString, reason);
        m_service->options().listing = listing;
        test::DebugCapture debug;
        LogFetchOptions o = options();
        // 204800 bytes lie between the roughly 60 KB of the archive and the 800 KB it inflates to.
        // The archive therefore passes the limit as a download and fails on its inflated size,
        // while the plain text fails already on its way in.
        o.maxLogTextBytes = 200 * 1024;
        LogParsePlanObserver holder;
        UserLogParseRepository repository(o);
        repository.getLogData(holder, "20231234", "20240315");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        for (auto* s : holder.allStores())
            QCOMPARE(QString::fromStdString(s->tipString), QString("加载失败 请重试"));
        // Only this line tells the two refusals apart, as the tip is the same for both.
        QVERIFY(debug.hasLineStartingWith("log download of iOS failed: " + reason.toStdString()));
    }

    void requestAddressAndHeaders_data() {
        QTest::addColumn<SampleListing>("listing");
        QTest::addColumn<QList<QByteArray>>("headers");  // name, value, name, value ...
        QTest::newRow("archive") << SampleListing::Archive
                                 << QList<QByteArray>{"Accept-encoding", "gzip",         "Accept-Charset",
                                                      "utf-8",           "Content-Type", "application/json"};
        QTest::newRow("text file") << SampleListing::Text
                                   << QList<QByteArray>{"Accept-Encoding", "gzip", "Content-Type",
                                                        "application/x-www-form-urlencoded; charset=UTF-8"};
    }

    void requestAddressAndHeaders() {
        QFETCH(SampleListing, listing);
        QFETCH(QList<QByteArray>, headers);
        m_service->options().listing = listing;
        LogParsePlanObserver holder;
        UserLogParseRepository repository(options());
        repository.getLogData(holder, "20231234", "20240315");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);

        const auto& seen = m_service->seenRequests();
        // The list request comes first. The two downloads may follow in either order, so the loop
        // below expects the same headers of both.
        QCOMPARE(seen.size(), 3);
        // 1710493200001 is 17:00:00.001 on 15 March 2024 in Shanghai, in milliseconds. The target
        // is compared as bytes, so the order of the parameters matters too.
        QCOMPARE(seen[0].target,
                 QByteArray("/api/v1/log_file_list?student_id=20231234&timestamp=1710493200001"));
        // The list request must go out without the headers that belong to the downloads.
        QVERIFY(headerValues(seen[0], "Content-Type").isEmpty());
        QVERIFY(headerValues(seen[0], "Accept-Charset").isEmpty());
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(seen[i].method, QByteArray("GET"));
            // The list holds names and values in turn, hence the step of 2.
            for (qsizetype h = 0; h < headers.size(); h += 2) {
                QVERIFY2(hasHeader(seen[i], headers[h], headers[h + 1]), headers[h].constData());
                // hasHeader alone would also pass if the same header had been sent a second time
                // in another spelling; this count ignores case and catches that.
                QCOMPARE(headerValues(seen[i], headers[h]).size(), 1);
            }
            if (listing == SampleListing::Text) QVERIFY(headerValues(seen[i], "Accept-Charset").isEmpty());
        }
    }

    // Each special character would change the meaning of the query if sent bare: & would start a
    // new parameter and + is commonly read as a space. The é becomes the two UTF-8 bytes C3 A9,
    // each escaped by itself.
    void userIdIsPercentEncodedOnTheWire() {
        LogParsePlanObserver holder;
        UserLogParseRepository repository(options());
        repository.getLogData(holder, "a b&c+d/é", "20240315");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        // value(0) gives an empty request when none was seen, so that case fails as a comparison
        // and not as an access out of range.
        QCOMPARE(
            m_service->seenRequests().value(0).target,
            QByteArray("/api/v1/log_file_list?student_id=a%20b%26c%2Bd%2F%C3%A9&timestamp=1710493200001"));
        QCOMPARE(QString::fromStdString(holder.planDicObserverAndriodSl.tipString),
                 QString("未查询到相关日志"));
    }

    void progressWhileDownloading() {
        LogParsePlanObserver holder;
        // Three seconds leave time to look at the half-finished download, after which the stall
        // timeout ends it without further help.
        UserLogParseRepository repository(options(20000, 3000));
        std::vector<std::pair<std::int64_t, std::int64_t>> notified;
        // This listens on the BK store while the wait below reads planDicObserverIOS: the progress
        // of one download has to reach the platform's three stores.
        holder.planDicObserverIOSBk.addListener([&] {
            const auto& s = holder.planDicObserverIOSBk;
            if (s.tipStatus == TipStatus::loading && s.downloadReceived > 0)
                notified.emplace_back(s.downloadReceived, s.downloadTotal);
        });
        repository.getLogData(holder, "faultStall", "20240315");
        // The stalled download announced a megabyte and sent a few kilobytes.
        QTRY_VERIFY_WITH_TIMEOUT(
            holder.planDicObserverIOS.downloadReceived == SampleLogService::kStallSentBytes, kFlowTimeoutMs);
        // The event loop does not run between the wait and these checks, so the stall timeout
        // cannot change the stores in the meantime.
        for (PlanDicObserver* s : storesOfPlatform(holder, LogPlatform::iOS)) {
            QCOMPARE(s->tipStatus, TipStatus::loading);
            QCOMPARE(s->downloadReceived, SampleLogService::kStallSentBytes);
            QCOMPARE(s->downloadTotal, SampleLogService::kStallTotalBytes);
        }
        QVERIFY(!notified.empty());
        QCOMPARE(notified.back().second, SampleLogService::kStallTotalBytes);
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        QCOMPARE(QString::fromStdString(holder.planDicObserverIOS.tipString), QString("加载失败 请重试"));
        // A failed download puts the counters back to 0 received and -1 for an unknown total, so
        // no old progress stays visible beside the message.
        QCOMPARE(holder.planDicObserverIOS.downloadReceived, std::int64_t(0));
        QCOMPARE(holder.planDicObserverIOS.downloadTotal, std::int64_t(-1));
    }

    // The body is inflated while it downloads, on a worker that waits for the
    // next piece. A newer request ends that wait: with a download stalled
    // mid-body (and a stall timeout far away), the worker is free at once and
    // nothing of the older request is applied.
    void newerRequestCancelsTheInflate() {
        LogParsePlanObserver holder;
        // The stall timeout of 120 seconds is far longer than the 20 seconds allowed below. If the
        // worker is free in time, the newer request freed it and not the timeout.
        UserLogParseRepository repository(options(20000, 120000));
        repository.getLogData(holder, "faultStall", "20240315");
        QTRY_VERIFY_WITH_TIMEOUT(
            holder.planDicObserverIOS.downloadReceived == SampleLogService::kStallSentBytes, kFlowTimeoutMs);
        // isParsing stands for decoding only; it stays false while the body is still arriving and
        // being inflated.
        for (auto* s : holder.allStores()) QVERIFY(!s->isParsing);

        repository.getLogData(holder, "fault500", "20240315");
        // waitForDecodes blocks, so it runs on another thread and is given a limit here. This
        // thread's event loop stands still meanwhile, so getLogData must already have cancelled
        // the older body when it returns; a cancel that waited for a later event would fail.
        auto waited = std::async(std::launch::async, [&repository] { repository.waitForDecodes(); });
        QVERIFY2(waited.wait_for(std::chrono::seconds(20)) == std::future_status::ready,
                 "the stalled body's worker still waits for pieces");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        // The message belongs to fault500. The stalled request would have left "加载失败 请重试" instead.
        for (auto* s : holder.allStores()) {
            QCOMPARE(QString::fromStdString(s->tipString), QString("请求失败"));
            QVERIFY(s->planDic.empty());
            QVERIFY(!s->isParsing);
        }
    }

    // A newer request drops what the older one still has in flight: here its
    // list reply.
    void staleListReplyIsDropped() {
        m_service->options().slowReplyMs = 300;
        LogParsePlanObserver holder;
        UserLogParseRepository repository(options());
        repository.getLogData(holder, "faultSlow", "20240315");
        // The second request starts only after the service has seen the first, so there really is
        // a reply on its way that has to be dropped.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->seenRequests().size(), 1, kFlowTimeoutMs);
        repository.getLogData(holder, "fault500", "20240315");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        // Longer than the slow reply takes: had it been read, it would have
        // written "未查询到相关日志".
        QTest::qWait(600);
        for (auto* s : holder.allStores())
            QCOMPARE(QString::fromStdString(s->tipString), QString("请求失败"));
    }

    // ... and here its decode results, which come back from the worker after
    // the newer request has finished. While the older decodes are held on the
    // worker, the event loop goes on serving the newer request: decoding does
    // not block it.
    void staleDecodeResultIsDropped() {
        test::DebugCapture debug;
        QSemaphore gate;
        // Atomic because the workers count it up while the test's thread reads it.
        std::atomic<int> held{0};
        LogFetchOptions o = options();
        // Called on the worker before a decode: it reports its arrival, then holds the decode
        // until the gate gives it a permit.
        o.beforeDecode = [&] {
            ++held;
            gate.acquire();
        };
        LogParsePlanObserver holder;
        UserLogParseRepository repository(o);
        // Declared after the repository, so it is destroyed first. In the opposite order, a failed
        // check would leave the repository waiting for decodes that nobody releases.
        GateRelease release{gate};
        repository.getLogData(holder, "20231234", "20240315");
        // One decode per platform. With both held, the older request has finished its downloads
        // and only its results are still to come.
        QTRY_COMPARE_WITH_TIMEOUT(held.load(), 2, kFlowTimeoutMs);
        for (auto* s : holder.allStores()) {
            QVERIFY(s->isParsing);
            QCOMPARE(s->tipStatus, TipStatus::loading);
        }

        repository.getLogData(holder, "fault500", "20240315");
        // The newer request clears the flag at once, although the older decodes still sit at the
        // gate.
        for (auto* s : holder.allStores()) QVERIFY(!s->isParsing);
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        // Remembered so that the end of the test can show that dropping old results does not count
        // as a new request.
        const std::uint64_t newer = repository.generation(holder);

        // One permit for each of the two held decodes; fault500 brings no download and so no
        // decode of its own.
        gate.release(2);
        repository.waitForDecodes();
        // Delivers what the workers posted to this thread, so that the older results have been
        // offered and turned down before the checks below.
        QCoreApplication::sendPostedEvents();
        QVERIFY(debug.hasLineStartingWith("dropped the iOS decode of an older request"));
        QVERIFY(debug.hasLineStartingWith("dropped the Android decode of an older request"));
        QCOMPARE(repository.generation(holder), newer);
        for (auto* s : holder.allStores()) {
            QCOMPARE(s->tipStatus, TipStatus::message);
            QCOMPARE(QString::fromStdString(s->tipString), QString("请求失败"));
            QVERIFY(s->planDic.empty());
            // The decoded results would bring the user with them, so an empty id shows that
            // nothing of the older request was applied.
            QVERIFY(s->userId.empty());
            QVERIFY(!s->isParsing);
        }
    }

    // The service finds the day of a client in any zone from UTC-11 to UTC+12.
    void sampleServiceDayOfTimestamp_data() {
        QTest::addColumn<QByteArray>("timestamp");
        QTest::addColumn<QString>("day");
        // The four numbers are 17:00:00.001 on 15 March 2024 in the zone of their row. For UTC+8
        // that is 09:00 UTC on the same day, for UTC-11 it is 04:00 UTC on the 16th, yet the day
        // found must be the 15th each time. Text that is not a number gives an empty day.
        QTest::newRow("UTC+8") << QByteArray("1710493200001") << "20240315";
        QTest::newRow("UTC") << QByteArray("1710522000001") << "20240315";
        QTest::newRow("UTC-11") << QByteArray("1710561600001") << "20240315";
        QTest::newRow("UTC+12") << QByteArray("1710478800001") << "20240315";
        QTest::newRow("not a number") << QByteArray("17104x") << "";
    }

    void sampleServiceFilesArriveWhole_data() {
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        // A size that ends exactly on a piece, where no shorter last piece follows.
        QTest::newRow("one read piece") << qsizetype(256 * 1024);
        // Beyond what the service lets wait in the connection: it goes on
        // as the client takes the bytes.
        QTest::newRow("several megabytes, a partial last piece") << qsizetype(5 * 1024 * 1024 + 12345);
    }

    // The service streams a sample file in pieces; the client must get every
    // byte, in order, with the announced length.
    void sampleServiceFilesArriveWhole() {
        QFETCH(qsizetype, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath("u/d"));
        // Left unfilled because the loop below writes each byte.
        QByteArray content(bytes, Qt::Uninitialized);
        // A simple generator with a fixed start gives the same bytes on each run. The top byte is
        // taken because the low bits of such a generator repeat quickly; a piece sent twice,
        // skipped or swapped then shows up as a difference.
        std::uint32_t state = 12345;
        for (char& c : content) {
            state = state * 1664525u + 1013904223u;
            c = static_cast<char>(state >> 24);
        }
        QFile file(dir.path() + "/u/d/big.bin");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), bytes);
        // Closing flushes the file, so the service reads its full length.
        file.close();

        // A second service over the temporary directory leaves the shared one and its samples out
        // of this test.
        SampleServiceOptions serviceOptions;
        serviceOptions.samplesDir = dir.path();
        SampleLogService service(serviceOptions);
        QVERIFY(service.listen(0));
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(
            network.get(QNetworkRequest(QUrl(service.baseUrl() + "/files/u/d/big.bin"))));
        // Set up before the event loop runs again, so the signal cannot be missed.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait(kFlowTimeoutMs));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        // The length is checked apart from the bytes, since a client can show useful progress only
        // if it was announced.
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(bytes));
        const QByteArray got = reply->readAll();
        QCOMPARE(got.size(), bytes);
        QVERIFY(got == content);
    }

    void sampleServiceDayOfTimestamp() {
        QFETCH(QByteArray, timestamp);
        QFETCH(QString, day);
        QCOMPARE(SampleLogService::dayOfTimestamp(timestamp), day);
    }

    // The form's press publishes success at once; the stores then show why
    // nothing came.
    void pressWithUnreachableServiceStillSucceeds() {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        LogFetchOptions o = options();
        // The port has to be read before the probe closes, because serverPort returns 0
        // afterwards.
        o.serviceUrl = QString("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        LogParsePlanObserver holder;
        UserLogParseRepository repository(o);
        UserInputBloc bloc(holder, repository);
        UserInputViewState form(bloc);
        form.userIdText = "20231234";
        // The form takes the date with dashes, whereas getLogData is given 20240315 directly in
        // the tests above.
        form.dateText = "2024-03-15";
        form.onStartPressed();
        // Compared before the event loop has run, so the press cannot have waited for a reply. The
        // state also carries the holder, whose stores report the rest.
        QVERIFY(bloc.state() == UserInputState(LogParseSuccessState{&holder}));
        for (auto* s : holder.allStores()) QCOMPARE(s->tipStatus, TipStatus::loading);
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(holder), kFlowTimeoutMs);
        QCOMPARE(QString::fromStdString(holder.planDicObserverIOSBk.tipString), QString("日志解析异常"));
        // Still success after the request has failed: the failure is reported through the stores
        // alone and does not change the form's state.
        QVERIFY(bloc.state() == UserInputState(LogParseSuccessState{&holder}));
    }
};

QTEST_GUILESS_MAIN(FetchFlowTest)
#include "fetch_flow_test.moc"
