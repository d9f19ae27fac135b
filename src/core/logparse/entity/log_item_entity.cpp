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

LogItemEntity::LogItemEntity(const LogItemFields& f, const RecordTags* tags)
    : attachmentTemp(f.attachmentTemp),
      url(f.url),
      params(f.params),
      clits(f.clits),
      isForeground(f.isForeground),
      isPlayback(f.isPlayback),
      m_tags(tags),
      m_attachment(f.attachment),
      m_response(f.response),
      m_attachmentForm(f.attachmentForm),
      m_responseEscaped(f.responseEscaped) {}

std::string LogItemEntity::response() const {
    if (!m_responseEscaped) return std::string(m_response);
    std::string out;
    appendAttachmentText(out, AttachmentForm::escapedText, m_response);
    return out;
}

std::string LogItemEntity::attachment() const {
    if (m_attachmentForm == AttachmentForm::text) return std::string(m_attachment);
    std::string out;
    appendAttachment(out);
    return out;
}

LogItemFields LogItemEntity::fields() const {
    return {.label = label(),
            .eventId = eventId(),
            .attachment = m_attachment,
            .attachmentTemp = attachmentTemp,
            .deviceMode = deviceMode(),
            .sessionId = sessionId(),
            .folderName = folderName(),
            .isForeground = isForeground,
            .isPlayback = isPlayback,
            .clits = clits,
            .deviceType = deviceType(),
            .logtype = logtype(),
            .url = url,
            .response = m_response,
            .params = params,
            .attachmentForm = m_attachmentForm,
            .responseEscaped = m_responseEscaped};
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
    s.reserve(48 + sessionId().size() + eventId().size() + m_attachment.size());
    appendText(s);
    return s;
}

LogItemPtr makeLogItem(const LogItemFields& fields, std::shared_ptr<const void> owner) {
    struct Owned {
        Owned(const LogItemFields& f, std::shared_ptr<const void> o)
            : owner(std::move(o)), tags(tagsOf(f)), item(f, &tags) {}
        std::shared_ptr<const void> owner;
        RecordTags tags;
        LogItemEntity item;
    };
    auto owned = std::make_shared<const Owned>(fields, std::move(owner));
    return LogItemPtr(owned, &owned->item);
}

}  // namespace pellomar
