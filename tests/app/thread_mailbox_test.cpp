// Calls handed from worker threads to the mailbox's thread: where they run,
// in which order, where they are destroyed, and what happens to them when the
// mailbox goes first.

#include "app/utils/thread_mailbox.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace pellomar;

namespace {

// Shared by every copy of a call's captures; records the thread the last copy
// goes on.
struct DestroyProbe {
    // The slot is shared with the test, which can therefore still read the recorded thread after
    // the probe itself is gone.
    explicit DestroyProbe(std::shared_ptr<std::atomic<QThread*>> out) : destroyedOn(std::move(out)) {}
    // A copied probe would also write in its destructor, and the slot could then name the thread
    // of a passing temporary. Copies of a call share one probe through the shared_ptr instead.
    DestroyProbe(const DestroyProbe&) = delete;
    ~DestroyProbe() { destroyedOn->store(QThread::currentThread()); }
    std::shared_ptr<std::atomic<QThread*>> destroyedOn;
};

// Points the caller's variable at a fresh slot; null there means the probe still lives. The caller
// has to move the returned pointer into the call, because a reference left in the test would keep
// the probe alive.
std::shared_ptr<DestroyProbe> makeProbe(std::shared_ptr<std::atomic<QThread*>>& destroyedOn) {
    destroyedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    return std::make_shared<DestroyProbe>(destroyedOn);
}

}  // namespace

class ThreadMailboxTest : public QObject {
    Q_OBJECT

  private slots:
    // Order is checked per worker only; how the two workers' calls interleave is left open.
    void callsFromWorkersRunOnTheMailboxThreadInOrder() {
        ThreadMailbox mailbox;
        struct Ran {
            int worker;
            int index;
            QThread* thread;
        };
        std::vector<Ran> ran;  // touched on this thread only
        constexpr int kCalls = 200;
        std::vector<std::thread> workers;
        for (int w = 0; w < 2; ++w)
            workers.emplace_back([&mailbox, &ran, w] {
                for (int i = 0; i < kCalls; ++i)
                    mailbox.post([&ran, w, i] { ran.push_back({w, i, QThread::currentThread()}); });
            });
        // Joining before the event loop turns means all 400 posts are done and still waiting, so
        // an empty vector shows that post() itself runs nothing.
        for (auto& t : workers) t.join();
        // Nothing runs before this thread's event loop takes the calls.
        QVERIFY(ran.empty());
        QTRY_COMPARE(ran.size(), std::size_t{2 * kCalls});
        // The index expected next from each worker. For calls (0,0), (1,0), (0,1) the counters go
        // from 0,0 to 1,0, then 1,1, then 2,1; a lost, repeated or swapped call breaks the match.
        int next[2] = {0, 0};
        for (const Ran& r : ran) {
            QCOMPARE(r.thread, QThread::currentThread());
            QCOMPARE(r.index, next[r.worker]++);
        }
    }

    void aCallIsDestroyedOnTheMailboxThread() {
        ThreadMailbox mailbox;
        std::shared_ptr<std::atomic<QThread*>> destroyedOn;
        auto probe = makeProbe(destroyedOn);
        bool ran = false;
        // After the move the test holds no reference, so the probe dies together with the call's
        // captures.
        std::thread worker([&] { mailbox.post([&ran, p = std::move(probe)] { ran = true; }); });
        worker.join();
        QTRY_VERIFY(ran);
        // An untouched slot is still null and fails here too, so the call must be gone by the time
        // the wait ends, not merely have run.
        QCOMPARE(destroyedOn->load(), QThread::currentThread());
    }

    void callsWaitingWhenTheMailboxGoesAreDroppedThere() {
        auto mailbox = std::make_unique<ThreadMailbox>();
        const ThreadMailbox::Sender sender = mailbox->sender();
        bool ran = false;
        std::shared_ptr<std::atomic<QThread*>> destroyedOn;
        auto probe = makeProbe(destroyedOn);
        std::thread worker([&] { sender.post([&ran, p = std::move(probe)] { ran = true; }); });
        worker.join();
        // The worker is joined and no event loop has turned, so the call is still waiting when its
        // mailbox is destroyed.
        mailbox.reset();
        QCOMPARE(destroyedOn->load(), QThread::currentThread());
        // Gives an event left behind by the mailbox the chance to run the call wrongly.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void postsAfterTheMailboxIsGoneAreDroppedOnTheSpot() {
        auto mailbox = std::make_unique<ThreadMailbox>();
        const ThreadMailbox::Sender sender = mailbox->sender();
        mailbox.reset();
        bool ran = false;
        std::shared_ptr<std::atomic<QThread*>> destroyedOn;
        auto probe = makeProbe(destroyedOn);
        // Written on the worker and read after join(), which orders the two accesses. The pointer
        // is compared, never dereferenced, as the thread has ended by then.
        QThread* workerThread = nullptr;
        std::thread worker([&] {
            workerThread = QThread::currentThread();
            sender.post([&ran, p = std::move(probe)] { ran = true; });
        });
        worker.join();
        QCOMPARE(destroyedOn->load(), workerThread);
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void aCallThatEndsTheOwnerDropsTheRest() {
        auto* owner = new QObject;
        auto* mailbox = new ThreadMailbox(owner);
        int ran = 0;
        // The first call deletes the owner, and the mailbox with it, while the mailbox is still
        // delivering that call.
        mailbox->post([&ran, owner] {
            ++ran;
            delete owner;
        });
        mailbox->post([&ran] { ++ran; });
        // Turns null when the mailbox is destroyed, so the wait never touches the raw pointer
        // after the deletion.
        QPointer<ThreadMailbox> watch(mailbox);
        QTRY_VERIFY(watch.isNull());
        QCoreApplication::processEvents();
        QCOMPARE(ran, 1);
    }
};

QTEST_GUILESS_MAIN(ThreadMailboxTest)
#include "thread_mailbox_test.moc"
