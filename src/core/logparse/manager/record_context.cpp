#include "logparse/manager/record_context.h"

#include <new>

namespace pellomar {

std::string_view RecordContext::keep(fastjson::Value v) {
    if (!v.escaped()) return m_stable ? v.raw() : m_memory.arena.copy(v.raw());
    std::string_view raw = v.raw();
    char* out = m_memory.arena.allocateChars(raw.size());
    return {out, fastjson::unescape(raw, out)};
}

std::string_view RecordContext::lenientText(fastjson::Value v) {
    if (v.isString()) return keep(v);  // as it stands, without a copy where possible
    m_scratch.clear();
    fastjson::appendLenientText(m_scratch, v);
    return copy(m_scratch);
}

std::string_view RecordContext::attachmentText(fastjson::Value v) {
    if (v.isString()) return keep(v);
    if (v.isObject()) {
        m_scratch.clear();
        fastjson::appendDisplayText(m_scratch, v);
        return copy(m_scratch);
    }
    return {};
}

const json::object* RecordContext::keepObject(fastjson::Value object) {
    return keepObject(fastjson::toBoost(object, jsonStorage()));
}

const json::object* RecordContext::keepObject(json::value&& parsed) {
    // Never destroyed: its memory is the arena's and goes with it.
    void* place = m_memory.arena.allocate(sizeof(json::value), alignof(json::value));
    auto* kept = new (place) json::value(std::move(parsed), jsonStorage());
    return &kept->get_object();
}

}  // namespace pellomar
