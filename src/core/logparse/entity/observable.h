#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace pellomar {

// A plain observable object: listeners are called, in the order they were
// added, when the owner notifies. A listener may remove itself while called.
class Observable {
  public:
    using ListenerId = std::uint64_t;

    // A listener tied to its owner's lifetime: removed when the subscription
    // is destroyed or reset. The observable must outlive it.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(Observable& observable, std::function<void()> listener)
            : m_observable(&observable), m_id(observable.addListener(std::move(listener))) {}
        ~Subscription() { reset(); }
        Subscription(Subscription&& other) noexcept
            : m_observable(std::exchange(other.m_observable, nullptr)), m_id(std::exchange(other.m_id, 0)) {}
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                reset();
                m_observable = std::exchange(other.m_observable, nullptr);
                m_id = std::exchange(other.m_id, 0);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        void reset() {
            if (m_observable) m_observable->removeListener(m_id);
            m_observable = nullptr;
            m_id = 0;
        }
        bool active() const { return m_observable != nullptr; }

      private:
        Observable* m_observable = nullptr;
        ListenerId m_id = 0;
    };

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    ListenerId addListener(std::function<void()> listener) {
        m_listeners.emplace_back(++m_nextId, std::move(listener));
        return m_nextId;
    }
    // Adds a listener that is removed with the returned subscription.
    [[nodiscard]] Subscription subscribe(std::function<void()> listener) {
        return Subscription(*this, std::move(listener));
    }
    void removeListener(ListenerId id) {
        for (auto& l : m_listeners)
            if (l.first == id) l.second = nullptr;
        m_dirty = true;
    }
    void notifyListeners() {
        // Index loop: listeners added while notifying are not called this time.
        ++m_notifyDepth;
        const std::size_t n = m_listeners.size();
        for (std::size_t i = 0; i < n; ++i) {
            auto f = m_listeners[i].second;
            if (f) f();
        }
        // Removed listeners are dropped once no notification is running, so a
        // nested notification never shifts the entries an outer one walks.
        if (--m_notifyDepth == 0 && m_dirty) {
            std::erase_if(m_listeners, [](const auto& l) { return !l.second; });
            m_dirty = false;
        }
    }
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& l : m_listeners) n += l.second ? 1 : 0;
        return n;
    }

  private:
    std::vector<std::pair<ListenerId, std::function<void()>>> m_listeners;
    ListenerId m_nextId = 0;
    int m_notifyDepth = 0;
    bool m_dirty = false;
};

}  // namespace pellomar
