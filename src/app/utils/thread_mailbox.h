#pragma once

// Hands calls from worker threads to the thread a mailbox lives in (the UI
// thread). A call waits in a queue guarded by a mutex; the mailbox's thread
// takes it out in a queued call of its own that carries nothing, runs it and
// destroys it there. So what a worker hands over (a decode result, a list of
// matches, a callback) changes threads only under that lock, which the thread
// checker (ThreadSanitizer) sees.
//
// Posting a lambda straight through QMetaObject::invokeMethod hands its
// captures over through Qt's posted-event queue instead, synchronised inside
// Qt, where an uninstrumented Qt hides it from the checker; and Qt destroys
// the lambda on the posting thread when the receiver has already run it.

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pellomar {

class ThreadMailbox : public QObject {
    Q_OBJECT
  public:
    explicit ThreadMailbox(QObject* parent = nullptr);
    // Calls still waiting are dropped (destroyed here); later posts through a
    // Sender are dropped too.
    ~ThreadMailbox() override;

    // What a worker keeps: posting through it is safe from any thread, also
    // after the mailbox is gone (the call is then dropped on the spot).
    class Sender {
      public:
        void post(std::function<void()> call) const;

      private:
        friend class ThreadMailbox;
        struct Queue;
        std::shared_ptr<Queue> m_queue;
    };
    Sender sender() const { return m_sender; }
    // From any thread while the mailbox is known to exist.
    void post(std::function<void()> call) const { m_sender.post(std::move(call)); }

  private:
    Q_INVOKABLE void deliver();

    Sender m_sender;
};

}  // namespace pellomar
