/*
 * Matches short lists on the calling thread and longer ones in a pool job, which posts its result
 * back through the mailbox. A stop flag shared with the job ends its work early, while the
 * generation number, raised by both start and stop, lets a result that arrives late be recognised
 * and dropped.
 */
#include "app/search/record_search.h"

#include <QThread>
#include <QThreadPool>

#include "app/utils/pool_job.h"

namespace pellomar {

RecordSearch::RecordSearch(QObject* parent)
    : QObject(parent), m_self(std::make_shared<RecordSearch*>(this)) {}

RecordSearch::~RecordSearch() {
    if (m_stop) m_stop->store(true);
    // A result still on its way finds nobody.
    *m_self = nullptr;
}

void RecordSearch::setRunning(bool running) {
    if (running == m_running) return;
    // The field changes before the signal goes out, so a slot that asks isRunning() gets the new
    // value.
    m_running = running;
    emit runningChanged(running);
}

void RecordSearch::start(LineSnapshotPtr lines, const QString& text, Done done) {
    start(std::move(lines), LineMatcher(text), std::move(done));
}

void RecordSearch::start(LineSnapshotPtr lines, LineMatcher matcher, Done done) {
    stop();
    const std::uint64_t generation = ++m_generation;
    // On this path done runs before start returns and no running state is announced; a null
    // snapshot also lands here and reports no matches.
    if (!lines || lines->size() < m_workerThreshold) {
        std::vector<int> matches = lines ? findMatchingLines(*lines, matcher) : std::vector<int>{};
        if (done) done(std::move(matches));
        return;
    }
    auto stopFlag = std::make_shared<std::atomic<bool>>(false);
    m_stop = stopFlag;
    setRunning(true);
    std::weak_ptr<RecordSearch*> self = m_self;
    // One core stays with the window.
    const int threads = std::max(1, QThread::idealThreadCount() - 1);
    startPoolJob(*QThreadPool::globalInstance(), [self, sender = m_mailbox.sender(), lines = std::move(lines),
                                                  matcher = std::move(matcher), stopFlag, generation, threads,
                                                  done = std::move(done)]() mutable {
        std::vector<int> matches = findMatchingLines(*lines, matcher, stopFlag.get(), threads);
        if (stopFlag->load()) return;
        sender.post([self, generation, matches = std::move(matches), done = std::move(done)]() mutable {
            auto owner = self.lock();
            if (!owner || *owner == nullptr) return;
            RecordSearch* search = *owner;
            // A stop can come after the worker's last look at its flag, with the result already
            // posted. Two starts in a row give generations 2 and 4, so the first result fails this
            // test.
            if (search->m_generation != generation) return;
            // The state is cleared before done runs, so done may itself start the next search.
            search->m_stop.reset();
            search->setRunning(false);
            if (done) done(std::move(matches));
        });
    });
}

void RecordSearch::stop() {
    ++m_generation;
    if (m_stop) {
        m_stop->store(true);
        m_stop.reset();
    }
    setRunning(false);
}

}  // namespace pellomar
