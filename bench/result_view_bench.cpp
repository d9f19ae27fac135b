// A client-app panel showing a busy day: 500 sessions in the iOS store, with
// the shared network list ("other" → "HTTP请求") holding every session's
// heartbeats, its metadata and class-entry replies, and unrelated requests.
// Measures what the engineer waits for after the store's notification: the
// panel decides, getHeartCount runs for all 500 sessions, the first cards
// are made and the page is painted. A second case finishes every card, batch
// by batch, as the event loop does after the first paint.
//
// The argument is the number of unrelated requests in the network list; the
// list's whole size is reported as the counter "httpList".

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <string>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "offscreen_bench.h"
#include "owned_record.h"
#include "ui/navigation/navigator.h"
#include "ui/panels/desk_plan_info_panel.h"

namespace {

using namespace pellomar;

constexpr int kSessions = 500;
constexpr int kHeartsPerSession = 40;
constexpr std::int64_t kT0 = 1710500400000;

class IdleRepository : public UserLogParseRepository {
  public:
    void getLogData(LogParsePlanObserver&, const std::string&, const std::string&) override {}
};

std::string planId(int s) {
    return std::to_string(900001 + s);
}

LogItemPtr networkRecord(std::string url, json::object params, std::string response, std::int64_t clits) {
    return bench::ownedRecord({.eventId = "debug_http_response_log_v1",
                               .logtype = "pmSuccess",
                               .url = std::move(url),
                               .response = std::move(response),
                               .params = std::move(params),
                               .clits = clits});
}

std::string enterReply(int s) {
    return R"({"code":0,"data":{"planInfo":{"pattern":1,"name":"第)" + std::to_string(s) +
           R"(讲","subjectName":"数学","startTime":"2024-03-15 19:00:00","endTime":"2024-03-15 20:30:00"},)"
           R"("teacherInfo":{"name":"王老师"},"counselorInfo":{"name":"李老师"}}})";
}

// Fills the store as a decode of that day leaves it.
void fillDay(PlanDicObserver& store, int unrelated) {
    store.clearAllData();
    store.parseStarted = true;
    store.userId = "20231234";
    LogItemArr http;
    std::int64_t t = kT0;
    for (int s = 0; s < kSessions; ++s) {
        const std::string id = planId(s);
        FolderDic& session = store.planDic[id];
        for (int i = 0; i < 6; ++i)
            session["IRC"].push_back(
                bench::ownedRecord({.eventId = "irc_message",
                                    .attachment = "{\"cmd\":\"chat\",\"seq\":" + std::to_string(i) + "}",
                                    .clits = t + i}));
        session["直播控制器生命周期"].push_back(bench::ownedRecord(
            {.eventId = "DVLiveBaseRoomControllerInit", .attachment = "直播间控制器创建", .clits = t}));
        const std::int64_t number = std::stoll(id);
        http.push_back(networkRecord("https://api.example/v1/student/classroom/plan/enter",
                                     json::object{{"planId", number}}, enterReply(s), t));
        http.push_back(networkRecord("https://api.example/v1/student/playback/metadata/get",
                                     json::object{{"planId", number}}, R"({"code":0,"data":{"list":[]}})",
                                     t));
        for (int h = 0; h < kHeartsPerSession; ++h)
            http.push_back(networkRecord("https://api.example/v1/student/duration/push",
                                         json::object{{"planId", id}, {"duration", 30 * h}}, R"({"code":0})",
                                         t + 30'000LL * h));
        t += 3'600'000;
    }
    // Unrelated requests spread evenly through the day.
    const std::size_t related = http.size();
    const std::size_t total = related + static_cast<std::size_t>(unrelated);
    LogItemArr mixed;
    mixed.reserve(total);
    for (std::size_t k = 0, h = 0, u = 0; k < total; ++k) {
        if (h < related && h * total <= k * related) {
            mixed.push_back(http[h++]);
        } else {
            mixed.push_back(networkRecord("https://api.example/v1/student/homework/list",
                                          json::object{{"page", static_cast<int>(u % 9)}},
                                          R"({"code":0,"data":[]})", kT0 + static_cast<std::int64_t>(u)));
            ++u;
        }
    }
    store.planDic["other"]["HTTP请求"] = std::move(mixed);
    store.tipStatus = TipStatus::results;
}

// What the store holds after the analyses ran: dropped, as a new decode does.
void forgetAnalyses(PlanDicObserver& store) {
    store.planHeartDic.clear();
    store.planLifeCycleDic.clear();
    store.planPatternNameDic.clear();
    store.metadataDic.clear();
    store.rtcPlanIdArr.clear();
    store.markContentChanged();
}

struct Fixture {
    LogParsePlanObserver holder;
    IdleRepository repository;
    UserInputBloc bloc{holder, repository};
    bench::NullNavigator navigator;
    DeskPlanInfoPanel panel{bloc, navigator, PlanListServices{}, ClientApp::DV};

    explicit Fixture(int unrelated) {
        panel.resize(1100, 760);
        panel.show();  // laid out and painted as in the window
        bloc.add(InputParsePressEvent{"20231234", "20240315"});
        fillDay(holder.planDicObserverIOS, unrelated);
    }
    PlanDicObserver& store() { return holder.planDicObserverIOS; }
};

void panelShowsDay(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        forgetAnalyses(f.store());
        state.ResumeTiming();
        f.store().notifyListeners();
        benchmark::DoNotOptimize(f.panel.grab());
    }
    if (f.panel.lists().empty() || f.panel.lists().front()->cards().empty())
        state.SkipWithError("the panel shows no session card");
    state.counters["httpList"] = static_cast<double>(f.store().httpStringArr().size());
    state.counters["sessions"] = kSessions;
}

// After the first paint: the remaining cards, made batch by batch through
// the event loop. "perBatch" is the mean time of one batch (the longest the
// window waits on this list).
void panelFinishesCards(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int batches = 0;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        forgetAnalyses(f.store());
        f.store().notifyListeners();
        f.panel.grab();
        PlanListView* list = f.panel.lists().front();
        state.ResumeTiming();
        while (list->pendingCards() > 0) {
            QElapsedTimer t;
            t.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, t.nsecsElapsed() / 1e9);
            ++batches;
        }
        benchmark::DoNotOptimize(f.panel.grab());
    }
    state.counters["perBatch"] = benchmark::Counter(
        static_cast<double>(batches), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["longestBatch"] = longest;
    state.counters["batches"] = batches;
}

BENCHMARK(panelShowsDay)->Arg(0)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(panelFinishesCards)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return pellomar::bench::runOffscreenBenchmarks(argc, argv);
}
