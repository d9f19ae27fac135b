/*
 * Pairs a deque of entries with a hash index from key text to deque position, so lookup is by hash
 * while iteration walks the deque. There is no erase, which keeps each stored position right until
 * clear().
 */
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace pellomar {

// With is_transparent on both the hash and the equality, find can take a string_view without
// building a std::string first.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct StringEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, StringEqual>;

// A map from text that iterates in insertion order. Values keep their address
// while the map grows (a deque holds them), so a decoder may keep pointers.
template <class V>
class OrderedMap {
  public:
    using Entry = std::pair<std::string, V>;

    V* find(std::string_view key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    const V* find(std::string_view key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    bool contains(std::string_view key) const { return m_index.find(key) != m_index.end(); }

    // A new key gets a default value. The position is taken after the append, so the third new key
    // is indexed as 2. The index holds its own copy of the key text.
    V& operator[](std::string_view key) {
        auto it = m_index.find(key);
        if (it != m_index.end()) return m_entries[it->second].second;
        m_entries.emplace_back(std::string(key), V{});
        m_index.emplace(m_entries.back().first, m_entries.size() - 1);
        return m_entries.back().second;
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    // Both containers must be emptied together, or an old position would point past the deque's
    // end. Pointers from find end here.
    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    auto begin() { return m_entries.begin(); }
    auto end() { return m_entries.end(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

  private:
    std::deque<Entry> m_entries;
    StringMap<std::size_t> m_index;
};

}  // namespace pellomar
