/*
 * Exercises the export of a record store to folders and files, and the download of an RTC archive,
 * against a real temporary directory. FakePlatform stands in for the desktop: it records opened
 * folders and requested addresses and answers downloads from a scripted body and status. Its
 * callbacks run before the call returns, so a test can check counters and files straight
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "logparse/manager/log_export.h"
#include "test_support.h"
#include "utils/time_text.h"

namespace pellomar {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A temporary folder in place of the desktop, and a scripted downloader.
class FakePlatform : public DirectoryExportPlatform {
  public:
    explicit FakePlatform(std::string folder) : DirectoryExportPlatform(std::move(folder)) {}
    void openFolder(const std::string& path, std::function<void()> done) override {
        opened.push_back(path);
        done();
    }
    // Writes the body whatever the status, so a failed download leaves a file behind that the
    // caller has to remove.
    void download(const std::string& url, const std::string& path, Progress progress,
                  DownloadDone done) override {
        requested = url;
        {
            std::ofstream out(path, std::ios::binary);
            out << body;
        }
        // The body has 20 bytes, so this reports 10 of 20, the 50% the archive test looks for. The
        // next call passes -1 as the total, a size that is not known.
        progress(static_cast<std::int64_t>(body.size() / 2), static_cast<std::int64_t>(body.size()));
        progress(static_cast<std::int64_t>(body.size()), -1);
        done(status, status == 200 ? "" : "broken off");
    }
    std::vector<std::string> opened;
    std::string requested;
    std::string body = "RTC-ARCHIVE-BYTES-20";
    int status = 200;
};

class Export : public ::testing::Test {
  protected:
    void SetUp() override {
        // Expected times are written for UTC+8, where 1000 ms after the epoch reads 08:00:01. The
        // variable must be set before localTimeZoneChanged() is called.
        setenv("TZ", "Asia/Shanghai", 1);
        localTimeZoneChanged();
        desktop = test::freshTestDir("pellomar-export");
    }
    void TearDown() override { fs::remove_all(desktop); }
    // Runs the whole-log export; returns the failure text ("" on success).
    std::string exportStore(FakePlatform& platform, const std::string& user = "20231234") {
        int done = 0, failed = 0;
        std::string reason;
        writeLogFile(
            platform, store, user, makeSharedText("whole log\n"), [&] { ++done; },
            [&](std::string why) {
                ++failed;
                reason = why;
            });
        // Exactly one of the two callbacks must have run, and before writeLogFile returned.
        EXPECT_EQ(done + failed, 1);
        return reason;
    }
    fs::path desktop;
    PlanDicObserver store;
};

// The records go in newest first (2000, then 1000) and must come out by time, with a blank line
// between them and none after the last. A record without clits is dated at the epoch, 08:00:00
// here.
TEST_F(Export, SessionsAndFoldersBecomeFoldersAndFiles) {
    for (const char* session : {"1001", "other"}) {
        store.planDic[session]["HTTP请求"] = {
            makeLogItem({.eventId = "e", .attachment = "a", .clits = 2000}),
            makeLogItem({.eventId = "e", .attachment = "b", .clits = 1000})};
        store.planDic[session]["IRC"] = {makeLogItem({.attachment = "only"})};
    }
    FakePlatform platform(desktop.string());
    EXPECT_EQ(exportStore(platform), "");
    fs::path user = desktop / "20231234";
    EXPECT_EQ(readFile(user / "1001" / "HTTP请求"),
              "1970-01-01 08:00:01|sid:|前台:1|设备:| e : b\n\n1970-01-01 08:00:02|sid:|前台:1|设备:| e : a");
    EXPECT_EQ(readFile(user / "other" / "IRC"), "1970-01-01 08:00:00|sid:|前台:1|设备:|  : only");
    EXPECT_EQ(readFile(user / "全量日志"), "whole log\n");
    EXPECT_EQ(platform.opened, (std::vector<std::string>{user.string()}));
    // The store's own list is in time order afterwards.
    EXPECT_EQ(store.planDic.find("1001")->find("HTTP请求")->front()->attachment(), "b");
}

TEST_F(Export, EmptyStoreStillWritesTheWholeLog) {
    FakePlatform platform(desktop.string());
    EXPECT_EQ(exportStore(platform), "");
    EXPECT_EQ(readFile(desktop / "20231234" / "全量日志"), "whole log\n");
}

// Separators and the percent sign are encoded, so "a/b" and "a%2Fb" give different files. Dots are
// encoded only when they are the whole name; in "..%2F..%2Fetc" they are harmless once the slashes
// are gone. An empty name becomes %empty, since a file needs some name.
TEST_F(Export, NamesFromTheLogStayInsideTheUserFolder) {
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"..", "%2E%2E"},  {".", "%2E"},         {"../../etc", "..%2F..%2Fetc"},
        {"a/b", "a%2Fb"},  {"a%2Fb", "a%252Fb"}, {"", "%empty"},
        {"a\\b", "a%5Cb"}, {"普通", "普通"},
    };
    for (const auto& c : cases) EXPECT_EQ(safeFileName(c.name), c.file) << c.name;
    // The length is given because a plain literal would end at the zero byte.
    EXPECT_EQ(safeFileName(std::string("a\0b", 3)), "a%00b");
    store.planDic["../escape"][".."] = {makeLogItem({.attachment = "x"})};
    FakePlatform platform(desktop.string());
    EXPECT_EQ(exportStore(platform, "../u"), "");
    EXPECT_TRUE(fs::exists(desktop / "..%2Fu" / "..%2Fescape" / "%2E%2E"));
    EXPECT_FALSE(fs::exists(desktop.parent_path() / "escape"));
}

TEST_F(Export, WriteFailuresReachTheCaller) {
    // The temporary stream closes at the end of this statement, leaving a regular file where the
    // folder has to be created.
    std::ofstream(desktop / "20231234") << "a file where the user folder should be";
    FakePlatform platform(desktop.string());
    EXPECT_NE(exportStore(platform).find("cannot create"), std::string::npos);
    EXPECT_TRUE(platform.opened.empty());
}

// The name comes from the last path segment without its query, percent-decoded as UTF-8. The
// failure callback comes before the success one in the argument list.
TEST_F(Export, RtcArchiveSavedUnderItsDecodedName) {
    FakePlatform platform(desktop.string());
    int success = 0, failure = 0;
    test::DebugCapture debug;
    downloadFile(
        platform, "20231234", "https://cdn.example/logs/RTCengine_ios%E6%97%A5%E5%BF%97.zip?sig=1",
        [&] { ++failure; }, [&] { ++success; });
    // One download calls the success callback twice.
    EXPECT_EQ(success, 2);
    EXPECT_EQ(failure, 0);
    fs::path folder = desktop / "20231234" / "RTC日志";
    EXPECT_EQ(readFile(folder / "RTCengine_ios日志.zip"), "RTC-ARCHIVE-BYTES-20");
    // Just the archive remains, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_EQ(platform.opened, (std::vector<std::string>{folder.string()}));
    EXPECT_TRUE(debug.contains("50%"));
    EXPECT_TRUE(debug.contains("RTC日志下载成功"));
}

// The fake has already written the bytes when it reports 404, so an empty folder proves they were
// removed. The folder itself stays, or the iterator would throw.
TEST_F(Export, FailedDownloadLeavesNoFile) {
    FakePlatform platform(desktop.string());
    platform.status = 404;
    int success = 0, failure = 0;
    downloadFile(
        platform, "20231234", "https://cdn.example/RTC.zip", [&] { ++failure; }, [&] { ++success; });
    EXPECT_EQ(failure, 1);
    EXPECT_EQ(success, 0);
    fs::path folder = desktop / "20231234" / "RTC日志";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0);
    EXPECT_TRUE(platform.opened.empty());
}

// The address is split before decoding, and the result is made a safe name after it. Thus
// x%2Fy.zip decodes to x/y.zip and is encoded again, where decoding first would have left y.zip. A
// fragment is dropped like a query.
TEST(ArchiveName, LastSegmentDecodedAndMadeSafe) {
    EXPECT_EQ(archiveNameOf("https://h/a/b/RTC%20log.zip"), "RTC log.zip");
    EXPECT_EQ(archiveNameOf("https://h/a/%2E%2E"), "%2E%2E");
    EXPECT_EQ(archiveNameOf("https://h/a/x%2Fy.zip"), "x%2Fy.zip");
    EXPECT_EQ(archiveNameOf("https://h/"), "%empty");
    EXPECT_EQ(archiveNameOf("https://h/a.zip#frag"), "a.zip");
}

}  // namespace
}  // namespace pellomar
