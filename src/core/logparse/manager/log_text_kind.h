#pragma once

// What a log text is, read from its content and its file name, for texts that
// arrive as local files rather than from the log-list service.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "logparse/entity/client_app.h"

namespace pellomar {

enum class LogTextKind {
    iOS,        // lines that are JSON arrays of entries
    android,    // lines that are {"s_l…": …} objects
    ambiguous,  // lines of both kinds: someone has to say which it is
    neither,    // no line of either kind
};

// Looks at the lines of the first `window` bytes (whole lines; all of a
// shorter text). A line counts for iOS when it starts, after blanks, with "["
// followed by "{" or "]"; for Android when it starts with "{\"s_l". A line
// holding NUL bytes (a tar header glued to the first line of its member) is
// read from after its last NUL.
LogTextKind detectLogTextKind(std::string_view text, std::size_t window = std::size_t{4} << 20);

// The platform of a kind; nothing for ambiguous and neither.
std::optional<LogPlatform> platformOfKind(LogTextKind kind);

// "dataios_20231234_20240315_ios.txt.gz": the user ID and the day of a log
// file's name, when the name has the form …_<user>_<yyyyMMdd>_… (the part
// before the user may be empty). Looks at the last path component only. The
// user is letters, digits and "-"; the day must be a real date.
struct LogFileNameParts {
    std::string userId;
    std::string date;  // yyyyMMdd
    bool operator==(const LogFileNameParts&) const = default;
};
std::optional<LogFileNameParts> logFileNameParts(std::string_view path);

// The non-empty "userid" value that the text's entries name most often (the
// first one seen wins a tie); "" when no entry names one.
std::string mostFrequentUserId(std::string_view text);

}  // namespace pellomar
