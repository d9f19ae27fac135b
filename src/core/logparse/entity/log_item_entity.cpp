#include "logparse/entity/log_item_entity.h"

#include "utils/time_text.h"

namespace pellomar {

std::string LogItemEntity::timeString() const {
    return dateTimeString(clits);
}

void LogItemEntity::appendText(std::string& out) const {
    appendDateTime(out, clits);
    out += "|sid:";
    out += sessionId;
    out += "|前台:";
    out += isForeground ? "1" : "0";
    out += "|设备:";
    out += deviceType;
    out += "| ";
    out += eventId;
    out += " : ";
    out += attachment;
}

std::string LogItemEntity::toString() const {
    std::string s;
    s.reserve(48 + sessionId.size() + eventId.size() + attachment.size());
    appendText(s);
    return s;
}

LogItemPtr makeLogItem(LogItemEntity item) {
    return std::make_shared<const LogItemEntity>(item);
}

}  // namespace pellomar
