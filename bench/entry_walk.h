#pragma once

// Finds the entries of a log text the way the decoders do (lines, and on
// Android the parts between the "s_lN": keys with their quotes removed), so
// the reference measurements parse exactly the same JSON texts.

#include <string>
#include <string_view>

#include "logparse/manager/log_plan_manager.h"

namespace pellomar::bench {

template <class F>
void forEachEntryText(LogPlatform platform, std::string_view text, F&& f) {
    std::string repaired;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (platform == LogPlatform::iOS) {
            if (!line.empty()) f(line);
        } else {
            for (std::string_view part : splitAndroidLine(line)) {
                if (part == "{") continue;
                std::size_t end = part.rfind("}\"");
                if (end != std::string_view::npos && end > 0) part = part.substr(0, end + 1);
                if (!part.empty() && part.front() == '"') part.remove_prefix(1);
                f(part);
            }
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

}  // namespace pellomar::bench
