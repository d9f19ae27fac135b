#pragma once

#include <string>
#include <vector>

namespace pellomar::cli {

// Each returns the exit code; bad usage throws UsageError (exit code 2).
int runDecode(const std::vector<std::string>& args);
int runAnalyze(const std::vector<std::string>& args);
int runExport(const std::vector<std::string>& args);
int runFetch(const std::vector<std::string>& args);

}  // namespace pellomar::cli
