/*
 * Checks the batch contract of WorkPool: run hands out the indices 0 to count - 1 once each, lets
 * the calling thread work as well, and returns when the batch is done, rethrowing a task's error
 * to the caller. The tests read their counters right after run without further waiting, so they
 * rely on run not returning early.
 */
#include "utils/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pellomar {
namespace {

TEST(WorkPool, RunsEveryTaskExactlyOnceForAnyNumberOfWorkers) {
    // With 0 workers the calling thread has to do the whole batch itself.
    for (unsigned workers : {0u, 1u, 3u}) {
        WorkPool pool(workers);
        for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{257}}) {
            std::vector<std::atomic<int>> runs(count);
            pool.run(count, [&](std::size_t i) { runs[i].fetch_add(1); });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(runs[i].load(), 1) << "workers " << workers << ", task " << i << " of " << count;
        }
    }
}

TEST(WorkPool, WorkersTakePartAndTheCallerToo) {
    WorkPool pool(2);
    std::mutex m;
    std::set<std::thread::id> seen;
    std::atomic<int> waiting{0};
    // Each task waits until three run at once, so all three threads must take one.
    pool.run(3, [&](std::size_t) {
        {
            std::lock_guard lock(m);
            seen.insert(std::this_thread::get_id());
        }
        // With fewer than three threads taking part this wait never ends, so the failure shows as
        // a hang, not as a failed check.
        waiting.fetch_add(1);
        while (waiting.load() < 3) std::this_thread::yield();
    });
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u);
}

TEST(WorkPool, BatchesFromSeveralThreadsShareTheWorkers) {
    WorkPool pool(2);
    std::atomic<long> total{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                pool.run(17, [&](std::size_t i) { total.fetch_add(static_cast<long>(i) + 1); });
        });
    for (auto& t : callers) t.join();
    // One batch adds 1 + 2 + ... + 17 = 153, so 4 threads with 50 batches each reach 30600.
    EXPECT_EQ(total.load(), 4L * 50 * (17 * 18 / 2));
}

TEST(WorkPool, AFailingTaskDoesNotStopTheOthersAndItsErrorReachesTheCaller) {
    WorkPool pool(1);
    std::atomic<int> ran{0};
    try {
        pool.run(20, [&](std::size_t i) {
            ran.fetch_add(1);
            if (i == 3 || i == 11) throw std::runtime_error("task " + std::to_string(i));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The worker and the caller run tasks side by side, so either error may be the one that
        // arrives.
        EXPECT_TRUE(std::string(e.what()) == "task 3" || std::string(e.what()) == "task 11") << e.what();
    }
    EXPECT_EQ(ran.load(), 20);
    // The pool still works afterwards.
    std::atomic<int> again{0};
    pool.run(5, [&](std::size_t) { again.fetch_add(1); });
    EXPECT_EQ(again.load(), 5);
}

}  // namespace
}  // namespace pellomar
