/*
 * Follows records from their decoded fields to the stores that hold them. A RecordContext turns
 * LogItemFields into kept records, sharing equal tag sets and setting rare fields apart. A
 * PlanDicObserver groups records by plan and folder and tells its listeners about changes, and a
 * LogParsePlanObserver selects one of its stores by app and platform. Kept records are plain
 * pointers into a context's memory and may view text owned elsewhere, so the tests keep both alive
 * while they read.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "logparse/entity/interact_data_manager.h"
#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/record_context.h"

namespace pellomar {
namespace {

// Gives the fields values that differ from those of a fresh store, so that a later check can tell
// a field that was emptied from one that was never set.
void fill(PlanDicObserver& s) {
    s.parseStarted = true;
    s.tipStatus = TipStatus::results;
    s.isParsing = true;
    s.tipString = "x";
    s.logText = makeSharedText("log");
    s.rtcLogUrl = "https://rtc";
    s.userId = "u";
    s.deviceInfoArr = {"d"};
    s.rtcPlanIdArr = {"1001"};
    s.planDeviceDic["1001"] = {"dev"};
    // The record goes into the "other" bucket, the one that otherDic and httpStringArr read; the
    // plan id "1001" is used for the per-plan maps instead.
    s.planDic["other"]["HTTP请求"].push_back(makeLogItem({.eventId = "e"}));
    s.planPatternNameDic["1001"] = "p";
    s.metadataDic["1001"] = "m";
    s.heartArr.push_back(makeLogItem({}));
    s.foregroundSuccessCount = s.backgroundSuccessCount = s.foregroundFailureCount =
        s.backgroundFailureCount = 3;
    s.planLifeCycleDic["1001"] = {makeLogItem({})};
    s.planHeartDic["1001"] = {makeLogItem({})};
}

TEST(PlanDicObserverTest, FreshStoreShowsThePrompt) {
    PlanDicObserver s;
    EXPECT_EQ(s.tipStatus, TipStatus::prompt);
    EXPECT_EQ(s.tipString, "");
    EXPECT_FALSE(s.parseStarted);
    // Without an "other" bucket this accessor returns a null pointer, while httpStringArr returns
    // an empty list, so only the first needs a null check.
    EXPECT_EQ(s.otherDic(), nullptr);
    EXPECT_TRUE(s.httpStringArr().empty());
    EXPECT_FALSE(s.hasIJKLog());
}

TEST(PlanDicObserverTest, TipEmptiesTheStoreKeepsLongLivedFieldsAndNotifiesOnce) {
    PlanDicObserver s;
    fill(s);
    int notified = 0;
    s.addListener([&] { ++notified; });
    // One call empties the store, sets text and status, and notifies. A count of two would mean
    // that listeners had also run at some other point of the call.
    s.showObserverTipString("msg", TipStatus::message);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(s.tipStatus, TipStatus::message);
    EXPECT_EQ(s.tipString, "msg");
    EXPECT_FALSE(s.parseStarted);
    EXPECT_EQ(s.logText, nullptr);
    EXPECT_TRUE(s.rtcLogUrl.empty() && s.userId.empty() && s.deviceInfoArr.empty() && s.planDic.empty());
    EXPECT_TRUE(s.planPatternNameDic.empty() && s.metadataDic.empty() && s.planLifeCycleDic.empty() &&
                s.planHeartDic.empty());
    // After fill the four counters add up to 12. Since counts are not negative, a sum of 0 means
    // that each of them was reset.
    EXPECT_EQ(s.foregroundSuccessCount + s.backgroundSuccessCount + s.foregroundFailureCount +
                  s.backgroundFailureCount,
              0);
    // Kept across requests:
    EXPECT_TRUE(s.isParsing);
    // Code that needs these lists emptied between requests has to do it itself; showing a tip
    // leaves them as they were.
    EXPECT_EQ(s.rtcPlanIdArr.size(), 1u);
    EXPECT_EQ(s.planDeviceDic.size(), 1u);
    EXPECT_EQ(s.heartArr.size(), 1u);
}

TEST(PlanDicObserverTest, FixedTips) {
    struct Case {
        // A pointer to a member function lets one loop run every operation, each on a fresh store.
        // Three of the rows share the same text, so tipStatus is what tells reset, loading and no
        // result apart.
        void (PlanDicObserver::*op)();
        const char* tip;
        TipStatus status;
    } cases[] = {
        {&PlanDicObserver::resetObserverInfo, "未查询到相关日志", TipStatus::prompt},
        {&PlanDicObserver::showObserverLoading, "未查询到相关日志", TipStatus::loading},
        {&PlanDicObserver::showObserverInputUserId, "请输入用户ID", TipStatus::prompt},
        {&PlanDicObserver::showObserveNoResult, "未查询到相关日志", TipStatus::message},
        {&PlanDicObserver::showObserverCheckInputUserId, "请检查输入的用户的ID", TipStatus::message},
    };
    for (const auto& c : cases) {
        PlanDicObserver s;
        int notified = 0;
        s.addListener([&] { ++notified; });
        (s.*c.op)();
        EXPECT_EQ(s.tipString, c.tip);
        EXPECT_EQ(s.tipStatus, c.status);
        EXPECT_EQ(notified, 1);
    }
}

TEST(PlanDicObserverTest, ClearAllDataDoesNotNotify) {
    PlanDicObserver s;
    fill(s);
    int notified = 0;
    s.addListener([&] { ++notified; });
    // Clearing calls no listener and leaves tipStatus at the value from fill, so a caller that
    // wants listeners to hear of the emptied store must notify them itself.
    s.clearAllData();
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(s.tipStatus, TipStatus::results);
}

TEST(PlanDicObserverTest, OtherBucketProperties) {
    PlanDicObserver s;
    // A record filed under a plan id does not show up in httpStringArr, even in the right folder,
    // because only the "other" bucket is read.
    s.planDic["1001"]["HTTP请求"].push_back(makeLogItem({}));
    EXPECT_TRUE(s.httpStringArr().empty());
    s.planDic["other"]["IRC"].push_back(makeLogItem({}));
    EXPECT_NE(s.otherDic(), nullptr);
    // The bucket now exists but lacks the HTTP folder; that too reads as an empty list.
    EXPECT_TRUE(s.httpStringArr().empty());
    s.planDic["other"]["HTTP请求"].push_back(makeLogItem({.url = "u"}));
    EXPECT_EQ(s.httpStringArr().size(), 1u);
    EXPECT_FALSE(s.hasIJKLog());
    // The subscript alone creates an empty folder. That is enough for hasIJKLog, which depends on
    // the folder being there and not on records in it.
    s.planDic["other"]["PSIJKPlayer播放器"];
    EXPECT_TRUE(s.hasIJKLog());
}

TEST(LogParsePlanObserverTest, SelectedAppGivesItsIOSStore) {
    LogParsePlanObserver holder;
    int notified = 0;
    holder.addListener([&] { ++notified; });
    EXPECT_EQ(&holder.planDicObserver(), &holder.planDicObserverIOS);
    holder.logParsePlanAppType = LogParsePlanObserverAppType::logParsePlanObserverAppTypeBk;
    // Puts data into the Android store of the selected app, to show that planDicObserver still
    // returns the iOS one.
    holder.planDicObserverAndriodBk.planDic["1"];
    EXPECT_EQ(&holder.planDicObserver(), &holder.planDicObserverIOSBk);
    holder.logParsePlanAppType = LogParsePlanObserverAppType::logParsePlanObserverAppTypeSl;
    EXPECT_EQ(&holder.planDicObserver(), &holder.planDicObserverIOSSl);
    EXPECT_EQ(notified, 0);  // selecting does not notify
    EXPECT_EQ(toString(LogParsePlanObserverAppType::logParsePlanObserverAppTypeSl),
              "LogParsePlanObserverAppType.logParsePlanObserverAppTypeSl");
    EXPECT_EQ(holder.allStores().size(), 6u);
}

TEST(LogParsePlanObserverTest, StoreOfEachAppAndPlatform) {
    using Member = PlanDicObserver LogParsePlanObserver::*;
    const struct {
        ClientApp app;
        LogPlatform platform;
        Member member;
    } cases[] = {
        {ClientApp::DV, LogPlatform::iOS, &LogParsePlanObserver::planDicObserverIOS},
        {ClientApp::DV, LogPlatform::Android, &LogParsePlanObserver::planDicObserverAndriod},
        {ClientApp::SL, LogPlatform::iOS, &LogParsePlanObserver::planDicObserverIOSSl},
        {ClientApp::SL, LogPlatform::Android, &LogParsePlanObserver::planDicObserverAndriodSl},
        {ClientApp::BK, LogPlatform::iOS, &LogParsePlanObserver::planDicObserverIOSBk},
        {ClientApp::BK, LogPlatform::Android, &LogParsePlanObserver::planDicObserverAndriodBk},
    };
    LogParsePlanObserver holder;
    // Calls through a const reference use the const form of store, which must return the very same
    // object and not a copy.
    const LogParsePlanObserver& readOnly = holder;
    std::vector<PlanDicObserver*> expectedAll;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        PlanDicObserver* expected = &(holder.*cases[i].member);
        EXPECT_EQ(&holder.store(cases[i].app, cases[i].platform), expected);
        EXPECT_EQ(&readOnly.store(cases[i].app, cases[i].platform), expected);
        expectedAll.push_back(expected);
    }
    // Each platform's stores in DV, SL, BK order; all six app by app.
    using Three = std::array<PlanDicObserver*, 3>;
    EXPECT_EQ(
        holder.storesOf(LogPlatform::iOS),
        (Three{&holder.planDicObserverIOS, &holder.planDicObserverIOSSl, &holder.planDicObserverIOSBk}));
    EXPECT_EQ(holder.storesOf(LogPlatform::Android),
              (Three{&holder.planDicObserverAndriod, &holder.planDicObserverAndriodSl,
                     &holder.planDicObserverAndriodBk}));
    // The table above is also the expected order: app by app, with iOS before Android. Reordering
    // its rows would break this check.
    EXPECT_EQ(holder.allStores(), expectedAll);
}

TEST(SortByClitsTest, AscendingAndRecordsWithEqualTimesKeepTheirOrder) {
    // The letter in each eventId stands for the time and the digit for the input order among equal
    // times. The three records with time 10 arrive as a1, a2, a3 and must leave in that order.
    LogItemArr small = {
        makeLogItem({.eventId = "c1", .clits = 30}), makeLogItem({.eventId = "a1", .clits = 10}),
        makeLogItem({.eventId = "b1", .clits = 20}), makeLogItem({.eventId = "a2", .clits = 10}),
        makeLogItem({.eventId = "c2", .clits = 30}), makeLogItem({.eventId = "a3", .clits = 10})};
    sortByClits(small);
    std::vector<std::string_view> order;
    // The views point into the records, which stay alive because small still holds them.
    for (const LogItemPtr& r : small) order.push_back(r->eventId());
    EXPECT_EQ(order, (std::vector<std::string_view>{"a1", "a2", "a3", "b1", "c1", "c2"}));

    // Long enough that an unstable sort would move equal records.
    LogItemArr original;
    // The times repeat as -2, 0, 2, -1, 1, which gives 40 records for each value and covers
    // negative times as well.
    for (int i = 0; i < 200; ++i) original.push_back(makeLogItem({.clits = (i * 7) % 5 - 2}));
    // Copies the pointers and not the records, so each sorted entry can be found again in the
    // original list.
    LogItemArr sorted = original;
    sortByClits(sorted);
    ASSERT_EQ(sorted.size(), original.size());
    // Finds a record by its pointer, since many records have equal contents. The search is linear,
    // which is fine for 200 entries.
    auto position = [&](const LogItemPtr& r) {
        return std::find(original.begin(), original.end(), r) - original.begin();
    };
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_LE(sorted[i - 1]->clits, sorted[i]->clits);
        if (sorted[i - 1]->clits == sorted[i]->clits) {
            // For equal times the original position must rise strictly; this is the stability
            // check.
            ASSERT_LT(position(sorted[i - 1]), position(sorted[i]));
        }
    }
    // Order alone does not show that nothing was lost, so the same 200 pointers must also be
    // present.
    EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), original.begin()));
}

TEST(ObservableTest, ListenersInOrderAndRemovable) {
    Observable o;
    std::string calls;
    auto a = o.addListener([&] { calls += "a"; });
    // Declared before the listener because the lambda captures it by reference. It reads the id
    // only when called, after addListener has returned and set it.
    Observable::ListenerId b = 0;
    b = o.addListener([&] {
        calls += "b";
        // Removing the listener that is running must not make the walk skip the next one: c still
        // has to be called in this round.
        o.removeListener(b);
    });
    o.addListener([&] { calls += "c"; });
    o.notifyListeners();
    o.notifyListeners();
    o.removeListener(a);
    o.notifyListeners();
    // The first round gives "abc", the second "ac" because b removed itself, and the third "c"
    // after a is removed, which leaves one listener.
    EXPECT_EQ(calls, "abcacc");
    EXPECT_EQ(o.listenerCount(), 1u);
}

TEST(InteractDataManagerTest, OneInstanceReplacingKeepsPosition) {
    auto& m = InteractDataManager::_singleton();
    EXPECT_EQ(&m, &InteractDataManager::_singleton());
    // The manager is one shared instance, so the test empties it both here and at the end to stay
    // independent of other tests.
    m.interactDataDic.clear();
    m.interactDataDic["7"] = {makeLogItem({})};
    m.interactDataDic["8"] = {};
    // Assigning to an existing key replaces its value, one record by two, without moving the key
    // behind "8".
    m.interactDataDic["7"] = {makeLogItem({}), makeLogItem({})};
    EXPECT_EQ(m.interactDataDic.begin()->first, "7");
    EXPECT_EQ(m.interactDataDic.find("7")->size(), 2u);
    m.interactDataDic.clear();
}

// Subscriptions remove their listener when they go, also when moved from
// one owner to another or reset while a notification runs.
TEST(ObservableSubscription, EndsWithItsOwner) {
    Observable o;
    std::string calls;
    {
        Observable::Subscription a = o.subscribe([&] { calls += "a"; });
        Observable::Subscription moved;
        {
            Observable::Subscription b = o.subscribe([&] { calls += "b"; });
            // The move hands over the duty to remove the listener. When b goes out of scope it
            // must remove nothing, or the next notification would give "a" instead of "ab".
            moved = std::move(b);
            EXPECT_FALSE(b.active());
        }
        o.notifyListeners();
        EXPECT_EQ(calls, "ab");
        EXPECT_EQ(o.listenerCount(), 2u);
        Observable::Subscription self;
        // The listener ends its own subscription from inside its call, so the observable must cope
        // with the removal before the call has returned.
        self = o.subscribe([&] {
            calls += "s";
            self.reset();  // removes itself while being called
        });
        o.notifyListeners();
        o.notifyListeners();
        // The three notifications give "ab", "abs" and "ab": the self-removing listener takes part
        // once.
        EXPECT_EQ(calls, "ababsab");
    }
    // Leaving the block destroyed the two subscriptions that were still active, so the
    // notification below reaches nobody.
    EXPECT_EQ(o.listenerCount(), 0u);
    o.notifyListeners();
    EXPECT_EQ(calls, "ababsab");
}

// A listener that notifies the same observable again (a store notified from
// inside another store's listener) must not disturb the outer walk, even when
// listeners are removed meanwhile.
TEST(ObservableSubscription, NestedNotificationWithRemovals) {
    Observable o;
    std::string calls;
    // Declared after the observable and therefore destroyed before it, so their removals still
    // find it alive.
    Observable::Subscription first, second, third;
    // Without this flag the first listener would notify again on every call and the recursion
    // would not end.
    bool nested = false;
    first = o.subscribe([&] {
        calls += "1";
        if (!nested) {
            nested = true;
            second.reset();
            o.notifyListeners();
        }
    });
    second = o.subscribe([&] { calls += "2"; });
    third = o.subscribe([&] { calls += "3"; });
    o.notifyListeners();
    // The outer walk calls 1, which removes the second listener and starts a nested walk calling 1
    // and 3. The outer walk then skips the removed listener and calls 3, which gives "1133".
    EXPECT_EQ(calls, "1133");
    EXPECT_EQ(o.listenerCount(), 2u);
}

}  // namespace
// A decode keeps each distinct set of shared fields once; records that share
// every one of them point to the same set, any difference gives a set of its
// own, also between values alike in length, start and end.
TEST(RecordTagsTest, EqualSetsSharedAndEveryDifferenceKept) {
    DecodeStorage storage(makeSharedText(""));
    RecordContext ctx(storage);
    const LogItemFields base{.label = "DVHttpRequestSuccess",
                             .eventId = "DVHttpResponseSuccessfulData",
                             .deviceMode = "iPhone14,5",
                             .sessionId = "B907EE97-6E22-43D6-B9B0-19F74015A625",
                             .folderName = "HTTP请求",
                             .deviceType = "iOS",
                             .logtype = "t"};
    // Each differs from `base` in one field only; the middle-byte cases keep
    // the length and the first and last eight bytes.
    std::vector<LogItemFields> variants(9, base);
    variants[0].label = "DVHttpRequestStatus";
    // Same length, same first and last eight bytes as in base. A comparison of only those parts
    // would merge the two sets, so the whole text has to count.
    variants[1].eventId = "DVHttpResponseXuccessfulData";
    variants[2].deviceMode = "iPhone14,6";
    variants[3].sessionId = "B907EE97-6E22-43D6-B9B0-29F74015A625";
    variants[4].folderName = "启动";
    variants[5].deviceType = "";
    variants[6].logtype = "pmSuccess";
    variants[7].sessionId = "";
    variants[8].eventId = "DVHttpResponseSuccessfulDatb";

    const RecordTags* first = ctx.tags(base);
    // tagsOf builds the expected set straight from the fields, so the contents are checked apart
    // from the sharing, which the pointer comparisons cover.
    EXPECT_EQ(*first, tagsOf(base));
    std::vector<const RecordTags*> kept;
    for (const LogItemFields& v : variants) {
        const RecordTags* t = ctx.tags(v);
        EXPECT_EQ(*t, tagsOf(v));
        EXPECT_NE(t, first);
        // Besides differing from base, each variant must have a set of its own among the variants
        // met so far.
        for (const RecordTags* other : kept) EXPECT_NE(t, other);
        kept.push_back(t);
    }
    // Met again, out of order: the same sets, not new ones.
    EXPECT_EQ(ctx.tags(base), first);
    // The condition tests i before lowering it, so the body sees 8 down to 0 and the unsigned
    // index is not used after it wraps.
    for (std::size_t i = variants.size(); i-- > 0;) EXPECT_EQ(ctx.tags(variants[i]), kept[i]);

    // A kept record reads its shared fields through the set and keeps its own.
    LogItemFields own = variants[3];
    own.attachment = "hello";
    own.clits = 42;
    own.isForeground = false;
    const LogItemEntity* record = ctx.keepRecord(own);
    EXPECT_EQ(&record->tags(), kept[3]);
    EXPECT_EQ(record->sessionId(), own.sessionId);
    EXPECT_EQ(record->eventId(), own.eventId);
    EXPECT_EQ(record->attachment(), "hello");
    EXPECT_EQ(record->clits, 42);
    EXPECT_FALSE(record->isForeground);
    const LogItemFields back = record->fields();
    EXPECT_EQ(tagsOf(back), tagsOf(own));
    EXPECT_EQ(back.attachment, own.attachment);
}

// Fields that few records have are kept apart from the record; whether a
// record has them or not, every field reads back as the decoder gave it, both
// for a decode's records and for hand-made ones.
TEST(RecordStorage, RareFieldsReadBackWithOrWithoutTheirBlock) {
    DecodeMemory memory;
    RecordContext ctx(memory);
    // The "params" case stores a pointer to this object, so it must outlive the records that refer
    // to it.
    const json::value params = json::parse(R"({"planId":"77","kind":"heart"})");
    const LogItemFields base{.eventId = "DVHttpResponseSuccessfulData", .attachment = "body", .clits = 7};
    struct Case {
        const char* name;
        LogItemFields fields;
    };
    std::vector<Case> cases = {{"none", base}};
    cases.push_back({"url", base});
    cases.back().fields.url = "https://example.invalid/v1/student/duration/push";
    cases.push_back({"plain response", base});
    cases.back().fields.response = "{\"code\":0}";
    cases.push_back({"escaped response", base});
    // In the raw literal the backslashes are real characters: the text is still in its
    // JSON-escaped form. The flag set below tells response() to decode it on reading.
    cases.back().fields.response = R"(line\nnext \"q\")";
    cases.back().fields.responseEscaped = true;
    cases.push_back({"params", base});
    cases.back().fields.params = &params.as_object();
    cases.push_back({"params as their source", base});
    // The same parameters as above, but held as a span of source text. The literal lives for the
    // whole program, so the span stays valid.
    cases.back().fields.params = ParamsRef::fromSource(R"({"planId":"77","kind":"heart"})", false);
    cases.push_back({"attachment as it came", base});
    cases.back().fields.attachmentTemp = "raw attachment";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LogItemFields& f = c.fields;
        const LogItemPtr made = makeLogItem(f);
        // Both ways of making a record go through the same checks: the first lives in the
        // context's memory, the second belongs to made, which must stay in scope while its raw
        // pointer is used.
        for (const LogItemEntity* record : {ctx.keepRecord(f), made.get()}) {
            EXPECT_EQ(record->url(), f.url);
            EXPECT_EQ(record->attachmentTemp(), f.attachmentTemp);
            EXPECT_EQ(record->params().object(), f.params.object());
            EXPECT_EQ(record->attachment(), "body");
            EXPECT_EQ(record->clits, 7);
            const LogItemFields back = record->fields();
            EXPECT_EQ(back.url, f.url);
            // fields() returns the text as stored, still escaped, together with its flag; only
            // response() decodes it.
            EXPECT_EQ(back.response, f.response);
            EXPECT_EQ(back.responseEscaped, f.responseEscaped);
            EXPECT_EQ(back.attachmentTemp, f.attachmentTemp);
            // Equal contents are not enough: the reference must also keep its form, since
            // parameters made from source text answer false here.
            EXPECT_EQ(back.params.isShared(), f.params.isShared());
        }
    }
    // The response reads as its text, decoded where it was kept escaped.
    EXPECT_EQ(ctx.keepRecord(cases[0].fields)->response(), "");
    EXPECT_EQ(ctx.keepRecord(cases[2].fields)->response(), "{\"code\":0}");
    EXPECT_EQ(ctx.keepRecord(cases[3].fields)->response(), "line\nnext \"q\"");
    EXPECT_EQ(makeLogItem(cases[3].fields)->response(), "line\nnext \"q\"");
}

// Request parameters kept as their JSON source (or as the raw span of a
// JSON string holding it) read as the object they stand for: a member by key,
// the last of a repeated name, keys written with escapes, and nothing for a
// key that is not there.
TEST(RequestParams, ReadFromTheirSourceAsTheObject) {
    // The "decoded object" case points to this object, so it has to outlive the table.
    const json::object given{{"planId", 5}, {"kind", "heart"}};
    struct Case {
        const char* name;
        ParamsRef params;
        const char* key;
        // Empty when the key is absent, which keeps a missing member apart from a present one
        // whatever its value.
        std::optional<json::value> member;
        json::object object;
    };
    const std::vector<Case> cases = {
        {"text member",
         ParamsRef::fromSource(R"({"planId":"77","kind":"heart"})", false),
         "planId",
         json::value("77"),
         {{"planId", "77"}, {"kind", "heart"}}},
        {"absent key",
         ParamsRef::fromSource(R"({"planIdx":1,"kind":"heart"})", false),
         "planId",
         std::nullopt,
         {{"planIdx", 1}, {"kind", "heart"}}},
        {"repeated key, last wins",
         ParamsRef::fromSource(R"({"planId":12,"a":[1],"planId":13})", false),
         "planId",
         json::value(13),
         {{"planId", 13}, {"a", json::array{1}}}},
        {"key with an escape",
         ParamsRef::fromSource(R"({"\u0070lanId":7.5})", false),
         "planId",
         json::value(7.5),
         {{"planId", 7.5}}},
        {"key with a slash",
         ParamsRef::fromSource(R"({"a\/b":true})", false),
         "a/b",
         json::value(true),
         {{"a/b", true}}},
        {"empty object", ParamsRef::fromSource("{}", false), "planId", std::nullopt, {}},
        {"escaped source",
         ParamsRef::fromSource(R"({\"planId\":12,\"isSuspend\":\"0\"})", true),
         "isSuspend",
         json::value("0"),
         {{"planId", 12}, {"isSuspend", "0"}}},
        {"escaped source, key escaped outside",
         ParamsRef::fromSource(R"({\"\u0070lanId\":1})", true),
         "planId",
         json::value(1),
         {{"planId", 1}}},
        {"escaped source, key escaped inside",
         ParamsRef::fromSource(R"({\"\\u0070lanId\":2})", true),
         "planId",
         json::value(2),
         {{"planId", 2}}},
        {"decoded object", ParamsRef(&given), "planId", json::value(5), given},
        {"no parameters", ParamsRef(), "planId", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison includes the type: the string "77" stays a string, and 13 is a number.
        EXPECT_EQ(c.params.find(c.key), c.member);
        EXPECT_EQ(c.params.object(), c.object);
        if (!c.object.empty()) {
            EXPECT_FALSE(c.params.find("nothing").has_value());
        }
    }
    EXPECT_TRUE(ParamsRef().isShared());
    // Made from source text, even an empty object is not shared, whereas a reference without any
    // parameters is.
    EXPECT_FALSE(ParamsRef::fromSource("{}", false).isShared());
}

// Parameters of an entry that does not lie in the shared text are copied: they
// still read after the entry's text is gone. Those in the shared text are kept
// as their span of it.
TEST(RequestParams, KeptFromAnEntryOutsideTheSharedTextAsACopy) {
    DecodeMemory memory;
    RecordContext ctx(memory);
    for (const bool stable : {false, true}) {
        SCOPED_TRACE(stable ? "shared text" : "entry of its own");
        // Tells the context whether the entries that follow lie in text that outlives them. With
        // false, keepParams must copy; with true, it may keep a span of the entry.
        ctx.setStableSource(stable);
        std::string entry = R"({"params":{"planId":"1001"},"text":"{\"planId\":12}"})";
        fastjson::Document doc;
        ASSERT_TRUE(doc.parse(entry));
        const ParamsRef asObject = ctx.keepParams(doc.root().find("params"));
        fastjson::Document inner;
        const std::string decoded = doc.root().find("text").text();
        ASSERT_TRUE(inner.parse(decoded));
        // Parameters that came as a JSON string are passed in three forms: the raw string value in
        // the entry, its decoded text, and the root parsed from that text.
        const ParamsRef asText = ctx.keepParams(doc.root().find("text"), decoded, inner.root());
        EXPECT_EQ(asObject.find("planId"), json::value("1001"));
        EXPECT_EQ(asText.find("planId"), json::value(12));
        if (!stable) {
            // Overwrites the bytes in place instead of destroying the string, so a span that was
            // kept by mistake would read x characters rather than freed memory. The stable case
            // skips this because its spans do point into entry.
            std::fill(entry.begin(), entry.end(), 'x');
            EXPECT_EQ(asObject.find("planId"), json::value("1001"));
            EXPECT_EQ(asText.object(), (json::object{{"planId", 12}}));
        }
    }
}

// An attachment longer than a record's own size field holds is kept with the
// rare fields; one byte shorter stays in the record. Neither is read here:
// the views span reserved address space.
TEST(RecordStorage, AttachmentsOfFourGigabytesAndMoreKeepTheirSize) {
    // UINT32_MAX is 4294967295, one less than 4 GiB. A size of 4294967294 still fits in the
    // record, and from 4294967295 on needsExtras is true. The sums below need a 64-bit size_t, as
    // they would wrap in 32 bits.
    constexpr std::size_t kFour = std::size_t{UINT32_MAX};
    const std::size_t span = kFour + 16;
    // Reserves addresses without access rights or memory behind them. Any read of an attachment
    // would crash, so passing also shows that making and reading back a record touches none of its
    // bytes.
    void* place = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure by MAP_FAILED, which is not a null pointer, so a null check would miss
    // it.
    ASSERT_NE(place, MAP_FAILED);
    const char* start = static_cast<const char*>(place);
    DecodeMemory memory;
    RecordContext ctx(memory);
    for (std::size_t size : {kFour - 1, kFour, kFour + 1, span}) {
        SCOPED_TRACE(size);
        const LogItemFields f{.attachment = std::string_view(start, size), .clits = 3};
        EXPECT_EQ(needsExtras(f), size >= kFour);
        const LogItemPtr made = makeLogItem(f);
        for (const LogItemEntity* record : {ctx.keepRecord(f), made.get()}) {
            EXPECT_EQ(record->attachmentSource().data(), start);
            // A size cut to 32 bits would show here: kFour + 1 would come back as 0.
            EXPECT_EQ(record->attachmentSource().size(), size);
            EXPECT_EQ(record->fields().attachment.size(), size);
            EXPECT_EQ(record->clits, 3);
        }
    }
    // The context still holds records that point into this range, so none of their attachments may
    // be read from here on.
    munmap(place, span);
}

}  // namespace pellomar
