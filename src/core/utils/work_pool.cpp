/*
 * Spreads the numbered tasks of a batch over the worker threads and the calling thread. The caller
 * queues a shared batch, wakes the workers and then takes tasks itself; whoever is free claims the
 * next number from the batch's atomic counter. One mutex guards the queue and the stop flag, while
 * each batch has its own for its finished count and first error. The caller sleeps until the count
 * is complete, then rethrows that error.
 */
#include "utils/work_pool.h"

#include <atomic>
#include <exception>

namespace pellomar {

// Shared ownership matters: a worker may still read the counter after run() has returned. The task
// pointer is followed just for numbers below count, and run() waits for those, so the caller's
// function outlives its use.
struct WorkPool::Batch {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;  // under mutex
    std::exception_ptr error;
};

WorkPool::WorkPool(unsigned workers) {
    m_threads.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) m_threads.emplace_back([this] { workerLoop(); });
}

WorkPool::~WorkPool() {
    {
        // Set under the lock, or a worker that has just tested the flag and is about to sleep
        // would miss the wake-up.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
}

unsigned WorkPool::cores() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}

WorkPool& WorkPool::shared() {
    // On a single core this makes no workers, and run() does everything on the caller.
    static WorkPool pool(cores() - 1);
    return pool;
}

// Takes tasks of the batch until none is left; records each finished one.
void WorkPool::work(Batch& batch) {
    while (true) {
        // Each number goes to one thread. With count 3 and two threads, 0, 1 and 2 run, while 3
        // and 4 just end the two loops.
        const std::size_t i = batch.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= batch.count) return;
        std::exception_ptr error;
        try {
            (*batch.task)(i);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(batch.mutex);
        if (error && !batch.error) batch.error = error;
        if (++batch.done == batch.count) batch.finished.notify_all();
    }
}

void WorkPool::run(std::size_t count, const std::function<void(std::size_t)>& task) {
    if (count == 0) return;
    auto batch = std::make_shared<Batch>();
    batch->task = &task;
    batch->count = count;
    // A single task gains nothing from waking workers.
    if (count > 1 && !m_threads.empty()) {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(batch);
        }
        m_wake.notify_all();
    }
    work(*batch);
    std::unique_lock lock(batch->mutex);
    batch->finished.wait(lock, [&] { return batch->done == batch->count; });
    if (batch->error) std::rethrow_exception(batch->error);
}

void WorkPool::workerLoop() {
    while (true) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            batch = m_queue.front();
            // A batch whose tasks are all taken leaves the queue; its caller
            // waits for the ones still running.
            if (batch->next.load(std::memory_order_relaxed) >= batch->count) {
                m_queue.pop_front();
                continue;
            }
        }
        work(*batch);
    }
}

}  // namespace pellomar
