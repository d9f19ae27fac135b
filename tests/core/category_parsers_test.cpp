/*
 * Feeds literal log entries to the Android and iOS parsers and checks the record fields, the
 * display wording and which malformed entries are refused with EntryFailure. A test passes its
 * JSON through the fixture, which shares the text, parses it into a document and calls the parser
 * with the root value and a RecordContext. Attachments and responses may be held as source rather
 * than as finished text, so the checks read them through appendAttachmentText with the form the
 * record carries. The fixture keeps texts, documents and storages until the test ends, which lets
 * a test compare several records side by side.
 */
#include "logparse/manager/category_parsers.h"

#include <gtest/gtest.h>

#include "test_support.h"
#include "utils/safe_convert.h"

namespace pellomar {
namespace {

// Parses one entry text and runs a parser over it.
class Parsers : public ::testing::Test {
  protected:
    LogItemFields android(const std::string& entry, ParserKind kind) {
        return run(entry, [&](fastjson::Value v, RecordContext& c) {
            return LogParserAndroid::parseLogWithInfo(v, kind, c);
        });
    }
    LogItemFields ios(const std::string& entry, ParserKind kind) {
        return run(entry,
                   [&](fastjson::Value v, RecordContext& c) { return parseIOSLogWithInfo(v, kind, c); });
    }
    // Shared path of android() and ios(): f receives the root value and the context, and its
    // record is handed back. The text is stored before it is parsed because the document is built
    // from a view of it.
    template <class F>
    LogItemFields run(const std::string& entry, F f) {
        texts.push_back(makeSharedText(entry));
        storage = std::make_shared<DecodeStorage>(texts.back());
        storages.push_back(storage);  // earlier records stay readable
        RecordContext ctx(*storage);
        // Read anew on every call, so a test can change stable between two entries and get both
        // behaviours from the same fixture.
        ctx.setStableSource(stable);
        // Held by pointer so that a growing vector moves only the pointers and earlier documents
        // stay at their addresses.
        docs.emplace_back(std::make_unique<fastjson::Document>());
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns a record. After a parse error the parser therefore still
        // runs.
        EXPECT_TRUE(docs.back()->parse(texts.back()->view())) << entry;
        return f(docs.back()->root(), ctx);
    }
    std::vector<SharedText> texts;
    std::vector<std::unique_ptr<fastjson::Document>> docs;
    std::shared_ptr<DecodeStorage> storage;
    std::vector<std::shared_ptr<DecodeStorage>> storages;
    // Whether the entries lie in the shared text (attachments may then be
    // kept as their source and made when asked).
    bool stable = true;
};

// The response's text, as a record shows it.
std::string responseOf(const LogItemFields& item) {
    std::string out;
    // A response has just two forms, so a flag selects the form here, while an attachment carries
    // its own AttachmentForm.
    appendAttachmentText(out, item.responseEscaped ? AttachmentForm::escapedText : AttachmentForm::text,
                         item.response);
    return out;
}

// The attachment's text, as a record shows it.
std::string attachmentOf(const LogItemFields& item) {
    std::string out;
    appendAttachmentText(out, item.attachmentForm, item.attachment);
    return out;
}

// Presence decides, not type: the number 5 under attachment is chosen, yields empty text, and
// message "m" is not used in its place. A null counts as absent, so the second entry falls through
// to msg, whose object is shown without quotes around its keys. Absent pageid and eventid give
// empty strings instead of a failure.
TEST_F(Parsers, AndroidGeneralTakesTheFirstPresentAttachmentKey) {
    auto item = android(
        R"({"sessid":"s","clits":5,"pageid":"p","data":{"devicename":"Mi","eventid":"e","attachment":5,"message":"m"}})",
        ParserKind::General);
    EXPECT_EQ(attachmentOf(item), "");
    EXPECT_EQ(item.label, "p");
    EXPECT_EQ(item.deviceMode, "Mi");
    EXPECT_EQ(item.sessionId, "s");
    EXPECT_EQ(item.clits, 5);
    auto obj = android(
        R"({"sessid":"s","clits":5,"data":{"devicename":"Mi","attachment":null,"msg":{"a":[1,2.5]}}})",
        ParserKind::General);
    EXPECT_EQ(attachmentOf(obj), "{a: [1, 2.5]}");
    EXPECT_EQ(obj.label, "");
    EXPECT_EQ(obj.eventId, "");
}

// The type matters as well as the value: the string "0" means foreground, but the number 0 does
// not. A missing key also counts as foreground.
TEST_F(Parsers, AndroidGeneralForegroundOnlyForTheTextZero) {
    struct Case {
        const char* suspend;
        bool foreground;
    } cases[] = {{R"(,"isSuspend":0)", false},
                 {R"(,"isSuspend":"0")", true},
                 {"", true},
                 {R"(,"isSuspend":"1")", false}};
    for (const auto& c : cases) {
        auto item =
            android(std::string(R"({"sessid":"s","clits":1,"data":{"devicename":"d")") + c.suspend + "}}",
                    ParserKind::General);
        EXPECT_EQ(item.isForeground, c.foreground) << c.suspend;
    }
}

// Each entry breaks one requirement: sessid missing, clits missing, clits given as a string,
// devicename missing, and data being a list instead of a map.
TEST_F(Parsers, AndroidGeneralRequiredKeysFail) {
    for (const char* entry :
         {R"({"clits":1,"data":{"devicename":"d"}})", R"({"sessid":"s","data":{"devicename":"d"}})",
          R"({"sessid":"s","clits":"1","data":{"devicename":"d"}})", R"({"sessid":"s","clits":1,"data":{}})",
          R"({"sessid":"s","clits":1,"data":[]})"})
        EXPECT_THROW(android(entry, ParserKind::General), EntryFailure) << entry;
}

// Builds a request entry in which params and result are JSON inside JSON strings. Callers must
// pass them with their quotes already escaped: {\"code\":0} in the argument becomes {"code":0}
// once the outer entry is parsed.
std::string networkEntry(const std::string& result,
                         const std::string& params = R"({\"planId\":12,\"isSuspend\":\"0\"})") {
    return R"({"sessid":"s9","clits":1700000000000,"devicename":"Pixel","data":{"eventid":"debug_http_response_log_v1","pageid":"Live","logtype":"pmSuccess","url":"https://api/x","rq_hr_param":"{\"token\":\"t\",\"n\":1}","rq_param_json":")" +
           params + R"(","result":")" + result + R"("}})";
}

TEST_F(Parsers, AndroidNetworkComposesTheRequestSummary) {
    auto item = android(networkEntry(R"({\"code\":0})"), ParserKind::Network);
    // Header and params are decoded and shown again in the display form, so the string "0" appears
    // as a bare 0. The response keeps its own JSON text, quotes included.
    EXPECT_EQ(attachmentOf(item),
              "请求成功; https://api/x; header:{token: t, n: 1}; params:{planId: 12, isSuspend: 0}; "
              "response:{\"code\":0}");
    EXPECT_EQ(responseOf(item), R"({"code":0})");
    // The decoded map keeps JSON types, so planId is still an integer here although the summary
    // shows plain text.
    EXPECT_EQ(item.params.object().at("planId").as_int64(), 12);
    EXPECT_TRUE(item.isForeground);  // isSuspend "0" reads false
    EXPECT_TRUE(item.isPlayback);    // no isPlayback: counts as playback
    EXPECT_EQ(item.label, "Live");
    EXPECT_EQ(item.deviceMode, "Pixel");  // from the top level
    EXPECT_EQ(item.logtype, "pmSuccess");
    EXPECT_EQ(item.url, "https://api/x");
    // Without isSuspend a request counts as background, the reverse of the general parser, where
    // the missing key means foreground.
    auto background = android(networkEntry(R"({\"code\":0})", R"({\"planId\":12})"), ParserKind::Network);
    EXPECT_FALSE(background.isForeground);
}

// The result must decode to a map, a list or a string. Empty text, text that is not JSON, a number
// and null each refuse the entry.
TEST_F(Parsers, AndroidNetworkResponseRules) {
    test::DebugCapture debug;
    EXPECT_THROW(android(networkEntry(""), ParserKind::Network), EntryFailure);
    EXPECT_TRUE(debug.contains("Android json数据有问题=== "));
    EXPECT_THROW(android(networkEntry("not json"), ParserKind::Network), EntryFailure);
    EXPECT_THROW(android(networkEntry("12"), ParserKind::Network), EntryFailure);
    EXPECT_THROW(android(networkEntry("null"), ParserKind::Network), EntryFailure);
    // Drops the lines of the refused entries so the exact comparison below sees only the accepted
    // ones. Those three still log one line each, even though their records are kept.
    debug.lines.clear();
    EXPECT_NO_THROW(android(networkEntry("{}"), ParserKind::Network));
    EXPECT_NO_THROW(android(networkEntry("[1]"), ParserKind::Network));
    EXPECT_NO_THROW(android(networkEntry(R"(\"text\")"), ParserKind::Network));
    EXPECT_EQ(debug.lines, (std::vector<std::string>{"Android json数据有问题", "Android json数据有问题",
                                                     "Android json数据有问题"}));
    EXPECT_THROW(android(networkEntry("{}", "[1]"), ParserKind::Network),
                 EntryFailure);  // params must be a map
}

// With both keys present, rq_param wins and the map holds "a" from it. Neither entry has a
// logtype, and the summary then starts with the failure wording.
TEST_F(Parsers, AndroidNetworkPrefersRqParamOverRqParamJson) {
    std::string entry =
        R"({"clits":1,"data":{"url":"u","rq_hr_param":"{}","rq_param":"{\"a\":1}","rq_param_json":"{\"b\":2}","result":"{\"ok\":1}"}})";
    auto item = android(entry, ParserKind::Network);
    EXPECT_TRUE(item.params.object().contains("a"));
    // The length counts bytes: four Chinese characters of three UTF-8 bytes each make 12.
    EXPECT_EQ(attachmentOf(item).substr(0, 12), "请求失败");
    // Missing parameters become an empty map, shown as {}, and are no error. The text "7" is
    // accepted for clits here, although the general parser refuses a string.
    auto noParams =
        android(R"({"clits":"7","data":{"rq_hr_param":"{}","result":"{\"ok\":1}"}})", ParserKind::Network);
    EXPECT_TRUE(noParams.params.object().empty());
    EXPECT_EQ(noParams.clits, 7);
    EXPECT_NE(attachmentOf(noParams).find("params:{}"), std::string_view::npos);
}

// Unlike the Android entry, reqHeaders and params are real objects here; only the response is JSON
// inside a string. The label is the one part that varies.
std::string iosNetwork(const char* label) {
    return std::string(R"({"isForeground":false,"sessid":"x","clits":3,"data":{"label":")") + label +
           R"(","url":"/v1/student/duration/push","response":"{\"code\":0}","reqHeaders":{"h":"v"},"params":{"planId":"1001","f":0.5},"machineinfo":"iPhone13,2","eventId":"DVHttpResponseSuccessfulData"}})";
}

// The event is the same in these three entries, so the label alone changes the wording:
// DVHttpRequestStatus reads as failed, while DVHttpRequestSuccess and the unrelated "Other" read
// as succeeded.
TEST_F(Parsers, IOSNetworkOutcomeFollowsTheLabel) {
    EXPECT_EQ(attachmentOf(ios(iosNetwork("DVHttpRequestStatus"), ParserKind::Network)).substr(0, 12),
              "请求失败");
    EXPECT_EQ(attachmentOf(ios(iosNetwork("DVHttpRequestSuccess"), ParserKind::Network)).substr(0, 12),
              "请求成功");
    auto item = ios(iosNetwork("Other"), ParserKind::Network);
    EXPECT_EQ(attachmentOf(item),
              "请求成功; /v1/student/duration/push; header:{h: v}; params:{planId: 1001, f: 0.5}; "
              "response:{\"code\":0}");
    EXPECT_EQ(responseOf(item), "{\"code\":0}");
    EXPECT_FALSE(item.isForeground);
    // No playback key is present, and the result is false, where the Android request parser
    // answers true.
    EXPECT_FALSE(item.isPlayback);
    EXPECT_EQ(item.logtype, "");
    EXPECT_EQ(item.params.object().at("planId").as_string(), "1001");
    EXPECT_TRUE(item.params.object().at("f").is_double());
    // Has label, sessid and clits but none of the request's own keys, and is refused instead of
    // giving a half-filled summary.
    EXPECT_THROW(
        ios(R"({"isForeground":true,"sessid":"x","clits":3,"data":{"label":"l"}})", ParserKind::Network),
        EntryFailure);
}

// The attachment is spliced in as raw JSON, so a text value must bring its own quotes. A null
// pointer leaves the key out entirely.
std::string iosLife(const char* event, const char* attachment) {
    std::string e =
        std::string(
            R"({"isForeground":true,"clits":9,"data":{"label":"DVLiveRoomLifeCycleLabel","eventId":")") +
        event + "\"";
    if (attachment) e += std::string(R"(,"attachment":)") + attachment;
    return e + "}}";
}

// Known events are replaced by fixed wording and need no attachment, except the state change,
// whose wording depends on the notification named inside the attachment. The event prefixed with X
// still gets that wording, so the name need not match from its first character. Other events show
// their attachment text unchanged.
TEST_F(Parsers, IOSLifeCycleWording) {
    struct Case {
        const char* event;
        const char* attachment;
        const char* expected;
    } cases[] = {
        {"DVLiveBaseRoomControllerViewDealloc", nullptr, "退出直播间"},
        {"DVLiveBaseRoomControllerViewDidDisappear", nullptr, "即将退出直播间"},
        {"DVLiveBaseRoomControllerInit", R"("{\"planId\":\"1\",")", "直播间初始化"},
        {"DVLiveBaseRoomControllerViewDidLoad", nullptr, "进入直播间"},
        {"DVLiveBaseRoomControllerApplicationStateChanged",
         R"x("state(UIApplicationDidEnterBackgroundNotification)")x", "退到后台"},
        {"XDVLiveBaseRoomControllerApplicationStateChanged",
         R"x("s(UIApplicationWillEnterForegroundNotification)")x", "进入前台"},
        {"SomethingElse", R"("raw text")", "raw text"},
    };
    for (const auto& c : cases) {
        auto item = ios(iosLife(c.event, c.attachment), ParserKind::LiveCircle);
        EXPECT_EQ(attachmentOf(item), c.expected) << c.event;
        // The entries carry neither machineinfo nor sessid: the device becomes a single space, but
        // the session becomes an empty string.
        EXPECT_EQ(item.deviceMode, " ");
        EXPECT_EQ(item.sessionId, "");
        EXPECT_EQ(item.label, "DVLiveRoomLifeCycleLabel");
    }
    // attachmentTemp keeps the source text even when the shown attachment has been replaced by
    // fixed wording.
    auto bg = ios(iosLife("DVLiveBaseRoomControllerApplicationStateChanged",
                          R"x("x(UIApplicationDidEnterBackgroundNotification)")x"),
                  ParserKind::LiveCircle);
    EXPECT_EQ(bg.attachmentTemp, "x(UIApplicationDidEnterBackgroundNotification)");
    // With no fixed wording to fall back on, the attachment is required and must be a string: a
    // missing one and an object are both refused.
    EXPECT_THROW(ios(iosLife("SomethingElse", nullptr), ParserKind::LiveCircle), EntryFailure);
    EXPECT_THROW(ios(iosLife("SomethingElse", "{\"a\":1}"), ParserKind::LiveCircle), EntryFailure);
}

// An object attachment is accepted here, unlike on iOS, and is shown in the display form, so "77"
// loses its quotes. attachmentTemp holds that same text, not the source JSON.
TEST_F(Parsers, AndroidLifeCycleUsesEventAsLabel) {
    auto item =
        android(R"({"clits":4,"data":{"eventid":"live_room_create","attachment":{"planId":"77","x":1}}})",
                ParserKind::LiveCircle);
    EXPECT_EQ(item.label, "live_room_create");
    EXPECT_EQ(attachmentOf(item), "{planId: 77, x: 1}");
    EXPECT_EQ(item.attachmentTemp, attachmentOf(item));
    EXPECT_EQ(item.deviceMode, " ");
    EXPECT_TRUE(item.isForeground);
}

TEST_F(Parsers, IOSGeneralReadsLabelAndAttachment) {
    auto item = ios(
        R"({"isForeground":true,"sessid":"q","clits":2,"data":{"machineinfo":"iPad6,11","label":"L","eventId":"E","attachment":"hi"}})",
        ParserKind::General);
    EXPECT_EQ(item.label, "L");
    EXPECT_EQ(item.eventId, "E");
    EXPECT_EQ(attachmentOf(item), "hi");
    EXPECT_EQ(item.deviceMode, "iPad6,11");
    // Lacks isForeground, label, eventId and attachment together, so this shows a refusal but not
    // which key caused it.
    EXPECT_THROW(ios(R"({"sessid":"q","clits":2,"data":{"machineinfo":"m"}})", ParserKind::General),
                 EntryFailure);
}

// An unknown kind does not read the entry: clits stays 0 although the text says 4, and the missing
// data raises no failure. Parser names are matched with case, so a lower-case first letter gives
// Unknown.
TEST_F(Parsers, UnknownParserGivesTheEmptyRecord) {
    auto item = android(R"({"clits":4})", ParserKind::Unknown);
    EXPECT_EQ(item.clits, 0);
    EXPECT_TRUE(item.isForeground);
    EXPECT_EQ(attachmentOf(item), "");
    EXPECT_EQ(parserKindOf("logNetworkParser"), ParserKind::Unknown);
    EXPECT_EQ(parserKindOf("LogNetworkParser"), ParserKind::Network);
}

// An attachment kept as its source in the shared text and made when asked
// reads exactly as the one made at once (an entry outside the shared text),
// and so does the response; the kept form is not the text itself.
TEST_F(Parsers, AttachmentMadeWhenAskedEqualsTheOneMadeAtOnce) {
    // One entry with the form its attachment should be kept in when the source is stable; what
    // labels the failure output.
    struct Case {
        const char* what;
        std::string entry;
        ParserKind kind;
        bool ios;
        AttachmentForm kept;
    };
    // The entries mix what a late rendering could get wrong: escapes inside escapes, a repeated
    // key "b", null, nested lists, an escaped slash in a url, a number as url, and absent url and
    // parameters.
    const Case cases[] = {
        {"escaped text",
         R"({"isForeground":true,"sessid":"q","clits":2,"data":{"machineinfo":"m","attachment":"{\"a\":\"\u00e9\\n\"}"}})",
         ParserKind::General, true, AttachmentForm::escapedText},
        {"object",
         R"({"sessid":"s","clits":5,"data":{"devicename":"Mi","msg":{"b":[1,2.5,{"c":null}],"b":"last"}}})",
         ParserKind::General, false, AttachmentForm::objectDisplay},
        {"iOS request", iosNetwork("DVHttpRequestStatus"), ParserKind::Network, true,
         AttachmentForm::iosNetwork},
        {"iOS request, escaped url and plain response",
         R"({"isForeground":true,"sessid":"x","clits":3,"data":{"label":"L","url":"/a\/b","response":"plain","reqHeaders":{},"params":{"k":[true,"\u4e2d"]},"machineinfo":"m","eventId":"E"}})",
         ParserKind::Network, true, AttachmentForm::iosNetwork},
        {"Android request", networkEntry(R"({\"code\":0,\"msg\":\"\\u4e2d\"})"), ParserKind::Network, false,
         AttachmentForm::androidNetwork},
        {"Android request, rq_param and numbers",
         R"({"clits":1,"data":{"url":12,"logtype":"pmSuccess","rq_hr_param":"[1,{\"x\":\"y\"}]","rq_param":"{\"a\":1}","rq_param_json":"{\"b\":2}","result":"{\"ok\":1}"}})",
         ParserKind::Network, false, AttachmentForm::androidNetwork},
        {"Android request without parameters", R"({"clits":"7","data":{"rq_hr_param":"{}","result":"[]"}})",
         ParserKind::Network, false, AttachmentForm::androidNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be set before the entry is run, because run() copies the flag into the context. The
        // first record is the reference, with its text made at once; the second keeps its source.
        stable = false;
        const LogItemFields atOnce = c.ios ? ios(c.entry, c.kind) : android(c.entry, c.kind);
        stable = true;
        const LogItemFields asked = c.ios ? ios(c.entry, c.kind) : android(c.entry, c.kind);
        EXPECT_EQ(atOnce.attachmentForm, AttachmentForm::text);
        EXPECT_EQ(asked.attachmentForm, c.kept);
        // Guards the comparison below, which two empty attachments would also pass.
        EXPECT_FALSE(atOnce.attachment.empty());
        // The reference is already plain text and is used directly, while the kept form has to be
        // rendered first.
        EXPECT_EQ(attachmentOf(asked), std::string(atOnce.attachment));
        EXPECT_FALSE(atOnce.responseEscaped);
        EXPECT_EQ(responseOf(asked), std::string(atOnce.response));
        // Made again, appended after other text: the same.
        std::string twice = "x";
        appendAttachmentText(twice, asked.attachmentForm, asked.attachment);
        appendAttachmentText(twice, asked.attachmentForm, asked.attachment);
        EXPECT_EQ(twice, "x" + std::string(atOnce.attachment) + std::string(atOnce.attachment));
    }
}

}  // namespace
}  // namespace pellomar
