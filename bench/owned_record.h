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
    struct Owned {
        OwnedRecordFields f;
        RecordTags tags;
        LogItemEntity item{LogItemFields{}, &tags};
    };
    auto o = std::make_shared<Owned>();
    o->f = std::move(fields);
    const OwnedRecordFields& f = o->f;
    const LogItemFields all{.eventId = f.eventId,
                            .attachment = f.attachment,
                            .folderName = f.folderName,
                            .isForeground = f.isForeground,
                            .isPlayback = f.isPlayback,
                            .clits = f.clits,
                            .logtype = f.logtype,
                            .url = f.url,
                            .response = f.response,
                            .params = &f.params};
    o->tags = tagsOf(all);
    o->item = LogItemEntity(all, &o->tags);
    return LogItemPtr(o, &o->item);
}

}  // namespace pellomar::bench
