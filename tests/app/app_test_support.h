#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar::test {

// Sets the process time zone (TZ) and tells the time code about it.
void useTimeZone(const char* tz);

// Results or a message, and no decode running.
bool storeFinished(const PlanDicObserver& store);
bool allFinished(LogParsePlanObserver& holder);

// Tip, user, device lines and every record (session / folder / text form).
std::string dumpStore(const PlanDicObserver& store);
std::vector<std::string> sessionKeys(const PlanDicObserver& store);

// Captures the debug lines while alive (also those written on the worker).
class DebugCapture {
  public:
    DebugCapture();
    ~DebugCapture();
    std::vector<std::string> lines() const;
    // Some line starts with `prefix`.
    bool hasLineStartingWith(std::string_view prefix) const;

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace pellomar::test
