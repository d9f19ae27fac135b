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

    Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    ListenerId addListener(std::function<void()> listener) {
        m_listeners.emplace_back(++m_nextId, std::move(listener));
        return m_nextId;
    }
    void removeListener(ListenerId id) {
        for (auto& l : m_listeners)
            if (l.first == id) l.second = nullptr;
        m_dirty = true;
    }
    void notifyListeners() {
        // Index loop: listeners added while notifying are not called this time.
        const std::size_t n = m_listeners.size();
        for (std::size_t i = 0; i < n; ++i) {
            auto f = m_listeners[i].second;
            if (f) f();
        }
        if (m_dirty) {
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
    bool m_dirty = false;
};

}  // namespace pellomar
