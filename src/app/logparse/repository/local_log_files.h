#pragma once

// Log files opened from disk instead of downloaded: reading and checking them
// (on a worker), deciding their platforms and the user they are read for.
// Nothing here touches the stores; a refused set of files changes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logparse/entity/client_app.h"
#include "logparse/manager/log_text_kind.h"
#include "utils/text_buffer.h"

namespace pellomar {

// One platform's text taken from a file: what a download of it would give.
struct LocalLogText {
    LogPlatform platform = LogPlatform::iOS;
    SharedText text;
    std::string path;
    std::uint64_t fileBytes = 0;  // size on disk (compressed when gzip)
    bool operator==(const LocalLogText&) const = default;
};

// A file read and checked: its text, what its content looks like and what
// its name says.
struct LocalLogFile {
    std::string path;
    SharedText text;
    std::uint64_t fileBytes = 0;
    LogTextKind kind = LogTextKind::neither;
    std::optional<LogFileNameParts> nameParts;
};

// Why a set of files is not opened; names the file.
struct LocalLogRefusal {
    std::string path;
    std::string reason;
    bool operator==(const LocalLogRefusal&) const = default;
};

inline constexpr std::size_t kMaxLocalLogFiles = 2;

// The result of reading a set of files on the worker.
struct LocalLogRead {
    std::vector<LocalLogFile> files;
    std::optional<LocalLogRefusal> refusal;
    // The user the entries of the files name most often; only looked for
    // when asked.
    std::string userIdFromEntries;
};

// Reads each file like a downloaded body (gunzip when gzip, then the UTF-8
// check, at most `maxBytes` of text) and looks at its content. Stops at the
// first file that cannot be read or is in neither format. More than two files
// are refused without reading any. `wantUserFromEntries`: also find the user
// the entries name most often, when no file name gives one.
LocalLogRead readLocalLogFiles(const std::vector<std::string>& paths, std::uint64_t maxBytes,
                               bool wantUserFromEntries);

// The platform of each file, once the ambiguous ones have been decided
// (`chosen[i]` is used when file i is ambiguous). Refuses two files of the
// same platform.
struct LocalLogAssignment {
    std::vector<LocalLogText> texts;
    std::optional<LocalLogRefusal> refusal;
};
LocalLogAssignment assignLocalLogPlatforms(const std::vector<LocalLogFile>& files,
                                           const std::vector<std::optional<LogPlatform>>& chosen);

// The user the files are read for: the first file name that has one, else the
// form's user ID, else the user the entries name most often.
std::string localLogUserId(const std::vector<LocalLogFile>& files, const std::string& formUserId,
                           const std::string& userIdFromEntries);

// The file's name without its folders, for messages.
std::string localLogFileName(const std::string& path);

}  // namespace pellomar
