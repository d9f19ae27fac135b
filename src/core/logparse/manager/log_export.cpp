/*
 * Writes a log store to disk as one text file per session and folder, and downloads an archive
 * beside it; ExportPlatform supplies the desktop, the file browser and the network. writeLogFile
 * goes in stages: a sorted snapshot on the caller's thread, the folder request, the file work in
 * runInBackground, then the callbacks. downloadFile asks for the same folder, downloads under a
 * temporary name and renames on status 200. Names from the log and the address pass through
 * safeFileName before they join a path. The callbacks hold a plain pointer to the platform, so it
 * must outlive them.
 */
#include "logparse/manager/log_export.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "utils/debug_log.h"
#include "utils/time_text.h"

namespace pellomar {

namespace fs = std::filesystem;

std::string safeFileName(std::string_view name) {
    // These three results cannot clash with another name, because a "%" in the input becomes
    // "%25": the name "%2E" is written as "%252E", while "." is written as "%2E".
    if (name.empty()) return "%empty";
    if (name == ".") return "%2E";
    if (name == "..") return "%2E%2E";
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '/':
                out += "%2F";
                break;
            case '\\':
                out += "%5C";
                break;
            case '\0':
                out += "%00";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// From "/a/b%2Fc.zip?x=1" the query is cut, the last segment "b%2Fc.zip" decodes to "b/c.zip", and
// safeFileName turns that into "b%2Fc.zip" again. A path that ends in "/" leaves an empty segment
// and so gives "%empty".
std::string archiveNameOf(std::string_view url) {
    std::string_view path = url;
    // The query goes first, since a "/" or "://" inside it would mislead the two searches below.
    if (auto q = path.find_first_of("?#"); q != std::string_view::npos) path = path.substr(0, q);
    if (auto scheme = path.find("://"); scheme != std::string_view::npos) {
        path = path.substr(scheme + 3);
        auto slash = path.find('/');
        // With no slash after the host there is no path, and the host must not be taken for a file
        // name.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
    }
    std::string_view last =
        path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1);
    std::string decoded;
    for (std::size_t i = 0; i < last.size(); ++i) {
        auto hexValue = [](char h) {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
        };
        // Both digits have to lie inside the segment: "%41" gives 4 * 16 + 1 = 65, the letter A. A
        // "%" without two hex digits is kept as it stands, and safeFileName later writes it as
        // "%25".
        if (last[i] == '%' && i + 2 < last.size() && hexValue(last[i + 1]) >= 0 &&
            hexValue(last[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(last[i + 1]) * 16 + hexValue(last[i + 2]));
            i += 2;
        } else {
            decoded += last[i];
        }
    }
    // A decoded name may hold "/" again: it is still one name.
    return safeFileName(decoded);
}

namespace {

struct FolderFile {
    // Already passed through safeFileName, so it can be joined to a path as one component.
    std::string name;
    LogItemArr records;  // sorted by time
};
struct SessionFolder {
    std::string name;
    std::vector<FolderFile> files;
};

void writeText(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a full disk may show only here; the check has to come after
    // it.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void createFolders(const fs::path& path) {
    std::error_code ec;
    // An existing folder is not an error, so a repeated export writes into the same place.
    fs::create_directories(path, ec);
    if (ec) throw std::runtime_error("cannot create " + path.string() + ": " + ec.message());
    if (!fs::is_directory(path))
        throw std::runtime_error("cannot create " + path.string() + ": not a folder");
}

}  // namespace

void writeLogFile(ExportPlatform& platform, PlanDicObserver& store, const std::string& userId,
                  SharedText text, std::function<void()> onDone, std::function<void(std::string)> onFailure) {
    debugLog("-------------writeLogFile------------");
    // Sort on the caller's thread (the store's own lists) and take a snapshot;
    // the files are written from the snapshot, so a new request may reset the
    // store meanwhile.
    auto plan = std::make_shared<std::vector<SessionFolder>>();
    for (auto& [sessionId, folders] : store.planDic) {
        SessionFolder session{safeFileName(sessionId), {}};
        for (auto& [folder, list] : folders) {
            // Sorts the store's own list in place; the copy in the next step then has the same
            // order.
            sortByClits(list);
            session.files.push_back({safeFileName(folder), list});
        }
        plan->push_back(std::move(session));
    }
    auto* p = &platform;
    // The callback may run after this function has returned, so it owns copies of the user ID, the
    // text and both handlers.
    platform.desktopFolder(
        [p, plan, userId, text = std::move(text), onDone = std::move(onDone),
         onFailure = std::move(onFailure)](std::optional<std::string> desktop, const std::string& error) {
            if (!desktop) {
                debugLog({"writeLogFile failed: ", error});
                onFailure(error);
                return;
            }
            // Carries the error text from the background work to the completion callback; empty
            // means success.
            auto failure = std::make_shared<std::string>();
            const fs::path userFolder = fs::path(*desktop) / safeFileName(userId);
            p->runInBackground(
                [plan, userFolder, text, failure] {
                    try {
                        createFolders(userFolder);
                        std::string content;
                        for (const SessionFolder& session : *plan) {
                            const fs::path sessionFolder = userFolder / session.name;
                            createFolders(sessionFolder);
                            for (const FolderFile& file : session.files) {
                                content.clear();
                                for (std::size_t i = 0; i < file.records.size(); ++i) {
                                    // Separates records without a trailing gap: "a" and "b" give
                                    // "a\n\nb", and an empty folder gives an empty file.
                                    if (i) content += "\n\n";
                                    file.records[i]->appendText(content);
                                }
                                writeText(sessionFolder / file.name, content);
                            }
                        }
                        writeText(userFolder / "全量日志", textOf(text));
                    } catch (const std::exception& e) {
                        *failure = e.what();
                    }
                },
                [p, userFolder, failure, onDone, onFailure] {
                    if (!failure->empty()) {
                        debugLog({"writeLogFile failed: ", *failure});
                        onFailure(*failure);
                        return;
                    }
                    const double t = nowMillis();
                    p->openFolder(userFolder.string(), [t, onDone] {
                        debugLog({"用户日志写本地完成, 耗时==>:", millisText(nowMillis() - t), " ms"});
                        onDone();
                    });
                });
        });
}

void downloadFile(ExportPlatform& platform, const std::string& userId, const std::string& url,
                  std::function<void()> onFailure, std::function<void()> onSuccess) {
    auto* p = &platform;
    auto fail = [onFailure = std::move(onFailure)](const std::string& why) {
        debugLog({"下载失败 ", why});
        onFailure();
    };
    platform.desktopFolder([p, userId, url, fail, onSuccess = std::move(onSuccess)](
                               std::optional<std::string> desktop, const std::string& error) {
        if (!desktop) {
            fail(error);
            return;
        }
        const fs::path folder = fs::path(*desktop) / safeFileName(userId) / "RTC日志";
        const fs::path target = folder / archiveNameOf(url);
        static std::atomic<unsigned> counter{0};
        // The counter is shared by all calls, so two downloads of one archive get different
        // partial files. Lying in the target's own folder, the partial file can be renamed without
        // a copy between disks.
        const fs::path partial =
            folder / ("." + target.filename().string() + "." + std::to_string(++counter) + ".part");
        try {
            createFolders(folder);
        } catch (const std::exception& e) {
            fail(e.what());
            return;
        }
        // Starts at -1 so that 0% is logged too; after that a line appears when the rounded figure
        // changes. 1 of 3 bytes gives 33%.
        auto lastPercent = std::make_shared<long>(-1);
        p->download(
            url, partial.string(),
            [lastPercent](std::int64_t received, std::int64_t total) {
                if (total <= 0) return;
                long percent =
                    std::lround(100.0 * static_cast<double>(received) / static_cast<double>(total));
                if (percent == *lastPercent) return;
                *lastPercent = percent;
                debugLog(std::to_string(percent) + "%");
            },
            [p, folder, target, partial, fail, onSuccess](int status, const std::string& error) {
                std::error_code ec;
                if (status != 200) {
                    // The error_code form does not throw, so a partial file that was never created
                    // cannot keep the failure from being reported.
                    fs::remove(partial, ec);
                    fail(error.empty() ? "HTTP status " + std::to_string(status) : error);
                    return;
                }
                // The target name appears once the download is complete; an older archive of that
                // name stays until this point.
                fs::rename(partial, target, ec);
                if (ec) {
                    fs::remove(partial, ec);
                    fail("cannot save " + target.string());
                    return;
                }
                debugLog("RTC日志下载成功");
                onSuccess();
                const double t = nowMillis();
                p->openFolder(folder.string(), [t, onSuccess] {
                    debugLog({"用户日志写本地完成, 耗时==>:", millisText(nowMillis() - t), " ms"});
                    onSuccess();
                });
            });
    });
}

}  // namespace pellomar
