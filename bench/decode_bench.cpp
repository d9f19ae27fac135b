// In-memory decoding speed, beside simdjson's DOM parse of the same entries.
// The texts come from PELLOMAR_BENCH_ANDROID / PELLOMAR_BENCH_IOS (files made
// by pellomar-sample-gen); the user from PELLOMAR_BENCH_USER.

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdlib>
#include <string>

#include "entry_walk.h"
#include "logparse/manager/register_log_manager.h"
#include "logparse/manager/session_findings.h"
#include "utils/body_decode.h"

namespace {

using pellomar::LogPlatform;

// Reads a platform's file on the first call and keeps the text in a static, so the benchmarks
// share one buffer and no file reading falls into a timed loop. The reference can hold null, so
// test it before use.
const pellomar::SharedText& textFor(LogPlatform platform) {
    static pellomar::SharedText android, ios;
    auto& slot = platform == LogPlatform::Android ? android : ios;
    if (!slot) {
        const char* path =
            std::getenv(platform == LogPlatform::Android ? "PELLOMAR_BENCH_ANDROID" : "PELLOMAR_BENCH_IOS");
        // The slot stays null here, so the next call looks at the environment again.
        if (path == nullptr) return slot;
        slot = pellomar::decodeBody(pellomar::readFileBuffer(path));
    }
    return slot;
}

// The fallback applies only when the variable is unset; a variable set to nothing gives an empty
// user.
std::string benchUser() {
    const char* u = std::getenv("PELLOMAR_BENCH_USER");
    return u ? u : "20231234";
}

// Google Benchmark may enter a benchmark function several times while it settles the iteration
// count; the static initializer makes the registration run once for the whole process.
void loadConfiguration() {
    static bool loaded = [] {
        pellomar::RegisterLogManager::registerManager().registerAll();
        return true;
    }();
    (void)loaded;
}

void decode(benchmark::State& state, LogPlatform platform) {
    loadConfiguration();
    const auto& text = textFor(platform);
    if (!text) {
        // SkipWithError does not leave the function, so the return has to follow.
        state.SkipWithError("set PELLOMAR_BENCH_ANDROID / PELLOMAR_BENCH_IOS");
        return;
    }
    std::string user = benchUser();
    for (auto _ : state) {
        // The result is destroyed at the end of each pass, so the time covers releasing it as well
        // as decoding.
        auto result = pellomar::decodePlatform(platform, text, user);
        benchmark::DoNotOptimize(result.apps[0].records);
    }
    // The total over all passes: 10 iterations over 50,000,000 bytes report 500,000,000, from
    // which the library derives the rate. The size is that of the text after decodeBody.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

void simdjsonDom(benchmark::State& state, LogPlatform platform) {
    const auto& text = textFor(platform);
    if (!text) {
        state.SkipWithError("set PELLOMAR_BENCH_ANDROID / PELLOMAR_BENCH_IOS");
        return;
    }
    // One parser serves all entries and passes, so its buffers are reused instead of being
    // allocated for each entry.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        std::size_t ok = 0;
        // The walk over the lines is timed too, since decode also has to find its entries.
        pellomar::bench::forEachEntryText(platform, text->view(), [&](std::string_view entry) {
            simdjson::dom::element doc;
            // An entry is a view into the larger text, so true lets simdjson copy it where the
            // padding it needs is not available. The error code is zero on success, hence the
            // negation.
            if (!parser.parse(entry.data(), entry.size(), true).get(doc)) ++ok;
        });
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}

// The session list's first build: the heartbeat count of every session of the
// three apps, which also finds the class patterns and playback replies.
void sessionListFirstBuild(benchmark::State& state, LogPlatform platform) {
    const auto& text = textFor(platform);
    if (!text) {
        state.SkipWithError("set PELLOMAR_BENCH_ANDROID / PELLOMAR_BENCH_IOS");
        return;
    }
    loadConfiguration();
    static pellomar::LogParsePlanObserver holder;
    auto stores = holder.storesOf(platform);
    // Decoding happens before the loop, so only the counting is timed.
    pellomar::decodePlatformInto(platform, text, benchUser(), *stores[0], *stores[1], *stores[2]);
    const char* title = platform == LogPlatform::iOS ? "iOS" : "Android";
    for (auto _ : state) {
        int total = 0;
        for (auto* store : stores) {
            // These results of the previous pass are dropped so that every pass does the work of a
            // first build; planDic, the decoded input, stays.
            store->planHeartDic.clear();
            store->planLifeCycleDic.clear();
            store->metadataDic.clear();
            store->planPatternNameDic.clear();
            for (const auto& [planId, folders] : store->planDic)
                if (planId != pellomar::kOtherPlan) total += store->getHeartCount(planId, title);
        }
        benchmark::DoNotOptimize(total);
    }
}

// The session findings of every session of both platforms' days (the three
// apps of each), after the session list's first build, as the decode worker
// computes them: each session's timeline gathered and sorted, then the rules.
void sessionFindingsBothPlatforms(benchmark::State& state) {
    const auto& android = textFor(LogPlatform::Android);
    const auto& ios = textFor(LogPlatform::iOS);
    if (!android || !ios) {
        state.SkipWithError("set PELLOMAR_BENCH_ANDROID and PELLOMAR_BENCH_IOS");
        return;
    }
    loadConfiguration();
    static pellomar::LogParsePlanObserver holder;
    std::size_t sessions = 0;
    for (LogPlatform platform : pellomar::kLogPlatforms) {
        auto stores = holder.storesOf(platform);
        pellomar::decodePlatformInto(platform, platform == LogPlatform::iOS ? ios : android, benchUser(),
                                     *stores[0], *stores[1], *stores[2]);
        const char* title = platform == LogPlatform::iOS ? "iOS" : "Android";
        for (auto* store : stores)
            for (const auto& [planId, folders] : store->planDic)
                if (planId != pellomar::kOtherPlan) {
                    // The count is discarded: the call is made for the analysis it leaves in the
                    // store, outside the timed loop.
                    store->getHeartCount(planId, title);
                    ++sessions;
                }
    }
    for (auto _ : state) {
        std::size_t findings = 0;
        for (LogPlatform platform : pellomar::kLogPlatforms)
            for (auto* store : holder.storesOf(platform)) {
                // Only the findings are dropped, so the heartbeat analysis made above is not timed
                // again.
                store->planFindingsDic.clear();
                pellomar::computeAllFindings(*store, platform);
                for (const auto& [planId, list] : store->planFindingsDic) findings += list.size();
            }
        benchmark::DoNotOptimize(findings);
    }
    // Counted once during setup, so it does not grow with the iterations.
    state.counters["sessions"] = static_cast<double>(sessions);
}

// Each decoder is registered next to its simdjson reference on the same text, so their rates
// appear together in the output.
BENCHMARK_CAPTURE(decode, android, LogPlatform::Android)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(simdjsonDom, android, LogPlatform::Android)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(decode, ios, LogPlatform::iOS)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(simdjsonDom, ios, LogPlatform::iOS)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(sessionListFirstBuild, android, LogPlatform::Android)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK_CAPTURE(sessionListFirstBuild, ios, LogPlatform::iOS)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(sessionFindingsBothPlatforms)->Unit(benchmark::kMillisecond)->MinTime(1);

}  // namespace

// Defines main, so it must stay outside the unnamed namespace.
BENCHMARK_MAIN();
