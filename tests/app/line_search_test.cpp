// The record-list search: which lines match (case-blind, Unicode-aware),
// the red pieces of a line, moving between matches, the line snapshot, and
// the worker search with its stop flag and generation.

#include "app/search/line_search.h"

#include <QSignalSpy>
#include <QTest>
#include <ctime>
#include <random>

#include "app/search/line_snapshot.h"
#include "app/search/record_search.h"
#include "logparse/entity/log_item_entity.h"

using namespace pellomar;

namespace {

QString describe(const QString& line, const std::vector<TextPiece>& pieces) {
    QStringList out;
    for (const TextPiece& p : pieces) {
        const char* kind = p.kind == TextPiece::Kind::match  ? "red"
                           : p.kind == TextPiece::Kind::line ? "line"
                                                             : "plain";
        out << QStringLiteral("%1:%2").arg(QLatin1String(kind), line.mid(p.start, p.length));
    }
    return out.join(QLatin1Char(' '));
}

std::vector<int> search(const std::vector<std::string>& lines, const QString& text, int threads = 1) {
    const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
    return findMatchingLines(*snapshot, SearchNeedle(text), nullptr, threads);
}

}  // namespace

class LineSearchTest : public QObject {
    Q_OBJECT

  private slots:
    // Record times are shown in local time.
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }

    void highlightPieces_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("pieces");
        QTest::newRow("no search text") << "abc abc"
                                        << ""
                                        << "plain:abc abc";
        QTest::newRow("two occurrences") << "xx abc yy abc"
                                         << "abc"
                                         << "line:xx  red:abc line: yy  red:abc";
        QTest::newRow("text after the last") << "abc tail"
                                             << "abc"
                                             << "red:abc plain: tail";
        QTest::newRow("never overlapping") << "aaa"
                                           << "aa"
                                           << "red:aa plain:a";
        QTest::newRow("adjacent") << "abab"
                                  << "ab"
                                  << "red:ab red:ab";
        QTest::newRow("case counts") << "irc message"
                                     << "IRC"
                                     << "plain:irc message";
        QTest::newRow("longer than the line") << "ab"
                                              << "abc"
                                              << "plain:ab";
        QTest::newRow("Chinese") << "复制成功，复制"
                                 << "复制"
                                 << "red:复制 line:成功， red:复制";
    }
    void highlightPieces() {
        QFETCH(QString, line);
        QFETCH(QString, search);
        QFETCH(QString, pieces);
        QCOMPARE(describe(line, highlightOccurrences(line, search)), pieces);
    }

    void matchingLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("matches");
        QTest::newRow("case-blind ASCII")
            << QStringList{"x", "IRC connected", "irc", "Irc", "i r c"} << "irc" << QList<int>{1, 2, 3};
        QTest::newRow("upper-case search")
            << QStringList{"reconnect", "RECONNECT", "Reconnected"} << "ReConnect" << QList<int>{0, 1, 2};
        QTest::newRow("Chinese") << QStringList{"进入直播间", "直播", "直 播"} << "直播" << QList<int>{0, 1};
        QTest::newRow("Greek, any case") << QStringList{"ΑΒΓ", "αβγ", "abc"} << "αΒγ" << QList<int>{0, 1};
        QTest::newRow("German umlaut")
            << QStringList{"ÄRGER", "ärger", "arger"} << "Ärger" << QList<int>{0, 1};
        QTest::newRow("Kelvin sign lowers to k")
            << QStringList{"5 \u212A", "5 k", "5 x"} << "5 k" << QList<int>{0, 1};
        QTest::newRow("fullwidth letters") << QStringList{"ＡＢＣ", "ａｂｃ"} << "ａｂｃ" << QList<int>{0, 1};
        QTest::newRow("never across lines") << QStringList{"xa", "bx", "ab"} << "ab" << QList<int>{2};
        QTest::newRow("once per line") << QStringList{"ab ab ab", "ab"} << "ab" << QList<int>{0, 1};
        QTest::newRow("at both ends") << QStringList{"abx", "xab", "ab"} << "ab" << QList<int>{0, 1, 2};
        QTest::newRow("replacement characters")
            << QStringList{"bad \uFFFD byte", "bad byte"} << "\uFFFD" << QList<int>{0};
        QTest::newRow("spaces only") << QStringList{"a  b", "a b", "ab"} << "  " << QList<int>{0};
        QTest::newRow("empty lines") << QStringList{"", "", "x"} << "x" << QList<int>{2};
        QTest::newRow("no match") << QStringList{"abc", "def"} << "xyz" << QList<int>{};
    }
    void matchingLines() {
        QFETCH(QStringList, lines);
        QFETCH(QString, search);
        QFETCH(QList<int>, matches);
        std::vector<std::string> text;
        for (const QString& l : lines) text.push_back(l.toStdString());
        const std::vector<int> found = ::search(text, search);
        QCOMPARE(QList<int>(found.begin(), found.end()), matches);
        // The single-line check agrees.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lineMatches(text[static_cast<std::size_t>(i)], SearchNeedle(search)),
                     matches.contains(i));
    }

    // Lines holding NUL and control characters are searched like any other.
    void controlCharacters() {
        std::vector<std::string> lines{std::string("a\0b", 3) + "MATCH", "\x01\x02 match", "\t\r\n"};
        QCOMPARE(::search(lines, "match"), (std::vector<int>{0, 1}));
        QCOMPARE(::search(lines, QString(QChar(0)) + "b"), (std::vector<int>{0}));
    }

    // Splitting the list between threads gives the same answer.
    void threadsAgree() {
        std::mt19937 random(7);
        const std::vector<std::string> words{"reconnect", "RECONNECT", "直播",        "Ärger",
                                             "ok",        "x",         "\xEF\xBF\xBD"};
        std::vector<std::string> lines;
        for (int i = 0; i < 20'000; ++i) {
            std::string line = "2024-03-15 10:00:00|sid:1|前台:1|设备:| irc : ";
            for (int w = 0; w < 4; ++w) line += words[random() % words.size()] + " ";
            lines.push_back(line);
        }
        for (const char* text : {"reconnect", "ärger", "直播", "ok x", "\uFFFD"}) {
            const std::vector<int> one = ::search(lines, QString::fromUtf8(text), 1);
            QVERIFY(!one.empty());
            QCOMPARE(::search(lines, QString::fromUtf8(text), 2), one);
            QCOMPARE(::search(lines, QString::fromUtf8(text), 3), one);
            // And each line agrees with the single-line check.
            std::size_t k = 0;
            for (std::size_t i = 0; i < lines.size(); ++i) {
                const bool expected = lineMatches(lines[i], SearchNeedle(QString::fromUtf8(text)));
                const bool found = k < one.size() && one[k] == static_cast<int>(i);
                QCOMPARE(found, expected);
                if (found) ++k;
            }
        }
    }

    // ".*" and "Aa": which lines match, and the red pieces.
    void optionsMatch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QList<int>>("matches");
        QTest::addColumn<QString>("piecesOfLine0");
        // Lines: 0 "Error 42 error", 1 "ERROR x", 2 "no fault", 3 "Ärger 7"
        QTest::newRow("plain, all off")
            << "error" << false << false << QList<int>{0, 1} << "line:Error 42  red:error";
        QTest::newRow("case counts") << "Error" << false << true << QList<int>{0}
                                     << "red:Error plain: 42 error";
        QTest::newRow("regex, any case")
            << "err.r \\d+" << true << false << QList<int>{0} << "red:Error 42 plain: error";
        QTest::newRow("regex with case")
            << "^E\\w+" << true << true << QList<int>{0, 1} << "red:Error plain: 42 error";
        QTest::newRow("regex, Unicode class")
            << "\\p{Lu}rger" << true << true << QList<int>{3} << "plain:Error 42 error";
        QTest::newRow("regex, case-blind Unicode")
            << "ärger" << true << false << QList<int>{3} << "plain:Error 42 error";
        QTest::newRow("invalid regex") << "err(" << true << false << QList<int>{} << "plain:Error 42 error";
    }
    void optionsMatch() {
        QFETCH(QString, search);
        QFETCH(bool, regex);
        QFETCH(bool, caseSensitive);
        QFETCH(QList<int>, matches);
        QFETCH(QString, piecesOfLine0);
        const std::vector<std::string> lines{"Error 42 error", "ERROR x", "no fault", "Ärger 7"};
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        const LineMatcher matcher(search, {.regex = regex, .caseSensitive = caseSensitive});
        for (int threads : {1, 2}) {
            const std::vector<int> found = findMatchingLines(*snapshot, matcher, nullptr, threads);
            QCOMPARE(QList<int>(found.begin(), found.end()), matches);
        }
        for (std::size_t i = 0; i < lines.size(); ++i)
            QCOMPARE(matcher.matches(lines[i]), matches.contains(static_cast<int>(i)));
        const QString line0 = QString::fromStdString(lines[0]);
        const std::vector<TextPiece> pieces = pellomar::highlightPieces(line0, matcher);
        QCOMPARE(describe(line0, pieces), piecesOfLine0);
        // With all options off the pieces are exactly highlightOccurrences'.
        if (!regex && !caseSensitive) QCOMPARE(pieces, highlightOccurrences(line0, search));
        QCOMPARE(matcher.valid(), search != "err(");
        if (!matcher.valid()) QVERIFY(!matcher.error().isEmpty());
    }

    // With the options off, a matcher finds what the plain search finds.
    void plainMatcherIsThePlainSearch() {
        const std::vector<std::string> lines{"IRC", "irc", "Ärger", "ärger", "x"};
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        for (const char* text : {"irc", "ÄRGER", "x", "none"})
            QCOMPARE(findMatchingLines(*snapshot, LineMatcher(QString::fromUtf8(text))),
                     findMatchingLines(*snapshot, SearchNeedle(QString::fromUtf8(text))));
    }

    void stopFlagStopsEarly() {
        std::vector<std::string> lines(50'000, "a match here");
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        std::atomic<bool> stop{true};
        QVERIFY(findMatchingLines(*snapshot, SearchNeedle("match"), &stop, 1).empty());
        stop = false;
        QCOMPARE(findMatchingLines(*snapshot, SearchNeedle("match"), &stop, 1).size(), lines.size());
    }

    void steps_data() {
        QTest::addColumn<int>("current");  // -2: nothing
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::newRow("first of two") << 0 << 2 << 1 << 1;
        QTest::newRow("last wraps") << 1 << 2 << 0 << 0;
        QTest::newRow("middle") << 1 << 3 << 2 << 0;
        QTest::newRow("just searched") << -1 << 3 << 0 << 2;
        QTest::newRow("only one") << 0 << 1 << 0 << 0;
        QTest::newRow("nothing stays nothing") << -2 << 3 << -2 << -2;
    }
    void steps() {
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, next);
        QFETCH(int, previous);
        const auto from = current == -2 ? std::nullopt : std::optional<int>(current);
        QCOMPARE(nextMatch(from, count).value_or(-2), next);
        QCOMPARE(previousMatch(from, count).value_or(-2), previous);
    }

    void snapshotOfRecords() {
        const LogItemPtr a = makeLogItem({.eventId = "irc_connect",
                                          .attachment = "{\"a\":1}",
                                          .sessionId = "S1",
                                          .isForeground = false,
                                          .clits = 1710468000000,
                                          .deviceType = "iPhone"});
        const LogItemPtr b = makeLogItem({.eventId = "ÄRGER", .clits = 1710468000000});
        // A time no calendar shows.
        const LogItemPtr c = makeLogItem({.eventId = "far", .clits = 9'000'000'000'000'000'000});
        const LineSnapshotPtr s = LineSnapshot::ofRecords({a, b, c});
        QCOMPARE(s->size(), std::size_t(3));
        QCOMPARE(s->line(0), std::string_view(a->toString()));
        QCOMPARE(std::string(s->line(0)),
                 std::string("2024-03-15 10:00:00|sid:S1|前台:0|设备:iPhone| irc_connect : {\"a\":1}"));
        QVERIFY(!s->needsUnicodeFolding(0));  // ASCII and Chinese only
        QVERIFY(s->needsUnicodeFolding(1));
        QCOMPARE(std::string(s->line(2)), std::string("9000000000000000000|sid:|前台:1|设备:| far : "));
        QCOMPARE(s->bytes(), s->line(0).size() + s->line(1).size() + s->line(2).size());
    }

    // A newer search stops the older one; only the newest result arrives.
    void newerSearchWins() {
        std::vector<std::string> lines;
        for (int i = 0; i < 200'000; ++i)
            lines.push_back(i % 100 == 0 ? "reconnect now" : "chat line " + std::to_string(i));
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        RecordSearch search;
        search.setWorkerThreshold(1);
        QSignalSpy running(&search, &RecordSearch::runningChanged);
        std::vector<QString> delivered;
        std::vector<int> last;
        search.start(snapshot, "chat", [&](std::vector<int> m) {
            delivered.push_back("chat");
            last = std::move(m);
        });
        QVERIFY(search.isRunning());
        search.start(snapshot, "reconnect", [&](std::vector<int> m) {
            delivered.push_back("reconnect");
            last = std::move(m);
        });
        QTRY_VERIFY(!search.isRunning());
        QTest::qWait(50);  // anything late would arrive now
        QCOMPARE(delivered, std::vector<QString>{"reconnect"});
        QCOMPARE(last.size(), std::size_t(2000));
        QCOMPARE(last.front(), 0);
        QVERIFY(running.count() >= 2);

        // A stop drops the running search's result.
        delivered.clear();
        search.start(snapshot, "chat", [&](std::vector<int>) { delivered.push_back("chat"); });
        search.stop();
        QTest::qWait(200);
        QVERIFY(delivered.empty());
        QVERIFY(!search.isRunning());
    }

    // A search object that goes away while its worker runs is not called back.
    void deletedWhileRunning() {
        std::vector<std::string> lines(300'000, "some chat line with reconnect");
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        bool called = false;
        {
            RecordSearch search;
            search.setWorkerThreshold(1);
            search.start(snapshot, "reconnect", [&](std::vector<int>) { called = true; });
        }
        QTest::qWait(300);
        QVERIFY(!called);
    }
};

QTEST_MAIN(LineSearchTest)
#include "line_search_test.moc"
