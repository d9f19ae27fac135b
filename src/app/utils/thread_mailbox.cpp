#include "app/utils/thread_mailbox.h"

#include <QMetaObject>
#include <QPointer>

namespace pellomar {

struct ThreadMailbox::Sender::Queue {
    std::mutex mutex;
    ThreadMailbox* receiver = nullptr;  // null once the mailbox is gone
    std::vector<std::function<void()>> calls;
};

ThreadMailbox::ThreadMailbox(QObject* parent) : QObject(parent) {
    m_sender.m_queue = std::make_shared<Sender::Queue>();
    m_sender.m_queue->receiver = this;
}

ThreadMailbox::~ThreadMailbox() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_sender.m_queue->mutex);
        m_sender.m_queue->receiver = nullptr;
        dropped.swap(m_sender.m_queue->calls);
    }
}

void ThreadMailbox::Sender::post(std::function<void()> call) const {
    std::unique_lock lock(m_queue->mutex);
    if (m_queue->receiver == nullptr) {
        lock.unlock();
        return;  // `call` is dropped here
    }
    const bool wasEmpty = m_queue->calls.empty();
    m_queue->calls.push_back(std::move(call));
    // Posted under the lock: the receiver cannot be destroyed meanwhile. One
    // queued delivery takes every call waiting.
    if (wasEmpty) QMetaObject::invokeMethod(m_queue->receiver, "deliver", Qt::QueuedConnection);
}

void ThreadMailbox::deliver() {
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(m_sender.m_queue->mutex);
        calls.swap(m_sender.m_queue->calls);
    }
    // A call may end the mailbox's owner; what is left then is dropped.
    const QPointer<ThreadMailbox> alive(this);
    for (auto& call : calls) {
        if (!alive) break;
        call();
    }
}

}  // namespace pellomar
