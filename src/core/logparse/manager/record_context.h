#pragma once

// What the category parsers need to turn a decoded entry into a record: where
// to keep texts that cannot be taken from the log text as they stand, and the
// JSON storage for request parameters.

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "logparse/entity/log_item_entity.h"
#include "utils/fast_json.h"
#include "utils/text_buffer.h"

namespace pellomar {

// An entry that a parser or decoder cannot use; the decoder drops it.
class EntryFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Boost.JSON memory taken from the decode's arena; freed with it.
class ArenaJsonResource : public boost::container::pmr::memory_resource {
  public:
    explicit ArenaJsonResource(Arena& arena) : m_arena(arena) {}

  private:
    void* do_allocate(std::size_t bytes, std::size_t align) override {
        return m_arena.allocate(bytes, align);
    }
    void do_deallocate(void*, std::size_t, std::size_t) override {}
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
    Arena& m_arena;
};

// The memory of one part of a decode: an arena, and JSON storage on it.
struct DecodeMemory {
    DecodeMemory() : jsonResource(arena) {}
    Arena arena;
    ArenaJsonResource jsonResource;
};

// Everything the records of one decode point into: the text, and one memory
// per part of the text decoded on its own (one, unless the decode was split).
struct DecodeStorage {
    explicit DecodeStorage(SharedText t) : text(std::move(t)) { memory.emplace_back(); }
    SharedText text;
    std::deque<DecodeMemory> memory;  // stable addresses
};

class RecordContext {
  public:
    explicit RecordContext(DecodeMemory& memory) : m_memory(memory) {}
    explicit RecordContext(DecodeStorage& storage) : m_memory(storage.memory.front()) {}

    // Set per entry: whether string spans of the current entry lie in the
    // shared log text (and so may be kept without a copy).
    void setStableSource(bool stable) { m_stable = stable; }
    bool stable() const { return m_stable; }

    // The text of a string value, kept for the record's lifetime.
    std::string_view keep(fastjson::Value v);
    std::string_view copy(std::string_view text) { return m_memory.arena.copy(text); }
    Arena& arena() { return m_memory.arena; }
    // Text of a value where the lenient readers want one: texts as they are,
    // numbers and booleans in their text form, anything else "".
    std::string_view lenientText(fastjson::Value v);
    // An attachment value as text: a text, or the display text of an object;
    // anything else gives "".
    std::string_view attachmentText(fastjson::Value v);
    // The same attachment, kept in the record: a text that needs decoding, or
    // an object, is kept as its span of the shared text (when the entry lies
    // there) and made when asked.
    void keepAttachment(fastjson::Value v, LogItemFields& item);
    // Request parameters given as an object value (`object`), or as a text
    // value (`text`) whose decoded text `decoded` parsed as the object
    // `object`. Kept as their source: a span of the shared text where the
    // entry lies there, else a copy in the arena.
    ParamsRef keepParams(fastjson::Value object);
    ParamsRef keepParams(fastjson::Value text, std::string_view decoded, fastjson::Value object);
    // A JSON object kept for the record's lifetime.
    const json::object* keepObject(fastjson::Value object);
    const json::object* keepObject(json::value&& parsed);

    json::storage_ptr jsonStorage() { return json::storage_ptr(&m_memory.jsonResource); }
    std::string& scratch() { return m_scratch; }

    // The record's shared fields, kept once in the arena per distinct set.
    const RecordTags* tags(const LogItemFields& fields);
    // A record kept in the arena, pointing to its shared fields.
    const LogItemEntity* keepRecord(const LogItemFields& fields);

  private:
    struct TagsHash {
        std::size_t operator()(const RecordTags* t) const;
    };
    struct TagsEqual {
        bool operator()(const RecordTags* a, const RecordTags* b) const { return *a == *b; }
    };
    DecodeMemory& m_memory;
    std::unordered_set<const RecordTags*, TagsHash, TagsEqual> m_tags;
    const RecordTags* m_lastTags = nullptr;
    bool m_stable = true;
    std::string m_scratch;
};

}  // namespace pellomar
