#pragma once

#include <boost/json.hpp>
#include <string>
#include <string_view>

namespace pellomar {

namespace json = boost::json;

// Shortest text that reads back to the same double, always with a fractional
// part (2.0, 0.5), in exponent form below 1e-6 and from 1e21 in magnitude
// (1e-7, 1.5e+21).
std::string formatReal(double value);
void appendReal(std::string& out, double value);

// The display text of a decoded JSON value: objects as {key: value, ...} in
// source order, arrays as [a, b], texts without quotes, reals as above.
std::string displayText(const json::value& value);
void appendDisplayText(std::string& out, const json::value& value);
void appendDisplayText(std::string& out, const json::object& object);

// JSON output (UTF-8, compact). Reals are written as formatReal does, so they
// stay reals when read back.
void appendJsonString(std::string& out, std::string_view text);
void appendJson(std::string& out, const json::value& value);
void appendJson(std::string& out, const json::object& object);

// The one empty object that records share when they carry no parameters.
const json::object& emptyJsonObject();

}  // namespace pellomar
