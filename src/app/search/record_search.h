#pragma once

// Runs a line search off the UI thread: one search at a time, a newer one
// stops the older (stop flag) and only the newest result is delivered
// (generation), on the thread that owns this object.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/search/line_search.h"
#include "app/search/line_snapshot.h"
#include "app/utils/thread_mailbox.h"

namespace pellomar {

class RecordSearch : public QObject {
    Q_OBJECT

  public:
    using Done = std::function<void(std::vector<int> matches)>;

    // Lists shorter than this are searched at once, on the calling thread.
    static constexpr std::size_t kDefaultWorkerThreshold = 20'000;

    explicit RecordSearch(QObject* parent = nullptr);
    ~RecordSearch() override;

    void setWorkerThreshold(std::size_t lines) { m_workerThreshold = lines; }
    // Searches `lines` for `text`; `done` gets the matching line indices,
    // unless a newer start or stop() came first.
    void start(LineSnapshotPtr lines, const QString& text, Done done);
    // The same under the matcher's options.
    void start(LineSnapshotPtr lines, LineMatcher matcher, Done done);
    // Stops the running search; its result is dropped.
    void stop();
    bool isRunning() const { return m_running; }
    std::uint64_t generation() const { return m_generation; }

  signals:
    void runningChanged(bool running);

  private:
    struct Job;
    void setRunning(bool running);

    std::shared_ptr<RecordSearch*> m_self;
    // Results on their way back from the worker.
    ThreadMailbox m_mailbox{this};
    std::shared_ptr<std::atomic<bool>> m_stop;
    std::uint64_t m_generation = 0;
    std::size_t m_workerThreshold = kDefaultWorkerThreshold;
    bool m_running = false;
};

}  // namespace pellomar
