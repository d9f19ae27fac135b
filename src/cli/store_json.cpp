/*
 * Writes decoded stores as JSON by appending text to a JsonOut's buffer, which goes on to a stdio
 * stream. writeStore walks sessions, then folders, then records, and hands each record to
 * writeRecord, offering the buffer for flushing after each one so that a large store is not built
 * up whole in memory. writeStoreSummary walks the same map but keeps only counts and session
 * names. Commas are placed by hand, so the order of members in each writer matters.
 */
#include "store_json.h"

#include "utils/json_text.h"
#include "utils/time_text.h"

namespace pellomar::cli {

// The buffer is emptied in place and not replaced, so the reference that writeStore took from
// buf() stays usable after a flush. The destructor flushes too, so the stream must stay open until
// the JsonOut is gone.
void JsonOut::flush() {
    if (!m_buf.empty()) std::fwrite(m_buf.data(), 1, m_buf.size(), m_file);
    m_buf.clear();
}

namespace {

void key(std::string& o, std::string_view name) {
    appendJsonString(o, name);
    o += ':';
}

// Appends a comma unless told otherwise, so the last member of an object must pass false.
void field(std::string& o, std::string_view name, std::string_view value, bool comma = true) {
    key(o, name);
    appendJsonString(o, value);
    if (comma) o += ',';
}

// The comma is part of the text, so a boolean cannot be the last member of an object.
void boolField(std::string& o, std::string_view name, bool value) {
    key(o, name);
    o += value ? "true," : "false,";
}

void stringArray(std::string& o, const std::vector<std::string>& values) {
    o += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) o += ',';
        appendJsonString(o, values[i]);
    }
    o += ']';
}

}  // namespace

void writeRecord(JsonOut& out, const LogItemEntity& item) {
    std::string& o = out.buf();
    o += '{';
    field(o, "label", item.label());
    field(o, "eventId", item.eventId());
    field(o, "attachment", item.attachment());
    field(o, "attachmentTemp", item.attachmentTemp());
    field(o, "deviceMode", item.deviceMode());
    field(o, "sessionId", item.sessionId());
    field(o, "folderName", item.folderName());
    boolField(o, "isForeground", item.isForeground);
    boolField(o, "isPlayback", item.isPlayback);
    key(o, "clits");
    o += std::to_string(item.clits);
    o += ',';
    field(o, "deviceType", item.deviceType());
    field(o, "logtype", item.logtype());
    field(o, "url", item.url());
    field(o, "response", item.response());
    key(o, "params");
    appendJson(o, item.params().object());
    o += ',';
    try {
        // The text is made before either member is appended. If the time is out of range, the
        // exception comes while the buffer still ends in a comma, and the handler can add both
        // nulls without leaving a half-written member.
        std::string text = item.toString();
        field(o, "timeString", item.timeString());
        field(o, "text", text, false);
    } catch (const TimeRangeError&) {
        // A time the calendar cannot show: there is no text form either.
        o += "\"timeString\":null,\"text\":null";
    }
    o += '}';
}

void writeStore(JsonOut& out, const PlanDicObserver& store) {
    std::string& o = out.buf();
    o += '{';
    key(o, "tipStatus");
    o += std::to_string(toInt(store.tipStatus));
    o += ',';
    field(o, "tipString", store.tipString);
    boolField(o, "parseStarted", store.parseStarted);
    field(o, "userId", store.userId);
    key(o, "deviceInfoArr");
    stringArray(o, store.deviceInfoArr);
    o += ',';
    key(o, "planDeviceDic");
    o += '{';
    bool first = true;
    for (const auto& [sessionId, devices] : store.planDeviceDic) {
        if (!first) o += ',';
        first = false;
        key(o, sessionId);
        stringArray(o, devices);
    }
    o += "},";
    key(o, "planDic");
    o += '{';
    // Reset for the second object; otherwise planDic would open with a comma whenever
    // planDeviceDic had an entry.
    first = true;
    for (const auto& [sessionId, folders] : store.planDic) {
        if (!first) o += ',';
        first = false;
        key(o, sessionId);
        o += '{';
        bool firstFolder = true;
        for (const auto& [folder, records] : folders) {
            if (!firstFolder) o += ',';
            firstFolder = false;
            key(o, folder);
            o += '[';
            for (std::size_t i = 0; i < records.size(); ++i) {
                if (i) o += ',';
                writeRecord(out, *records[i]);
                // The buffer is checked after a whole record, so it can grow past 1 MiB by the
                // length of the last one.
                out.maybeFlush();
            }
            o += ']';
        }
        o += '}';
    }
    o += "}}";
}

void writeStoreSummary(JsonOut& out, const PlanDicObserver& store) {
    std::string& o = out.buf();
    std::size_t records = 0;
    std::vector<std::string> sessions;
    for (const auto& [sessionId, folders] : store.planDic) {
        // Records outside the sessions are counted but their key is not listed: session A with
        // folders of 2 and 3 records, plus 4 under kOtherPlan, gives sessions ["A"] and records 9.
        if (sessionId != kOtherPlan) sessions.push_back(sessionId);
        for (const auto& [folder, list] : folders) records += list.size();
    }
    o += '{';
    key(o, "tipStatus");
    o += std::to_string(toInt(store.tipStatus));
    o += ',';
    key(o, "sessions");
    stringArray(o, sessions);
    o += ',';
    key(o, "records");
    o += std::to_string(records);
    o += ',';
    key(o, "devices");
    o += std::to_string(store.deviceInfoArr.size());
    o += '}';
}

}  // namespace pellomar::cli
