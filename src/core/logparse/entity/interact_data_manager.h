#pragma once

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

// interaction ID -> the records the client logged about that interaction.
// One per process; entries stay until a later grouping replaces them.
class InteractDataManager {
  public:
    static InteractDataManager& _singleton();
    OrderedMap<LogItemArr> interactDataDic;

  private:
    InteractDataManager() = default;
};

}  // namespace pellomar
