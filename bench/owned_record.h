// Records for benchmarks that own their texts (a decoded record's texts are
// views into its log text; these keep their own).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "logparse/entity/log_item_entity.h"

namespace pellomar::bench {

struct OwnedRecordFields {
    std::string eventId;
    std::string attachment;
    std::string logtype;
    std::string url;
    std::string response;
    std::string folderName;
    json::object params;
    bool isForeground = true;
    bool isPlayback = false;
    std::int64_t clits = 0;
};

inline LogItemPtr ownedRecord(OwnedRecordFields fields) {
    auto owner = std::make_shared<const OwnedRecordFields>(std::move(fields));
    const OwnedRecordFields& f = *owner;
    return makeLogItem({.eventId = f.eventId,
                        .attachment = f.attachment,
                        .folderName = f.folderName,
                        .isForeground = f.isForeground,
                        .isPlayback = f.isPlayback,
                        .clits = f.clits,
                        .logtype = f.logtype,
                        .url = f.url,
                        .response = f.response,
                        .params = &f.params},
                       owner);
}

}  // namespace pellomar::bench
