#pragma once

#include <string>
#include <string_view>

#include "logparse/entity/client_app.h"
#include "logparse/entity/register_item_entity.h"

namespace pellomar {

inline constexpr std::string_view kLogNetworkParser = "LogNetworkParser";
inline constexpr std::string_view kLogLiveCircleParser = "LogLiveCircleParser";
inline constexpr std::string_view kLogGeneralParser = "LogGeneralParser";
inline constexpr std::string_view kHttpFolder = "HTTP请求";
inline constexpr std::string_view kLifeCycleFolder = "直播控制器生命周期";

// The process-wide label configuration: five configurations, filled once at
// start-up and only read afterwards. The configuration objects are never
// replaced, so references taken early see what is loaded later.
class RegisterLogManager {
  public:
    static RegisterLogManager& registerManager();

    LogParseConfigInfo dvIOSConfig;
    LogParseConfigInfo dvAndroidConfig;
    LogParseConfigInfo slIOSConfig;
    LogParseConfigInfo slAndroidConfig;
    LogParseConfigInfo bkIOSConfig;

    // The configuration an app's logs on a platform are labelled with. There is
    // no Belisk Android file: Belisk Android logs use the Strell Android one.
    const LogParseConfigInfo& configFor(ClientApp app, LogPlatform platform) const;

    // Each reads its shipped file from `configDir` (empty: the copy built into
    // the program). Throws std::runtime_error when the file cannot be read.
    void registerDVIOS(const std::string& configDir = {});
    void registerDVAndriod(const std::string& configDir = {});
    void registerSLIOS(const std::string& configDir = {});
    void registerSLAndriod(const std::string& configDir = {});
    void registerBKIOS(const std::string& configDir = {});
    // All five, in the start-up order.
    void registerAll(const std::string& configDir = {});

    // Reads the file at `path` (a relative path such as
    // "assets/data/ios_dv_log_config.json" is looked up in the built-in copy
    // when no such file exists) and registers it.
    static void registerConfig(LogParseConfigInfo& info, const std::string& path);
    // Registers a configuration text. Processing stops at the first bad entry
    // (with a debug line); what was registered before it stays. Returns false
    // then.
    static bool registerConfigText(LogParseConfigInfo& info, std::string_view text);

    // Empties all five (tests).
    void clear();

    static constexpr const char* kDvIOSFile = "ios_dv_log_config.json";
    static constexpr const char* kDvAndroidFile = "android_dv_log_config.json";
    static constexpr const char* kSlIOSFile = "ios_sl_log_config.json";
    static constexpr const char* kSlAndroidFile = "android_sl_log_config.json";
    static constexpr const char* kBkIOSFile = "ios_bk_log_config.json";

  private:
    RegisterLogManager() = default;
};

// The shipped configuration files built into the program, by file name.
std::string_view builtinConfigFile(std::string_view fileName);

}  // namespace pellomar
