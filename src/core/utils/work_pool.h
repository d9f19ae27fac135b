#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace pellomar {

// A fixed set of worker threads that run batches of numbered tasks. The thread
// that hands in a batch works on it too and returns when every task of the
// batch is done, so a batch of N tasks uses up to (workers + 1) threads.
// Batches handed in from several threads share the workers: the oldest batch
// is served first.
class WorkPool {
  public:
    // `workers` threads besides the callers (0: run everything on the caller).
    explicit WorkPool(unsigned workers);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // Runs task(0) ... task(count - 1) and waits for all of them. When tasks
    // throw, every task still runs and the first exception is rethrown here.
    void run(std::size_t count, const std::function<void(std::size_t)>& task);

    unsigned workers() const { return static_cast<unsigned>(m_threads.size()); }

    // One worker fewer than the machine has cores (the caller is the last one).
    static WorkPool& shared();
    // The number of cores the machine reports (at least 1).
    static unsigned cores();

  private:
    struct Batch;
    void workerLoop();
    static void work(Batch& batch);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Batch>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace pellomar
