/*
 * Sends debug lines to the calling thread's held list, to the installed sink or to standard error,
 * in that order of preference. The on/off flag is a process-wide atomic read before any other
 * work, and a mutex guards the sink. The function-local statics are built at first use, so logging
 * works even during static initialization.
 */
#include "utils/debug_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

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

thread_local std::vector<std::string>* t_held = nullptr;

}  // namespace

HeldDebugLines::HeldDebugLines() {
    t_held = &lines;
}

HeldDebugLines::~HeldDebugLines() {
    t_held = nullptr;
}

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
    if (t_held != nullptr) {
        t_held->emplace_back(line);
        return;
    }
    // Held while the sink runs, so lines from several threads do not mix; a sink must not call
    // debugLog or setDebugSink itself.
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
