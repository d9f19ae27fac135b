// The timeline of a session with 1,000,000 records in six folders (the
// timeline page's worker merges and sorts them: sessionTimeline), and the
// copies of the session's lists the page takes on the window's thread before
// handing them to the worker (copySessionLists). Each folder is in time order
// by itself, the folders interleave, a heartbeat list holds records of the
// network folder and a lifecycle list holds records of no folder, as a
// decode leaves a session. Counters: "records" (the timeline's),
// "folders".

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "logparse/manager/session_findings.h"
#include "ui/views/session_timeline_state.h"

namespace {

using namespace pellomar;

constexpr int kRecords = 1'000'000;
constexpr std::int64_t kT0 = 1710500400000;
const std::string kPlan = "5551234";

struct Session {
    std::string text;
    std::array<RecordTags, 7> tags;
    std::vector<LogItemEntity> items;
    PlanDicObserver store;
};

// Six folders with shares of the records as a class's session has them; the
// seventh tag is the lifecycle records'.
const Session& session() {
    static Session* s = [] {
        auto* made = new Session;  // lives to the end of the run
        static const std::array<std::pair<const char*, int>, 6> folders = {{{"HTTP请求", 40},
                                                                            {"IRC", 25},
                                                                            {"课件", 15},
                                                                            {"直播控制器生命周期", 10},
                                                                            {"红包", 6},
                                                                            {"启动", 4}}};
        static const std::string sessionId = "7E741895-F0B7-4930-9EE9-FA83F31552FE", device = "iPhone 12";
        static const std::array<std::string, 7> events = {"DVHttpResponseSuccessfulData",
                                                          "irc_message_receive",
                                                          "courseware_page",
                                                          "live_controller_state",
                                                          "red_packet_open",
                                                          "app_start",
                                                          "app_lifecycle"};
        for (std::size_t i = 0; i < 6; ++i)
            made->tags[i] = {.eventId = events[i],
                             .sessionId = sessionId,
                             .folderName = folders[i].first,
                             .deviceType = device};
        made->tags[6] = {
            .eventId = events[6], .sessionId = sessionId, .folderName = "生命周期", .deviceType = device};
        made->text = R"({"msg":"a record of the session"})";
        made->items.reserve(kRecords + kRecords / 1000);
        auto sharedItems = std::shared_ptr<Session>(made, [](Session*) {});
        // Record i goes to the folder its share picks; times rise by 3 ms a
        // record with a little jitter, so each folder is in order by itself
        // and the folders interleave.
        std::array<int, 100> pick{};
        for (int f = 0, at = 0; f < 6; ++f)
            for (int n = 0; n < folders[static_cast<std::size_t>(f)].second; ++n)
                pick[static_cast<std::size_t>(at++)] = f;
        FolderDic& dic = made->store.planDic[kPlan];
        for (const auto& [name, share] : folders) dic[name];
        LogItemArr& hearts = made->store.planHeartDic[kPlan];
        LogItemArr& life = made->store.planLifeCycleDic[kPlan];
        std::uint32_t state = 12345;
        for (int i = 0; i < kRecords; ++i) {
            state = state * 1664525u + 1013904223u;
            const int folder = pick[static_cast<std::size_t>((state >> 8) % 100)];
            const LogItemEntity& e = made->items.emplace_back(
                LogItemFields{.attachment = made->text, .clits = kT0 + i * 3LL + (state >> 28)},
                &made->tags[static_cast<std::size_t>(folder)], nullptr);
            LogItemPtr record(sharedItems, &e);
            // Every 30th network record is a heartbeat report.
            if (folder == 0 && i % 30 == 0) hearts.push_back(record);
            dic[folders[static_cast<std::size_t>(folder)].first].push_back(std::move(record));
            if (i % 1000 == 999) {
                const LogItemEntity& l = made->items.emplace_back(
                    LogItemFields{.attachment = made->text, .clits = kT0 + i * 3LL + 1}, &made->tags[6],
                    nullptr);
                life.emplace_back(sharedItems, &l);
            }
        }
        // Records of one folder in time order, as the decode leaves them.
        for (auto& [name, records] : dic) sortByClits(records);
        sortByClits(hearts);
        return made;
    }();
    return *s;
}

void BM_SessionTimeline(benchmark::State& state) {
    const PlanDicObserver& store = session().store;
    std::size_t records = 0, folders = 0;
    for (auto _ : state) {
        SessionTimeline timeline = sessionTimeline(store, kPlan);
        records = timeline.records.size();
        folders = timeline.folders.size();
        benchmark::DoNotOptimize(timeline.records.data());
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["folders"] = static_cast<double>(folders);
}
BENCHMARK(BM_SessionTimeline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopySessionLists(benchmark::State& state) {
    const PlanDicObserver& store = session().store;
    for (auto _ : state) {
        std::shared_ptr<const PlanDicObserver> copy = copySessionLists(store, kPlan);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_CopySessionLists)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
