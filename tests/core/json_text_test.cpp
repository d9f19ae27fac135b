/*
 * Pins down how JSON values turn into text, both as a display form without quotes and as JSON that
 * can be parsed again. In both, a real number keeps a fraction or an exponent, so 2.0 stays
 * distinct from the integer 2.
 */
#include "utils/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pellomar {
namespace {

// Plain digits are used from 0.000001 up to but not including 1e21, and an exponent outside that
// range: 1e20 is written out with ".0", 1e21 becomes "1e+21". Comparing texts also tells -0.0 from
// 0.0, which are equal as doubles.
TEST(FormatReal, ShortestRoundTripWithFractionAndExponentRanges) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {2.0, "2.0"},
        {0.5, "0.5"},
        {-3.25, "-3.25"},
        {0.1, "0.1"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {1e20, "100000000000000000000.0"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {0.000001, "0.000001"},
        {123456.789, "123456.789"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-1e21, "-1e+21"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {15.0, "15.0"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatReal(c.value), c.text) << c.text;
}

TEST(DisplayText, NestedObjectsKeepSourceOrderAndTextsLoseQuotes) {
    json::value v = json::parse(R"({"a":"x","b":[1,2.0,null],"c":{"d":true}})");
    EXPECT_EQ(displayText(v), "{a: x, b: [1, 2.0, null], c: {d: true}}");
    json::value ordered = json::parse(R"({"z":1,"a":false,"m":-7})");
    EXPECT_EQ(displayText(ordered), "{z: 1, a: false, m: -7}");
}

TEST(JsonOutput, RealsStayRealsAndTextsAreEscaped) {
    // The last number is the largest unsigned 64-bit value; it does not fit a signed integer and
    // must not turn into a rounded real.
    json::value v = json::parse(R"({"r":2.0,"i":2,"s":"a\"b\n\u0001","big":18446744073709551615})");
    std::string out;
    appendJson(out, v);
    EXPECT_EQ(out, R"({"r":2.0,"i":2,"s":"a\"b\n\u0001","big":18446744073709551615})");
    json::value back = json::parse(out);
    EXPECT_TRUE(back.at("r").is_double());
    EXPECT_TRUE(back.at("i").is_int64());
}

}  // namespace
}  // namespace pellomar
