/*
 * Gives the texts, JSON values and records of a decode a lasting place, either as views of the log
 * text or in the decode's arena. Whether a view will do depends on m_stable, so that flag has to
 * match the current entry before its values are kept. A parser first keeps the values it puts into
 * LogItemFields, then keepRecord builds the record and links it to a shared set of tags. What is
 * returned here stays valid as long as the arena and, for views, the log text.
 */
#include "logparse/manager/record_context.h"

#include <cstring>
#include <new>

namespace pellomar {

std::string_view RecordContext::keep(fastjson::Value v) {
    if (!v.escaped()) return m_stable ? v.raw() : m_memory.arena.copy(v.raw());
    std::string_view raw = v.raw();
    char* out = m_memory.arena.allocateChars(raw.size());
    return {out, fastjson::unescape(raw, out)};
}

namespace {

// A quick mix of a text's length and its first and last bytes: enough to
// tell a day's few distinct values apart; equal hashes are compared in full.
std::uint64_t quickHash(std::string_view s, std::uint64_t h) {
    std::uint64_t head = 0, tail = 0;
    const std::size_t n = s.size();
    if (n == 0) return (h ^ 0x9e3779b97f4a7c15ULL) * 0xff51afd7ed558ccdULL;  // an empty view may have no data
    std::memcpy(&head, s.data(), n < 8 ? n : 8);
    // The tail covers the bytes after the first eight, at most eight of them. For 12 bytes it
    // takes the last 4, and for 20 bytes the last 8, leaving bytes 8 to 11 out of the hash.
    if (n > 8) std::memcpy(&tail, s.data() + n - (n < 16 ? n - 8 : 8), n < 16 ? n - 8 : 8);
    h ^= n + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h = (h ^ head) * 0xff51afd7ed558ccdULL;
    h = (h ^ tail) * 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 29);
}

}  // namespace

// Hashes the contents behind the pointer. Each result feeds the next, so the same text in another
// field changes the hash. TagsEqual compares contents as well, which lets a temporary find its
// stored twin.
std::size_t RecordContext::TagsHash::operator()(const RecordTags* t) const {
    std::uint64_t h = 0;
    for (std::string_view s :
         {t->label, t->eventId, t->deviceMode, t->sessionId, t->folderName, t->deviceType, t->logtype})
        h = quickHash(s, h);
    return static_cast<std::size_t>(h);
}

const RecordTags* RecordContext::tags(const LogItemFields& fields) {
    const RecordTags wanted = tagsOf(fields);
    // Neighbouring records often share every tag.
    if (m_lastTags != nullptr && *m_lastTags == wanted) return m_lastTags;
    if (auto it = m_tags.find(&wanted); it != m_tags.end()) return m_lastTags = *it;
    // The set stores pointers, so the local wanted may serve for the lookup but must be copied
    // into the arena before it is inserted.
    auto* kept = new (m_memory.arena.allocate(sizeof(RecordTags), alignof(RecordTags))) RecordTags(wanted);
    m_tags.insert(kept);
    return m_lastTags = kept;
}

const LogItemEntity* RecordContext::keepRecord(const LogItemFields& fields) {
    const RecordTags* shared = tags(fields);
    // Stays null for records that need no extras, which saves their memory.
    const RecordExtras* extras = nullptr;
    if (needsExtras(fields))
        extras = new (m_memory.arena.allocate(sizeof(RecordExtras), alignof(RecordExtras)))
            RecordExtras(extrasOf(fields));
    return new (m_memory.arena.allocate(sizeof(LogItemEntity), alignof(LogItemEntity)))
        LogItemEntity(fields, shared, extras);
}

std::string_view RecordContext::lenientText(fastjson::Value v) {
    if (v.isString()) return keep(v);  // as it stands, without a copy where possible
    m_scratch.clear();
    fastjson::appendLenientText(m_scratch, v);
    // m_scratch is reused by the next call, so its text has to be copied out before returning.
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

// Puts off decoding where it can. The form stored beside the span tells how to read it later, so
// the two must be set together. An entry outside the shared text, or an object without a source,
// is turned into text at once.
void RecordContext::keepAttachment(fastjson::Value v, LogItemFields& item) {
    if (m_stable && v.isString() && v.escaped()) {
        item.attachment = v.raw();
        item.attachmentForm = AttachmentForm::escapedText;
        return;
    }
    if (m_stable && v.isObject() && !v.source().empty()) {
        item.attachment = v.source();
        item.attachmentForm = AttachmentForm::objectDisplay;
        return;
    }
    item.attachment = attachmentText(v);
    item.attachmentForm = AttachmentForm::text;
}

ParamsRef RecordContext::keepParams(fastjson::Value object) {
    const std::string_view source = object.source();
    // Parameters whose source cannot be kept are stored as a parsed object instead.
    if (source.empty() || !ParamsRef::canKeepSource(source)) return keepObject(object);
    return ParamsRef::fromSource(m_stable ? source : copy(source), false);
}

ParamsRef RecordContext::keepParams(fastjson::Value text, std::string_view decoded, fastjson::Value object) {
    // The flag passed along records whether the span still holds escapes, as no decoded copy is
    // kept in this case.
    if (m_stable && text.isString() && ParamsRef::canKeepSource(text.raw()))
        return ParamsRef::fromSource(text.raw(), text.escaped());
    if (!ParamsRef::canKeepSource(decoded)) return keepObject(object);
    return ParamsRef::fromSource(copy(decoded), false);
}

const json::object* RecordContext::keepObject(fastjson::Value object) {
    return keepObject(fastjson::toBoost(object, jsonStorage()));
}

const json::object* RecordContext::keepObject(json::value&& parsed) {
    // Never destroyed: its memory is the arena's and goes with it.
    void* place = m_memory.arena.allocate(sizeof(json::value), alignof(json::value));
    // keepObject builds its value on the same storage, so this move takes over the contents; a
    // value from other storage would be copied into the arena. parsed must hold an object, because
    // get_object does not convert other kinds.
    auto* kept = new (place) json::value(std::move(parsed), jsonStorage());
    return &kept->get_object();
}

}  // namespace pellomar
