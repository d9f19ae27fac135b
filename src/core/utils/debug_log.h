#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// While alive, the debug lines of the thread that made it are kept in `lines`
// instead of being written (a decode on several threads writes each part's
// lines afterwards, in log order). Not nested.
class HeldDebugLines {
  public:
    HeldDebugLines();
    ~HeldDebugLines();
    HeldDebugLines(const HeldDebugLines&) = delete;
    HeldDebugLines& operator=(const HeldDebugLines&) = delete;
    std::vector<std::string> lines;
};

// Milliseconds as the debug lines show them: always with a fractional part.
std::string millisText(double ms);

}  // namespace pellomar
