#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "utils/json_text.h"

namespace pellomar {

// The request parameters of a record. A decode keeps them as the JSON
// object's source text (a span of the shared log text, or of its arena), or
// as the raw span of a JSON string whose decoded text is that source, and
// makes the object when asked; a test may hand a decoded object. Without
// parameters, a record has the one shared empty object.
class ParamsRef {
  public:
    ParamsRef() = default;
    ParamsRef(const json::object* object)  // NOLINT: implicit on purpose
        : m_data(object), m_form(object != nullptr ? Form::object : Form::none) {}
    // `source` is a JSON object's text; `escaped`: it is the raw span of a
    // JSON string whose decoded text is the object's. Sources of 4 GiB and
    // more cannot be kept so (canKeepSource).
    static ParamsRef fromSource(std::string_view source, bool escaped);
    static bool canKeepSource(std::string_view source) { return source.size() < UINT32_MAX; }

    bool isShared() const { return m_form == Form::none; }
    // The parameters, decoded.
    json::object object() const;
    // The member of that key (the last one of that name), decoded; nothing
    // when there is none.
    std::optional<json::value> find(std::string_view key) const;

  private:
    enum class Form : std::uint8_t { none, object, source, escapedSource };
    std::string_view source() const { return {static_cast<const char*>(m_data), m_size}; }
    const void* m_data = nullptr;
    std::uint32_t m_size = 0;
    Form m_form = Form::none;
};

// How a record's attachment is kept. Most attachments are made from the entry
// (decoded, or shown as display text), and a decode keeps only what they are
// made from, a span of the shared log text, and makes the text when asked.
enum class AttachmentForm : std::uint8_t {
    text,           // the attachment itself
    escapedText,    // a JSON string's raw span: the attachment is its decoded text
    objectDisplay,  // a JSON object's source: the attachment is its display text
    iosNetwork,     // an iOS network entry's "data" object: the request summary
    androidNetwork  // an Android network entry's "data" object: the request summary
};

// Appends the attachment kept in `form` as `source` to `out`.
void appendAttachmentText(std::string& out, AttachmentForm form, std::string_view source);

// The fields of a record as a decoder (or a test) fills them in. The texts
// are views: into the platform's shared log text where a value could be taken
// as it stands, otherwise into the arena of the decode that made the record.
struct LogItemFields {
    std::string_view label;
    std::string_view eventId;
    std::string_view attachment;
    std::string_view attachmentTemp;
    std::string_view deviceMode;
    std::string_view sessionId;
    std::string_view folderName;
    bool isForeground = true;
    bool isPlayback = false;
    std::int64_t clits = 0;
    std::string_view deviceType;
    std::string_view logtype;
    std::string_view url;
    std::string_view response;
    ParamsRef params;
    // How `attachment` is kept (a test's text as it stands, by default).
    AttachmentForm attachmentForm = AttachmentForm::text;
    // `response` is a JSON string's raw span, to be decoded when asked.
    bool responseEscaped = false;
};

// The fields that a day's records share among few distinct values (labels,
// event IDs, devices, sessions, folders, log types). A decode keeps each
// distinct set once, and its records point to it.
struct RecordTags {
    std::string_view label;
    std::string_view eventId;
    std::string_view deviceMode;
    std::string_view sessionId;
    std::string_view folderName;
    std::string_view deviceType;
    std::string_view logtype;
    bool operator==(const RecordTags&) const = default;
};

// The fields that only some records have: a network request's URL, request
// parameters and response, and a live-circle entry's attachment as it came.
// A record without any of them keeps no block for them.
struct RecordExtras {
    // The attachment, when it is longer than a record's own size field holds.
    std::string_view longAttachment;
    std::string_view attachmentTemp;
    std::string_view url;
    std::string_view response;
    ParamsRef params;
    // `response` is a JSON string's raw span, to be decoded when asked.
    bool responseEscaped = false;
};

// Whether a record made of `fields` needs a RecordExtras block.
bool needsExtras(const LogItemFields& fields);
RecordExtras extrasOf(const LogItemFields& fields);

// One decoded log record, as the stores hold it: its own texts, and its tags
// shared with the records like it. Whoever holds a LogItemPtr keeps the text
// and the arena its views point into alive.
struct LogItemEntity {
  private:
    // First, so that the record packs into 40 bytes.
    static constexpr std::uint32_t kLongAttachment = UINT32_MAX;
    const RecordTags* m_tags;
    const RecordExtras* m_extras;
    const char* m_attachmentData;
    std::uint32_t m_attachmentSize;  // kLongAttachment: the attachment is the extras' longAttachment
    AttachmentForm m_attachmentForm = AttachmentForm::text;

  public:
    // `tags` and `extras` must outlive the record (a decode's arena, or
    // makeLogItem's block); `extras` is nullptr when needsExtras(fields) is
    // false.
    LogItemEntity(const LogItemFields& fields, const RecordTags* tags, const RecordExtras* extras);

    std::string_view label() const { return m_tags->label; }
    std::string_view eventId() const { return m_tags->eventId; }
    std::string_view deviceMode() const { return m_tags->deviceMode; }
    std::string_view sessionId() const { return m_tags->sessionId; }
    std::string_view folderName() const { return m_tags->folderName; }
    std::string_view deviceType() const { return m_tags->deviceType; }
    std::string_view logtype() const { return m_tags->logtype; }
    const RecordTags& tags() const { return *m_tags; }
    std::string_view attachmentTemp() const {
        return m_extras ? m_extras->attachmentTemp : std::string_view();
    }
    std::string_view url() const { return m_extras ? m_extras->url : std::string_view(); }
    ParamsRef params() const { return m_extras ? m_extras->params : ParamsRef(); }
    // Every field, as a decoder filled them in.
    LogItemFields fields() const;

    // The attachment's text, made when it is kept in another form.
    std::string attachment() const;
    void appendAttachment(std::string& out) const {
        appendAttachmentText(out, m_attachmentForm, attachmentSource());
    }
    // What the attachment is kept as, and its form. The source's size is a
    // fair guess of the text's.
    std::string_view attachmentSource() const {
        return m_attachmentSize == kLongAttachment ? m_extras->longAttachment
                                                   : std::string_view(m_attachmentData, m_attachmentSize);
    }
    AttachmentForm attachmentForm() const { return m_attachmentForm; }

    // The response text of a network record, decoded when it is kept as a
    // JSON string's raw span.
    std::string response() const;

    bool isForeground = true;
    bool isPlayback = false;
    std::int64_t clits = 0;

    // clits as local "yyyy-MM-dd HH:mm:ss"; throws TimeRangeError when the
    // time cannot be represented.
    std::string timeString() const;
    // The one-line form that lists, searches and exports use.
    std::string toString() const;
    void appendText(std::string& out) const;
};

RecordTags tagsOf(const LogItemFields& fields);

using LogItemPtr = std::shared_ptr<const LogItemEntity>;

// A record owned by nobody else (tests and hand-made records), with tags of
// its own. `owner`, when given, is kept alive with the record: whatever the
// fields' views point into.
LogItemPtr makeLogItem(const LogItemFields& fields, std::shared_ptr<const void> owner = nullptr);

}  // namespace pellomar
