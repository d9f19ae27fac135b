// Log files opened from disk: read and checked on a worker, refused before
// anything changes, then decoded through the same stores, generations and
// state holder as a request.

#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/local_log_opener.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app_test_support.h"
#include "logparse/manager/register_log_manager.h"
#include "utils/body_decode.h"

using namespace pellomar;

namespace {

constexpr int kTimeoutMs = 60000;  // the asan build decodes slowly

// The sample tree is laid out by these two values and the sample file names repeat them, so an
// opened sample is expected to resolve to exactly this pair.
const std::string kUser = "20231234";
const std::string kDay = "20240315";

std::string sample(const std::string& name) {
    return std::string(PELLOMAR_SAMPLES_DIR) + "/" + kUser + "/" + kDay + "/" + name;
}

// Binary mode puts the bytes on disk unchanged, line ends and invalid UTF-8 included. An older
// file of the same name is replaced, so data rows can write the same names again, and the stream
// is closed on return, before anything opens the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The view is copied into an owned string because the buffer behind it is a temporary that ends
// with this statement.
std::string readAll(const std::string& path) {
    return std::string(readFileBuffer(path.c_str()).view());
}

// The platform's three stores as a request would leave them for this file.
std::vector<std::string> expectedDumps(LogPlatform platform, const std::string& path,
                                       const std::string& user) {
    // Decodes in the calling thread into a holder of its own, past opener and bloc, which gives a
    // reference to compare the opened stores with. The dumps keep the order of storesOfPlatform,
    // so index a here matches stores[a] in the caller.
    SharedText text = decodeBody(readFileBuffer(path.c_str()));
    LogParsePlanObserver holder;
    auto stores = storesOfPlatform(holder, platform);
    for (auto* s : stores) s->showObserverLoading();
    decodePlatformInto(platform, text, user, *stores[0], *stores[1], *stores[2]);
    std::vector<std::string> dumps;
    for (auto* s : stores) {
        // Set before the dump, so that whatever the dump shows of the user agrees with a store
        // filled through the opener.
        s->userId = user;
        dumps.push_back(test::dumpStore(*s));
    }
    return dumps;
}

// Two results can be compared with == because the dumps stand in the order of allStores: a change
// in a single store's dump makes the vectors differ.
std::vector<std::string> allDumps(LogParsePlanObserver& holder) {
    std::vector<std::string> dumps;
    for (auto* s : holder.allStores()) dumps.push_back(test::dumpStore(*s));
    return dumps;
}

// A request flow with its opener, and what the opener reported.
struct Flow {
    // The order of these members matters: bloc is built from holder and repository, and opener
    // from bloc and repository. Destruction runs the other way, so opener goes first.
    LogParsePlanObserver holder;
    UserLogParseRepository repository;
    UserInputBloc bloc{holder, repository};
    LocalLogOpener opener{bloc, repository};
    std::vector<LocalLogRefusal> refusals;
    std::vector<std::pair<std::string, std::string>> resolved;
    // Goes up when reading starts and down when it finishes: 1 while one read is open, 0 once
    // start and finish have paired up, also after a refusal.
    int readingNotes = 0;

    // The callbacks capture this, so a Flow has to stay at the address where it was built. No
    // chooser is set here; a test that wants to be asked sets its own.
    explicit Flow(LogFetchOptions options = {}) : repository(std::move(options)) {
        opener.onRefused = [this](const LocalLogRefusal& r) { refusals.push_back(r); };
        opener.onUserIdResolved = [this](const std::string& user, const std::string& day) {
            resolved.emplace_back(user, day);
        };
        opener.onReadingStarted = [this](const std::vector<std::string>&) { ++readingNotes; };
        opener.onReadingFinished = [this] { --readingNotes; };
    }
    // Runs the read and its handling to the end (not the decode).
    void settleRead() {
        // The order counts: the wait lets the worker finish, then the posted events bring its
        // outcome to this thread. Sending the events first could find nothing posted yet.
        opener.waitForReads();
        QCoreApplication::sendPostedEvents();
    }
};

}  // namespace

// Qt Test runs initTestCase once, then each test slot once per row of its _data slot. The
// temporary folder is shared by all of them and files stay in it between rows, so each test writes
// the files it needs before opening them.
class LocalLogOpenTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::string path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

  private slots:
    void initTestCase() {
        // Fixed so that local times come out the same on every machine.
        test::useTimeZone("Asia/Shanghai");
        RegisterLogManager::registerManager().registerAll();
        QVERIFY(m_dir.isValid());
        // A failure in initTestCase keeps the other tests from running, so missing samples are
        // reported once, with the remedy, instead of as a series of failed opens.
        QVERIFY2(QFile::exists(QString::fromStdString(sample("dataios_20231234_20240315_ios.tar.gz"))),
                 "the sample bundle is missing (build the 'samples' target)");
    }

    // The two lists run in parallel: platforms[i] belongs to files[i]. The last row puts android
    // first, so a mix-up between list position and platform would show.
    void opensFilesLikeARequest_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("platforms");  // the platform of each file
        QTest::newRow("ios tar.gz") << QStringList{"dataios_20231234_20240315_ios.tar.gz"}
                                    << QStringList{"ios"};
        QTest::newRow("android gzip")
            << QStringList{"dataandroid_20231234_20240315_android.txt.gz"} << QStringList{"android"};
        QTest::newRow("android first, then ios text")
            << QStringList{"dataandroid_20231234_20240315_android.tar.gz",
                           "dataios_20231234_20240315_ios.txt"}
            << QStringList{"android", "ios"};
    }

    void opensFilesLikeARequest() {
        QFETCH(QStringList, files);
        QFETCH(QStringList, platforms);
        Flow flow;
        std::vector<UserInputEvent> started;
        flow.bloc.onRequestStarted = [&](const UserInputEvent& e) { started.push_back(e); };
        std::vector<std::string> paths;
        for (const QString& f : files) paths.push_back(sample(f.toStdString()));
        flow.opener.open(paths, "someone-else");
        // The event loop has not run since open, so the start was reported inside the call and the
        // finish is still to come.
        QCOMPARE(flow.readingNotes, 1);
        // Nothing changes while the files are read.
        QVERIFY(std::holds_alternative<LogParseInitState>(flow.bloc.state()));
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(flow.holder), kTimeoutMs);
        QCOMPARE(flow.readingNotes, 0);
        QVERIFY(flow.refusals.empty());
        // The name's user wins over the form's.
        QCOMPARE(flow.resolved.size(), std::size_t{1});
        QCOMPARE(flow.resolved[0], std::make_pair(kUser, kDay));
        QVERIFY(std::holds_alternative<LogParseSuccessState>(flow.bloc.state()));
        // One start per open, not per file: the row with two files also has to give a single
        // event.
        QCOMPARE(started.size(), std::size_t{1});
        QVERIFY(std::holds_alternative<LocalLogOpenEvent>(started[0]));

        for (LogPlatform platform : kLogPlatforms) {
            const QString key = platform == LogPlatform::iOS ? "ios" : "android";
            // The position in the row, or -1 when the row has no file for this platform. In the
            // last row iOS gives 1, which picks the second path below.
            const qsizetype i = platforms.indexOf(key);
            auto stores = storesOfPlatform(flow.holder, platform);
            for (auto* s : stores) QVERIFY(s->rtcLogUrl.empty());
            if (i < 0) {
                for (auto* s : stores) {
                    // A platform without a file must still end, with the no-log message, and not
                    // stay loading.
                    QCOMPARE(s->tipStatus, TipStatus::message);
                    QCOMPARE(s->tipString, std::string(kNoLogMessage));
                }
                continue;
            }
            const std::string file = paths[static_cast<std::size_t>(i)];
            const auto expected = expectedDumps(platform, file, kUser);
            for (std::size_t a = 0; a < 3; ++a) {
                QVERIFY2(test::dumpStore(*stores[a]) == expected[a],
                         qPrintable(key + " app " + QString::number(a)));
                // The total is the size of the file on disk, so for the gzip rows it is the
                // compressed size, and all three stores of the platform carry it.
                QCOMPARE(stores[a]->downloadTotal,
                         static_cast<std::int64_t>(QFileInfo(QString::fromStdString(file)).size()));
            }
            QCOMPARE(stores[0]->tipStatus, TipStatus::results);
        }
    }

    // Each row names the file that must be blamed and a fragment of the reason, which shows that
    // the refusal came from the intended check.
    void refusesBeforeAnythingChanges_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("refusedFile");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("missing") << QStringList{"missing.txt"} << "missing.txt"
                                 << "无法读取";
        QTest::newRow("a folder") << QStringList{"."} << "."
                                  << "无法读取";
        QTest::newRow("damaged gzip") << QStringList{"damaged.gz"} << "damaged.gz"
                                      << "gzip";
        QTest::newRow("not utf-8") << QStringList{"latin1.txt"} << "latin1.txt"
                                   << "UTF-8";
        QTest::newRow("unknown format") << QStringList{"notes.txt"} << "notes.txt"
                                        << "既不是";
        // Both files are fine alone; the later one is blamed, since the first already took the
        // platform.
        QTest::newRow("two ios files") << QStringList{"a_ios.txt", "b_ios.txt"} << "b_ios.txt"
                                       << "同为 iOS";
        // The third file is also a second iOS file, yet the reason must be the one about the
        // number of files, so that check has to win over the one for equal platforms.
        QTest::newRow("three files") << QStringList{"a_ios.txt", "and.txt", "b_ios.txt"} << "b_ios.txt"
                                     << "最多";
        // The file holds a line of each format, its name points to neither platform, and Flow sets
        // no chooser.
        QTest::newRow("both platforms, nobody to ask") << QStringList{"both.txt"} << "both.txt"
                                                       << "无法确定";
        // All three sources are empty: the name carries no user, the form passes "", and the only
        // entry has an empty userid.
        QTest::newRow("no user anywhere") << QStringList{"anon.txt"} << "anon.txt"
                                          << "用户ID";
    }

    void refusesBeforeAnythingChanges() {
        QFETCH(QStringList, files);
        QFETCH(QString, refusedFile);
        QFETCH(QString, reasonPart);
        const std::string iosText =
            R"([{"userid":"u1","clientid":"quality","clits":1710456810000,"data":{}}])"
            "\n";
        // The quotes inside the s_l1 value are not escaped, so this line is not valid JSON as a
        // whole. Keep it so when editing: it stands for the android format in these tests.
        const std::string androidText = R"({"s_l1":"{"appid":"1305801","userid":"u1","clits":1,"data":{}}"})"
                                        "\n";
        // The first 200 bytes keep the gzip header but cut the stream short, so the file is
        // recognised as gzip and then fails to unpack.
        writeFile(path("damaged.gz"), readAll(sample("dataios_20231234_20240315_ios.txt.gz")).substr(0, 200));
        // In UTF-8 the byte e9 opens a three-byte sequence, but a quote follows it, so the text is
        // invalid.
        writeFile(path("latin1.txt"), "[{\"userid\":\"caf\xe9\"}]\n");
        writeFile(path("notes.txt"), "[INFO] nothing of ours\n");
        writeFile(path("a_ios.txt"), iosText);
        writeFile(path("b_ios.txt"), iosText);
        writeFile(path("and.txt"), androidText);
        writeFile(path("both.txt"), iosText + androidText);
        writeFile(path("anon.txt"), R"([{"userid":"","clientid":"quality"}])"
                                    "\n");

        // A finished open first: what a refusal must leave alone.
        Flow flow;
        flow.opener.open({sample("dataandroid_20231234_20240315_android.txt.gz")}, "");
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(flow.holder), kTimeoutMs);
        // Dumps, generation and bloc state are taken as copies after the first open has ended; the
        // refused open must leave all three equal.
        const auto before = allDumps(flow.holder);
        const std::uint64_t generation = flow.repository.generation(flow.holder);
        const UserInputState state = flow.bloc.state();
        // The first open reported its user, so the list is emptied to show that the refused one
        // reports none. The refusals are not emptied: exactly one below also means that the first
        // open had none.
        flow.resolved.clear();

        std::vector<std::string> paths;
        // "." stands for the temporary folder itself, so the name expected in the refusal is that
        // folder's own name.
        for (const QString& f : files)
            paths.push_back(f == "." ? m_dir.path().toStdString() : path(f.toStdString()));
        flow.opener.open(paths, "");
        // Waiting for allFinished would prove nothing here, as the stores are already finished
        // from the first open.
        flow.settleRead();
        QCOMPARE(flow.refusals.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(localLogFileName(flow.refusals[0].path)),
                 refusedFile == "." ? QFileInfo(m_dir.path()).fileName() : refusedFile);
        QVERIFY2(QString::fromStdString(flow.refusals[0].reason).contains(reasonPart),
                 flow.refusals[0].reason.c_str());
        QVERIFY(flow.resolved.empty());
        QCOMPARE(flow.repository.generation(flow.holder), generation);
        QVERIFY(flow.bloc.state() == state);
        QVERIFY(allDumps(flow.holder) == before);
        QCOMPARE(flow.readingNotes, 0);
    }

    // The first row offers all three sources and the name must win; the second drops the name, the
    // third also the form. The day comes from the name alone and is empty without it.
    void userIdFromNameThenFormThenEntries_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("formUser");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("day");
        QTest::newRow("name") << "x_u9_20240301_ios.txt"
                              << "form"
                              << "u9"
                              << "20240301";
        QTest::newRow("form") << "plain.txt"
                              << "form"
                              << "form"
                              << "";
        QTest::newRow("entries") << "plain.txt"
                                 << ""
                                 << "u2"
                                 << "";
    }

    void userIdFromNameThenFormThenEntries() {
        QFETCH(QString, file);
        QFETCH(QString, formUser);
        QFETCH(QString, user);
        QFETCH(QString, day);
        // Here u1 comes first but occurs once, while u2 occurs twice, over two lines. Taking the
        // first entry's user would therefore fail the "entries" row.
        writeFile(path(file.toStdString()),
                  R"([{"userid":"u1","clientid":"quality"},{"userid":"u2","clientid":"quality"}])"
                  "\n"
                  R"([{"userid":"u2","clientid":"quality"}])"
                  "\n");
        Flow flow;
        flow.opener.open({path(file.toStdString())}, formUser.toStdString());
        QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(flow.holder), kTimeoutMs);
        QCOMPARE(flow.resolved.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(flow.resolved[0].first), user);
        QCOMPARE(QString::fromStdString(flow.resolved[0].second), day);
        for (auto* s : storesOfPlatform(flow.holder, LogPlatform::iOS))
            QCOMPARE(QString::fromStdString(s->userId), user);
    }

    void ambiguousFileIsAskedFor() {
        const std::string text =
            R"([{"userid":"u1","clientid":"quality","clits":1710456810000,"data":{"label":"L"}}])"
            "\n"
            R"({"s_l1":"{"appid":"1305801","userid":"u1","clits":1,"data":{}}"})"
            "\n";
        writeFile(path("mixed_android.txt"), text);
        // Two rounds with a fresh Flow each: the first answers iOS, against the suggestion, the
        // second answers nothing, which means cancel.
        for (const std::optional<LogPlatform> answer :
             {std::optional<LogPlatform>{LogPlatform::iOS}, std::optional<LogPlatform>{}}) {
            Flow flow;
            std::vector<std::pair<std::string, std::optional<LogPlatform>>> asked;
            // Replies from inside the call, so the answer is already handled when settleRead
            // returns.
            flow.opener.chooser = [&](const std::string& file, std::optional<LogPlatform> suggestion,
                                      std::function<void(std::optional<LogPlatform>)> reply) {
                asked.emplace_back(file, suggestion);
                reply(answer);
            };
            flow.opener.open({path("mixed_android.txt")}, "u1");
            flow.settleRead();
            QCOMPARE(asked.size(), std::size_t{1});
            QCOMPARE(asked[0].first, path("mixed_android.txt"));
            // The text holds both formats, beginning with iOS, so the suggestion of Android
            // follows the file name.
            QCOMPARE(asked[0].second, std::optional<LogPlatform>{LogPlatform::Android});
            if (!answer) {
                // Cancelled: nothing happened, and nothing is reported.
                QVERIFY(flow.refusals.empty());
                // A new repository stands at 0, so this shows that no generation was begun.
                QCOMPARE(flow.repository.generation(flow.holder), std::uint64_t{0});
                QVERIFY(std::holds_alternative<LogParseInitState>(flow.bloc.state()));
                continue;
            }
            QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(flow.holder), kTimeoutMs);
            // The answer decides for the whole file: iOS gets results, and Android reports no log
            // although the file has an android line too.
            QCOMPARE(storesOfPlatform(flow.holder, LogPlatform::iOS)[0]->tipStatus, TipStatus::results);
            QCOMPARE(storesOfPlatform(flow.holder, LogPlatform::Android)[0]->tipString,
                     std::string(kNoLogMessage));
        }
    }

    // Whatever started last wins: a request started while files are read,
    // files opened while a request runs, a second open over a first.
    void newerWins() {
        // A list service that never answers: the request stays in flight.
        QTcpServer silent;
        // Port 0 lets the system pick a free port, so the address can only be built after listen.
        // The server is declared outside the blocks and outlives each Flow that uses it.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        LogFetchOptions options;
        options.serviceUrl = QString("http://127.0.0.1:%1").arg(silent.serverPort());
        const std::string iosFile = sample("dataios_20231234_20240315_ios.txt.gz");
        const std::string androidFile = sample("dataandroid_20231234_20240315_android.txt.gz");

        {
            // File first, request second. The generation is noted after getLogData, so the equal
            // value later shows that the late read did not begin one of its own.
            Flow flow(options);
            flow.opener.open({iosFile}, "");
            flow.repository.getLogData(flow.holder, "other", kDay);
            const std::uint64_t request = flow.repository.generation(flow.holder);
            flow.settleRead();
            QVERIFY(flow.resolved.empty());
            QCOMPARE(flow.repository.generation(flow.holder), request);
            for (auto* s : flow.holder.allStores()) QCOMPARE(s->tipStatus, TipStatus::loading);
        }
        {
            Flow flow(options);
            // Request first, file second. The request can never finish, so only the file can bring
            // the stores to their end, and the user must be the file's, not "other".
            flow.repository.getLogData(flow.holder, "other", kDay);
            flow.opener.open({iosFile}, "");
            QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(flow.holder), kTimeoutMs);
            QCOMPARE(storesOfPlatform(flow.holder, LogPlatform::iOS)[0]->userId, kUser);
            QCOMPARE(storesOfPlatform(flow.holder, LogPlatform::iOS)[0]->tipStatus, TipStatus::results);
        }
        {
            // Both opens happen before the event loop runs. The second replaces the first instead
            // of adding to it: one user is reported, and iOS ends without a log although its file
            // was readable.
            Flow flow(options);
            flow.opener.open({iosFile}, "");
            flow.opener.open({androidFile}, "");
            QTRY_VERIFY_WITH_TIMEOUT(test::allFinished(flow.holder), kTimeoutMs);
            QCOMPARE(flow.resolved.size(), std::size_t{1});
            QCOMPARE(storesOfPlatform(flow.holder, LogPlatform::iOS)[0]->tipString,
                     std::string(kNoLogMessage));
            QCOMPARE(storesOfPlatform(flow.holder, LogPlatform::Android)[0]->tipStatus, TipStatus::results);
        }
    }
};

// Runs with a QCoreApplication, so no display is needed, while the posted events and timed waits
// above still have an event loop.
QTEST_GUILESS_MAIN(LocalLogOpenTest)
#include "local_log_open_test.moc"
