/*
 * Supplies the tests with a fixed time zone, a check that stores have finished, a text form of a
 * store for comparison, and a capture of debug lines. The capture installs itself as the debug
 * sink for its lifetime, and a mutex guards its lines because workers write to it too.
 */
#include "app_test_support.h"

#include <cstdlib>

#include "utils/debug_log.h"
#include "utils/time_text.h"

namespace pellomar::test {

void useTimeZone(const char* tz) {
    // The 1 replaces a TZ that is already set.
    setenv("TZ", tz, 1);
    localTimeZoneChanged();
}

bool storeFinished(const PlanDicObserver& store) {
    return (store.tipStatus == TipStatus::results || store.tipStatus == TipStatus::message) &&
           !store.isParsing;
}

bool allFinished(LogParsePlanObserver& holder) {
    for (auto* s : holder.allStores())
        if (!storeFinished(*s)) return false;
    return true;
}

std::string dumpStore(const PlanDicObserver& store) {
    std::string out =
        std::to_string(toInt(store.tipStatus)) + " " + store.tipString + " user=" + store.userId + "\n";
    for (const auto& l : store.deviceInfoArr) out += l + "\n";
    // Sessions and folders are written in the containers' own order, so a changed order shows up
    // as a difference between dumps.
    for (const auto& [session, folders] : store.planDic)
        for (const auto& [folder, list] : folders)
            for (const auto& r : list) out += session + "/" + folder + "/" + r->toString() + "\n";
    return out;
}

std::vector<std::string> sessionKeys(const PlanDicObserver& store) {
    std::vector<std::string> keys;
    for (const auto& [session, folders] : store.planDic) keys.push_back(session);
    return keys;
}

DebugCapture::DebugCapture() {
    setDebugEnabled(true);
    setDebugSink([this](std::string_view line) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
    });
}

DebugCapture::~DebugCapture() {
    // The sink holds a pointer to this object and must go before the members do.
    setDebugSink(nullptr);
    setDebugEnabled(false);
}

std::vector<std::string> DebugCapture::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

bool DebugCapture::hasLineStartingWith(std::string_view prefix) const {
    std::lock_guard lock(m_mutex);
    for (const auto& l : m_lines)
        if (std::string_view(l).substr(0, prefix.size()) == prefix) return true;
    return false;
}

}  // namespace pellomar::test
