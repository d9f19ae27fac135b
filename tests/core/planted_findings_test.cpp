// The sample bundle's planted session (tools/sample_gen/planted_session.cpp):
// decoded as the app decodes a day, it gives exactly the findings the
// manifest lists under "plantedFindings", in their order, with their kind,
// severity, start, end, count and text; and together they show every kind.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "logparse/entity/session_finding.h"
#include "logparse/manager/log_plan_manager.h"
#include "logparse/manager/register_log_manager.h"
#include "logparse/manager/session_findings.h"
#include "test_support.h"
#include "utils/json_text.h"
#include "utils/text_buffer.h"
#include "utils/time_text.h"

namespace pellomar {
namespace {

namespace fs = std::filesystem;

// Copies the text out of the manifest. A missing key or a member that is not text throws, so a
// manifest of the wrong shape fails the test and is not read as an empty text.
std::string textOf(const json::object& o, std::string_view key) {
    const json::string& s = o.at(key).as_string();
    return std::string(s.data(), s.size());
}

// A finding as the manifest lists it.
struct Listed {
    // Kind and severity are kept as the manifest's words and compared with the keys that
    // findingKindKey and findingSeverityKey give for a finding.
    std::string kind;
    std::string severity;
    std::int64_t start = 0;
    // Empty when the manifest says null. That differs from an end of 0, and the comparison of the
    // two optionals keeps the difference.
    std::optional<std::int64_t> end;
    int count = 0;
    std::string text;
};

Listed listedFinding(const json::object& o) {
    Listed f;
    f.kind = textOf(o, "kind");
    f.severity = textOf(o, "severity");
    f.start = o.at("start").as_int64();
    if (!o.at("end").is_null()) f.end = o.at("end").as_int64();
    f.count = static_cast<int>(o.at("count").as_int64());
    f.text = textOf(o, "text");
    return f;
}

// The planted sessions of one platform's log: (app, plan ID) and the
// findings listed for it, in the manifest's order.
using PlantedSessions = std::vector<std::pair<std::pair<std::string, std::string>, std::vector<Listed>>>;

// Groups neighbouring findings: a new session starts whenever app or plan ID differs from the one
// before. The findings of one session therefore have to stand together in the manifest. In the
// order A, B, A there would be two groups for A, and each would be compared with all of A's
// findings.
PlantedSessions plantedSessions(const json::array& findings) {
    PlantedSessions sessions;
    for (const json::value& v : findings) {
        const json::object& o = v.as_object();
        std::pair<std::string, std::string> key{textOf(o, "app"), textOf(o, "planId")};
        if (sessions.empty() || sessions.back().first != key)
            sessions.emplace_back(key, std::vector<Listed>{});
        sessions.back().second.push_back(listedFinding(o));
    }
    return sessions;
}

class PlantedFindings : public ::testing::Test {
  protected:
    // The zone comes first and registerAll() last, so both are in place before the day is decoded.
    void SetUp() override {
        setenv("TZ", "Asia/Shanghai", 1);
        localTimeZoneChanged();
        RegisterLogManager::registerManager().registerAll();
    }
};

TEST_F(PlantedFindings, DecodedDayGivesTheFindingsTheManifestLists) {
    const fs::path root = PELLOMAR_SAMPLES;
    ASSERT_TRUE(fs::exists(root / "manifest.json")) << "build the 'samples' target";
    const json::value manifest = json::parse(test::readFile(root / "manifest.json"));
    std::size_t compared = 0;
    std::set<std::string> kinds;
    for (const json::value& dayValue : manifest.at("days").as_array()) {
        const json::object& day = dayValue.as_object();
        const std::string user = textOf(day, "user");
        for (const char* key : {"ios", "android"}) {
            const json::object& files = day.at(key).as_object();
            // Gives null when the member is absent. Days and platforms without planted findings
            // are passed over, and the count of compared findings shows at the end whether any
            // were met.
            const json::value* planted = files.if_contains("plantedFindings");
            if (planted == nullptr) continue;
            SCOPED_TRACE(textOf(files, "text"));
            const bool ios = std::string_view(key) == "ios";
            const LogPlatform platform = ios ? LogPlatform::iOS : LogPlatform::Android;

            // One store per app, new for each log, so sessions and cached counts of one platform
            // cannot reach the other.
            PlanDicObserver dv, sl, bk;
            decodePlatformInto(platform, makeSharedText(test::readFile(root / textOf(files, "text"))), user,
                               dv, sl, bk);
            // The session list's first analyses: every session's heartbeat count.
            for (PlanDicObserver* store : {&dv, &sl, &bk})
                for (const auto& [planId, folders] : store->planDic)
                    if (planId != kOtherPlan) store->getHeartCount(planId, ios ? "iOS" : "Android");

            for (const auto& [session, listed] : plantedSessions(planted->as_array())) {
                const auto& [app, planId] = session;
                SCOPED_TRACE(app + " " + planId);
                // The choice of store on the next line takes BK for any name that is not DV or SL,
                // so an unknown app has to stop the test here.
                ASSERT_TRUE(app == "DV" || app == "SL" || app == "BK");
                const PlanDicObserver& store = app == "DV" ? dv : app == "SL" ? sl : bk;
                ASSERT_NE(store.planDic.find(planId), nullptr) << "the session is not in the decoded day";
                const FindingList found = sessionFindings(store, planId, platform);
                // A difference in number stops the test, because the loop indexes both lists with
                // the same i. Findings are compared by position, so the order is checked as well.
                ASSERT_EQ(found.size(), listed.size());
                for (std::size_t i = 0; i < listed.size(); ++i) {
                    SCOPED_TRACE("finding " + std::to_string(i) + ": " + listed[i].text);
                    EXPECT_EQ(findingKindKey(found[i].kind), listed[i].kind);
                    EXPECT_EQ(findingSeverityKey(found[i].severity), listed[i].severity);
                    EXPECT_EQ(found[i].start, listed[i].start);
                    EXPECT_EQ(found[i].end, listed[i].end);
                    EXPECT_EQ(found[i].count, listed[i].count);
                    EXPECT_EQ(found[i].text, listed[i].text);
                    // Collected from the manifest's side; the check just above reports a decoded
                    // kind that differs from it.
                    kinds.insert(listed[i].kind);
                    ++compared;
                }
            }
        }
    }
    // Catches a manifest in which no day has planted findings: the loops would then compare
    // nothing.
    ASSERT_GT(compared, 0u) << "the manifest lists no planted findings";
    // The planted session shows every kind of finding.
    for (const FindingKind kind : kFindingKinds)
        EXPECT_EQ(kinds.count(std::string(findingKindKey(kind))), 1u) << findingKindKey(kind);
}

}  // namespace
}  // namespace pellomar
