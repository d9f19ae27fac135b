/*
 * Reads local log files into checked texts, then settles which platform and user they belong to.
 * readLocalLogFiles does the file access and decoding; assignLocalLogPlatforms and localLogUserId
 * work on its result without reading the disk again. The functions share no state, and problems
 * with a file come back as a refusal naming it. A caller must look at the refusal before using the
 * files, since those read before the failing one remain in the result.
 */
#include "app/logparse/repository/local_log_files.h"

#include <exception>

#include "app/utils/utils.h"
#include "utils/body_decode.h"

namespace pellomar {

namespace {

const char* platformTitle(LogPlatform platform) {
    return platform == LogPlatform::iOS ? "iOS" : "Android";
}

}  // namespace

// Both separators count on every system: "logs/a\b.gz" gives "b.gz". A path ending in a separator
// gives an empty name.
std::string localLogFileName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

LocalLogRead readLocalLogFiles(const std::vector<std::string>& paths, std::uint64_t maxBytes,
                               bool wantUserFromEntries) {
    LocalLogRead read;
    if (paths.size() > kMaxLocalLogFiles) {
        // Names the first file over the limit: with three paths that is paths[2].
        read.refusal = LocalLogRefusal{paths[kMaxLocalLogFiles], "一次最多打开一个 iOS 和一个 Android 日志"};
        return read;
    }
    for (const std::string& path : paths) {
        LocalLogFile file;
        file.path = path;
        TextBuffer raw;
        try {
            raw = readFileBuffer(path.c_str());
        } catch (const std::exception& e) {
            read.refusal = LocalLogRefusal{path, std::string("无法读取：") + e.what()};
            return read;
        }
        // Taken before the buffer is moved into the decoder, since this must be the size on disk
        // and not that of the decoded text.
        file.fileBytes = raw.size();
        try {
            // Exactly what a downloaded body goes through.
            file.text = Utils::gzipDecode(std::move(raw), maxBytes);
        } catch (const BodyError& e) {
            read.refusal =
                LocalLogRefusal{path, std::string("不是可读的 gzip 或 UTF-8 文本（") + e.what() + "）"};
            return read;
        }
        file.kind = detectLogTextKind(textOf(file.text));
        if (file.kind == LogTextKind::neither) {
            read.refusal = LocalLogRefusal{path, "既不是 iOS 日志，也不是 Android 日志"};
            return read;
        }
        file.nameParts = logFileNameParts(path);
        read.files.push_back(std::move(file));
    }
    // Scanning the entries is the last resort, so it is skipped as soon as one file name gives a
    // user. Files are tried in order and their counts are not combined: if the first names nobody,
    // the second alone decides.
    if (wantUserFromEntries) {
        bool named = false;
        for (const LocalLogFile& f : read.files) named = named || f.nameParts.has_value();
        if (!named) {
            // The first file whose entries name anyone.
            std::string best;
            for (const LocalLogFile& f : read.files) {
                best = mostFrequentUserId(textOf(f.text));
                if (!best.empty()) break;
            }
            read.userIdFromEntries = best;
        }
    }
    return read;
}

// The content decides first, and chosen[i] is consulted only when it leaves the platform open; a
// shorter `chosen` counts as no answer for the remaining files. For example, an ambiguous file
// chosen as iOS next to a clear iOS file is refused as a duplicate, while choosing Android gives
// two texts.
LocalLogAssignment assignLocalLogPlatforms(const std::vector<LocalLogFile>& files,
                                           const std::vector<std::optional<LogPlatform>>& chosen) {
    LocalLogAssignment assignment;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const LocalLogFile& file = files[i];
        std::optional<LogPlatform> platform = platformOfKind(file.kind);
        if (!platform && i < chosen.size()) platform = chosen[i];
        if (!platform) {
            assignment.refusal = LocalLogRefusal{file.path, "无法确定是 iOS 还是 Android 日志"};
            // Texts accepted earlier are dropped, so a refusal never comes with a partial set.
            assignment.texts.clear();
            return assignment;
        }
        for (const LocalLogText& earlier : assignment.texts)
            if (earlier.platform == *platform) {
                assignment.refusal = LocalLogRefusal{
                    file.path, std::string("与 ") + localLogFileName(earlier.path) + " 同为 " +
                                   platformTitle(*platform) + " 日志，每个平台只能打开一个文件"};
                assignment.texts.clear();
                return assignment;
            }
        assignment.texts.push_back(LocalLogText{*platform, file.text, file.path, file.fileBytes});
    }
    return assignment;
}

// A user in a file name wins even over a filled-in form. The result is empty when none of the
// three sources has one, and the caller must handle that.
std::string localLogUserId(const std::vector<LocalLogFile>& files, const std::string& formUserId,
                           const std::string& userIdFromEntries) {
    for (const LocalLogFile& f : files)
        if (f.nameParts) return f.nameParts->userId;
    if (!formUserId.empty()) return formUserId;
    return userIdFromEntries;
}

}  // namespace pellomar
