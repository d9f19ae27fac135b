// The heartbeat page with a long class: 20,000 generated reports (and two
// lifecycle records) in a store. Measures what the engineer waits for:
// taking the snapshot and listing "全部" (state + model), switching filters,
// the whole page opening or switching with its first paint, and the
// timeline strip's state and repaint. Runs on the
// offscreen display platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <memory>
#include <string>

#include "logparse/entity/plan_dic_observer.h"
#include "offscreen_bench.h"
#include "owned_record.h"
#include "ui/navigation/navigator.h"
#include "ui/views/heart_list_model.h"
#include "ui/views/heart_list_view.h"
#include "ui/views/heart_list_view_state.h"

namespace {

using namespace pellomar;

constexpr int kReports = 20'000;
constexpr std::int64_t kT0 = 1710500400000;

LogItemPtr makeReport(int i, bool lifecycle = false) {
    bench::OwnedRecordFields f{
        .isForeground = i % 3 != 0, .isPlayback = i % 11 == 0, .clits = kT0 + 30'000LL * i};
    if (lifecycle) {
        f.eventId = "DVLiveBaseRoomControllerInit";
        f.attachment = "直播间控制器创建";
    } else {
        f.eventId = "debug_http_response_log_v1";
        f.logtype = i % 7 == 0 ? "pmError" : "pmSuccess";
        f.url = "https://api.example/v1/student/duration/push";
        f.response = i % 7 == 0 ? R"({"code":500,"msg":"timeout"})" : R"({"code":0,"data":{}})";
        f.params = json::object{{"planId", "1001"}, {"duration", 30 * i}, {"source", "live"}};
    }
    return bench::ownedRecord(std::move(f));
}

// The store as the session card leaves it: the session analysed, heartArr set.
PlanDicObserver& store() {
    static PlanDicObserver* s = [] {
        auto* st = new PlanDicObserver;  // lives to the end of the run
        LogItemArr& http = st->planDic["1001"]["HTTP请求"];
        for (int i = 1; i <= kReports; ++i) http.push_back(makeReport(i));
        st->planDic["1001"]["直播控制器生命周期"] = {makeReport(0, true), makeReport(kReports + 1, true)};
        st->getHeartCount("1001", "Android");
        st->heartArr = st->getHeartArr("1001");
        return st;
    }();
    return *s;
}

// Snapshot of the store and the "全部" list in the model.
void openStateAndModel(benchmark::State& state) {
    PlanDicObserver& s = store();
    for (auto _ : state) {
        HeartListViewState view(s, "Android");
        HeartListModel model;
        model.setRows(view.records(), view.listed());
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = static_cast<double>(s.heartArr.size());
}

// One filter press: the filter's slots and the model reset; cycles through
// the five filters.
void switchFilterStateAndModel(benchmark::State& state) {
    HeartListViewState view(store(), "Android");
    HeartListModel model;
    int filter = 0;
    for (auto _ : state) {
        filter = (filter + 1) % HeartListViewState::kFilterCount;
        view.selectFilter(filter);
        model.setRows(view.records(), view.listed());
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The whole page: widgets, layout and the first paint of the visible rows.
void openPage(benchmark::State& state) {
    bench::NullNavigator navigator;
    PlanDicObserver& s = store();
    for (auto _ : state) {
        HeartListView page(s, "Android", navigator);
        page.resize(900, 640);
        benchmark::DoNotOptimize(page.grab());
    }
}

// A filter press on the page, with the repaint it causes.
void switchFilterOnPage(benchmark::State& state) {
    bench::NullNavigator navigator;
    HeartListView page(store(), "Android", navigator);
    page.resize(900, 640);
    page.grab();
    int filter = 0;
    for (auto _ : state) {
        filter = (filter + 1) % HeartListViewState::kFilterCount;
        page.selectFilter(filter);
        benchmark::DoNotOptimize(page.grab());
    }
}

// The timeline of the 20,000 reports: ticks, interval and silences.
void timelineState(benchmark::State& state) {
    HeartListViewState view(store(), "Android");
    for (auto _ : state) {
        HeartTimelineState timeline(view.records(), view.heartPlatform());
        benchmark::DoNotOptimize(timeline.ticks().size());
    }
}

// A repaint of the strip alone (hover, keys, theme): the marks are merged
// once per width, so this is the painting of at most two marks a column.
void paintTimeline(benchmark::State& state) {
    bench::NullNavigator navigator;
    HeartListView page(store(), "Android", navigator);
    page.resize(900, 640);
    page.grab();
    HeartTimelineStrip* strip = page.timeline();
    for (auto _ : state) benchmark::DoNotOptimize(strip->grab());
}

BENCHMARK(openStateAndModel)->Unit(benchmark::kMillisecond);
BENCHMARK(switchFilterStateAndModel)->Unit(benchmark::kMillisecond);
BENCHMARK(openPage)->Unit(benchmark::kMillisecond);
BENCHMARK(switchFilterOnPage)->Unit(benchmark::kMillisecond);
BENCHMARK(timelineState)->Unit(benchmark::kMillisecond);
BENCHMARK(paintTimeline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return pellomar::bench::runOffscreenBenchmarks(argc, argv);
}
