#pragma once

#include <filesystem>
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

// The whole content of a file.
std::string readFile(const std::filesystem::path& path);

// An empty directory of the running test's own under the system's temporary
// directory ("<prefix>-<process>-<test name>"), emptied first if it exists.
std::filesystem::path freshTestDir(const std::string& prefix);

// A day to decode: a text of the sample bundle or a generated day, its
// platform and the user it was made for.
struct SampleDay {
    std::filesystem::path path;
    LogPlatform platform;
    std::string user;
};
// Every sample-bundle text and generated day, sorted by path.
std::vector<SampleDay> sampleDays();

// Captures debug lines while alive.
class DebugCapture {
  public:
    DebugCapture();
    ~DebugCapture();
    std::vector<std::string> lines;
    bool contains(std::string_view piece) const;
};

}  // namespace pellomar::test
