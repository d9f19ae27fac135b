/*
 * Sorts file addresses by plain substring search, first by platform and then, within one platform,
 * into archive, text and RTC roles. The search covers the whole address, not just its last part.
 */
#include "app/logparse/repository/log_link_classifier.h"

namespace pellomar {

namespace {

bool has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

LogLinkSplit splitLogLinks(const std::vector<std::string>& linkArr) {
    LogLinkSplit split;
    for (const auto& link : linkArr) {
        if (has(link, "ios")) {
            split.iosLinkArr.push_back(link);
        } else if (has(link, "android")) {
            split.androidLinkArr.push_back(link);
        }
    }
    return split;
}

PlatformLogLinks classifyLogLinks(LogPlatform platform, const std::vector<std::string>& linkArr) {
    PlatformLogLinks links;
    for (const auto& link : linkArr) {
        if (platform == LogPlatform::iOS) {
            if (has(link, "RTCengine")) {
                links.rtcLogUrl = link;
                continue;
            }
            if (!has(link, "dataios")) continue;
        } else {
            if (!has(link, "dataandroid")) continue;
            // Has to come before the "tar.gz" test: an address with "dataandroid", "RTC" and
            // "tar.gz" would otherwise become archiveUrl and be downloaded as the log.
            if (has(link, "RTC")) {
                links.rtcLogUrl = link;
                continue;
            }
        }
        if (has(link, "tar.gz")) {
            links.archiveUrl = link;
        } else if (has(link, platform == LogPlatform::iOS ? "ios.txt" : "android.txt")) {
            links.textUrl = link;
        }
    }
    return links;
}

}  // namespace pellomar
