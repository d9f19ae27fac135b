/*
 * Turns loosely typed JSON values and plain text into strings, integers, booleans and containers,
 * putting a default in place of missing or unsuited input. The lookups by key pass the pointer
 * they find, or null, to the converter for a single value, which goes by the value's kind. Strings
 * go on to textToInt or textToBool, and reals end in realToInt, where NaN and infinity raise
 * ConversionError. Nothing is kept between calls; the caller lends the storage for empty
 * containers.
 */
#include "utils/safe_convert.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "utils/float_chars.h"

namespace pellomar {
namespace {

bool isMissing(const json::value* v) {
    return v == nullptr || v->is_null();
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds ASCII letters only, so the result does not depend on the locale; other bytes must match
// exactly.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A real number as a text: decimal with optional fraction and exponent, or the
// words Infinity / NaN, surrounded by optional white space.
bool parseRealText(std::string_view text, double& out) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    if (text.empty()) return false;
    bool negative = false;
    std::string_view body = text;
    if (body.front() == '+' || body.front() == '-') {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    if (body == "Infinity") {
        out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (body == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // from_chars does not take a leading '+' nor a bare leading '.'.
    std::string tmp(body);
    // ".5" becomes "0.5" here, and so does the body of "-.5", whose sign was taken off above.
    if (!tmp.empty() && tmp.front() == '.') tmp.insert(tmp.begin(), '0');
    // Asking for a digit first turns away a second sign, as in "+-5", and words such as "inf" that
    // from_chars would take on its own.
    if (tmp.empty() || !(std::isdigit(static_cast<unsigned char>(tmp.front())))) return false;
    double v = 0;
    auto res = doubleFromChars(tmp.data(), tmp.data() + tmp.size(), v);
    if (res.ptr != tmp.data() + tmp.size()) {
        if (res.ec == std::errc::result_out_of_range) {
            // Overflow reads as infinity, underflow as zero.
            v = std::strtod(tmp.c_str(), nullptr);
        } else {
            return false;
        }
    } else if (res.ec == std::errc::result_out_of_range) {
        v = std::strtod(tmp.c_str(), nullptr);
    }
    out = negative ? -v : v;
    return true;
}

}  // namespace

std::int64_t realToInt(double value) {
    if (std::isnan(value)) throw ConversionError("Unsupported operation: NaN.toInt()");
    if (std::isinf(value)) throw ConversionError("Unsupported operation: Infinity.toInt()");
    double t = std::trunc(value);
    // As a double this literal rounds up to 2^63, the first value too big for int64, so equality
    // must saturate too; casting it would be undefined behaviour.
    if (t >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

// Tries an exact integer first and falls back on parseRealText, so " 42 " and "4.2e1" both give 42
// while "12abc" gives 0. Going through double at once would lose digits above 2^53.
std::int64_t textToInt(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (!digits.empty()) {
        bool allDigits = true;
        for (char c : digits)
            if (c < '0' || c > '9') {
                allDigits = false;
                break;
            }
        if (allDigits) {
            std::uint64_t magnitude = 0;
            auto res = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
            // Digits beyond uint64 fail this test and fall through to the real reading:
            // "99999999999999999999" then saturates to the int64 maximum in realToInt.
            if (res.ec == std::errc() && res.ptr == digits.data() + digits.size()) {
                if (!negative &&
                    magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                    return static_cast<std::int64_t>(magnitude);
                // The negative side reaches one further: "-9223372036854775808" has the magnitude
                // 2^63, and subtracting it from 0 in unsigned arithmetic yields the int64 minimum
                // without signed overflow.
                if (negative &&
                    magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
                    return static_cast<std::int64_t>(0 - magnitude);
            }
        }
    }
    double real = 0;
    if (parseRealText(text, real)) return realToInt(real);
    return 0;
}

// Only "0" and "false", in any letter case, give false. The text is neither trimmed nor read as a
// number, so "", " 0" and "0.0" count as true.
bool textToBool(std::string_view text) {
    if (text == "1") return true;
    if (equalsIgnoreCase(text, "true")) return true;
    if (text == "0") return false;
    if (equalsIgnoreCase(text, "false")) return false;
    return true;
}

std::string toString(const json::value* value) {
    if (isMissing(value)) return {};
    switch (value->kind()) {
        case json::kind::string:
            return std::string(value->get_string().data(), value->get_string().size());
        case json::kind::int64:
            return std::to_string(value->get_int64());
        case json::kind::uint64:
            return std::to_string(value->get_uint64());
        case json::kind::double_:
            return formatReal(value->get_double());
        case json::kind::bool_:
            return value->get_bool() ? "true" : "false";
        default:
            return {};
    }
}

std::int64_t toInt(const json::value* value) {
    if (isMissing(value)) return 0;
    switch (value->kind()) {
        case json::kind::int64:
            return value->get_int64();
        // A value above the int64 maximum saturates in realToInt instead of wrapping to a negative
        // number.
        case json::kind::uint64:
            return realToInt(static_cast<double>(value->get_uint64()));
        case json::kind::double_:
            return realToInt(value->get_double());
        case json::kind::bool_:
            return value->get_bool() ? 1 : 0;
        case json::kind::string:
            return textToInt(std::string_view(value->get_string().data(), value->get_string().size()));
        default:
            return 0;
    }
}

// Missing values and containers read as true, whereas toInt gives 0 for them; a caller that wants
// false for an absent key must test for it first.
bool toBool(const json::value* value) {
    if (isMissing(value)) return true;
    switch (value->kind()) {
        case json::kind::bool_:
            return value->get_bool();
        case json::kind::int64:
            return value->get_int64() != 0;
        case json::kind::uint64:
            return value->get_uint64() != 0;
        case json::kind::double_:
            return value->get_double() != 0.0;  // NaN != 0 is true
        case json::kind::string:
            return textToBool(std::string_view(value->get_string().data(), value->get_string().size()));
        default:
            return true;
    }
}

// The result refers into `value` or to `storage`, so whichever it is must outlive the result.
// Clearing matters when a caller reuses a storage object that still holds entries.
const json::object& toMap(const json::value* value, json::object& storage) {
    if (value != nullptr && value->is_object()) return value->get_object();
    storage.clear();
    return storage;
}

const json::array& toList(const json::value* value, json::array& storage) {
    if (value != nullptr && value->is_array()) return value->get_array();
    storage.clear();
    return storage;
}

std::string asString(const json::object& map, std::string_view key) {
    return toString(map.if_contains(key));
}

std::int64_t asInt(const json::object& map, std::string_view key) {
    return toInt(map.if_contains(key));
}

const json::object& asMap(const json::object& map, std::string_view key, json::object& storage) {
    return toMap(map.if_contains(key), storage);
}

}  // namespace pellomar
