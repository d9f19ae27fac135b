#pragma once

#include <QThreadPool>
#include <atomic>
#include <functional>
#include <utility>

namespace pellomar {

namespace detail {
inline std::atomic<unsigned> poolHandoff{0};
}  // namespace detail

// Starts `job` on `pool`. The job, with everything it captured, is made on
// this thread and run on a pooled one; the pool's queue orders the two, but
// inside Qt, where a thread-sanitizer build against the system's Qt does not
// see it (a thread that ran an earlier job takes the next one with no step
// of ours between). A release here and an acquire before the job runs, on an
// atomic of ours, state that order where the sanitizer sees it; elsewhere
// they cost one atomic add.
template <class Job>
void startPoolJob(QThreadPool& pool, Job&& job) {
    std::function<void()> run = [job = std::forward<Job>(job)]() mutable {
        (void)detail::poolHandoff.load(std::memory_order_acquire);
        job();
    };
    detail::poolHandoff.fetch_add(1, std::memory_order_release);
    pool.start(std::move(run));
}

}  // namespace pellomar
