#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "utils/json_text.h"

namespace pellomar {

// Raised by the few conversions that can fail (toInt of a text reading as an
// infinite or not-a-number value). Decoders catch it per entry.
class ConversionError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Lenient readers of decoded JSON values. A null pointer stands for a missing
// value; JSON null is treated the same way.
std::string toString(const json::value* value);
std::int64_t toInt(const json::value* value);
bool toBool(const json::value* value);
// An object is returned as is (a reference to the same object); anything else
// gives a new empty object, which `storage` keeps alive.
const json::object& toMap(const json::value* value, json::object& storage);
const json::array& toList(const json::value* value, json::array& storage);

std::string asString(const json::object& map, std::string_view key);
std::int64_t asInt(const json::object& map, std::string_view key);
const json::object& asMap(const json::object& map, std::string_view key, json::object& storage);

// Text rules shared with the fast decoder.
std::int64_t textToInt(std::string_view text);  // throws ConversionError on inf / nan
bool textToBool(std::string_view text);
std::int64_t realToInt(double value);  // truncates toward zero, saturating

}  // namespace pellomar
