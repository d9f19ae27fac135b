#pragma once

#include <string>
#include <vector>

#include "logparse/manager/log_plan_manager.h"

namespace pellomar {

// The addresses of a file list sorted by platform, each in reply order. An
// address containing "ios" is iOS (also when it contains "android"); otherwise
// one containing "android" is Android; the rest are dropped. Case-sensitive.
struct LogLinkSplit {
    std::vector<std::string> iosLinkArr;
    std::vector<std::string> androidLinkArr;
};
LogLinkSplit splitLogLinks(const std::vector<std::string>& linkArr);

// What one platform's addresses offer. When several addresses qualify for a
// role, the last one in reply order wins.
struct PlatformLogLinks {
    std::string archiveUrl;  // a "tar.gz" log file
    std::string textUrl;     // an "ios.txt" / "android.txt" log file (plain or gzip)
    std::string rtcLogUrl;   // the RTC engine archive

    // The archive is preferred; "" when neither log file was listed.
    const std::string& downloadUrl() const { return archiveUrl.empty() ? textUrl : archiveUrl; }
    bool downloadIsArchive() const { return !archiveUrl.empty(); }
};

// Reads a platform's addresses by the file-name rules:
//   iOS:     "RTCengine" -> RTC; no "dataios" -> ignored; "tar.gz" -> archive; "ios.txt" -> text
//   Android: no "dataandroid" -> ignored; "RTC" -> RTC; "tar.gz" -> archive; "android.txt" -> text
// The first rule that applies decides.
PlatformLogLinks classifyLogLinks(LogPlatform platform, const std::vector<std::string>& linkArr);

}  // namespace pellomar
