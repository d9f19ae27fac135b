/*
 * Turns the raw log text of one platform into records grouped by app, session and folder, and
 * moves them into the stores. decodePlatform cuts the text at line breaks and passes the pieces to
 * decodeParts; a PassContext fills one PartResult, with runAndroid or runIOS finding entries and
 * androidEntry or iosEntry turning each into a device line and a filed record. Its scratch strings
 * are overwritten by every entry, so a context serves one thread at a time. prepareSessionAnalyses
 * is optional and belongs between decodePlatform and applyDecodeResult, which moves the data out
 * and so runs once per app.
 */
#include "logparse/manager/log_plan_manager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <unordered_map>

#include "logparse/manager/session_findings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "logparse/manager/category_parsers.h"
#include "logparse/manager/decode_parts.h"
#include "logparse/manager/device_info.h"
#include "logparse/manager/register_log_manager.h"
#include "utils/debug_log.h"
#include "utils/time_text.h"
#include "utils/work_pool.h"

namespace pellomar {

using fastjson::Kind;
using fastjson::Value;

namespace {

// The one event for which tryParsePlanId looks for the session ID in the request parameters.
constexpr std::string_view kNetworkEvent = "debug_http_response_log_v1";

// On iOS, records with this label carry their session ID inside the attachment instead of in
// "kfliveid".
std::string_view lifeCycleLabel(ClientApp app) {
    return app == ClientApp::BK ? "DVReadClassRoomLifeCycleLabel" : "DVLiveRoomLifeCycleLabel";
}

double steadyMillis() {
    using namespace std::chrono;
    // The steady clock is not moved by changes of the system time; the value has meaning only as a
    // difference of two calls.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

namespace detail {

// Prepares one state per app, indexed by the enum's numeric value. The states point into `part`
// and into the registered configurations, so both must outlive the context. A null startLines
// means that the device line in force before this piece is unknown, which addDeviceLine treats
// specially.
PassContext::PassContext(LogPlatform platform, PartResult& part,
                         const std::shared_ptr<DecodeStorage>& storage, DecodeMemory& memory,
                         std::string_view userId, AppSelection selection, const std::array<bool, 3>& matched,
                         const std::array<std::string, 3>* startLines)
    : m_part(part), m_storage(storage), m_userId(userId), m_ctx(memory) {
    for (ClientApp app : kClientApps) {
        auto i = static_cast<std::size_t>(app);
        AppState& st = part.states[i];
        st.app = app;
        st.config = &RegisterLogManager::registerManager().configFor(app, platform);
        st.out = &part.apps[i];
        st.matched = matched[i];
        st.startKnown = startLines != nullptr;
        if (startLines != nullptr) st.lastDeviceLine = (*startLines)[i];
        part.apps[i].enabled = selection.has(app);
    }
}

// Writes debug output and nothing else: with debugging off, a dropped entry leaves no message.
void PassContext::dropLines(ClientApp app, std::string_view part, std::string_view why) {
    if (!debugEnabled()) return;
    std::string name(clientAppName(app));
    debugLog({name, " 异常日志 ", part});
    debugLog({name, " logParse, Exception===============>", why});
}

// Copies each configured folder name once into the decode memory and returns that same view from
// then on. The cache key is the address of the configured string, not its text, so the
// configuration must not move while the context lives. file() relies on the repeated view to
// recognise a folder by pointer.
std::string_view PassContext::folderView(const std::string* configured) {
    if (configured == nullptr) return kOtherPlan;
    auto it = m_folders.find(configured);
    if (it != m_folders.end()) return it->second;
    std::string_view kept = m_ctx.copy(*configured);
    if (kept.data() == nullptr) kept = std::string_view("");
    m_folders.emplace(configured, kept);
    return kept;
}

// Parser and folder are looked up separately, so a label may have one without the other. An
// unknown label gets the general parser and the folder kOtherPlan.
PassContext::Route PassContext::routeOf(const LogParseConfigInfo& config, std::string_view label) {
    const auto parserIt = config.labelToParser.find(label);
    const auto folderIt = config.labelToFolder.find(label);
    return {parserIt == config.labelToParser.end() ? ParserKind::General : parserKindOf(parserIt->second),
            folderView(folderIt == config.labelToFolder.end() ? nullptr : &folderIt->second)};
}

// Adds a dated line when the device description differs from the previous one: the descriptions A,
// A, B, A give three lines. Device name, system version and app version come from the scratch
// members, which the caller must have filled for this entry.
void PassContext::addDeviceLine(AppState& st, std::int64_t clits, std::string_view systemName,
                                std::string_view userid) {
    m_deviceLine.clear();
    m_deviceLine += "设备型号:";
    m_deviceLine += m_deviceName;
    m_deviceLine += "  系统:";
    m_deviceLine += systemName;
    m_deviceLine += "  系统版本:";
    m_deviceLine += m_sysVersion;
    m_deviceLine += "  APP版本:";
    m_deviceLine += m_version;
    m_deviceLine += "  用户ID:";
    m_deviceLine += userid;
    if (m_deviceLine == st.lastDeviceLine) return;
    // True until this piece has produced a line, dated or not. The first description is also kept
    // without its time.
    const bool first = st.out->deviceInfoArr.empty() && !st.undatedFirstLine;
    if (first) st.firstDeviceLine = m_deviceLine;
    std::string line;
    line.reserve(20 + m_deviceLine.size());
    try {
        appendDateTime(line, clits);
    } catch (const TimeRangeError&) {
        // With the start unknown, this line may merely repeat the one before the piece, and a
        // repeated line needs no date. The failure is therefore noted and the entry goes on. In
        // the other cases the exception passes to the run loop, which drops the entry.
        if (!first || st.startKnown) throw;
        st.undatedFirstLine = true;
        st.lastDeviceLine = m_deviceLine;
        return;
    }
    line += ' ';
    line += m_deviceLine;
    st.out->deviceInfoArr.push_back(std::move(line));
    // Set after the date has succeeded, so a later entry with the same description tries again if
    // this one threw.
    st.lastDeviceLine = m_deviceLine;
}

// Records the device for the session and then files the item. An empty session ID means kOtherPlan
// and skips the device description. A description looks like "Pad (iOS 17.1) app版本3.2" and is
// listed once per session, in order of first appearance.
void PassContext::fileInSession(AppState& st, LogItemFields& item, std::string sessionId,
                                std::string_view folder, std::string_view systemName,
                                std::string_view appVersion) {
    if (sessionId.empty()) {
        sessionId = kOtherPlan;
    } else {
        m_description.clear();
        m_description += m_deviceName;
        m_description += " (";
        m_description += systemName;
        m_description += ' ';
        m_description += m_sysVersion;
        m_description += ") app版本";
        m_description += appVersion;
        auto& list = st.out->planDevices[sessionId];
        if (std::find(list.begin(), list.end(), m_description) == list.end()) list.push_back(m_description);
    }
    file(st, item, sessionId, folder);
}

// Neighbouring entries mostly share session and folder, so the last folder map and the last list
// are remembered to save lookups. Each pointer is renewed by the very statement that may insert
// into its map; an insertion anywhere else could leave it dangling.
void PassContext::file(AppState& st, LogItemFields& item, std::string_view sessionId,
                       std::string_view folder) {
    item.folderName = folder;
    if (st.lastFolders == nullptr || st.lastSession != sessionId) {
        st.lastFolders = &st.out->planDic[sessionId];
        st.lastSession.assign(sessionId);
        // The same folder name in another session is another list, so the remembered one must go.
        st.lastList = nullptr;
    }
    // Comparing address and length is enough because folderView repeats its views. Equal names at
    // different addresses merely cost a lookup.
    if (st.lastList == nullptr || st.lastFolderName.data() != folder.data() ||
        st.lastFolderName.size() != folder.size()) {
        st.lastList = &(*st.lastFolders)[folder];
        st.lastFolderName = folder;
    }
    st.lastList->push_back(LogItemPtr(m_storage, m_ctx.keepRecord(item)));
    ++st.out->records;
}

}  // namespace detail

// ---------------------------------------------------------------- Android

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The key text "s_l" + digits + "": at position i (which holds the quote)?
std::size_t keyLengthAt(std::string_view line, std::size_t i) {
    // line[i..i+3] == "\"s_l"
    std::size_t j = i + 4;
    std::size_t digits = 0;
    while (j < line.size() && isDigit(line[j])) {
        ++j;
        ++digits;
    }
    if (digits == 0 || j + 1 >= line.size() + 0 || line[j] != '"' || j + 1 >= line.size() ||
        line[j + 1] != ':')
        return 0;
    // For `"s_l12":` at i = 0, j stops at the closing quote at 6 and the result is 6 + 2 - 0 = 8,
    // the length including the colon. Zero means no key: no digits, or no quote and colon directly
    // after them.
    return j + 2 - i;
}

void lenientInto(std::string& out, Value v) {
    out.clear();
    fastjson::appendLenientText(out, v);
}

// A missing value reads "null" here, while lenientInto leaves that case to appendLenientText. Both
// clear the target first, so a scratch string can be passed again and again.
void displayInto(std::string& out, Value v) {
    out.clear();
    if (!v.exists()) {
        out = "null";
        return;
    }
    fastjson::appendDisplayText(out, v);
}

}  // namespace

namespace {

// The next `"s_l` in [p, end), or nullptr. With SSE2, 16 places at a time: a
// quote with an 'l' three bytes on marks a place worth comparing in full.
const char* findPartKey(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i ell = _mm_set1_epi8('l');
    // The second load starts at p + 3 and reads 16 bytes, up to p + 18, so 19 bytes must remain.
    while (end - p >= 19) {
        __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, quote), _mm_cmpeq_epi8(tail, ell))));
        while (mask != 0) {
            // The lowest set bit is the earliest place, so hits are tried from left to right. `at`
            // is at most p + 15, which keeps the two reads below inside the loaded range.
            const char* at = p + __builtin_ctz(mask);
            if (at[1] == 's' && at[2] == '_') return at;
            // Clears the lowest set bit and so moves on to the next candidate.
            mask &= mask - 1;
        }
        // All 16 starting places have been tested, including keys that run past the block, so none
        // is missed between two steps.
        p += 16;
    }
#endif
    // Searches the last 18 bytes or fewer, or the whole range when SSE2 is not available.
    const void* hit = memmem(p, static_cast<std::size_t>(end - p), "\"s_l", 4);
    return static_cast<const char*>(hit);
}

}  // namespace

// Cuts the line at its keys and returns the text between them as views, so the line must outlive
// the result. `{"s_l1":"{a}","s_l2":"{b}"}` gives three parts: `{`, `"{a}",` and `"{b}"}`. A line
// without keys comes back as one part.
std::vector<std::string_view> splitAndroidLine(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    std::size_t from = 0;
    while (from < line.size()) {
        const char* hit = findPartKey(line.data() + from, line.data() + line.size());
        if (hit == nullptr) break;
        std::size_t i = static_cast<std::size_t>(hit - line.data());
        std::size_t len = keyLengthAt(line, i);
        if (len == 0) {
            // Not a complete key: the search resumes after the quote, while `start` stays, so the
            // text remains in the current part.
            from = i + 1;
            continue;
        }
        parts.push_back(line.substr(start, i - start));
        start = i + len;
        from = start;
    }
    parts.push_back(line.substr(start));
    return parts;
}

namespace {

// Drops the closing quote (and what follows) after the entry's last brace, then
// the opening quote before its first brace. Returns the repaired text and
// whether it is still a slice of the log text.
std::pair<std::string_view, bool> repairPart(std::string_view part, std::string& buffer) {
    std::string_view cut = part;
    // Protects the loop's start value, which would wrap around for an empty part.
    if (part.size() >= 2) {
        // Runs backwards to find the last `}"`, since nested objects may contain earlier ones.
        // From `"{a}",` this leaves `"{a}`, and the step below makes it `{a}`.
        for (std::size_t p = part.size() - 1; p-- > 0;) {
            if (part[p] == '}' && part[p + 1] == '"') {
                if (p > 0) cut = part.substr(0, p + 1);
                break;
            }
        }
    }
    std::size_t q = cut.find("\"{");
    if (q == std::string_view::npos) return {cut, true};
    if (q == 0) return {cut.substr(1), true};
    // The quote lies in the middle, so the text has to be joined from two slices. The returned
    // view points into `buffer` and holds until the next call that uses it.
    buffer.assign(cut.substr(0, q));
    buffer.append(cut.substr(q + 1));
    return {buffer, false};
}

}  // namespace

namespace detail {

// Reads the piece line by line and each line entry by entry. A problem in one entry drops that
// entry alone. Entries are checked in this order: parsable, an object, text fields of the right
// type, known app, wanted app, accepted user.
void PassContext::runAndroid(std::string_view text) {
    std::size_t count = 0;
    std::size_t lineStart = 0;
    std::vector<std::string_view> parts;
    while (true) {
        std::size_t nl = text.find('\n', lineStart);
        std::string_view line =
            text.substr(lineStart, nl == std::string_view::npos ? std::string_view::npos : nl - lineStart);
        parts = splitAndroidLine(line);
        for (std::string_view part : parts) {
            // What stands before the first key of a line: its opening brace, not an entry.
            if (part == "{") continue;
            auto [repaired, stable] = repairPart(part, m_repaired);
            if (!m_doc.parse(repaired)) {
                dropForAll(part, std::string("FormatException: ") + m_doc.error());
                continue;
            }
            Value entry = m_doc.root();
            if (!entry.isObject()) continue;
            // Counted before app and user are checked, so the figure includes entries of other
            // apps and users.
            ++count;
            // A repaired text in m_repaired is overwritten by a later entry, so the context must
            // know whether it may keep views into the source.
            m_ctx.setStableSource(stable);

            Value appid = entry.find("appid");
            Value userid = entry.find("userid");
            // A missing or null field passes this test; a value of another type drops the entry.
            if ((!appid.isNothing() && !appid.isString()) || (!userid.isNothing() && !userid.isString())) {
                dropForAll(part, "appid or userid is not a text");
                continue;
            }
            std::string_view appidText = appid.isString() ? appid.raw() : std::string_view();
            std::string appidDecoded;
            // raw() is used when the text has no escapes, which saves a copy. The decoded string
            // is declared outside the condition so that the view into it stays valid.
            if (appid.isString() && appid.escaped()) appidText = appidDecoded = appid.text();
            if (appidText.empty()) continue;
            // Any other non-empty appid counts as BK, unlike on iOS, where an unknown client is
            // skipped.
            ClientApp app = appidText == "1305801"   ? ClientApp::DV
                            : appidText == "1005538" ? ClientApp::SL
                                                     : ClientApp::BK;
            AppState* st = stateFor(app);
            if (st == nullptr) continue;
            std::string useridDecoded;
            std::string_view useridText;
            if (userid.isString()) {
                useridText =
                    userid.escaped() ? std::string_view(useridDecoded = userid.text()) : userid.raw();
            }
            if (!st->acceptsUser(useridText, m_userId)) continue;
            // Set before the entry is parsed, so a user whose entries all fail still counts as
            // found.
            st->out->matched = true;
            try {
                androidEntry(*st, entry, useridText);
            } catch (const std::exception& e) {
                dropLines(app, part, e.what());
            }
        }
        // Tested after the work, so a last line without a line break is read too.
        if (nl == std::string_view::npos) break;
        lineStart = nl + 1;
    }
    m_part.count = count;
}

// Fills the scratch texts, adds the device line, parses the record and files it. DV entries are
// read leniently, with "data" of another type taken as empty; the other apps throw on it. The
// device line is added before the session ID is checked, so an entry dropped for its "liveid" may
// still have left one.
void PassContext::androidEntry(AppState& st, Value entry, std::string_view userid) {
    Value clits = entry.find("clits");
    if (!clits.isInt()) throw EntryFailure("\"clits\" is not an integer");
    Value dataValue = entry.find("data");
    Value data;
    const bool dv = st.app == ClientApp::DV;
    if (dv) {
        data = dataValue.isObject() ? dataValue : Value();  // read as a map: anything else is empty
    } else {
        if (!dataValue.isObject()) throw EntryFailure("\"data\" is not a map");
        data = dataValue;
    }

    if (dv) {
        lenientInto(m_deviceName, data.find("devicename"));
        lenientInto(m_sysVersion, data.find("systemVersion"));
        lenientInto(m_version, data.find("version"));
        lenientInto(m_subVersion, data.find("subversion"));
        lenientInto(m_eventName, data.find("eventid"));
    } else {
        Value name = data.find("devicename");
        // Outside DV the device name must be a text, while the other fields may be missing and
        // then read "null".
        if (!name.isString()) throw EntryFailure("\"devicename\" is not a text");
        m_deviceName = name.text();
        displayInto(m_sysVersion, data.find("systemVersion"));
        displayInto(m_version, data.find("version"));
        displayInto(m_subVersion, data.find("subversion"));
        displayInto(m_eventName, data.find("eventid"));
    }
    if (m_deviceName.empty()) m_deviceName = "unknown device";

    // Android entries carry no system name: the version stands in both places.
    addDeviceLine(st, clits.int64(), m_sysVersion, userid);
    const Route route = routeOf(*st.config, m_eventName);
    LogItemFields item = LogParserAndroid::parseLogWithInfo(entry, route.kind, m_ctx);

    std::string sessionId;
    if (dv) {
        sessionId = tryParsePlanId(data, m_eventName);
    } else {
        Value live = data.find("liveid");
        // A missing or null "liveid" leaves the session ID empty, and fileInSession puts the
        // record under kOtherPlan.
        if (!live.isNothing()) {
            if (!live.isString()) throw EntryFailure("\"liveid\" is not a text");
            sessionId = live.text();
        }
    }
    // The session's device description takes the subversion as the app version; the device line
    // above used the version.
    fileInSession(st, item, sessionId, route.folder, m_sysVersion, m_subVersion);
}

// -------------------------------------------------------------------- iOS

void PassContext::runIOS(std::string_view text) {
    std::size_t lineStart = 0;
    while (true) {
        std::size_t nl = text.find('\n', lineStart);
        std::string_view line =
            text.substr(lineStart, nl == std::string_view::npos ? std::string_view::npos : nl - lineStart);
        if (!line.empty() && m_doc.parse(line) && m_doc.root().isArray()) {
            // The document was parsed straight from the log text, with no repair, so views into it
            // stay valid.
            m_ctx.setStableSource(true);
            m_doc.root().forEachElement([&](Value entry) {
                if (!entry.isObject()) {
                    dropForAll("", "an entry is not a map");
                    return;
                }
                Value userid = entry.find("userid");
                Value clientid = entry.find("clientid");
                // Stricter than on Android: a missing user or client drops the entry as well.
                if (!userid.isString() || !clientid.isString()) {
                    dropForAll("", "userid or clientid is not a text");
                    return;
                }
                std::string clientDecoded;
                std::string_view client =
                    clientid.escaped() ? std::string_view(clientDecoded = clientid.text()) : clientid.raw();
                if (client.empty()) return;
                ClientApp app;
                if (client == "quality") {
                    app = ClientApp::DV;
                } else if (client == "strell") {
                    app = ClientApp::SL;
                } else if (client == "read") {
                    app = ClientApp::BK;
                } else {
                    return;
                }
                AppState* st = stateFor(app);
                if (st == nullptr) return;
                std::string userDecoded;
                std::string_view user =
                    userid.escaped() ? std::string_view(userDecoded = userid.text()) : userid.raw();
                if (!st->acceptsUser(user, m_userId)) return;
                st->out->matched = true;
                // Caught inside the callback, so the remaining entries of the same array are still
                // read.
                try {
                    iosEntry(*st, entry, user);
                } catch (const std::exception& e) {
                    dropLines(app, "", e.what());
                }
            });
        }
        if (nl == std::string_view::npos) break;
        lineStart = nl + 1;
    }
}

// Reads the required fields, adds the device line, parses the record and then determines the
// session. Any missing field throws and drops the entry, except the label of an SL entry. The
// scratch members must be filled before addDeviceLine, which reads them.
void PassContext::iosEntry(AppState& st, Value entry, std::string_view userid) {
    const std::int64_t clits = requireInt(entry, "clits");
    Value data = requireObject(entry, "data");
    std::string label;
    Value labelValue = data.find("label");
    // SL entries may come without a label; the empty one then goes through routeOf like any other.
    if (st.app == ClientApp::SL && labelValue.isNothing()) {
        label.clear();
    } else {
        if (!labelValue.isString()) throw EntryFailure("\"label\" is not a text");
        label = labelValue.text();
    }
    auto text = [&](const char* key, std::string& out) {
        Value v = data.find(key);
        if (!v.isString()) throw EntryFailure(std::string("\"") + key + "\" is not a text");
        out = v.escaped() ? v.text() : std::string(v.raw());
    };
    std::string& systemName = m_subVersion;  // reused scratch texts
    std::string& machineInfo = m_eventName;
    text("version", m_version);
    text("systemname", systemName);
    text("machineinfo", machineInfo);
    text("systemversion", m_sysVersion);
    // SL shows the machine text as logged; the other apps show the name DeviceInfo returns for it.
    if (st.app == ClientApp::SL) {
        m_deviceName = machineInfo;
    } else {
        m_deviceName = DeviceInfo::getIOSDeviceName(machineInfo);
    }

    addDeviceLine(st, clits, systemName, userid);
    const Route route = routeOf(*st.config, label);
    LogItemFields item = parseIOSLogWithInfo(entry, route.kind, m_ctx);

    std::string sessionId;
    // The ID is read from attachmentTemp, so the record has to be parsed first. In
    // `{"planId":"88","x":1}` the text after the key up to the comma is `":"88"`, which leaves 88
    // once quotes, colons and blanks are gone. Without the key the ID stays empty; with the key
    // but no comma the entry is dropped.
    if (label == lifeCycleLabel(st.app)) {
        std::string_view temp = item.attachmentTemp;
        std::size_t at = temp.find("planId");
        if (at != std::string_view::npos) {
            std::string_view rest = temp.substr(at + 6);
            std::size_t comma = rest.find(',');
            if (comma == std::string_view::npos) throw EntryFailure("RangeError: no ',' after planId");
            for (char c : rest.substr(0, comma))
                if (c != '"' && c != ':' && c != ' ') sessionId += c;
        }
    } else {
        Value live = data.find("kfliveid");
        if (!live.isNothing()) {
            if (!live.isString()) throw EntryFailure("\"kfliveid\" is not a text");
            sessionId = live.text();
        }
    }
    fileInSession(st, item, sessionId, route.folder, systemName, m_version);
}

}  // namespace detail

// -------------------------------------------------------------- interface

std::string tryParsePlanId(Value data, std::string_view eventId) {
    if (data.contains("liveid")) {
        std::string s;
        lenientInto(s, data.find("liveid"));
        return s;
    }
    if (eventId != kNetworkEvent) return std::string(kOtherPlan);
    std::string nested;
    // The first key present decides: when its text holds no planId, the remaining keys are not
    // tried.
    if (data.contains("rq_param_json")) {
        lenientInto(nested, data.find("rq_param_json"));
    } else if (data.contains("rq_param")) {
        lenientInto(nested, data.find("rq_param"));
    } else {
        lenientInto(nested, data.find("rq_hr_param"));
        if (nested.empty()) return std::string(kOtherPlan);
    }
    // A document of its own, because `data` still refers to the caller's document and parsing
    // there would destroy it. Being thread_local, it is reused between calls without being shared
    // by threads.
    thread_local fastjson::Document doc;
    if (!doc.parse(nested)) {
        debugLog({"解析场次 Id 异常：", "FormatException: ", doc.error()});
        return std::string(kOtherPlan);
    }
    Value root = doc.root();
    std::string planId;
    // A root that is no object, or lacks planId, is not reported as an error; a text that fails to
    // parse has already returned kOtherPlan above.
    if (root.isObject()) lenientInto(planId, root.find("planId"));
    return planId;
}

// Writes the object out as text and parses it again to reach the overload above. Both locals live
// until that call returns its own string.
std::string tryParsePlanId(const json::object& data, std::string_view eventId) {
    std::string text;
    appendJson(text, data);
    fastjson::Document doc;
    doc.parse(text);
    return tryParsePlanId(doc.root(), eventId);
}

// Decodes one platform's text for the selected apps and touches no store. The pieces are views
// into `text`, which the result holds on to.
PlatformDecodeResult decodePlatform(LogPlatform platform, const SharedText& text, std::string_view userId,
                                    AppSelection apps, DecodeSplit split) {
    PlatformDecodeResult result;
    result.platform = platform;
    result.text = text;
    result.storage = std::make_shared<DecodeStorage>(text);

    const double t0 = steadyMillis();
    if (debugEnabled()) {
        std::string now = nowLocalText();
        for (ClientApp app : kClientApps) {
            if (!apps.has(app)) continue;
            if (platform == LogPlatform::Android) {
                debugLog({"logParse,", clientAppName(app), "数据解析开始 时间==>:", now});
            } else {
                debugLog({"logParse, 时间==>:", now});
            }
        }
    }

    WorkPool& pool = split.pool != nullptr ? *split.pool : WorkPool::shared();
    // One more than the workers, for the calling thread: three workers give four threads. An
    // explicit number in `split` goes first.
    const unsigned threads = split.threads != 0 ? split.threads : pool.workers() + 1;
    // Cuts fall at line breaks because both run loops treat a line as a unit; a cut inside one
    // would break its entries.
    const std::vector<std::string_view> texts =
        splitAtLineBreaks(textOf(text), detail::partBytesFor(textOf(text).size(), threads, split.partBytes));
    detail::decodeParts(platform, result, texts, userId, apps, pool);

    result.elapsedMs = steadyMillis() - t0;
    if (debugEnabled()) {
        std::string ms = millisText(result.elapsedMs);
        for (ClientApp app : kClientApps) {
            if (!apps.has(app)) continue;
            if (platform == LogPlatform::Android) {
                debugLog({clientAppName(app), "用户Android 日志解析完成 共",
                          std::to_string(result.app(app).count), "条, 耗时==>:", ms, " ms"});
            } else {
                debugLog({"用户日志解析完成, 耗时==>:", ms, " ms"});
            }
        }
    }
    return result;
}

// Moves one app's share into its store. Records and device lines replace what the store had, while
// device descriptions and analyses are merged by session. The lists are moved out, so a second
// call for the same app would find them empty.
void applyDecodeResult(PlanDicObserver& store, PlatformDecodeResult& result, ClientApp app) {
    AppDecodeResult& r = result.app(app);
    // An Android text is kept even without a match; an iOS text is kept further down, when there
    // was one.
    if (result.platform == LogPlatform::Android) store.logText = result.text;
    if (r.matched) store.parseStarted = true;
    for (const auto& [sessionId, descriptions] : r.planDevices) {
        auto& list = store.planDeviceDic[sessionId];
        for (const auto& d : descriptions) {
            bool present = false;
            for (const auto& existing : list)
                if (existing == d) {
                    present = true;
                    break;
                }
            // Descriptions from earlier decodes stay in the store, so an equal one must not be
            // added twice.
            if (!present) list.push_back(d);
        }
    }
    store.planDic = std::move(r.planDic);
    store.deviceInfoArr = std::move(r.deviceInfoArr);
    // Without prepared analyses the store's existing ones are left as they are.
    if (r.analyses.ready) {
        AppDecodeResult::SessionAnalyses& a = r.analyses;
        for (auto& [id, list] : a.planHeartDic) store.planHeartDic[id] = std::move(list);
        for (auto& [id, list] : a.planLifeCycleDic) store.planLifeCycleDic[id] = std::move(list);
        for (auto& [id, text] : a.planPatternNameDic) store.planPatternNameDic[id] = std::move(text);
        for (auto& [id, text] : a.metadataDic) store.metadataDic[id] = std::move(text);
        for (auto& [id, list] : a.planFindingsDic) store.planFindingsDic[id] = std::move(list);
        for (std::string& id : a.rtcPlanIdArr)
            if (std::find(store.rtcPlanIdArr.begin(), store.rtcPlanIdArr.end(), id) ==
                store.rtcPlanIdArr.end())
                store.rtcPlanIdArr.push_back(std::move(id));
        a = {};
    }
    if (r.matched) {
        store.tipStatus = TipStatus::results;
        store.logText = result.text;
    } else {
        store.tipStatus = TipStatus::message;
        store.tipString = "未匹配到日志数据";
    }
    // Comes last, when the fields above have their new values.
    store.markContentChanged();
}

// Computes the session analyses ahead of applyDecodeResult, without touching a real store. Apps
// without a match are skipped, as are those already prepared, so calling it again does no further
// work.
void prepareSessionAnalyses(PlatformDecodeResult& result) {
    const std::string_view platform = result.platform == LogPlatform::iOS ? "iOS" : "Android";
    for (AppDecodeResult& r : result.apps) {
        if (!r.matched || r.analyses.ready) continue;
        // A store of its own, holding the sessions only for the analyses.
        PlanDicObserver staging;
        // Lent to the staging store and moved back after the analyses; in between, r.planDic must
        // not be read.
        staging.planDic = std::move(r.planDic);
        for (const auto& [id, folders] : staging.planDic)
            if (id != kOtherPlan) staging.getHeartCount(id, platform);
        computeAllFindings(staging, result.platform);
        r.planDic = std::move(staging.planDic);
        r.analyses = {.ready = true,
                      .planHeartDic = std::move(staging.planHeartDic),
                      .planLifeCycleDic = std::move(staging.planLifeCycleDic),
                      .planPatternNameDic = std::move(staging.planPatternNameDic),
                      .metadataDic = std::move(staging.metadataDic),
                      .rtcPlanIdArr = std::move(staging.rtcPlanIdArr),
                      .planFindingsDic = std::move(staging.planFindingsDic)};
    }
}

void decodePlatformInto(LogPlatform platform, const SharedText& text, std::string_view userId,
                        PlanDicObserver& dv, PlanDicObserver& sl, PlanDicObserver& bk, DecodeSplit split) {
    // Indexed by the numeric value of ClientApp, so the order here must follow the enum.
    PlanDicObserver* stores[3] = {&dv, &sl, &bk};
    for (auto* s : stores) s->isParsing = true;
    // The text is decoded once for the three stores, and each then takes its own app's share.
    PlatformDecodeResult result = decodePlatform(platform, text, userId, {}, split);
    for (ClientApp app : kClientApps) applyDecodeResult(*stores[static_cast<std::size_t>(app)], result, app);
    for (auto* s : stores) s->isParsing = false;
}

// Blocks until the decode is finished and applied; isParsing is true for that time. The other apps
// are left out of the selection, and the observer receives this app's share alone.
void LogPlanManager::decodeOne(LogPlatform platform, ClientApp app, const SharedText& text) {
    observer->isParsing = true;
    PlatformDecodeResult result = decodePlatform(platform, text, userId, AppSelection::only(app));
    applyDecodeResult(*observer, result, app);
    observer->isParsing = false;
}

}  // namespace pellomar
