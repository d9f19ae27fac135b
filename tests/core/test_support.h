#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/log_plan_manager.h"
#include "utils/debug_log.h"

namespace pellomar::test {

// Loads the small label configuration under tests/fixtures/config.
void loadFixtureConfig();

// One Android log line holding the given raw entries under s_l1, s_l2, ...
std::string androidLine(const std::vector<std::string>& entries);

// The records of one session and folder (empty when absent).
std::vector<const LogItemEntity*> records(const PlanDicObserver& store, std::string_view session,
                                          std::string_view folder);
std::size_t recordCount(const PlanDicObserver& store);
std::vector<std::string> sessionKeys(const PlanDicObserver& store);
// Status, device lines and every record's session, folder and text form.
std::string dumpStore(const PlanDicObserver& store);

// Captures debug lines while alive.
class DebugCapture {
  public:
    DebugCapture();
    ~DebugCapture();
    std::vector<std::string> lines;
    bool contains(std::string_view piece) const;
};

}  // namespace pellomar::test
