/*
 * Checks what can be learned about a log before it is decoded: the platform from its lines, the
 * user and day from its file name, and the most frequent user ID from its text. The cases are
 * mostly tables built around one sample line per platform. tarHeaderBefore() puts an archive
 * header in front of such a line, as happens when a tar file is read as plain text.
 */
#include "logparse/manager/log_text_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace pellomar {
namespace {

const std::string kIosLine =
    R"([{"userid":"20231234","clientid":"quality","clits":1710456810000,"data":{"label":"L"}}])";
// As a whole this is not valid JSON, because the quotes of the inner object are not escaped. Code
// that handles such lines cannot simply pass them to a JSON parser.
const std::string kAndroidLine =
    R"({"s_l1":"{"appid":"1305801","userid":"20231234","clits":1710456870000,"data":{}}"})";

// A tar header is a 512-byte block with the file name at the start and the mode at offset 100. It
// is padded with zero bytes and has no line break, so the first log line starts in the middle of a
// text line. The zero bytes also mean that the result must stay a std::string, since a C string
// would end at the first one.
std::string tarHeaderBefore(const std::string& firstLine) {
    std::string header = "dataios_20231234_20240315_ios.txt";
    header.resize(512, '\0');
    header.replace(100, 7, "0000644");
    return header + firstLine;
}

struct KindCase {
    const char* name;
    std::string text;
    LogTextKind kind;
};

// An opening bracket alone does not make an iOS line: "[]" counts, "[INFO] started" does not. One
// recognised line is enough among junk, but lines of both platforms make the text ambiguous.
TEST(LogTextKind, DetectsThePlatformFromTheLines) {
    const KindCase cases[] = {
        {"ios lines", kIosLine + "\n" + kIosLine + "\n", LogTextKind::iOS},
        {"android lines", kAndroidLine + "\n" + kAndroidLine, LogTextKind::android},
        {"an empty array", "[]\n", LogTextKind::iOS},
        {"leading blanks, CRLF and a byte-order mark", "\xEF\xBB\xBF  \t" + kIosLine + "\r\n",
         LogTextKind::iOS},
        {"junk lines around an ios line", "garbage\n\n" + kIosLine + "\nmore garbage", LogTextKind::iOS},
        {"a tar header glued to the first ios line", tarHeaderBefore(kIosLine) + "\n", LogTextKind::iOS},
        {"a tar header glued to the first android line", tarHeaderBefore(kAndroidLine), LogTextKind::android},
        {"both kinds", kIosLine + "\n" + kAndroidLine + "\n", LogTextKind::ambiguous},
        {"bracketed plain text is no ios line", "[INFO] started\n[WARN] slow\n", LogTextKind::neither},
        {"a JSON object that is no android line", R"({"userid":"1"})", LogTextKind::neither},
        {"empty", "", LogTextKind::neither},
        {"only blank lines", "\n \n\t\n", LogTextKind::neither},
    };
    for (const KindCase& c : cases) EXPECT_EQ(detectLogTextKind(c.text), c.kind) << c.name;
}

TEST(LogTextKind, LooksOnlyAtTheWindow) {
    const std::string text = kIosLine + "\n" + kAndroidLine + "\n";
    // The window ends inside the first line: that line is read whole, the
    // next is not read.
    EXPECT_EQ(detectLogTextKind(text, 10), LogTextKind::iOS);
    // The second line starts at offset size() + 1, so a window of that length ends just before it.
    // One byte more reaches its first character, and the line is then read whole, which brings in
    // the Android kind.
    EXPECT_EQ(detectLogTextKind(text, kIosLine.size() + 1), LogTextKind::iOS);
    EXPECT_EQ(detectLogTextKind(text, kIosLine.size() + 2), LogTextKind::ambiguous);
}

// Ambiguous and unrecognised texts both give no platform, so a caller has to handle the empty
// result.
TEST(LogTextKind, PlatformOfKind) {
    EXPECT_EQ(platformOfKind(LogTextKind::iOS), LogPlatform::iOS);
    EXPECT_EQ(platformOfKind(LogTextKind::android), LogPlatform::Android);
    EXPECT_EQ(platformOfKind(LogTextKind::ambiguous), std::nullopt);
    EXPECT_EQ(platformOfKind(LogTextKind::neither), std::nullopt);
}

// User and day come together or not at all; an empty optional stands for a name that lacks either
// one.
struct NameCase {
    const char* path;
    std::optional<LogFileNameParts> parts;
};

// Both slash styles separate folders, and an underscore in a folder name does no harm. The day is
// checked against the calendar: 20240229 exists, 20230229 does not. A user ID may hold a hyphen
// but not a dot, and the text before it is optional.
TEST(LogTextKind, UserAndDayFromTheFileName) {
    const NameCase cases[] = {
        {"dataios_20231234_20240315_ios.txt.gz", LogFileNameParts{"20231234", "20240315"}},
        {"/tmp/x_y/dataandroid_20231234_20240315_android.tar.gz", LogFileNameParts{"20231234", "20240315"}},
        {"C:\\logs\\dataios_stu-42_20240229_ios.txt", LogFileNameParts{"stu-42", "20240229"}},
        {"20231234_20240315_ios.txt", LogFileNameParts{"20231234", "20240315"}},
        // No "_" after the day.
        {"RTCengine_ios_20231234_20240315.zip", std::nullopt},
        // Not a real day.
        {"dataios_20231234_20230229_ios.txt", std::nullopt},
        {"dataios_20231234_20241301_ios.txt", std::nullopt},
        {"dataios_20231234_2024031_ios.txt", std::nullopt},
        // No user before the day.
        {"dataios__20240315_ios.txt", std::nullopt},
        {"dataios_a.b_20240315_ios.txt", std::nullopt},
        {"log.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const NameCase& c : cases) EXPECT_EQ(logFileNameParts(c.path), c.parts) << c.path;
}

// An empty user is the expected answer when the text names none.
struct UserCase {
    const char* name;
    std::string text;
    std::string user;
};

// Counts run over the whole text, so B wins by three to two across two lines. In the tie F and G
// both have two, and F was seen first. The escaped attachment names X twice, yet H wins with one,
// because only unescaped keys count. The word userid also needs a colon after it, or it is just a
// value.
TEST(LogTextKind, MostFrequentUserId) {
    const UserCase cases[] = {
        {"the most named one",
         R"([{"userid":"A"},{"userid":"B"},{"userid":"B"}])"
         "\n"
         R"([{"userid":"A"},{"userid":"B"}])",
         "B"},
        {"empty values do not count", R"([{"userid":""},{"userid":""},{"userid":"C"}])", "C"},
        {"blanks around the colon", "[{\"userid\" : \"D\"},{\"userid\":\n\"D\"},{\"userid\":\"E\"}]", "D"},
        {"a tie goes to the first seen", R"([{"userid":"F"},{"userid":"G"},{"userid":"G"},{"userid":"F"}])",
         "F"},
        {"escaped texts are not entries",
         R"([{"userid":"H","attachment":"{\"userid\":\"X\",\"userid\":\"X\"}"}])", "H"},
        {"android lines", kAndroidLine + "\n" + kAndroidLine, "20231234"},
        {"no user at all", R"([{"clientid":"quality"}])", ""},
        {"a cut-off value", R"([{"userid":"unterminated)", ""},
        {"the key as a value", R"([{"k":"userid"}])", ""},
    };
    for (const UserCase& c : cases) EXPECT_EQ(mostFrequentUserId(c.text), c.user) << c.name;
}

}  // namespace
}  // namespace pellomar
