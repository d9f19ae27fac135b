// The record-list search: which lines match (case-blind, Unicode-aware),
// the red pieces of a line, moving between matches, the line snapshot, and
// the worker search with its stop flag and generation.

#include "app/search/line_search.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <random>

#include "app/search/line_snapshot.h"
#include "app/search/record_search.h"
#include "logparse/entity/log_item_entity.h"

using namespace pellomar;

namespace {

// Renders each piece as kind:text with one space between pieces, so a whole highlighting can be
// compared as one string. The text is cut out of the line by start and length and keeps its own
// spaces: in "xx abc yy abc" the first piece is "xx ", which gives "line:xx  red:abc" with two
// spaces. A gap or overlap between pieces would show up as missing or repeated text.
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

// Builds a new snapshot from the lines and searches it with no stop flag, so the answer is
// complete. Tests call it as ::search because several of them have a local variable named search
// that hides it.
std::vector<int> search(const std::vector<std::string>& lines, const QString& text, int threads = 1) {
    const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
    return findMatchingLines(*snapshot, SearchNeedle(text), nullptr, threads);
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads its columns with QFETCH.
class LineSearchTest : public QObject {
    Q_OBJECT

  private slots:
    // Record times are shown in local time.
    void initTestCase() {
        // Must be set before any record time is formatted. 1710468000000 ms is 02:00 UTC on
        // 2024-03-15, and the expected lines show it as 10:00:00, which holds only at UTC+8.
        qputenv("TZ", "Asia/Shanghai");
        // Makes the C library read TZ again; setting the variable alone need not change a zone
        // that is already loaded.
        tzset();
    }

    // The rows fix the three kinds: text before a match is "line", the match is "red", and what
    // follows the last match, or a whole line without one, is "plain". No empty pieces are
    // expected, so "abab" with "ab" gives just two red ones.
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
        // Scanning goes on after the end of a match, not one character further: "aaa" with "aa"
        // gives red at 0 to 1 and leaves the last "a" plain.
        QTest::newRow("never overlapping") << "aaa"
                                           << "aa"
                                           << "red:aa plain:a";
        QTest::newRow("adjacent") << "abab"
                                  << "ab"
                                  << "red:ab red:ab";
        // Plain highlighting is case-exact although the line search is case-blind. A line can
        // therefore be found for "IRC" and still have no red piece.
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

    // Expected matches are zero-based line numbers in ascending order, each listed once however
    // often the text occurs in the line.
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
        // U+212A takes three bytes in UTF-8 and its lower-case "k" takes one, so folding can
        // change a line's length. Code that maps positions in folded text back to the original
        // can't assume equal offsets.
        QTest::newRow("Kelvin sign lowers to k")
            << QStringList{"5 \u212A", "5 k", "5 x"} << "5 k" << QList<int>{0, 1};
        QTest::newRow("fullwidth letters") << QStringList{"ＡＢＣ", "ａｂｃ"} << "ａｂｃ" << QList<int>{0, 1};
        QTest::newRow("never across lines") << QStringList{"xa", "bx", "ab"} << "ab" << QList<int>{2};
        QTest::newRow("once per line") << QStringList{"ab ab ab", "ab"} << "ab" << QList<int>{0, 1};
        QTest::newRow("at both ends") << QStringList{"abx", "xab", "ab"} << "ab" << QList<int>{0, 1, 2};
        QTest::newRow("replacement characters")
            << QStringList{"bad \uFFFD byte", "bad byte"} << "\uFFFD" << QList<int>{0};
        // The search text is not trimmed: two spaces match "a  b" but not the single space in "a
        // b".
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
        // The local QString search hides the helper here, so the leading :: is required.
        const std::vector<int> found = ::search(text, search);
        QCOMPARE(QList<int>(found.begin(), found.end()), matches);
        // The single-line check agrees.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lineMatches(text[static_cast<std::size_t>(i)], SearchNeedle(search)),
                     matches.contains(i));
    }

    // Lines holding NUL and control characters are searched like any other.
    void controlCharacters() {
        // The explicit length 3 keeps the NUL and the "b" after it; built from the literal alone,
        // the string would end at "a". The third line is only whitespace and must not match.
        std::vector<std::string> lines{std::string("a\0b", 3) + "MATCH", "\x01\x02 match", "\t\r\n"};
        QCOMPARE(::search(lines, "match"), (std::vector<int>{0, 1}));
        QCOMPARE(::search(lines, QString(QChar(0)) + "b"), (std::vector<int>{0}));
    }

    // Splitting the list between threads gives the same answer.
    void threadsAgree() {
        // A fixed seed gives the same lines on each run, so a failure can be repeated.
        std::mt19937 random(7);
        // The mix covers ASCII in both cases, Chinese, a letter that needs Unicode folding, and
        // the UTF-8 bytes of U+FFFD.
        const std::vector<std::string> words{"reconnect", "RECONNECT", "直播",        "Ärger",
                                             "ok",        "x",         "\xEF\xBF\xBD"};
        std::vector<std::string> lines;
        for (int i = 0; i < 20'000; ++i) {
            std::string line = "2024-03-15 10:00:00|sid:1|前台:1|设备:| irc : ";
            for (int w = 0; w < 4; ++w) line += words[random() % words.size()] + " ";
            lines.push_back(line);
        }
        // "ok x" matches only where the word "ok" is directly followed by "x", so it also tests a
        // needle that spans two words.
        for (const char* text : {"reconnect", "ärger", "直播", "ok x", "\uFFFD"}) {
            const std::vector<int> one = ::search(lines, QString::fromUtf8(text), 1);
            // Without this, three empty results would agree and the thread comparison would prove
            // nothing.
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
        // Unlike plain text, a case-blind regex also colours without regard to case, so "Error 42"
        // is red here.
        QTest::newRow("regex, any case")
            << "err.r \\d+" << true << false << QList<int>{0} << "red:Error 42 plain: error";
        QTest::newRow("regex with case")
            << "^E\\w+" << true << true << QList<int>{0, 1} << "red:Error plain: 42 error";
        QTest::newRow("regex, Unicode class")
            << "\\p{Lu}rger" << true << true << QList<int>{3} << "plain:Error 42 error";
        QTest::newRow("regex, case-blind Unicode")
            << "ärger" << true << false << QList<int>{3} << "plain:Error 42 error";
        // A pattern that doesn't compile matches no line and leaves the text plain. It is not
        // retried as literal text.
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
        // The same matcher object serves both runs and the later single-line and highlighting
        // checks, so using it must not change what it finds.
        for (int threads : {1, 2}) {
            const std::vector<int> found = findMatchingLines(*snapshot, matcher, nullptr, threads);
            QCOMPARE(QList<int>(found.begin(), found.end()), matches);
        }
        for (std::size_t i = 0; i < lines.size(); ++i)
            QCOMPARE(matcher.matches(lines[i]), matches.contains(static_cast<int>(i)));
        const QString line0 = QString::fromStdString(lines[0]);
        // The namespace is needed because this class has a test slot of the same name, which would
        // be found first.
        const std::vector<TextPiece> pieces = pellomar::highlightPieces(line0, matcher);
        QCOMPARE(describe(line0, pieces), piecesOfLine0);
        // With all options off the pieces are exactly highlightOccurrences'.
        if (!regex && !caseSensitive) QCOMPARE(pieces, highlightOccurrences(line0, search));
        // "err(" is the one pattern in the table that can't compile. Rows with regex off must
        // report valid too.
        QCOMPARE(matcher.valid(), search != "err(");
        if (!matcher.valid()) QVERIFY(!matcher.error().isEmpty());
    }

    // With the options off, a matcher finds what the plain search finds.
    void plainMatcherIsThePlainSearch() {
        // "none" matches nothing, so the two forms are also compared on an empty result.
        const std::vector<std::string> lines{"IRC", "irc", "Ärger", "ärger", "x"};
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        for (const char* text : {"irc", "ÄRGER", "x", "none"})
            QCOMPARE(findMatchingLines(*snapshot, LineMatcher(QString::fromUtf8(text))),
                     findMatchingLines(*snapshot, SearchNeedle(QString::fromUtf8(text))));
    }

    void stopFlagStopsEarly() {
        std::vector<std::string> lines(50'000, "a match here");
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        // Set before the search starts, so the outcome doesn't depend on timing. Every line would
        // match, so an empty result can only come from the stop.
        std::atomic<bool> stop{true};
        QVERIFY(findMatchingLines(*snapshot, SearchNeedle("match"), &stop, 1).empty());
        stop = false;
        // With the flag cleared, the same snapshot gives all 50,000 lines: the earlier stop left
        // nothing behind in it.
        QCOMPARE(findMatchingLines(*snapshot, SearchNeedle("match"), &stop, 1).size(), lines.size());
    }

    // The table uses -2 for no value because -1 is a real state: a search has been made but no
    // match is selected yet.
    void steps_data() {
        QTest::addColumn<int>("current");  // -2: nothing
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("previous");
        QTest::newRow("first of two") << 0 << 2 << 1 << 1;
        QTest::newRow("last wraps") << 1 << 2 << 0 << 0;
        QTest::newRow("middle") << 1 << 3 << 2 << 0;
        // From -1, next is the first match and previous is the last, 2 of 3. Plain wrap-around
        // would get previous wrong: (-1 - 1 + 3) % 3 is 1, so this state needs its own handling.
        QTest::newRow("just searched") << -1 << 3 << 0 << 2;
        QTest::newRow("only one") << 0 << 1 << 0 << 0;
        QTest::newRow("nothing stays nothing") << -2 << 3 << -2 << -2;
    }
    void steps() {
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, next);
        QFETCH(int, previous);
        // Turns the table's -2 into an empty optional; value_or(-2) below turns an empty result
        // back, so both directions use the same marker.
        const auto from = current == -2 ? std::nullopt : std::optional<int>(current);
        QCOMPARE(nextMatch(from, count).value_or(-2), next);
        QCOMPARE(previousMatch(from, count).value_or(-2), previous);
    }

    void snapshotOfRecords() {
        // Sets all the fields that appear in a line. The next two records leave most of them out
        // and so show the defaults: an empty sid and device, and 前台:1.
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
        // The flag is about letter case, not about being ASCII: 前台 and 设备 have no case, so they
        // don't set it, while the Ä in the next record does.
        QVERIFY(!s->needsUnicodeFolding(0));  // ASCII and Chinese only
        QVERIFY(s->needsUnicodeFolding(1));
        QCOMPARE(std::string(s->line(2)), std::string("9000000000000000000|sid:|前台:1|设备:| far : "));
        // bytes() counts UTF-8 bytes of the lines alone, with no separators or terminators between
        // them.
        QCOMPARE(s->bytes(), s->line(0).size() + s->line(1).size() + s->line(2).size());
    }

    // A long list's lines are made in blocks, in parts side by side: the same
    // lines as each record's own text, whatever the number of parts (the
    // first part's block grows past its first guess, and lines needing
    // Unicode folding and an out-of-range time sit in every part).
    void snapshotInParts_data() {
        // The record count stays the same for each row, so the thread count is the only thing that
        // varies.
        QTest::addColumn<int>("threads");
        QTest::newRow("one part") << 1;
        QTest::newRow("two parts") << 2;
        QTest::newRow("three parts") << 3;
        QTest::newRow("more threads than parts") << 16;
    }
    void snapshotInParts() {
        QFETCH(int, threads);
        // One owner for all, as a decode leaves them.
        struct Folder {
            std::vector<std::string> texts;
            RecordTags plain{.eventId = "irc_message", .sessionId = "S1", .deviceType = "iPhone 12"};
            RecordTags unicode{.eventId = "ÄRGER", .sessionId = "S2"};
            std::vector<LogItemEntity> items;
        };
        constexpr int kRecords = 30'000;
        auto folder = std::make_shared<Folder>();
        // Reserving the full count keeps the elements in place while the loop adds more. Growth
        // would move them, and a short string can hold its characters inside the object, so
        // references taken earlier would dangle.
        folder->texts.reserve(kRecords);
        folder->items.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            // Every hundredth record holds a long text the first guess misses.
            folder->texts.push_back(i % 100 == 7 ? std::string(3000, 'x') : "msg " + std::to_string(i));
            // True for records 5, 9978, 19951 and 29924, which spreads the unprintable time over
            // the list.
            const bool far = i % 9973 == 5;
            folder->items.emplace_back(
                LogItemFields{.attachment = folder->texts.back(),
                              .clits = far ? 9'000'000'000'000'000'000 : 1710468000000 + i * 1000LL},
                i % 997 == 3 ? &folder->unicode : &folder->plain, nullptr);
        }
        LogItemArr list;
        // The aliasing constructor: each pointer refers to one entity but shares ownership of the
        // whole folder, so a single remaining list entry keeps all texts, tags and items alive.
        for (const LogItemEntity& e : folder->items) list.emplace_back(folder, &e);

        const LineSnapshotPtr s = LineSnapshot::ofRecords(list, threads);
        QCOMPARE(s->size(), std::size_t(kRecords));
        std::string whole;
        std::vector<std::size_t> unicode;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // A one-record list: its line made apart.
            const LineSnapshotPtr alone = LineSnapshot::ofRecords(LogItemArr{list[i]});
            if (s->line(i) != alone->line(0))
                QFAIL(qPrintable(QStringLiteral("line %1: %2")
                                     .arg(i)
                                     .arg(QString::fromStdString(std::string(s->line(i))))));
            // Before this line is appended, whole holds exactly the lines before it, so its size
            // is where line i must start. This checks that offsets stay continuous where parts
            // were joined.
            QCOMPARE(s->lineStart(i), whole.size());
            whole += alone->line(0);
            if (alone->needsUnicodeFolding(0)) unicode.push_back(i);
        }
        QVERIFY(s->text() == whole);
        QCOMPARE(s->bytes(), whole.size());
        // Line numbers must count over the whole list, in ascending order, and not restart in each
        // part.
        QCOMPARE(s->unicodeFoldingLines(), unicode);
        // Records 3, 1000, 1997 and so on up to 29913 use the Ä tags: 3 + 997 * k stays below
        // 30,000 for k from 0 to 30.
        QCOMPARE(unicode.size(), std::size_t(31));
        QVERIFY(s->line(5).starts_with("9000000000000000000|sid:S1|"));
        // The text alone is searched as before.
        QCOMPARE(findMatchingLines(*s, SearchNeedle("msg 29999")), std::vector<int>{29999});
        // A lower-case needle must reach the upper-case ÄRGER lines, so this fails if the joined
        // list of folding lines is wrong.
        QCOMPARE(findMatchingLines(*s, SearchNeedle("ärger")).size(), std::size_t(31));
    }

    // The records a page takes: plain pointers in list order, each run of
    // records with one owner keeping that owner once; the owners keep the
    // records alive when the list lets them go.
    void heldRecords() {
        struct Shared {
            std::vector<std::string> texts{"a", "b", "c"};
            RecordTags tags{.eventId = "e"};
            std::vector<LogItemEntity> items;
        };
        auto shared = std::make_shared<Shared>();
        for (const std::string& t : shared->texts)
            shared->items.emplace_back(LogItemFields{.attachment = t}, &shared->tags, nullptr);
        LogItemPtr own = makeLogItem({.eventId = "own", .attachment = "own text"});
        // The order matters: the separate record stands between the shared ones and splits them
        // into two runs.
        LogItemArr list{LogItemPtr(shared, &shared->items[0]), LogItemPtr(shared, &shared->items[1]), own,
                        LogItemPtr(shared, &shared->items[2])};
        // Weak pointers watch the lifetimes without extending them; a strong copy here would make
        // the later checks meaningless.
        const std::weak_ptr<Shared> sharedAlive = shared;
        const std::weak_ptr<const LogItemEntity> ownAlive = own;

        auto held = std::make_unique<HeldRecords>(list);
        QCOMPARE(held->size(), std::size_t(4));
        // Owners are merged only between neighbours, so the shared one is held twice. With the
        // middle record left out, the next check gets one owner for three records.
        QCOMPARE(held->owners(), std::size_t(3));  // shared, own, shared again
        for (std::size_t i = 0; i < list.size(); ++i) QCOMPARE(held->items()[i], list[i].get());
        QCOMPARE(HeldRecords(LogItemArr{list[0], list[1], list[3]}).owners(), std::size_t(1));
        QCOMPARE(HeldRecords(LogItemArr{}).size(), std::size_t(0));

        // The list sorted another way, then emptied, and every other holder gone.
        std::reverse(list.begin(), list.end());
        // The list, shared and own each hold strong references, so all three must be let go before
        // held is the only thing keeping the records alive.
        list.clear();
        shared.reset();
        own.reset();
        QVERIFY(!sharedAlive.expired());
        QVERIFY(!ownAlive.expired());
        // Built from the plain pointers, so held must still exist at this point. The order is the
        // one in which held was made: reversing the list afterwards did not affect it.
        const LineSnapshotPtr lines = LineSnapshot::ofRecords(held->items());
        QCOMPARE(lines->size(), std::size_t(4));
        QVERIFY(lines->line(1).ends_with(" e : b"));
        QVERIFY(lines->line(2).ends_with(" own : own text"));
        // lines is still in scope, yet both owners are gone after this, which shows that a
        // snapshot holds no share of the records it was made from.
        held.reset();
        QVERIFY(sharedAlive.expired());
        QVERIFY(ownAlive.expired());
    }

    // A newer search stops the older one; only the newest result arrives.
    void newerSearchWins() {
        std::vector<std::string> lines;
        // Every hundredth line is the newer search's match, 2,000 in all and the first at 0. The
        // older search would give 198,000, so the two results can't be confused.
        for (int i = 0; i < 200'000; ++i)
            lines.push_back(i % 100 == 0 ? "reconnect now" : "chat line " + std::to_string(i));
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        RecordSearch search;
        // Lowers the limit so that this list goes to the worker; start then returns while the
        // search is still running.
        search.setWorkerThreshold(1);
        QSignalSpy running(&search, &RecordSearch::runningChanged);
        std::vector<QString> delivered;
        std::vector<int> last;
        search.start(snapshot, "chat", [&](std::vector<int> m) {
            delivered.push_back("chat");
            last = std::move(m);
        });
        QVERIFY(search.isRunning());
        // No events are processed between the two starts, so the first result can't be delivered
        // in between. Even if its worker has already finished, it must be dropped as outdated.
        search.start(snapshot, "reconnect", [&](std::vector<int> m) {
            delivered.push_back("reconnect");
            last = std::move(m);
        });
        // Processes events while waiting, which lets the worker's result reach this thread; a
        // blocking wait would not.
        QTRY_VERIFY(!search.isRunning());
        QTest::qWait(50);  // anything late would arrive now
        QCOMPARE(delivered, std::vector<QString>{"reconnect"});
        QCOMPARE(last.size(), std::size_t(2000));
        QCOMPARE(last.front(), 0);
        // At least one change to running and one back. The bound stays open because a restart may
        // or may not signal in between.
        QVERIFY(running.count() >= 2);

        // A stop drops the running search's result.
        delivered.clear();
        search.start(snapshot, "chat", [&](std::vector<int>) { delivered.push_back("chat"); });
        // Follows start directly, so whether or not the worker has finished, its callback must not
        // run. The wait after it gives a late result time to arrive.
        search.stop();
        QTest::qWait(200);
        QVERIFY(delivered.empty());
        QVERIFY(!search.isRunning());
    }

    // A search object that goes away while its worker runs is not called back.
    void deletedWhileRunning() {
        std::vector<std::string> lines(300'000, "some chat line with reconnect");
        const LineSnapshotPtr snapshot = LineSnapshot::ofLines(lines);
        // Declared outside the block so that it outlives the search object: a late callback would
        // set it and be noticed.
        bool called = false;
        {
            RecordSearch search;
            search.setWorkerThreshold(1);
            search.start(snapshot, "reconnect", [&](std::vector<int>) { called = true; });
        }
        // Keeps the event loop going after the search object is gone, so a call still in the queue
        // would be made before the check.
        QTest::qWait(300);
        QVERIFY(!called);
    }
};

// Creates the application object that event delivery needs, then runs the tests. The generated moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(LineSearchTest)
#include "line_search_test.moc"
