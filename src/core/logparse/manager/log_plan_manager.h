#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "logparse/entity/client_app.h"
#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/log_export.h"
#include "logparse/manager/record_context.h"
#include "utils/fast_json.h"

namespace pellomar {

// What a decode found for one app; applied to that app's store afterwards (on
// the UI thread, when the decode ran on a worker).
struct AppDecodeResult {
    bool enabled = false;
    bool matched = false;
    std::size_t count = 0;  // Android: entries decoded (all apps), as the end line reports
    std::size_t records = 0;
    PlanDic planDic;
    std::vector<std::string> deviceInfoArr;
    // Session ID -> device descriptions, in first-seen order, without repeats.
    OrderedMap<std::vector<std::string>> planDevices;
    // The per-session analyses a session list runs first (heartbeat count,
    // lifecycle records, class pattern, playback metadata), when they were
    // prepared beside the decode: applying the result then hands them to the
    // store, so the list finds them done.
    struct SessionAnalyses {
        bool ready = false;
        StringMap<LogItemArr> planHeartDic;
        StringMap<LogItemArr> planLifeCycleDic;
        StringMap<std::string> planPatternNameDic;
        StringMap<std::string> metadataDic;
        std::vector<std::string> rtcPlanIdArr;
        StringMap<FindingList> planFindingsDic;
    } analyses;
};

// One pass over one platform's text for up to three apps. The records point
// into `storage` (which also holds the text).
struct PlatformDecodeResult {
    LogPlatform platform = LogPlatform::iOS;
    SharedText text;
    std::shared_ptr<DecodeStorage> storage;
    std::array<AppDecodeResult, 3> apps;
    double elapsedMs = 0;

    AppDecodeResult& app(ClientApp a) { return apps[static_cast<std::size_t>(a)]; }
    const AppDecodeResult& app(ClientApp a) const { return apps[static_cast<std::size_t>(a)]; }
};

struct AppSelection {
    bool dv = true, sl = true, bk = true;
    bool has(ClientApp a) const { return a == ClientApp::DV ? dv : a == ClientApp::SL ? sl : bk; }
    static AppSelection only(ClientApp a) {
        return {a == ClientApp::DV, a == ClientApp::SL, a == ClientApp::BK};
    }
};

class WorkPool;

// How a decode may use the cores: the text is cut into parts, only at line
// breaks; the parts are decoded on a work pool and joined in log order. The
// result is the same as that of one pass on one thread.
struct DecodeSplit {
    unsigned threads = 0;       // 0: every core of the pool; 1: one pass, unless partBytes is set
    std::size_t partBytes = 0;  // 0: chosen from the text's size and the threads
    WorkPool* pool = nullptr;   // nullptr: the shared pool
};

// Cuts a text into parts of about `partBytes` at line breaks: each part is
// whole lines, and the line break between two parts belongs to neither. At
// least one part, even for an empty text.
std::vector<std::string_view> splitAtLineBreaks(std::string_view text, std::size_t partBytes);

// Decodes every entry once and hands it to the app it belongs to; the result
// is the same as running the three decoders one after the other. Pure: no
// store is touched, so it can run on a worker thread.
PlatformDecodeResult decodePlatform(LogPlatform platform, const SharedText& text, std::string_view userId,
                                    AppSelection apps = {}, DecodeSplit split = {});

// Runs, for every app that matched, the analysis a session list runs first
// for each session (getHeartCount) and the session findings, on the result itself rather than on a
// store, so a worker thread can do it before the result is applied. Applying
// the result afterwards leaves the store as applying it and then running the
// analyses there would.
void prepareSessionAnalyses(PlatformDecodeResult& result);

// Writes a decode's result into the app's store as the decoder would have,
// moving that app's sessions and device lines out of `result`. Does not notify.
void applyDecodeResult(PlanDicObserver& store, PlatformDecodeResult& result, ClientApp app);

// The three stores of a platform in one pass (DV, SL, BK order), isParsing
// around it. Does not notify.
void decodePlatformInto(LogPlatform platform, const SharedText& text, std::string_view userId,
                        PlanDicObserver& dv, PlanDicObserver& sl, PlanDicObserver& bk,
                        DecodeSplit split = {});

// Session ID rule of the DV Android decoder.
std::string tryParsePlanId(const json::object& data, std::string_view eventId);
std::string tryParsePlanId(fastjson::Value data, std::string_view eventId);

// Cuts an Android line into its entry parts (the texts between the "s_lN":
// keys).
std::vector<std::string_view> splitAndroidLine(std::string_view line);

// The decoder object: one store, one requested user.
class LogPlanManager {
  public:
    LogPlanManager(PlanDicObserver& observer, std::string userId)
        : observer(&observer), userId(std::move(userId)) {}

    PlanDicObserver* observer;
    std::string userId;

    void logParseDVAndroid(const SharedText& text) { decodeOne(LogPlatform::Android, ClientApp::DV, text); }
    void logParseSLAndroid(const SharedText& text) { decodeOne(LogPlatform::Android, ClientApp::SL, text); }
    void logParseBKAndroid(const SharedText& text) { decodeOne(LogPlatform::Android, ClientApp::BK, text); }
    void logParseDVIOS(const SharedText& text) { decodeOne(LogPlatform::iOS, ClientApp::DV, text); }
    void logParseSLIOS(const SharedText& text) { decodeOne(LogPlatform::iOS, ClientApp::SL, text); }
    void logParseBKIOS(const SharedText& text) { decodeOne(LogPlatform::iOS, ClientApp::BK, text); }

    // The two exports of the store (see log_export.h).
    void writeLogFile(ExportPlatform& platform, const SharedText& text, std::function<void()> onDone,
                      std::function<void(std::string)> onFailure) {
        pellomar::writeLogFile(platform, *observer, userId, text, std::move(onDone), std::move(onFailure));
    }
    void downloadFile(ExportPlatform& platform, std::function<void()> onFailure,
                      std::function<void()> onSuccess, const std::string& address) {
        pellomar::downloadFile(platform, userId, address, std::move(onFailure), std::move(onSuccess));
    }

  private:
    void decodeOne(LogPlatform platform, ClientApp app, const SharedText& text);
};

}  // namespace pellomar
