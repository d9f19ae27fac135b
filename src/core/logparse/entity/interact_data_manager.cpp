/*
 * Gives the process its one interaction map, built on first use.
 */
#include "logparse/entity/interact_data_manager.h"

namespace pellomar {

InteractDataManager& InteractDataManager::_singleton() {
    static InteractDataManager manager;
    return manager;
}

}  // namespace pellomar
