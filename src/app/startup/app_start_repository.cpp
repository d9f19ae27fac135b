/*
 * Runs the two start-up steps and turns a std::exception from either into a logged false, so the
 * caller only tests a bool.
 */
#include "app/startup/app_start_repository.h"

#include <exception>

#include "logparse/manager/register_log_manager.h"
#include "utils/debug_log.h"

namespace pellomar {

AppStartRepository::AppStartRepository(std::function<bool()> initSp, std::string configDir)
    : m_initSp(std::move(initSp)), m_configDir(std::move(configDir)) {}

bool AppStartRepository::initSp() const {
    try {
        // A missing opener counts as success; calling an empty std::function would throw.
        return !m_initSp || m_initSp();
    } catch (const std::exception& e) {
        debugLog({"errorString", e.what()});
        return false;
    }
}

bool AppStartRepository::initLogParseConfig() const {
    auto& manager = RegisterLogManager::registerManager();
    try {
        // If the third call throws, two have already run and the last two never do.
        manager.registerDVIOS(m_configDir);
        manager.registerDVAndriod(m_configDir);
        manager.registerSLIOS(m_configDir);
        manager.registerSLAndriod(m_configDir);
        manager.registerBKIOS(m_configDir);
    } catch (const std::exception& e) {
        debugLog({"errorString", e.what()});
        return false;
    }
    return true;
}

}  // namespace pellomar
