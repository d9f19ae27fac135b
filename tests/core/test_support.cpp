/*
 * Supplies what the tests share: registry setup, built log lines, views into a decoded store,
 * sample files, scratch directories and a capture of debug output. The store helpers only read and
 * treat missing sessions or folders as empty. The registry and the debug sink are global, so what
 * a test sets there is seen by code that runs after it; the capture undoes its own changes when it
 * is destroyed.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "logparse/manager/register_log_manager.h"

namespace pellomar::test {

void loadFixtureConfig() {
    auto& registry = RegisterLogManager::registerManager();
    // Clearing first keeps entries of an earlier registration from mixing with the fixture ones.
    registry.clear();
    registry.registerAll(std::string(PELLOMAR_FIXTURES) + "/config");
}

// Keys are numbered from 1: entries a and b give {"s_l1":"a","s_l2":"b"}. Entries are inserted as
// they are, so quotes and backslashes in them must already be escaped.
std::string androidLine(const std::vector<std::string>& entries) {
    std::string line = "{";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) line += ',';
        line += "\"s_l" + std::to_string(i + 1) + "\":\"" + entries[i] + "\"";
    }
    line += "}";
    return line;
}

// The pointers are borrowed and stay valid only while the store keeps the records.
std::vector<const LogItemEntity*> records(const PlanDicObserver& store, std::string_view session,
                                          std::string_view folder) {
    std::vector<const LogItemEntity*> out;
    const FolderDic* folders = store.planDic.find(session);
    if (folders == nullptr) return out;
    const LogItemArr* list = folders->find(folder);
    if (list == nullptr) return out;
    for (const auto& r : *list) out.push_back(r.get());
    return out;
}

std::size_t recordCount(const PlanDicObserver& store) {
    std::size_t n = 0;
    for (const auto& [session, folders] : store.planDic)
        for (const auto& [folder, list] : folders) n += list.size();
    return n;
}

std::vector<std::string> sessionKeys(const PlanDicObserver& store) {
    std::vector<std::string> keys;
    for (const auto& [session, folders] : store.planDic) keys.push_back(session);
    return keys;
}

std::string dumpStore(const PlanDicObserver& store) {
    std::string out = std::to_string(toInt(store.tipStatus)) + "\n";
    for (const auto& l : store.deviceInfoArr) out += l + "\n";
    for (const auto& [session, folders] : store.planDic)
        for (const auto& [folder, list] : folders)
            for (const auto& r : list) out += session + "/" + folder + "/" + r->toString() + "\n";
    return out;
}

// Binary mode keeps line endings unchanged. A file that cannot be opened gives an empty string,
// not an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::filesystem::path freshTestDir(const std::string& prefix) {
    namespace fs = std::filesystem;
    // Process id and test name keep parallel runs apart. Call it from inside a running test,
    // because current_test_info() is null elsewhere.
    const fs::path dir =
        fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<SampleDay> sampleDays() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(PELLOMAR_SAMPLES))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    for (const auto& e : fs::directory_iterator(PELLOMAR_GENERATED_DAYS)) files.push_back(e.path());
    // Directory iteration has no defined order, so sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    std::vector<SampleDay> days;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        days.push_back({file,
                        name.find("android") != std::string::npos ? LogPlatform::Android : LogPlatform::iOS,
                        name.find("20230566") != std::string::npos   ? "20230566"
                        : name.find("20239081") != std::string::npos ? "20239081"
                                                                     : "20231234"});
    }
    return days;
}

DebugCapture::DebugCapture() {
    setDebugEnabled(true);
    // The sink holds this, so the object must stay in place while it captures.
    setDebugSink([this](std::string_view line) { lines.emplace_back(line); });
}

DebugCapture::~DebugCapture() {
    // Detached before the member lines is destroyed, as the sink writes to it.
    setDebugSink(nullptr);
    setDebugEnabled(false);
}

bool DebugCapture::contains(std::string_view piece) const {
    for (const auto& l : lines)
        if (l.find(piece) != std::string::npos) return true;
    return false;
}

}  // namespace pellomar::test
