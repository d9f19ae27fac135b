#pragma once

// Inside the platform decoder only: what the one-pass decode of a text
// (log_plan_manager.cpp) and the decode of a text in parts with their join
// (parallel_decode.cpp) share. Nothing outside these two files includes it.

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "logparse/entity/client_app.h"
#include "logparse/entity/register_item_entity.h"
#include "logparse/manager/category_parsers.h"
#include "logparse/manager/log_plan_manager.h"
#include "logparse/manager/record_context.h"
#include "utils/fast_json.h"

namespace pellomar::detail {

// Working state of one app's decoder within the pass.
struct AppState {
    ClientApp app = ClientApp::DV;
    const LogParseConfigInfo* config = nullptr;
    AppDecodeResult* out = nullptr;
    // Whether the requested user has been seen: entries without a user are
    // taken only from then on.
    bool matched = false;
    // What the joining of separately decoded parts needs to know.
    bool sawRequested = false;          // an entry of the requested user
    bool emptyBeforeRequested = false;  // an entry without a user before the first such entry
    std::string firstDeviceLine;        // device text of the first device line (without its time)
    std::string lastDeviceLine;
    // Whether the device line before the part is known (the first part's is
    // none). Where it is not, a first device line whose time cannot be shown
    // is left out for the join to settle: one pass would have shown nothing
    // when the part before ended on the same device, and dropped the entry
    // otherwise.
    bool startKnown = true;
    bool undatedFirstLine = false;
    // The last session and folder used: most records follow their neighbour.
    std::string lastSession;
    FolderDic* lastFolders = nullptr;
    std::string_view lastFolderName;
    LogItemArr* lastList = nullptr;

    // The user filter; true when the entry is to be taken.
    bool acceptsUser(std::string_view entryUser, std::string_view requested) {
        if (entryUser == requested) {
            matched = true;
            sawRequested = true;
            return true;
        }
        if (!entryUser.empty()) return false;
        if (!sawRequested) emptyBeforeRequested = true;
        return matched;
    }
};

// The outcome of decoding one part of a text: the apps' results, and what the
// joining of parts needs.
struct PartResult {
    std::array<AppDecodeResult, 3> apps;
    std::array<AppState, 3> states;
    std::size_t count = 0;  // Android entries
    std::vector<std::string> debugLines;
};

// One pass over one part of a text (the whole text when it is not split).
class PassContext {
  public:
    // Decodes into `part`, with each app's user filter starting as `matched`
    // says and its device line as `startLines` says (nullptr: not known); the
    // records are kept in `memory` and hold on to `storage`.
    PassContext(LogPlatform platform, PartResult& part, const std::shared_ptr<DecodeStorage>& storage,
                DecodeMemory& memory, std::string_view userId, AppSelection selection,
                const std::array<bool, 3>& matched, const std::array<std::string, 3>* startLines);

    void runAndroid(std::string_view text);
    void runIOS(std::string_view text);

  private:
    AppState* stateFor(ClientApp app) {
        auto i = static_cast<std::size_t>(app);
        return m_part.apps[i].enabled ? &m_part.states[i] : nullptr;
    }

    void dropLines(ClientApp app, std::string_view part, std::string_view why);
    void dropForAll(std::string_view part, std::string_view why) {
        for (ClientApp app : kClientApps)
            if (stateFor(app)) dropLines(app, part, why);
    }

    void androidEntry(AppState& st, fastjson::Value entry, std::string_view userid);
    void iosEntry(AppState& st, fastjson::Value entry, std::string_view userid);

    struct Route {
        ParserKind kind;
        std::string_view folder;
    };
    // Parser and folder of a label; unknown labels go to the general parser and "other".
    Route routeOf(const LogParseConfigInfo& config, std::string_view label);
    // The device line of the current entry (m_deviceName, m_sysVersion, m_version), kept when it changed.
    void addDeviceLine(AppState& st, std::int64_t clits, std::string_view systemName,
                       std::string_view userid);
    // Files the record under its session ("other" when it has none) and notes the session's device.
    void fileInSession(AppState& st, LogItemFields& item, std::string sessionId, std::string_view folder,
                       std::string_view systemName, std::string_view appVersion);
    void file(AppState& st, LogItemFields& item, std::string_view sessionId, std::string_view folder);
    std::string_view folderView(const std::string* configured);

    PartResult& m_part;
    const std::shared_ptr<DecodeStorage>& m_storage;
    std::string_view m_userId;
    RecordContext m_ctx;
    fastjson::Document m_doc;
    std::string m_repaired;
    // Scratch texts reused for every entry.
    std::string m_deviceLine, m_description, m_deviceName, m_sysVersion, m_version, m_subVersion, m_eventName;
    std::unordered_map<const std::string*, std::string_view> m_folders;
};

// The size of the parts a text of `textBytes` is cut into for `threads`
// threads; `wanted` (when not 0) is taken as it is.
std::size_t partBytesFor(std::size_t textBytes, unsigned threads, std::size_t wanted);

// Decodes the parts `texts` of the result's text on the pool and joins them
// in log order into `result`, as one pass over the whole text would have
// decoded it.
void decodeParts(LogPlatform platform, PlatformDecodeResult& result,
                 const std::vector<std::string_view>& texts, std::string_view userId, AppSelection apps,
                 WorkPool& pool);

}  // namespace pellomar::detail
