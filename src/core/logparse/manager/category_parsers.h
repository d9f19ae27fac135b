#pragma once

// The three ways of turning a decoded log entry into a record. Each throws
// EntryFailure when a required key is missing or of another kind.

#include <string_view>

#include "logparse/entity/log_item_entity.h"
#include "logparse/manager/record_context.h"
#include "utils/fast_json.h"

namespace pellomar {

struct LogGeneralParser {
    static LogItemFields parseAndroidLogWithInfo(fastjson::Value entry, RecordContext& ctx);
    static LogItemFields parseIOSLogWithInfo(fastjson::Value entry, RecordContext& ctx);
};

struct LogNetworkParser {
    static LogItemFields parseAndroidLogWithInfo(fastjson::Value entry, RecordContext& ctx);
    static LogItemFields parseIOSLogWithInfo(fastjson::Value entry, RecordContext& ctx);
};

struct LogLiveCircleParser {
    static LogItemFields parseAndroidLogWithInfo(fastjson::Value entry, RecordContext& ctx);
    static LogItemFields parseIOSLogWithInfo(fastjson::Value entry, RecordContext& ctx);
};

enum class ParserKind { Network, General, LiveCircle, Unknown };
ParserKind parserKindOf(std::string_view parserName);

struct LogParserAndroid {
    static LogItemFields parseLogWithInfo(fastjson::Value entry, std::string_view parserName,
                                          RecordContext& ctx);
    static LogItemFields parseLogWithInfo(fastjson::Value entry, ParserKind kind, RecordContext& ctx);
};

// The iOS dispatch the decoders use.
LogItemFields parseIOSLogWithInfo(fastjson::Value entry, ParserKind kind, RecordContext& ctx);

// Strict readers: the key must hold a value of that kind.
fastjson::Value requireObject(fastjson::Value map, std::string_view key);
std::string_view requireText(fastjson::Value map, std::string_view key, RecordContext& ctx);
std::int64_t requireInt(fastjson::Value map, std::string_view key);
bool requireBool(fastjson::Value map, std::string_view key);

}  // namespace pellomar
