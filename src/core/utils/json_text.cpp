/*
 * Writes doubles and JSON values as text in two forms: a display form with bare strings, and
 * compact JSON with quoted, escaped strings. Each form walks a value recursively, its object and
 * value overloads calling each other and appending to the one string the caller passes in. Finite
 * reals go through the same routine in both forms, so they are spelled alike. The JSON writer
 * deals with strings, containers and non-finite reals itself and leaves the other kinds to the
 * display writer.
 */
#include "utils/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace pellomar {

void appendReal(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    // Zero must leave here: it is below 1e-6 and would come out as "0e+0". The sign bit is tested
    // because -0.0 compares equal to 0.
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits and decimal exponent from the scientific form.
    char buf[64];
    // The longest shortest-form double takes 24 characters, so the buffer cannot run out and the
    // result's error code needs no check.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
    bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    auto ePos = sci.find('e');
    std::string digits;
    digits += sci[0];
    // With one digit, as in "5e+00", there is no point and the e sits at index 1. For "1.25e+01"
    // it sits at 4, and the digits become "125".
    if (ePos > 1) digits.append(sci.substr(2, ePos - 2));  // skip "d."
    int exp10 = 0;
    // from_chars takes a minus but no plus, so a plus is stepped over; otherwise exp10 would stay
    // 0.
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp10);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    if (negative) out += '-';
    double magnitude = std::fabs(value);
    if (magnitude >= 1e21 || magnitude < 1e-6) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        out += exp10 < 0 ? '-' : '+';
        out += std::to_string(exp10 < 0 ? -exp10 : exp10);
        return;
    }
    // Here the value is d.ddd times ten to exp10, with exp10 from -6 to 20, so zero padding stays
    // short.
    const int n = static_cast<int>(digits.size());
    if (exp10 < 0) {
        // 0.00125 has digits "125" and exp10 -3, so two zeros go between the point and the digits.
        out += "0.";
        out.append(static_cast<size_t>(-exp10 - 1), '0');
        out += digits;
    } else if (exp10 + 1 >= n) {
        // 1200 has digits "12" and exp10 3: two zeros fill it up, giving "1200.0".
        out += digits;
        out.append(static_cast<size_t>(exp10 + 1 - n), '0');
        out += ".0";
    } else {
        // 12.5 has digits "125" and exp10 1, so the point goes after two digits.
        out.append(digits, 0, static_cast<size_t>(exp10) + 1);
        out += '.';
        out.append(digits, static_cast<size_t>(exp10) + 1);
    }
}

std::string formatReal(double value) {
    std::string s;
    appendReal(s, value);
    return s;
}

// Keys and nested strings are neither quoted nor escaped, so the result cannot be parsed back: the
// array ["a, b"] reads like one of two elements.
void appendDisplayText(std::string& out, const json::object& object) {
    out += '{';
    bool first = true;
    for (const auto& kv : object) {
        if (!first) out += ", ";
        first = false;
        out.append(kv.key().data(), kv.key().size());
        out += ": ";
        appendDisplayText(out, kv.value());
    }
    out += '}';
}

void appendDisplayText(std::string& out, const json::value& value) {
    switch (value.kind()) {
        case json::kind::null:
            out += "null";
            break;
        case json::kind::bool_:
            out += value.get_bool() ? "true" : "false";
            break;
        case json::kind::int64:
            out += std::to_string(value.get_int64());
            break;
        case json::kind::uint64:
            out += std::to_string(value.get_uint64());
            break;
        case json::kind::double_:
            appendReal(out, value.get_double());
            break;
        case json::kind::string:
            out.append(value.get_string().data(), value.get_string().size());
            break;
        case json::kind::array: {
            out += '[';
            bool first = true;
            for (const auto& v : value.get_array()) {
                if (!first) out += ", ";
                first = false;
                appendDisplayText(out, v);
            }
            out += ']';
            break;
        }
        case json::kind::object:
            appendDisplayText(out, value.get_object());
            break;
    }
}

std::string displayText(const json::value& value) {
    std::string s;
    appendDisplayText(s, value);
    return s;
}

// Copies plain text in runs; start marks the first byte not yet written. For a"b the quote at
// index 1 flushes "a", writes the escape and sets start to 2, and the "b" follows after the loop.
void appendJsonString(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass through unchanged instead of comparing
        // as negative and being escaped.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + start, i - start);
        start = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
    }
    out.append(text.data() + start, text.size() - start);
    out += '"';
}

void appendJson(std::string& out, const json::object& object) {
    out += '{';
    bool first = true;
    for (const auto& kv : object) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, std::string_view(kv.key().data(), kv.key().size()));
        out += ':';
        appendJson(out, kv.value());
    }
    out += '}';
}

void appendJson(std::string& out, const json::value& value) {
    switch (value.kind()) {
        case json::kind::double_: {
            double d = value.get_double();
            // NaN fails this test as well and becomes null; appendReal would write it as a bare
            // word that JSON does not allow.
            if (std::isfinite(d)) {
                appendReal(out, d);
            } else {
                out += "null";  // JSON has no infinities
            }
            break;
        }
        case json::kind::string:
            appendJsonString(out, std::string_view(value.get_string().data(), value.get_string().size()));
            break;
        case json::kind::array: {
            out += '[';
            bool first = true;
            for (const auto& v : value.get_array()) {
                if (!first) out += ',';
                first = false;
                appendJson(out, v);
            }
            out += ']';
            break;
        }
        case json::kind::object:
            appendJson(out, value.get_object());
            break;
        // A kind that holds strings must have its own case above, since the display writer would
        // leave them unquoted.
        default:
            appendDisplayText(out, value);
            break;  // null, bools and integers read the same
    }
}

const json::object& emptyJsonObject() {
    // Built on the first call, which the language makes thread-safe, and then shared by reference,
    // so callers can keep the reference without owning anything.
    static const json::object empty;
    return empty;
}

}  // namespace pellomar
