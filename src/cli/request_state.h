#pragma once

// When a headless request (fetch, the diagnose sweep) is over.

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar::cli {

// Results or a message, and no decode running.
inline bool finished(const PlanDicObserver& store) {
    return (store.tipStatus == TipStatus::results || store.tipStatus == TipStatus::message) &&
           !store.isParsing;
}

// Every store of the holder has finished.
inline bool allFinished(LogParsePlanObserver& holder) {
    for (auto* s : holder.allStores())
        if (!finished(*s)) return false;
    return true;
}

}  // namespace pellomar::cli
