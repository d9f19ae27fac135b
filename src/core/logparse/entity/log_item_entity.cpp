/*
 * Builds decoded log records and turns what they keep back into text or JSON on demand. tagsOf and
 * extrasOf split a decoder's fields into the blocks a record points to, so constructing one copies
 * no text. Attachment and response texts are made anew at each call, and parameters kept as source
 * are parsed when object or find needs them. All the views need their backing text for as long as
 * the record lives; makeLogItem ties the blocks and an optional owner to the record's own
 * lifetime.
 */
#include "logparse/entity/log_item_entity.h"

#include <algorithm>

#include "utils/fast_json.h"
#include "utils/time_text.h"

namespace pellomar {

RecordTags tagsOf(const LogItemFields& f) {
    return {.label = f.label,
            .eventId = f.eventId,
            .deviceMode = f.deviceMode,
            .sessionId = f.sessionId,
            .folderName = f.folderName,
            .deviceType = f.deviceType,
            .logtype = f.logtype};
}

namespace {
// The record's size field has 32 bits and its highest value is the marker kLongAttachment, so
// 4294967294 bytes is the longest attachment it can describe itself.
constexpr std::size_t kLongAttachmentFrom = UINT32_MAX;
}

// A day holds millions of records: every byte of one counts.
static_assert(sizeof(void*) != 8 || sizeof(LogItemEntity) == 40);

// Must use the same length limit as the constructor: a record marked as long but given no extras
// would make attachmentSource follow a null pointer.
bool needsExtras(const LogItemFields& f) {
    return f.attachment.size() >= kLongAttachmentFrom || !f.attachmentTemp.empty() || !f.url.empty() ||
           !f.response.empty() || !f.params.isShared();
}

RecordExtras extrasOf(const LogItemFields& f) {
    return {.longAttachment = f.attachment.size() >= kLongAttachmentFrom ? f.attachment : std::string_view(),
            .attachmentTemp = f.attachmentTemp,
            .url = f.url,
            .response = f.response,
            .params = f.params,
            .responseEscaped = f.responseEscaped};
}

// An attachment at or over the limit gets the marker as its size, and attachmentSource then reads
// the extras instead of m_attachmentData.
LogItemEntity::LogItemEntity(const LogItemFields& f, const RecordTags* tags, const RecordExtras* extras)
    : m_tags(tags),
      m_extras(extras),
      m_attachmentData(f.attachment.data()),
      m_attachmentSize(f.attachment.size() >= kLongAttachmentFrom
                           ? kLongAttachment
                           : static_cast<std::uint32_t>(f.attachment.size())),
      m_attachmentForm(f.attachmentForm),
      isForeground(f.isForeground),
      isPlayback(f.isPlayback),
      clits(f.clits) {}

// Empty without extras, a plain copy when kept as it stands, otherwise decoded by the same route
// as an escapedText attachment.
std::string LogItemEntity::response() const {
    if (m_extras == nullptr) return {};
    if (!m_extras->responseEscaped) return std::string(m_extras->response);
    std::string out;
    appendAttachmentText(out, AttachmentForm::escapedText, m_extras->response);
    return out;
}

std::string LogItemEntity::attachment() const {
    if (m_attachmentForm == AttachmentForm::text) return std::string(attachmentSource());
    std::string out;
    appendAttachment(out);
    return out;
}

// Hands out the kept sources with their forms, not the decoded texts, so a record can be made
// again from the result without decoding. The response comes straight from the extras because
// response() returns a temporary string, which a view would outlive.
LogItemFields LogItemEntity::fields() const {
    return {.label = label(),
            .eventId = eventId(),
            .attachment = attachmentSource(),
            .attachmentTemp = attachmentTemp(),
            .deviceMode = deviceMode(),
            .sessionId = sessionId(),
            .folderName = folderName(),
            .isForeground = isForeground,
            .isPlayback = isPlayback,
            .clits = clits,
            .deviceType = deviceType(),
            .logtype = logtype(),
            .url = url(),
            .response = m_extras ? m_extras->response : std::string_view(),
            .params = params(),
            .attachmentForm = m_attachmentForm,
            .responseEscaped = m_extras != nullptr && m_extras->responseEscaped};
}

std::string LogItemEntity::timeString() const {
    return dateTimeString(clits);
}

void LogItemEntity::appendText(std::string& out) const {
    appendDateTime(out, clits);
    out += "|sid:";
    out += sessionId();
    out += "|前台:";
    out += isForeground ? "1" : "0";
    out += "|设备:";
    out += deviceType();
    out += "| ";
    out += eventId();
    out += " : ";
    appendAttachment(out);
}

std::string LogItemEntity::toString() const {
    std::string s;
    // An estimate only: the time (19) and the fixed labels and flag (27 bytes in UTF-8) take 46,
    // and an attachment's text may differ in length from its source.
    s.reserve(48 + sessionId().size() + eventId().size() + attachmentSource().size());
    appendText(s);
    return s;
}

// The size is cut to 32 bits, so callers check canKeepSource first: a source of 4 GiB plus 5 bytes
// would be kept as 5 bytes.
ParamsRef ParamsRef::fromSource(std::string_view source, bool escaped) {
    ParamsRef p;
    p.m_data = source.data();
    p.m_size = static_cast<std::uint32_t>(source.size());
    p.m_form = escaped ? Form::escapedSource : Form::source;
    return p;
}

namespace {

// Parses the kept source of a parameters object into `doc`; `text` holds the
// decoded source when it came escaped. False when it is not a JSON object,
// which a decode never keeps.
bool parseParams(std::string_view source, bool escaped, fastjson::Document& doc, std::string& text) {
    // The decoded text goes into the caller's string, so it lives on beside the document parsed
    // from it.
    if (escaped) {
        text = fastjson::unescaped(source, true);
        source = text;
    }
    return doc.parse(source) && doc.root().isObject();
}

}  // namespace

json::object ParamsRef::object() const {
    switch (m_form) {
        case Form::none:
            return {};
        case Form::object:
            return *static_cast<const json::object*>(m_data);
        case Form::source:
        case Form::escapedSource:
            break;
    }
    fastjson::Document doc;
    std::string text;
    // A source that does not parse to an object gives an empty object, not an exception.
    if (!parseParams(source(), m_form == Form::escapedSource, doc, text)) return {};
    json::value v = fastjson::toBoost(doc.root());
    return std::move(v.get_object());
}

std::optional<json::value> ParamsRef::find(std::string_view key) const {
    switch (m_form) {
        case Form::none:
            return std::nullopt;
        case Form::object: {
            const json::value* v = static_cast<const json::object*>(m_data)->if_contains(key);
            return v != nullptr ? std::optional<json::value>(*v) : std::nullopt;
        }
        case Form::source:
        case Form::escapedSource:
            break;
    }
    // A plain key is in the source as it stands or written with \u escapes:
    // most objects can be passed over without being read.
    const std::string_view s = source();
    // Characters that JSON may write with a short escape rule out the plain search: the key "a/b"
    // can stand in the source as "a\/b".
    const bool plainKey = std::all_of(key.begin(), key.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\' && c != '/';
    });
    // Only a miss is conclusive. A hit may be a value or a nested key, so the parse below still
    // decides.
    if (plainKey && s.find(key) == std::string_view::npos && s.find("\\u") == std::string_view::npos)
        return std::nullopt;
    // Kept per thread so that repeated lookups can reuse them without locking. The next call on
    // the thread overwrites both, so the value found is converted before returning.
    thread_local fastjson::Document t_doc;
    thread_local std::string t_text;
    if (!parseParams(s, m_form == Form::escapedSource, t_doc, t_text)) return std::nullopt;
    fastjson::Value v = t_doc.root().find(key);
    if (!v.exists()) return std::nullopt;
    return fastjson::toBoost(v);
}

LogItemPtr makeLogItem(const LogItemFields& fields, std::shared_ptr<const void> owner) {
    struct Owned {
        // The members are initialized in the order they are declared, so item must stay last: it
        // is built from the addresses of tags and extras.
        Owned(const LogItemFields& f, std::shared_ptr<const void> o)
            : owner(std::move(o)), tags(tagsOf(f)), extras(extrasOf(f)), item(f, &tags, &extras) {}
        std::shared_ptr<const void> owner;
        RecordTags tags;
        RecordExtras extras;
        LogItemEntity item;
    };
    auto owned = std::make_shared<const Owned>(fields, std::move(owner));
    // Shares ownership of the whole block while pointing at the record inside it, so the tags, the
    // extras and the owner live as long as the last LogItemPtr.
    return LogItemPtr(owned, &owned->item);
}

}  // namespace pellomar
