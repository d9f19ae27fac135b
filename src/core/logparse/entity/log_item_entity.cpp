#include "logparse/entity/log_item_entity.h"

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
constexpr std::size_t kLongAttachmentFrom = UINT32_MAX;
}

// A day holds millions of records: every byte of one counts.
static_assert(sizeof(void*) != 8 || sizeof(LogItemEntity) == 40);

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
    s.reserve(48 + sessionId().size() + eventId().size() + attachmentSource().size());
    appendText(s);
    return s;
}

LogItemPtr makeLogItem(const LogItemFields& fields, std::shared_ptr<const void> owner) {
    struct Owned {
        Owned(const LogItemFields& f, std::shared_ptr<const void> o)
            : owner(std::move(o)), tags(tagsOf(f)), extras(extrasOf(f)), item(f, &tags, &extras) {}
        std::shared_ptr<const void> owner;
        RecordTags tags;
        RecordExtras extras;
        LogItemEntity item;
    };
    auto owned = std::make_shared<const Owned>(fields, std::move(owner));
    return LogItemPtr(owned, &owned->item);
}

}  // namespace pellomar
