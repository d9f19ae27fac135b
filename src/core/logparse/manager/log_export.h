#pragma once

// Writing a store to disk: the whole log, split by session and folder, and
// the day's RTC archive. The file work is here; where the desktop is, how a
// folder is opened and how a file is downloaded belong to the platform.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

class ExportPlatform {
  public:
    virtual ~ExportPlatform() = default;

    // The folder exports go to, or an error text.
    using FolderDone = std::function<void(std::optional<std::string> folder, std::string error)>;
    virtual void desktopFolder(FolderDone done) = 0;

    // Shows a folder in the file browser; `done` when that has finished.
    virtual void openFolder(const std::string& path, std::function<void()> done) = 0;

    // Runs file work away from the caller's thread and `done` back on it.
    // The default runs both at once, in order. By value: overrides keep them.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    virtual void runInBackground(std::function<void()> work, std::function<void()> done) {
        work();
        done();
    }

    // Downloads `url` into the file `path` (created or replaced). Progress:
    // bytes received and the total (-1 unknown). Done: the HTTP status (0 when
    // there was no reply) and an error text.
    using Progress = std::function<void(std::int64_t received, std::int64_t total)>;
    using DownloadDone = std::function<void(int status, std::string error)>;
    virtual void download(const std::string& url, const std::string& path, Progress progress,
                          DownloadDone done) = 0;
};

// Exports into a fixed folder without opening anything (the command line,
// tests); downloads are not offered.
class DirectoryExportPlatform : public ExportPlatform {
  public:
    explicit DirectoryExportPlatform(std::string folder) : m_folder(std::move(folder)) {}
    void desktopFolder(FolderDone done) override { done(m_folder, {}); }
    void openFolder(const std::string&, std::function<void()> done) override { done(); }
    void download(const std::string&, const std::string&, Progress, DownloadDone done) override {
        done(0, "downloads are not available here");
    }

  private:
    std::string m_folder;
};

// A file or folder name from the log, made safe: path separators, NUL, "."
// and ".." can never leave the folder, and different names stay different.
// "%" is written as "%25", "/" as "%2F", "\" as "%5C", NUL as "%00", "." and
// ".." as "%2E" and "%2E%2E", the empty name as "%empty".
std::string safeFileName(std::string_view name);

// The last path segment of an address, percent-decoded.
std::string archiveNameOf(std::string_view url);

// The whole-log export of one store: D/U/S/F per session and folder, and
// D/U/全量日志. Sorts each folder of the store by time. Calls exactly one of
// onDone (after the folder was opened) and onFailure (with the reason).
void writeLogFile(ExportPlatform& platform, PlanDicObserver& store, const std::string& userId,
                  SharedText text, std::function<void()> onDone, std::function<void(std::string)> onFailure);

// The RTC archive into D/U/RTC日志/N, through a temporary file that is renamed
// on success. onSuccess is called twice (saved, folder opened); onFailure once.
void downloadFile(ExportPlatform& platform, const std::string& userId, const std::string& url,
                  std::function<void()> onFailure, std::function<void()> onSuccess);

}  // namespace pellomar
