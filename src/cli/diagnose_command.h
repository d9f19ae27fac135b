#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pellomar::cli {

// The sweep form of 'diagnose': many users of one day through the request flow.
struct DiagnoseSweep {
    std::optional<std::string> service;  // --service, else the settings' log-list service
    std::string date;                    // as typed; the form checks it
    std::string usersFile;               // one user ID a line
    unsigned jobs = 2;                   // users in flight at most
    int deadlineSeconds = 600;           // per user
    std::string configDir;
};

// The options and exit codes of both forms.
extern const char* const kDiagnoseHelp;

}  // namespace pellomar::cli
