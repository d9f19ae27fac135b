#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "utils/json_text.h"

namespace pellomar {

// The request parameters of a record: a decoded JSON object, or the one shared
// empty object.
class ParamsRef {
  public:
    ParamsRef() = default;
    ParamsRef(const json::object* object) : m_object(object) {}  // NOLINT: implicit on purpose
    const json::object& get() const { return m_object ? *m_object : emptyJsonObject(); }
    const json::object* operator->() const { return &get(); }
    const json::object& operator*() const { return get(); }
    bool isShared() const { return m_object == nullptr; }

  private:
    const json::object* m_object = nullptr;
};

// One decoded log record. The texts are views: into the platform's shared log
// text where a value could be taken as it stands, otherwise into the arena of
// the decode that made the record. Whoever holds a LogItemPtr keeps both alive.
struct LogItemEntity {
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

    // clits as local "yyyy-MM-dd HH:mm:ss"; throws TimeRangeError when the
    // time cannot be represented.
    std::string timeString() const;
    // The one-line form that lists, searches and exports use.
    std::string toString() const;
    void appendText(std::string& out) const;
};

using LogItemPtr = std::shared_ptr<const LogItemEntity>;

// A record owned by nobody else (tests and hand-made records).
LogItemPtr makeLogItem(LogItemEntity item);

}  // namespace pellomar
