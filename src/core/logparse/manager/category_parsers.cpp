/*
 * Turns one JSON log entry into a LogItemFields, with the reader chosen by parser kind and
 * platform. Strict helpers throw EntryFailure on a missing or wrong member, while lenient ones
 * convert what they find. Network records take one of two paths: with a stable context they keep
 * the raw "data" JSON and a form tag, and appendAttachmentText builds the display text on request;
 * otherwise the same builders run at once. Nested JSON is parsed into thread-local documents, so
 * its values last only until the next parse into the same document.
 */
#include "logparse/manager/category_parsers.h"

#include <string>

#include "utils/debug_log.h"
#include "utils/safe_convert.h"

namespace pellomar {

using fastjson::Kind;
using fastjson::Value;

namespace {

// Gives messages such as "clits" is not an integer, with the key in quotes. It never returns, so
// callers may use the value straight after their check.
[[noreturn]] void wrongKind(std::string_view key, const char* expected) {
    throw EntryFailure(std::string("\"") + std::string(key) + "\" is not " + expected);
}

// Optional keys: absent or null gives nothing; another kind than expected fails.
Value optionalText(Value map, std::string_view key) {
    Value v = map.find(key);
    if (v.isNothing()) return {};
    if (!v.isString()) wrongKind(key, "a text");
    return v;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The lenient reader of a map member as text.
std::string_view lenientString(Value map, std::string_view key, RecordContext& ctx) {
    return ctx.lenientText(map.find(key));
}

// The text of a lenient map member without keeping it (for nested JSON texts).
std::string lenientStringValue(Value map, std::string_view key) {
    return fastjson::lenientText(map.find(key));
}

// Never fails: absent, null, array and object values all give 0, and true gives 1. An unsigned
// value passes through double, so one above 2^53 may be rounded before realToInt sees it.
std::int64_t lenientInt(Value v) {
    if (v.isNothing()) return 0;
    switch (v.kind()) {
        case Kind::Int:
            return v.int64();
        case Kind::UInt:
            return realToInt(static_cast<double>(v.uint64()));
        case Kind::Real:
            return realToInt(v.real());
        case Kind::True:
            return 1;
        case Kind::False:
            return 0;
        case Kind::String:
            // A text without escapes is read straight from the source; only an escaped one has to
            // be decoded first.
            return textToInt(v.escaped() ? std::string_view(v.text()) : v.raw());
        default:
            return 0;
    }
}

}  // namespace

// An absent or null key fails here as a wrong kind does, unlike in optionalText.
Value requireObject(Value map, std::string_view key) {
    Value v = map.find(key);
    if (!v.isObject()) wrongKind(key, "an object");
    return v;
}

std::string_view requireText(Value map, std::string_view key, RecordContext& ctx) {
    Value v = map.find(key);
    if (!v.isString()) wrongKind(key, "a text");
    return ctx.keep(v);
}

// The text "12" fails here, while lenientInt would convert it. Use this one where a bad number
// must reject the entry.
std::int64_t requireInt(Value map, std::string_view key) {
    Value v = map.find(key);
    if (!v.isInt()) wrongKind(key, "an integer");
    return v.int64();
}

bool requireBool(Value map, std::string_view key) {
    Value v = map.find(key);
    if (!v.isBool()) wrongKind(key, "a boolean");
    return v.boolean();
}

// The session, time and page come from the entry itself, the other fields from its "data". A
// failed requirement throws, so no half-filled item is returned.
LogItemFields LogGeneralParser::parseAndroidLogWithInfo(Value entry, RecordContext& ctx) {
    Value data = requireObject(entry, "data");
    LogItemFields item;
    item.sessionId = requireText(entry, "sessid", ctx);
    item.clits = requireInt(entry, "clits");
    item.deviceMode = requireText(data, "devicename", ctx);
    if (Value e = optionalText(data, "eventid"); e.exists()) item.eventId = ctx.keep(e);
    // The first key with a non-null value wins and the rest are ignored: with "attachment" null,
    // "message" "a" and "result" "b", the record keeps "a".
    for (std::string_view key : {"attachment", "message", "msg", "result"}) {
        Value v = data.find(key);
        if (v.isNothing()) continue;
        ctx.keepAttachment(v, item);
        break;
    }
    // Inverted flag: a suspend value of "0" means foreground. When the key is absent or null the
    // field keeps its default.
    if (Value s = data.find("isSuspend"); !s.isNothing()) item.isForeground = s.textEquals("0");
    if (Value t = optionalText(data, "logtype"); t.exists()) item.logtype = ctx.keep(t);
    if (Value p = optionalText(entry, "pageid"); p.exists()) item.label = ctx.keep(p);
    return item;
}

// Here the foreground flag is a required boolean of the entry, and the label comes from "data"
// rather than from the entry as on Android.
LogItemFields LogGeneralParser::parseIOSLogWithInfo(Value entry, RecordContext& ctx) {
    Value data = requireObject(entry, "data");
    LogItemFields item;
    item.isForeground = requireBool(entry, "isForeground");
    item.sessionId = requireText(entry, "sessid", ctx);
    item.clits = requireInt(entry, "clits");
    item.deviceMode = requireText(data, "machineinfo", ctx);
    if (Value e = optionalText(data, "eventId"); e.exists()) item.eventId = ctx.keep(e);
    if (Value a = data.find("attachment"); !a.isNothing()) ctx.keepAttachment(a, item);
    if (Value l = optionalText(data, "label"); l.exists()) item.label = ctx.keep(l);
    return item;
}

namespace {

// The request summary that leads a network record's attachment:
// "请求成功; <url>; header:<headers>; params:<params>; response:" (the response
// follows). Parameters that are absent show as "{}".
void appendNetworkSummary(std::string& text, bool success, std::string_view url, Value headers,
                          Value params) {
    // Appends without clearing, so the caller decides what comes before the summary and can
    // measure where it ends.
    text += success ? "请求成功" : "请求失败";
    text += "; ";
    text += url;
    text += "; header:";
    fastjson::appendDisplayText(text, headers);
    text += "; params:";
    if (params.exists()) {
        fastjson::appendDisplayText(text, params);
    } else {
        text += "{}";
    }
    text += "; response:";
}

// A JSON string's text, decoded.
void appendDecoded(std::string& out, Value text) {
    if (text.escaped()) {
        out += text.text();
    } else {
        out += text.raw();
    }
}

// An iOS request record's attachment, made from the entry's "data": the
// summary, then the response. Returns where the response starts in `out`.
std::size_t appendIOSRequestText(std::string& out, Value data) {
    // The label decides the outcome: "DVHttpRequestStatus" marks a failed request, and any other
    // label counts as success.
    appendNetworkSummary(out, !data.find("label").textEquals("DVHttpRequestStatus"), data.find("url").text(),
                         data.find("reqHeaders"), data.find("params"));
    const std::size_t responseAt = out.size();
    appendDecoded(out, data.find("response"));
    return responseAt;
}

// An Android request record's attachment, made from the entry's "data" and its
// parsed header and parameters (absent when it has none): the summary, then
// the result text. Returns where the result starts in `out`.
std::size_t appendAndroidRequestText(std::string& out, Value data, Value header, Value params) {
    // Only the log type "pmSuccess" counts as success; any other text, or none, is shown as a
    // failed request.
    appendNetworkSummary(out, lenientStringValue(data, "logtype") == "pmSuccess",
                         lenientStringValue(data, "url"), header, params);
    const std::size_t resultAt = out.size();
    out += lenientStringValue(data, "result");
    return resultAt;
}

// Which key holds an Android request's parameters: "rq_param" first.
const char* androidParamKey(Value data) {
    // The choice rests on which key is there, not on its content: if "rq_param" holds bad JSON the
    // entry fails, with no second try at "rq_param_json". Null means the request has neither key.
    return data.contains("rq_param")        ? "rq_param"
           : data.contains("rq_param_json") ? "rq_param_json"
                                            : nullptr;
}

// Failures of the nested JSON texts of an Android request.
[[noreturn]] void badAndroidJson(const std::string& why) {
    // Logs the reason before throwing, so it is recorded however the caller treats the exception.
    debugLog({"Android json数据有问题=== ", why});
    throw EntryFailure("FormatException: " + why);
}

// One pair for each thread, so decoding threads don't share parse state. Two are needed because
// the header and the parameters are alive together while the attachment is built.
thread_local fastjson::Document t_nested;
thread_local fastjson::Document t_nested2;

// An object's member read as a flag by the boost-based rules (toBool: an
// absent member counts as set).
bool memberFlag(Value object, std::string_view key) {
    Value v = object.find(key);
    if (!v.exists()) return toBool(nullptr);
    const json::value member = fastjson::toBoost(v);
    return toBool(&member);
}

}  // namespace

LogItemFields LogNetworkParser::parseAndroidLogWithInfo(Value entry, RecordContext& ctx) {
    Value dataValue = entry.find("data");
    // Data of another kind is treated as absent rather than rejected here; the lenient reads below
    // then work on an empty value.
    Value data = dataValue.isObject() ? dataValue : Value();
    LogItemFields item;
    item.label = lenientString(data, "pageid", ctx);
    item.logtype = lenientString(data, "logtype", ctx);
    item.url = lenientString(data, "url", ctx);

    // Header: any JSON value, shown in display text.
    std::string headerText = lenientStringValue(data, "rq_hr_param");
    // The header is parsed even if the attachment is deferred, so bad JSON fails the record now
    // instead of leaving an attachment that can't be built later.
    if (!t_nested.parse(headerText)) badAndroidJson(std::string(t_nested.error()) + ": " + headerText);

    // Parameters: "rq_param" first, then "rq_param_json"; must be an object.
    const char* paramKey = androidParamKey(data);
    // Declared outside the block because the values in params point into this text and are used
    // until the flags are read.
    std::string paramText;
    Value params;
    if (paramKey != nullptr) {
        paramText = lenientStringValue(data, paramKey);
        if (!t_nested2.parse(paramText)) badAndroidJson(std::string(t_nested2.error()) + ": " + paramText);
        params = t_nested2.root();
        if (!params.isObject()) badAndroidJson("params is not a map: " + paramText);
    }

    std::string resultText = lenientStringValue(data, "result");
    // In the shared text, the attachment is kept as the entry's data and made
    // when asked; otherwise it is made now, and the response is its tail.
    const bool deferred = ctx.stable() && !data.source().empty();
    std::size_t responseOffset = 0;
    // The attachment and a textual result are views into the shared text, which must outlive the
    // item. A result of another kind has no ready text there, so its converted form is copied.
    if (deferred) {
        item.attachment = data.source();
        item.attachmentForm = AttachmentForm::androidNetwork;
        if (Value result = data.find("result"); result.isString()) {
            item.response = result.raw();
            item.responseEscaped = result.escaped();
        } else {
            item.response = ctx.copy(resultText);
        }
    } else {
        // The scratch buffer is reused between records, so it is cleared before use and its
        // content copied before the item refers to it.
        std::string& text = ctx.scratch();
        text.clear();
        responseOffset = appendAndroidRequestText(text, data, t_nested.root(), params);
        item.attachment = ctx.copy(text);
    }

    item.sessionId = lenientString(entry, "sessid", ctx);
    item.clits = lenientInt(entry.find("clits"));
    item.deviceMode = lenientString(entry, "devicename", ctx);
    item.eventId = lenientString(data, "eventid", ctx);
    if (params.exists()) item.params = ctx.keepParams(data.find(paramKey), paramText, params);
    // An absent member counts as set, so parameters of {} give isForeground false and isPlayback
    // true. The same happens when the request has no parameters.
    item.isForeground = !memberFlag(params, "isSuspend");
    item.isPlayback = memberFlag(params, "isPlayback");

    // The response only has to be JSON; an empty or odd one is noted.
    if (!t_nested.parse(resultText)) badAndroidJson(std::string(t_nested.error()) + ": " + resultText);
    Value r = t_nested.root();
    switch (r.kind()) {
        case Kind::Object:
            if (r.count() == 0) debugLog("Android json数据有问题");
            break;
        case Kind::Array:
        case Kind::String:
            debugLog("Android json数据有问题");
            break;
        // A number, a boolean or null is valid JSON but still rejects the record, while an array
        // or a text is only logged.
        default:
            throw EntryFailure("the response is not a map");
    }
    // The response text is the tail of the attachment: no second copy.
    if (!deferred) item.response = item.attachment.substr(responseOffset);
    return item;
}

// Strict where the Android reader is lenient: each member read here must be present and of the
// right kind, or the record fails.
LogItemFields LogNetworkParser::parseIOSLogWithInfo(Value entry, RecordContext& ctx) {
    Value data = requireObject(entry, "data");
    LogItemFields item;
    item.label = requireText(data, "label", ctx);
    item.url = requireText(data, "url", ctx);
    Value response = data.find("response");
    // Only the kind is checked at this point. The text is decoded later, and only on the path that
    // builds the attachment now.
    if (!response.isString()) wrongKind("response", "a text");
    requireObject(data, "reqHeaders");  // shown in the attachment; must be an object
    Value params = requireObject(data, "params");
    item.isForeground = requireBool(entry, "isForeground");
    item.sessionId = requireText(entry, "sessid", ctx);
    item.clits = requireInt(entry, "clits");
    item.deviceMode = requireText(data, "machineinfo", ctx);
    item.eventId = requireText(data, "eventId", ctx);

    // Both paths must end in the same text, so they share appendIOSRequestText: one runs it when
    // asked, the other at once.
    if (ctx.stable() && !data.source().empty()) {
        // Kept as the entry's data; the summary is made when asked.
        item.attachment = data.source();
        item.attachmentForm = AttachmentForm::iosNetwork;
        item.response = response.raw();
        item.responseEscaped = response.escaped();
    } else {
        std::string& text = ctx.scratch();
        text.clear();
        const std::size_t responseOffset = appendIOSRequestText(text, data);
        item.attachment = ctx.copy(text);
        // The response is the tail of the attachment: no second copy.
        item.response = item.attachment.substr(responseOffset);
    }
    item.params = ctx.keepParams(params);
    debugLog("json数据有问题");
    return item;
}

// The event ID doubles as the label, and the session ID and foreground flag keep their defaults
// because this reader doesn't set them.
LogItemFields LogLiveCircleParser::parseAndroidLogWithInfo(Value entry, RecordContext& ctx) {
    Value data = requireObject(entry, "data");
    LogItemFields item;
    item.clits = requireInt(entry, "clits");
    item.eventId = requireText(data, "eventid", ctx);
    item.deviceMode = " ";
    if (Value a = data.find("attachment"); !a.isNothing()) item.attachmentTemp = ctx.attachmentText(a);
    item.attachment = item.attachmentTemp;
    item.label = item.eventId;
    return item;
}

// Known room events are shown as fixed Chinese phrases, while attachmentTemp still holds the
// entry's own attachment text. The four events matched by their full name accept an absent
// attachment.
LogItemFields LogLiveCircleParser::parseIOSLogWithInfo(Value entry, RecordContext& ctx) {
    Value data = requireObject(entry, "data");
    LogItemFields item;
    item.isForeground = requireBool(entry, "isForeground");
    item.clits = requireInt(entry, "clits");
    item.eventId = requireText(data, "eventId", ctx);
    item.deviceMode = " ";
    Value attachment = data.find("attachment");
    if (!attachment.isNothing()) item.attachmentTemp = ctx.attachmentText(attachment);

    const std::string_view event = item.eventId;
    constexpr std::string_view kStateChanged = "DVLiveBaseRoomControllerApplicationStateChanged";
    if (event == "DVLiveBaseRoomControllerViewDealloc") {
        item.attachment = "退出直播间";
    } else if (event == "DVLiveBaseRoomControllerViewDidDisappear") {
        item.attachment = "即将退出直播间";
    } else if (event == "DVLiveBaseRoomControllerInit") {
        item.attachment = "直播间初始化";
    } else if (event == "DVLiveBaseRoomControllerViewDidLoad") {
        item.attachment = "进入直播间";
    } else {
        // The state-change rows compare the attachment's text form, "null" when absent.
        std::string_view form = attachment.isNothing() ? std::string_view("null") : item.attachmentTemp;
        // Must live as long as form, which may point into it. An array, number or boolean is
        // compared by its display text instead of attachmentTemp.
        std::string arrayForm;
        if (!attachment.isNothing() && !attachment.isString() && !attachment.isObject()) {
            fastjson::appendDisplayText(arrayForm, attachment);
            form = arrayForm;
        }
        // Only the endings are compared, so a prefixed event name matches too. The closing bracket
        // is part of the match: a form ending in "UIApplicationDidEnterBackgroundNotification)"
        // gives 退到后台, but the bare name without the bracket doesn't.
        if (endsWith(event, kStateChanged) &&
            endsWith(form, "UIApplicationDidEnterBackgroundNotification)")) {
            item.attachment = "退到后台";
        } else if (endsWith(event, kStateChanged) &&
                   endsWith(form, "UIApplicationWillEnterForegroundNotification)")) {
            item.attachment = "进入前台";
        } else {
            // An event without a fixed phrase needs a text to show. An absent attachment or an
            // unmatched object therefore fails the entry, even for a state change.
            if (!attachment.isString()) wrongKind("attachment", "a text");
            item.attachment = item.attachmentTemp;
        }
    }
    // Required for the recognised events as well, so an entry without a label fails although its
    // phrase was already chosen.
    item.label = requireText(data, "label", ctx);
    return item;
}

// The comparison is exact and case-sensitive. Another name gives Unknown, which the dispatchers
// answer with a default item instead of an error.
ParserKind parserKindOf(std::string_view name) {
    if (name == "LogNetworkParser") return ParserKind::Network;
    if (name == "LogGeneralParser") return ParserKind::General;
    if (name == "LogLiveCircleParser") return ParserKind::LiveCircle;
    return ParserKind::Unknown;
}

LogItemFields LogParserAndroid::parseLogWithInfo(Value entry, ParserKind kind, RecordContext& ctx) {
    switch (kind) {
        case ParserKind::Network:
            return LogNetworkParser::parseAndroidLogWithInfo(entry, ctx);
        case ParserKind::General:
            return LogGeneralParser::parseAndroidLogWithInfo(entry, ctx);
        case ParserKind::LiveCircle:
            return LogLiveCircleParser::parseAndroidLogWithInfo(entry, ctx);
        case ParserKind::Unknown:
            break;
    }
    return LogItemFields{};
}

// Resolves the name on each call; a caller with many entries of one parser can resolve it once and
// pass the kind.
LogItemFields LogParserAndroid::parseLogWithInfo(Value entry, std::string_view parserName,
                                                 RecordContext& ctx) {
    return parseLogWithInfo(entry, parserKindOf(parserName), ctx);
}

LogItemFields parseIOSLogWithInfo(Value entry, ParserKind kind, RecordContext& ctx) {
    switch (kind) {
        case ParserKind::Network:
            return LogNetworkParser::parseIOSLogWithInfo(entry, ctx);
        case ParserKind::General:
            return LogGeneralParser::parseIOSLogWithInfo(entry, ctx);
        case ParserKind::LiveCircle:
            return LogLiveCircleParser::parseIOSLogWithInfo(entry, ctx);
        case ParserKind::Unknown:
            break;
    }
    return LogItemFields{};
}

namespace {

// Kept apart from t_nested and t_nested2, so building a text on request can't overwrite values a
// decode on the same thread is using. All three are alive at once for an Android request: the
// data, its header and its parameters.
thread_local fastjson::Document t_asked;
thread_local fastjson::Document t_askedHeader;
thread_local fastjson::Document t_askedParams;

}  // namespace

// Adds to whatever out already holds. If a JSON text can't be parsed, it returns before appending,
// so out stays as it was.
void appendAttachmentText(std::string& out, AttachmentForm form, std::string_view source) {
    switch (form) {
        case AttachmentForm::text:
            out += source;
            return;
        case AttachmentForm::escapedText: {
            const std::size_t at = out.size();
            // Decoding never lengthens a JSON text, so the source size is enough room, and the
            // second resize trims the rest. With 10 bytes in out and the 4-byte source a\nb, it
            // grows to 14, three bytes are written and it ends at 13.
            out.resize(at + source.size());
            out.resize(at + fastjson::unescape(source, out.data() + at));
            return;
        }
        default:
            break;
    }
    // The source was read once already, when the record was made.
    if (!t_asked.parse(source)) return;
    Value v = t_asked.root();
    // The tag must match how the source was stored: both network forms expect the entry's whole
    // "data" object, not a finished text.
    switch (form) {
        case AttachmentForm::objectDisplay:
            fastjson::appendDisplayText(out, v);
            return;
        case AttachmentForm::iosNetwork:
            appendIOSRequestText(out, v);
            return;
        case AttachmentForm::androidNetwork: {
            const std::string headerText = lenientStringValue(v, "rq_hr_param");
            if (!t_askedHeader.parse(headerText)) return;
            Value params;
            std::string paramText;  // the parameters' values point into it
            if (const char* key = androidParamKey(v)) {
                paramText = lenientStringValue(v, key);
                if (!t_askedParams.parse(paramText)) return;
                params = t_askedParams.root();
            }
            appendAndroidRequestText(out, v, t_askedHeader.root(), params);
            return;
        }
        default:
            return;
    }
}

}  // namespace pellomar
