#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pellomar {

// Debug lines are for developers only and never reach the user. They are off
// unless PELLOMAR_DEBUG=1 is set (or a caller switches them on), because a line
// per record would dominate the time of a large decode.
bool debugEnabled();
void setDebugEnabled(bool enabled);

// Replaces where debug lines go (standard error by default); tests capture them.
using DebugSink = std::function<void(std::string_view)>;
void setDebugSink(DebugSink sink);

void debugLog(std::string_view line);

// Joins the pieces only when debug output is on.
void debugLog(std::initializer_list<std::string_view> pieces);

// Milliseconds as the debug lines show them: always with a fractional part.
std::string millisText(double ms);

}  // namespace pellomar
