/*
 * Checks how JSON values of different kinds turn into booleans, integers, texts, maps and lists.
 * The tables parse a JSON text and hand the value's address to a converter, so a null pointer
 * stands for an absent value. Unfit input mostly yields a default, but numeric text without a
 * finite value throws. The map and list converters return references, either to the value's own
 * container or to an empty one.
 */
#include "utils/safe_convert.h"

#include <gtest/gtest.h>

namespace pellomar {
namespace {

json::value parse(const char* text) {
    return json::parse(text);
}

// Letter case does not matter for "TRUE" and "False". A number is false just at zero, so 0.5 is
// true although cutting it to an integer would give 0.
TEST(ToBool, MissingAndUnknownValuesCountAsTrue) {
    struct Case {
        const char* json;
        bool expected;
    } cases[] = {
        {"\"TRUE\"", true}, {"\"False\"", false}, {"\"0\"", false}, {"\"1\"", true}, {"\"yes\"", true},
        {"0", false},       {"2", true},          {"0.0", false},   {"0.5", true},   {"true", true},
        {"false", false},   {"null", true},       {"[]", true},     {"{}", true},    {"\"\"", true},
    };
    for (const auto& c : cases) {
        json::value v = parse(c.json);
        EXPECT_EQ(toBool(&v), c.expected) << c.json;
    }
    EXPECT_TRUE(toBool(nullptr));
}

// Fractions are cut toward zero, not rounded: "12.9" gives 12 and -7.9 gives -7.
TEST(ToInt, ReadsTextsNumbersAndBooleans) {
    struct Case {
        const char* json;
        std::int64_t expected;
    } cases[] = {
        {"\"12\"", 12},   {"\"12.9\"", 12},
        {"\"-3.7\"", -3}, {"\"abc\"", 0},
        {"true", 1},      {"false", 0},
        {"7", 7},         {"-7.9", -7},
        {"null", 0},      {"[1]", 0},
        {"\"+5\"", 5},    {"\"1e3\"", 1000},
        {"\"\"", 0},      {"\"-9223372036854775808\"", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        json::value v = parse(c.json);
        EXPECT_EQ(toInt(&v), c.expected) << c.json;
    }
    json::object map;
    EXPECT_EQ(asInt(map, "absent"), 0);
}

// "1e999" is a well-formed number but lies beyond the range of a double, so it belongs with the
// infinities.
TEST(ToInt, InfiniteOrNotANumberTextFailsWithoutCrashing) {
    for (const char* text : {"\"Infinity\"", "\"-Infinity\"", "\"NaN\"", "\"1e999\""}) {
        json::value v = parse(text);
        EXPECT_THROW(toInt(&v), ConversionError) << text;
    }
}

TEST(AsString, TextFormsOfEachKind) {
    json::object map =
        parse(R"({"o":{"a":1},"a":[1],"i":12,"r":1.5,"f":false,"s":"x","n":null})").as_object();
    EXPECT_EQ(asString(map, "o"), "");
    EXPECT_EQ(asString(map, "a"), "");
    EXPECT_EQ(asString(map, "i"), "12");
    EXPECT_EQ(asString(map, "r"), "1.5");
    EXPECT_EQ(asString(map, "f"), "false");
    EXPECT_EQ(asString(map, "s"), "x");
    EXPECT_EQ(asString(map, "n"), "");
    EXPECT_EQ(asString(map, "missing"), "");
}

TEST(ToMap, ObjectIsTheSameObjectOtherwiseEmpty) {
    json::value v = parse(R"({"a":1})");
    json::object storage;
    const json::object& m = toMap(&v, storage);
    // Equal addresses prove that no copy was made, which is why the key added through v next shows
    // up in m.
    EXPECT_EQ(&m, &v.get_object());
    v.get_object()["b"] = 2;
    EXPECT_EQ(m.size(), 2u);
    json::value text = parse("\"x\"");
    EXPECT_TRUE(toMap(&text, storage).empty());
    EXPECT_TRUE(toMap(nullptr, storage).empty());
    json::array listStorage;
    json::value arr = parse("[1,2]");
    EXPECT_EQ(&toList(&arr, listStorage), &arr.get_array());
    EXPECT_TRUE(toList(&text, listStorage).empty());
}

}  // namespace
}  // namespace pellomar
