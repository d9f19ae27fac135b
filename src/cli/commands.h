#pragma once

#include <string>
#include <vector>

namespace pellomar::cli {

struct DiagnoseSweep;

// Each returns the exit code; bad usage throws UsageError (exit code 2).
int runDecode(const std::vector<std::string>& args);
int runAnalyze(const std::vector<std::string>& args);
int runExport(const std::vector<std::string>& args);
int runFetch(const std::vector<std::string>& args);
// 'diagnose' of one log text; the sweep form (--users) is handed to `sweep`.
int runDiagnose(const std::vector<std::string>& args, int (*sweep)(const DiagnoseSweep&));
// The sweep: the request flow for each user of a file (needs the app layer).
int runDiagnoseSweep(const DiagnoseSweep& sweep);

}  // namespace pellomar::cli
