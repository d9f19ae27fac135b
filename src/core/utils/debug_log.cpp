#include "utils/debug_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "utils/json_text.h"

namespace pellomar {
namespace {

bool initialFromEnvironment() {
    const char* v = std::getenv("PELLOMAR_DEBUG");
    return v != nullptr && std::strcmp(v, "1") == 0;
}

std::atomic<bool>& flag() {
    static std::atomic<bool> enabled{initialFromEnvironment()};
    return enabled;
}

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

DebugSink& sink() {
    static DebugSink s;
    return s;
}

}  // namespace

bool debugEnabled() {
    return flag().load(std::memory_order_relaxed);
}

void setDebugEnabled(bool enabled) {
    flag().store(enabled, std::memory_order_relaxed);
}

void setDebugSink(DebugSink s) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}

void debugLog(std::string_view line) {
    if (!debugEnabled()) return;
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void debugLog(std::initializer_list<std::string_view> pieces) {
    if (!debugEnabled()) return;
    std::string line;
    for (auto p : pieces) line += p;
    debugLog(std::string_view(line));
}

std::string millisText(double ms) {
    return formatReal(ms);
}

}  // namespace pellomar
