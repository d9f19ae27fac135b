/*
 * Loads the label configurations from JSON and turns them into lookup tables, one set for each
 * supported pairing of app and platform. A register call takes its text from a directory or from
 * the copy built into the program, and registerConfigText fills the tables that configFor hands
 * out. The single manager is shared by its callers, so the configurations must be registered
 * before anything looks up labels or categories. Registering adds to what is there and replaces
 * equal keys; clear empties the tables for a fresh start.
 */
#include "logparse/manager/register_log_manager.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "utils/debug_log.h"
#include "utils/json_text.h"

namespace pellomar {
namespace {

// Keeps empty pieces and does not trim blanks: "a,,b" gives "a", "" and "b". An empty text gives
// one empty piece rather than an empty list, so callers have to expect "" among the results.
std::vector<std::string> splitAtCommas(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return pieces;
}

// Thrown for JSON of the wrong shape and caught in registerConfigText, which logs the message and
// returns false.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A missing key or null gives "", another kind than text is an error.
std::string optionalText(const json::object& entry, std::string_view key) {
    const json::value* v = entry.if_contains(key);
    if (v == nullptr || v->is_null()) return {};
    if (!v->is_string()) throw ConfigError("configuration value is not a text: " + std::string(key));
    return std::string(v->get_string().data(), v->get_string().size());
}

std::string fileNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Tries the path on disk first. If that fails, a relative path falls back to the built-in file of
// the same name, whatever its directory: "conf/x.json" looks for "x.json". An absolute path has no
// fallback and throws.
std::string readConfigFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        if (!in.bad()) return ss.str();
    }
    // Relative names of shipped files resolve to the copy in the program.
    if (path.empty() || path.front() != '/') {
        std::string_view builtin = builtinConfigFile(fileNameOf(path));
        if (!builtin.empty()) return std::string(builtin);
    }
    throw std::runtime_error("Unable to load asset: \"" + path + "\".");
}

}  // namespace

RegisterLogManager& RegisterLogManager::registerManager() {
    // Created on the first call and kept until the program ends, so references to its
    // configurations stay valid.
    static RegisterLogManager manager;
    return manager;
}

// Adds the entries of one configuration to info. Entries are registered one by one, so when a
// later entry is malformed the result is false but the earlier ones remain in the tables. Parse
// errors from Boost.JSON end up in the same handler.
bool RegisterLogManager::registerConfigText(LogParseConfigInfo& info, std::string_view text) {
    try {
        json::value root = json::parse(json::string_view(text.data(), text.size()));
        if (!root.is_array()) throw ConfigError("the configuration is not a list");
        for (const json::value& element : root.get_array()) {
            if (!element.is_object()) throw ConfigError("a configuration entry is not an object");
            const json::object& obj = element.get_object();
            auto item = std::make_shared<RegisterItemEntity>();
            item->category = splitAtCommas(optionalText(obj, "Category"));
            item->interactBeginKeyString = optionalText(obj, "InteractBeginKeyString");
            item->ircKeyString = splitAtCommas(optionalText(obj, "IrcKeyString"));
            item->folderName = optionalText(obj, "FolderName");
            const json::value* labels = obj.if_contains("LabelString");
            // Unlike the texts read with optionalText, the labels are required: a missing or null
            // list ends the registration.
            if (labels == nullptr || labels->is_null())
                throw ConfigError("Null check operator used on a null value: LabelString");
            if (!labels->is_array()) throw ConfigError("LabelString is not a list");
            for (const json::value& label : labels->get_array()) {
                if (!label.is_string()) throw ConfigError("LabelString holds a value that is not a text");
                item->labelString.emplace_back(label.get_string().data(), label.get_string().size());
            }
            item->interactIdString = optionalText(obj, "InteractIdString");

            // The folder name decides the parser: the network and life cycle folders have their
            // own, and other folders use the general one. The pointers are read as C strings
            // below, so these constants must end in a null character.
            const char* parser = item->folderName == kHttpFolder        ? kLogNetworkParser.data()
                                 : item->folderName == kLifeCycleFolder ? kLogLiveCircleParser.data()
                                                                        : kLogGeneralParser.data();
            for (const std::string& label : item->labelString) {
                // A label listed again, in this entry or a later one, takes the folder and parser
                // of its last appearance.
                info.labelToFolder.insert_or_assign(label, item->folderName);
                info.labelToParser.insert_or_assign(label, std::string(parser));
            }
            RegisterItemPtr shared = item;
            info.folderToItem.insert_or_assign(item->folderName, shared);
            // An entry without a category yields one empty piece, which is skipped so that ""
            // never becomes a key. For "1,,2" the keys 1 and 2 share the same item.
            for (const std::string& category : item->category)
                if (!category.empty()) info.categoryToItem.insert_or_assign(category, shared);
        }
        return true;
    } catch (const std::exception& e) {
        debugLog(e.what());
        return false;
    }
}

// A file that cannot be loaded throws to the caller, whereas malformed content is only logged.
void RegisterLogManager::registerConfig(LogParseConfigInfo& info, const std::string& path) {
    std::string text = readConfigFile(path);
    registerConfigText(info, text);
}

namespace {
// An empty dir selects the built-in copy directly. Otherwise the file is read from dir, and for a
// relative dir readConfigFile can still fall back to the built-in copy.
void registerFrom(LogParseConfigInfo& info, const std::string& dir, const char* file) {
    if (!dir.empty()) {
        RegisterLogManager::registerConfig(info, dir + "/" + file);
        return;
    }
    std::string_view builtin = builtinConfigFile(file);
    if (builtin.empty())
        throw std::runtime_error(std::string("Unable to load asset: \"assets/data/") + file + "\".");
    RegisterLogManager::registerConfigText(info, builtin);
}
}  // namespace

// Returns a reference into the manager, so later register or clear calls show through it.
const LogParseConfigInfo& RegisterLogManager::configFor(ClientApp app, LogPlatform platform) const {
    if (platform == LogPlatform::iOS) {
        switch (app) {
            case ClientApp::DV:
                return dvIOSConfig;
            case ClientApp::SL:
                return slIOSConfig;
            case ClientApp::BK:
                return bkIOSConfig;
        }
    }
    // BK Android logs are labelled with the SL Android configuration.
    return app == ClientApp::DV ? dvAndroidConfig : slAndroidConfig;
}

void RegisterLogManager::registerDVIOS(const std::string& dir) {
    registerFrom(dvIOSConfig, dir, kDvIOSFile);
}
void RegisterLogManager::registerDVAndriod(const std::string& dir) {
    registerFrom(dvAndroidConfig, dir, kDvAndroidFile);
}
void RegisterLogManager::registerSLIOS(const std::string& dir) {
    registerFrom(slIOSConfig, dir, kSlIOSFile);
}
void RegisterLogManager::registerSLAndriod(const std::string& dir) {
    registerFrom(slAndroidConfig, dir, kSlAndroidFile);
}
void RegisterLogManager::registerBKIOS(const std::string& dir) {
    registerFrom(bkIOSConfig, dir, kBkIOSFile);
}

// Each call fills its own configuration, so their order does not affect the tables. If one throws,
// those before it stay loaded and those after it are not reached.
void RegisterLogManager::registerAll(const std::string& dir) {
    registerDVIOS(dir);
    registerDVAndriod(dir);
    registerSLIOS(dir);
    registerSLAndriod(dir);
    registerBKIOS(dir);
}

// Empties the tables but keeps the configuration objects, so references from configFor remain
// valid and see empty tables until the next registration.
void RegisterLogManager::clear() {
    for (LogParseConfigInfo* c :
         {&dvIOSConfig, &dvAndroidConfig, &slIOSConfig, &slAndroidConfig, &bkIOSConfig}) {
        c->labelToFolder.clear();
        c->labelToParser.clear();
        c->categoryToItem.clear();
        c->folderToItem.clear();
    }
}

}  // namespace pellomar
