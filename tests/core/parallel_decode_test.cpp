// A text decoded in parts on several threads gives exactly what one pass on
// one thread gives: records and their order, sessions, folders, device lines,
// the user filter's decisions and the debug lines (apart from the times and
// durations they carry).

#include <gtest/gtest.h>

#include <filesystem>

#include "decode_dump.h"
#include "logparse/manager/log_plan_manager.h"
#include "logparse/manager/register_log_manager.h"
#include "test_support.h"
#include "utils/body_decode.h"
#include "utils/json_text.h"
#include "utils/time_text.h"
#include "utils/work_pool.h"

namespace pellomar {
namespace {

namespace fs = std::filesystem;

// Debug lines without the times and durations that differ from run to run.
std::vector<std::string> comparableDebugLines(std::vector<std::string> lines) {
    // Lines are cut at the mark and stay in the list, so a missing, extra or reordered line still
    // shows in the comparison. A line "abc 耗时==>:12" is compared as "abc ", and anything that
    // follows the mark is dropped with the number.
    for (auto& line : lines)
        for (const char* mark : {"时间==>:", "耗时==>:"}) {
            // The second mark is looked for in what the first cut left, so a line with both marks
            // ends at the earlier of the two.
            auto at = line.find(mark);
            if (at != std::string::npos) line.resize(at);
        }
    return lines;
}

// Both members are plain text of their own, so a Decoded can be kept and compared after the
// decode's result and records are gone.
struct Decoded {
    std::string dump;
    std::vector<std::string> debug;
};

// Runs one decode under its own debug capture and turns the result into text before returning. The
// single pass and the split runs both go through here, so for one user and app selection they
// differ in the split argument alone, and their debug lines are trimmed the same way.
Decoded decodeWith(LogPlatform platform, const SharedText& text, std::string_view user, DecodeSplit split,
                   AppSelection apps = {}) {
    // Has to exist before the decode starts, or the lines written during the decode would not be
    // collected.
    test::DebugCapture capture;
    PlatformDecodeResult result = decodePlatform(platform, text, user, apps, split);
    // Braces evaluate their items from left to right: the dump is written first and the lines are
    // read after it, while the capture and the result are both still alive.
    return {test::dumpResult(result), comparableDebugLines(capture.lines)};
}

// The first call builds all three pools, whichever one it asks for, and later calls hand out the
// same objects. As function statics they last until the program ends, so the split tables can keep
// plain pointers to them. A count other than 0 or 1 gets the pool of three: poolOf(2) is the same
// pool as poolOf(3).
WorkPool& poolOf(unsigned workers) {
    static WorkPool none(0), one(1), three(3);
    return workers == 0 ? none : workers == 1 ? one : three;
}

// Splits from one line per part up to parts of many lines, on pools of 0, 1
// and 3 workers, and the default split.
std::vector<DecodeSplit> splits() {
    // A row is threads, part bytes, pool. The thread count and the pool do not have to match: {4,
    // 64} asks for four threads with a pool of three workers, and {1, 50} comes with a pool that
    // has none. The output must not depend on how many workers really take part.
    return {
        {2, 1, &poolOf(1)},   {2, 7, &poolOf(1)},    {1, 50, &poolOf(0)}, {4, 64, &poolOf(3)},
        {4, 300, &poolOf(3)}, {3, 4096, &poolOf(3)}, {0, 0, nullptr},     {4, 0, &poolOf(3)},
    };
}

// The single pass (one thread, no pool) is the reference. It is decoded once per user and app
// selection, and each split is then held against it. With three users and the eight rows of
// splits() that makes 6 single passes and 48 split decodes, each compared by dump and by debug
// lines.
void expectSameAsOnePass(LogPlatform platform, const std::string& bytes, const std::string& what,
                         const std::vector<std::string>& users, const std::vector<DecodeSplit>& table) {
    SharedText text = makeSharedText(bytes);
    for (const auto& user : users) {
        // Each user is tried with the default selection and with SL alone: what the selection
        // leaves out has to be left out in the parts just as in the single pass.
        for (AppSelection apps : {AppSelection{}, AppSelection::only(ClientApp::SL)}) {
            const Decoded single = decodeWith(platform, text, user, {1, 0, nullptr}, apps);
            for (const DecodeSplit& split : table) {
                const Decoded parts = decodeWith(platform, text, user, split, apps);
                // The trace lasts until the end of the loop body, so both checks below report the
                // user, split and selection that failed. apps.dv tells the two selections apart,
                // as it is off when SL alone is chosen.
                SCOPED_TRACE(what + ", user \"" + user + "\", threads " + std::to_string(split.threads) +
                             ", part bytes " + std::to_string(split.partBytes) +
                             (apps.dv ? "" : ", SL only"));
                EXPECT_EQ(parts.dump, single.dump);
                EXPECT_EQ(parts.debug, single.debug);
            }
        }
    }
}

using test::readFile;

class ParallelDecode : public ::testing::Test {
  protected:
    // The variable has to be set before localTimeZoneChanged() is called, so that the new zone is
    // in place by then. A fixed zone keeps texts made from times the same on whatever machine the
    // tests run.
    void SetUp() override {
        setenv("TZ", "Asia/Shanghai", 1);
        localTimeZoneChanged();
    }
};

// ---------------------------------------------------------------- cutting

TEST(SplitAtLineBreaks, PartsAreWholeLinesThatJoinBackIntoTheText) {
    // A case is a text, a part size and the number of parts expected. With size 5, "bb" and its
    // break are 3 bytes, too few for a part of its own, so it shares one with a neighbour and the
    // four lines give three parts.
    const struct {
        std::string text;
        std::size_t partBytes;
        std::size_t parts;
    } cases[] = {
        {"", 1, 1},
        {"abc", 1, 1},  // one line cannot be cut
        {"a\nb\nc", 1, 3},
        {"a\nb\nc\n", 1, 4},            // the empty line after the last break is a part too
        {"\n\n\n", 1, 3},               // the rest fits in one part: "\n"
        {"aaaa\nbb\ncccccc\nd", 5, 3},  // a part ends at the first break after its size
        {"aaaa\nbb\ncccccc\nd", 100, 1},
        {"a\nb", 0, 2},  // 0 is read as 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" / " + std::to_string(c.partBytes));
        const auto parts = splitAtLineBreaks(c.text, c.partBytes);
        EXPECT_EQ(parts.size(), c.parts);
        // The break between two parts belongs to neither of them, so joining has to put it back.
        // Getting the exact text again shows that no byte was lost, doubled or moved.
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i) joined += '\n';
            joined += parts[i];
        }
        EXPECT_EQ(joined, c.text);
        // The last part holds whatever is left and may be shorter than the size, so the loop stops
        // before it. Writing i + 1 < size() also works for an empty list, where size() - 1 would
        // wrap round. The 1 added to the part's size counts the break that ended it.
        for (std::size_t i = 0; i + 1 < parts.size(); ++i)
            EXPECT_GE(parts[i].size() + 1, std::min(c.partBytes, c.text.size())) << "part " << i;
    }
}

// ---------------------------------------------------------- hand-made days

std::string iosEntry(const std::string& client, const std::string& user, const std::string& label,
                     const std::string& extra, const std::string& machine = "iPhone13,2",
                     long long clits = 1710468000000) {
    std::string e = "{";
    // A user of "-" leaves the member out altogether, while "" writes it with an empty text. These
    // are two different inputs, and the days below use both.
    if (user != "-") e += R"("userid":")" + user + R"(",)";
    e += R"("clientid":")" + client + R"(","clits":)" + std::to_string(clits) +
         R"(,"isForeground":true,"sessid":"s","data":{"label":")" + label +
         R"(","version":"6.0","systemname":"iOS","machineinfo":")" + machine +
         R"(","systemversion":"17.2","eventId":"irc")" + extra + "}}";
    return e;
}

// A time stamp past the last one that can be shown as a date.
constexpr long long kBeyondTime = 17104510456977766;

// One iOS line is a JSON array. Entries given in one call therefore stay together in one part,
// while entries from separate calls stand on lines that a split can put into different parts.
std::string iosLine(const std::vector<std::string>& entries) {
    std::string line = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) line += (i ? "," : "") + entries[i];
    return line + "]";
}

std::string androidEntry(const std::string& appid, const std::string& user, const std::string& event,
                         const std::string& extra, const std::string& device = "Mi 10",
                         long long clits = 1710468000000) {
    // Follows the rules of iosEntry: no escaping, "-" for no "userid" member, and an extra text
    // that starts with a comma and lands inside "data".
    std::string e = R"({"appid":")" + appid + "\"";
    if (user != "-") e += R"(,"userid":")" + user + "\"";
    e += R"(,"sessid":"s","clits":)" + std::to_string(clits) + R"(,"data":{"devicename":")" + device +
         R"(","systemVersion":"11","version":"5.1","subversion":"5.1.2","eventid":")" + event + "\"" + extra +
         "}}";
    return e;
}

TEST_F(ParallelDecode, HandMadeIOSDaysWithEveryJoinThatCanGoWrong) {
    test::loadFixtureConfig();
    const std::string irc = "DVIrcMessageLabel";
    // The two sessions carry different attachments, so a record of one can be told from a record
    // of the other when the order or the session is wrong.
    const std::string live = R"(,"kfliveid":"L1","attachment":"a")";
    const std::string live2 = R"(,"kfliveid":"L2","attachment":"b")";
    // A day is a title and its lines. With a part size of 1 each line can become a part, so every
    // boundary between two lines is tried as a join; the larger sizes then put some of the same
    // boundaries inside a part. A new case needs its state (user, device, session or folder) to
    // cross a line boundary, or the splits have nothing to get wrong.
    const std::vector<std::pair<std::string, std::vector<std::string>>> days = {
        {"entries without a user before the user's first entry, which comes in a later part",
         {iosLine({iosEntry("quality", "", irc, live)}), iosLine({iosEntry("quality", "", irc, live2)}),
          iosLine({iosEntry("quality", "u1", irc, live)}), iosLine({iosEntry("quality", "", irc, live2)})}},
        {"the user appears first in another app, so a guess from the text is wrong for this one",
         {iosLine({iosEntry("strell", "u1", "x", live)}), iosLine({iosEntry("quality", "", irc, live)}),
          iosLine({iosEntry("quality", "", irc, live2)}), iosLine({iosEntry("quality", "u1", irc, live)}),
          iosLine({iosEntry("quality", "", irc, live)})}},
        {"the user's ID written with escapes, which a search of the text does not find",
         {iosLine({iosEntry("quality", "\\u0075\\u0031", irc, live)}),
          iosLine({iosEntry("quality", "", irc, live)}), iosLine({iosEntry("quality", "", irc, live2)})}},
        {"other users and entries without a user around the boundaries",
         {iosLine({iosEntry("quality", "u2", irc, live), iosEntry("quality", "", irc, live)}),
          iosLine({iosEntry("quality", "u1", irc, live), iosEntry("quality", "u2", irc, live2)}),
          iosLine({iosEntry("quality", "-", irc, live), iosEntry("quality", "", irc, live2)})}},
        {"one device across parts, a change at a boundary, and back",
         {iosLine({iosEntry("quality", "u1", irc, live)}), iosLine({iosEntry("quality", "u1", irc, live2)}),
          iosLine({iosEntry("quality", "u1", irc, live, "iPhone14,5")}),
          iosLine({iosEntry("quality", "u1", irc, live, "iPhone14,5")}),
          iosLine({iosEntry("quality", "u1", irc, live2)})}},
        {"sessions and folders first seen in later parts, then revisited",
         {iosLine({iosEntry("quality", "u1", irc, R"(,"attachment":"no session")")}),
          iosLine({iosEntry("quality", "u1", "DVHttpRequestSuccess", live2)}),
          iosLine({iosEntry("quality", "u1", irc, live)}),
          iosLine({iosEntry("quality", "u1", "unknown label", R"(,"kfliveid":"L3")")}),
          iosLine(
              {iosEntry("quality", "u1", irc, live2), iosEntry("read", "u1", "BKIrcMessageLabel", live)})}},
        // A time beyond what can be shown: one pass shows no device line (and
        // keeps the entry) when the device did not change, and drops the entry
        // when it did.
        {"a time that cannot be shown where a part may start",
         {iosLine({iosEntry("quality", "u1", irc, live)}),
          iosLine({iosEntry("quality", "u1", irc, live2, "iPhone13,2", kBeyondTime)}),
          iosLine({iosEntry("quality", "u1", irc, live, "iPhone14,5", kBeyondTime)}),
          iosLine({iosEntry("quality", "u1", irc, live, "iPhone14,5")}),
          iosLine({iosEntry("quality", "u1", irc, live2, "iPhone14,5", kBeyondTime),
                   iosEntry("quality", "u1", irc, live, "iPhone15,2", kBeyondTime)}),
          iosLine({iosEntry("quality", "u1", irc, live, "iPhone15,2")})}},
        {"broken lines, broken entries and empty lines at the boundaries",
         {"not json", "", iosLine({iosEntry("quality", "u1", irc, live)}), "[1,\"x\",{}]",
          iosLine({R"({"userid":5,"clientid":"quality"})", iosEntry("quality", "u1", irc, live2)}),
          iosLine({iosEntry("quality", "u1", irc, R"(,"kfliveid":7)")}), "", ""}},
    };
    for (const auto& [what, lines] : days) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        // The days are written around "u1"; "" asks for no particular user, and "nobody" is a user
        // that none of the entries has.
        expectSameAsOnePass(LogPlatform::iOS, text, what, {"u1", "", "nobody"}, splits());
        // Without the final break the text ends in its last line and not in an empty one, which
        // changes the last part. The day that closes with two empty lines still ends in a break
        // after this.
        text.pop_back();  // and without the last line break
        expectSameAsOnePass(LogPlatform::iOS, text, what + " (no last break)", {"u1"}, splits());
    }
}

TEST_F(ParallelDecode, HandMadeAndroidDaysWithEveryJoinThatCanGoWrong) {
    test::loadFixtureConfig();
    const std::string irc = "irc_message_receive";
    const std::string l1 = R"(,"liveid":"L1","attachment":"a")";
    const std::string l2 = R"(,"liveid":"L2","attachment":"b")";
    using test::androidLine;
    // The same kinds of joins in the Android form. In the request parameter day "rq_param_json"
    // names P9 and "rq_param" names P8, so the choice between them matters, and the next line
    // holds a parameter text that is not JSON. The day with times that cannot be shown also has a
    // very small one, 9, followed on the next line by the huge one for the same device "Mi 12".
    const std::vector<std::pair<std::string, std::vector<std::string>>> days = {
        {"entries without a user before the user's first entry",
         {androidLine({androidEntry("1005538", "", irc, l1)}),
          androidLine({androidEntry("1005538", "", irc, l2)}),
          androidLine({androidEntry("1005538", "u1", irc, l1), androidEntry("1005538", "", irc, l2)}),
          androidLine({androidEntry("1005538", "-", irc, l2)})}},
        {"the user appears first in another app",
         {androidLine({androidEntry("1305801", "u1", irc, l1)}),
          androidLine({androidEntry("1005538", "", irc, l1)}),
          androidLine({androidEntry("1005538", "u1", irc, l2)}),
          androidLine({androidEntry("1005538", "", irc, l1)})}},
        {"devices and sessions across parts",
         {androidLine(
              {androidEntry("1305801", "u1", irc, l1), androidEntry("1305801", "u1", irc, l2, "Mi 11")}),
          androidLine({androidEntry("1305801", "u1", irc, l2, "Mi 11")}),
          androidLine({androidEntry("1305801", "u1", irc, l1)}),
          androidLine({androidEntry("2201337", "u1", irc, l1), androidEntry("1305801", "u1", "x", "")})}},
        {"the DV session ID from request parameters",
         {androidLine(
              {androidEntry("1305801", "u1", "debug_http_response_log_v1",
                            R"(,"rq_param_json":"{\"planId\":\"P9\"}","rq_param":"{\"planId\":\"P8\"}")")}),
          androidLine(
              {androidEntry("1305801", "u1", "debug_http_response_log_v1", R"(,"rq_param":"{bad")")})}},
        {"a time that cannot be shown where a part may start",
         {androidLine({androidEntry("1305801", "u1", irc, l1)}),
          androidLine({androidEntry("1305801", "u1", irc, l2, "Mi 10", kBeyondTime)}),
          androidLine({androidEntry("1305801", "u1", irc, l1, "Mi 11", kBeyondTime),
                       androidEntry("1305801", "u1", irc, l1, "Mi 11")}),
          androidLine({androidEntry("2201337", "", irc, l1, "Mi 12", 9)}),
          androidLine({androidEntry("2201337", "", irc, l2, "Mi 12", kBeyondTime)}),
          androidLine({androidEntry("2201337", "u1", irc, l2, "Mi 13", kBeyondTime)})}},
        {"broken parts, counts and empty lines",
         {"{", "", androidLine({androidEntry("1305801", "u1", irc, l1), "{not json"}), "plain text",
          androidLine({R"({"appid":1})", androidEntry("1005538", "u1", irc, R"(,"liveid":5)")}), ""}},
    };
    for (const auto& [what, lines] : days) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        expectSameAsOnePass(LogPlatform::Android, text, what, {"u1", "", "nobody"}, splits());
        text.pop_back();
        expectSameAsOnePass(LogPlatform::Android, text, what + " (no last break)", {"u1"}, splits());
    }
}

// ------------------------------------------- generated days and the corpus

TEST_F(ParallelDecode, SampleBundleAndGeneratedDays) {
    // These texts are decoded with what registerAll() sets up, unlike the hand-made days, which
    // load the fixture config.
    RegisterLogManager::registerManager().registerAll();
    const std::vector<test::SampleDay> days = test::sampleDays();
    // With an empty list the loop below would pass without comparing anything, so too few days
    // stop the test here.
    ASSERT_GE(days.size(), 6u);
    // Bigger texts: a few part sizes, including the automatic one (parts of at
    // least a megabyte), which the generated days are big enough to use.
    const std::vector<DecodeSplit> table = {{2, 4096, &poolOf(1)}, {4, 65536, &poolOf(3)}, {0, 0, nullptr}};
    // A day costs eight decodes: for its one user, two single passes (one per app selection) and
    // three splits for each of them.
    for (const test::SampleDay& day : days)
        expectSameAsOnePass(day.platform, readFile(day.path), day.path.filename().string(), {day.user},
                            table);
}

TEST_F(ParallelDecode, FuzzCorpusInSmallParts) {
    RegisterLogManager::registerManager().registerAll();
    const std::vector<DecodeSplit> table = {
        {2, 1, &poolOf(1)}, {2, 30, &poolOf(1)}, {4, 40, &poolOf(3)}, {2, 200, &poolOf(1)}};
    std::size_t inputs = 0;
    // Each corpus folder goes to the decoder of its own platform. The order in which a directory
    // is listed is not fixed, but each file is checked by itself and named in the trace.
    for (auto [dir, platform] : {std::pair{"ios_decode_fuzz", LogPlatform::iOS},
                                 std::pair{"android_decode_fuzz", LogPlatform::Android}}) {
        for (const auto& e : fs::directory_iterator(fs::path(PELLOMAR_FUZZ_CORPUS) / dir)) {
            const std::string bytes = readFile(e.path());
            // A skipped file does not reach the counter, so the minimum checked at the end is a
            // number of inputs really compared, over both folders together.
            if (!isValidUtf8(bytes)) continue;  // bodies are checked before they reach the decoders
            expectSameAsOnePass(platform, bytes, e.path().filename().string(), {"20231234", ""}, table);
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 100u);
}

// A record of a part keeps the whole decode's memory alive, like any other.
TEST_F(ParallelDecode, RecordsOfLaterPartsOutliveTheDecode) {
    test::loadFixtureConfig();
    // Declared outside the inner block, at whose end the input string, the result and its maps are
    // gone. From then on these pointers are what keeps the records.
    std::vector<LogItemPtr> kept;
    {
        std::string text;
        for (int i = 0; i < 20; ++i)
            text += iosLine({iosEntry(
                        "quality", "u1", "DVIrcMessageLabel",
                        R"(,"kfliveid":"L1","attachment":"say \u0068i )" + std::to_string(i) + "\"")}) +
                    "\n";
        // Each line is far longer than 10 bytes, so a part has no need of a second line and the
        // records come from many parts.
        auto result = std::make_unique<PlatformDecodeResult>(
            decodePlatform(LogPlatform::iOS, makeSharedText(text), "u1", {}, {2, 10, &poolOf(1)}));
        for (const auto& [session, folders] : result->app(ClientApp::DV).planDic)
            for (const auto& [folder, list] : folders) kept.insert(kept.end(), list.begin(), list.end());
    }
    // Stops the test on a wrong count, because the loop below indexes kept up to 19. All records
    // share one session and one folder, so they must come out in the order of the lines.
    ASSERT_EQ(kept.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(kept[i]->attachment(), "say hi " + std::to_string(i));
}

}  // namespace
}  // namespace pellomar
