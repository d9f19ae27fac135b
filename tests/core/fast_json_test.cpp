#include "utils/fast_json.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pellomar::fastjson {
namespace {

bool boostAccepts(std::string_view text) {
    boost::system::error_code ec;
    json::parse_options opt;
    opt.max_depth = 2000;
    json::parse(json::string_view(text.data(), text.size()), ec, {}, opt);
    return !ec;
}

// Whatever the reader accepts, a full JSON parser accepts too, and the other
// way round.
TEST(FastJson, AgreesWithAFullParserOnValidity) {
    const char* texts[] = {
        "{}",
        "[]",
        "0",
        "-0",
        "1.5e3",
        "\"x\"",
        "true",
        "null",
        " {\"a\" : [1, 2, {\"b\": null}]} ",
        "{\"a\":\"\\u00e9\\n\\\"\"}",
        "[1,]",
        "{\"a\":1,}",
        "{a:1}",
        "01",
        "1.",
        ".5",
        "-",
        "1e",
        "\"\\x\"",
        "\"a\tb\"",
        "[1 2]",
        "{\"a\" 1}",
        "nul",
        "tru",
        "[",
        "{\"a\":1}}",
        "\"\\u12\"",
        "\"unterminated",
        "[1,2,3]x",
        "",
        "   ",
        "{\"a\":{\"b\":{\"c\":[[[]]]}}}",
        "-12345678901234567890",
        "18446744073709551615",
        "18446744073709551616",
        "\"\xe4\xbd\xa0\"",
    };
    Document doc;
    for (const char* t : texts) EXPECT_EQ(doc.parse(t), boostAccepts(t)) << t;
}

TEST(FastJson, StringsAreSpansOfTheSourceUntilEscaped) {
    std::string text = R"({"plain":"hello","esc":"a\"b\\c\u00e9\ud83d\ude00","k\u0065y":1})";
    Document doc;
    ASSERT_TRUE(doc.parse(text));
    Value root = doc.root();
    Value plain = root.find("plain");
    EXPECT_FALSE(plain.escaped());
    EXPECT_GE(plain.raw().data(), text.data());
    EXPECT_LT(plain.raw().data(), text.data() + text.size());
    EXPECT_EQ(root.find("esc").text(), "a\"b\\c\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_TRUE(root.find("key").exists());  // escaped key found by its decoded text
    EXPECT_FALSE(root.find("absent").exists());
}

TEST(FastJson, NumbersKeepTheirKind) {
    Document doc;
    ASSERT_TRUE(
        doc.parse(R"([1, -9223372036854775808, 9223372036854775808, 2.0, 1e2, 18446744073709551616])"));
    std::vector<Kind> kinds;
    doc.root().forEachElement([&](Value v) { kinds.push_back(v.kind()); });
    EXPECT_EQ(kinds,
              (std::vector<Kind>{Kind::Int, Kind::Int, Kind::UInt, Kind::Real, Kind::Real, Kind::Real}));
}

TEST(FastJson, RepeatedKeysShowOnceAtFirstPlaceWithLastValue) {
    Document doc;
    ASSERT_TRUE(doc.parse(R"({"a":1,"b":2,"a":3})"));
    std::string display;
    appendDisplayText(display, doc.root());
    EXPECT_EQ(display, "{a: 3, b: 2}");
    EXPECT_EQ(doc.root().find("a").int64(), 3);
    json::value converted = toBoost(doc.root());
    EXPECT_EQ(json::serialize(converted), R"({"a":3,"b":2})");
}

// Lookups stop at the first match only where no key repeats, so every way a
// key can come back (plainly, escaped, among many keys, after keys that share
// its length and end bytes) must still give the last value.
TEST(FastJson, LookupGivesTheLastValueOfARepeatedKey) {
    std::string many = "{";
    for (int i = 0; i < 200; ++i) many += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    many += "\"k7\":700}";
    struct Case {
        std::string text;
        std::string key;
        std::int64_t want;
        int members;
        std::string display;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2,"a":3})", "a", 3, 2, "{a: 3, b: 2}"},
        {R"({"a":1,"\u0061":2})", "a", 2, 1, "{a: 2}"},
        {R"({"\u0061":1,"a":2})", "a", 2, 1, "{a: 2}"},
        // Same length, first and last bytes: different keys, both kept.
        {R"({"axb":1,"ayb":2,"axb":3})", "axb", 3, 2, "{axb: 3, ayb: 2}"},
        {R"({"axb":1,"ayb":2})", "ayb", 2, 2, "{axb: 1, ayb: 2}"},
        {R"({"":1,"x":2,"":3})", "", 3, 2, "{: 3, x: 2}"},
        // A nested object's keys are its own.
        {R"({"a":{"a":1,"b":2},"b":5})", "b", 5, 2, "{a: {a: 1, b: 2}, b: 5}"},
        {many, "k7", 700, 200, ""},
        {many, "k199", 199, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        Document doc;
        ASSERT_TRUE(doc.parse(c.text));
        Value found = doc.root().find(c.key);
        ASSERT_TRUE(found.isInt());
        EXPECT_EQ(found.int64(), c.want);
        if (!c.display.empty()) {
            std::string display;
            appendDisplayText(display, doc.root());
            EXPECT_EQ(display, c.display);
        }
        int members = 0;
        doc.root().forEachMember([&](Value key, Value value) {
            ++members;
            if (key.text() == c.key) {
                EXPECT_EQ(value.int64(), c.want);
            }
        });
        EXPECT_EQ(members, c.members);
    }
}

TEST(FastJson, DisplayTextMatchesTheBoostRendering) {
    const char* text = R"({"a":"x","b":[1,2.0,null,-0.5,1e21],"c":{"d":true,"e":"q\"uote"},"f":{}})";
    Document doc;
    ASSERT_TRUE(doc.parse(text));
    std::string fast;
    appendDisplayText(fast, doc.root());
    EXPECT_EQ(fast, displayText(json::parse(text)));
    EXPECT_EQ(fast, "{a: x, b: [1, 2.0, null, -0.5, 1e+21], c: {d: true, e: q\"uote}, f: {}}");
}

// Lenient where logs need it: a lone surrogate escape becomes U+FFFD and a
// number beyond the double range reads as infinity, as the clients' own JSON
// readers do.
TEST(FastJson, LoneSurrogatesAndHugeNumbers) {
    Document doc;
    ASSERT_TRUE(doc.parse(R"(["\ud800x", 1e400])"));
    std::vector<Value> items;
    doc.root().forEachElement([&](Value v) { items.push_back(v); });
    EXPECT_EQ(items[0].text(), "\xef\xbf\xbdx");
    EXPECT_TRUE(std::isinf(items[1].real()));
}

TEST(FastJson, DeepNestingIsRefusedNotACrash) {
    std::string deep(100000, '[');
    Document doc;
    EXPECT_FALSE(doc.parse(deep));
}

}  // namespace
}  // namespace pellomar::fastjson
