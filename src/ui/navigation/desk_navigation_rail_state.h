#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/routes.h"

namespace pellomar {

// The logic of the navigation rail: which client apps it lists, which entry
// is active, what an entry does, and the re-navigation after a store
// notification. The widget only draws it.
class DeskNavigationRailState {
  public:
    // Runs the callback after the given delay on the event loop.
    using Scheduler = std::function<void(std::chrono::microseconds, std::function<void()>)>;
    static constexpr std::chrono::microseconds kRenavigateDelay{200};

    // `scheduler` defaults to a Qt single-shot timer.
    DeskNavigationRailState(LogParsePlanObserver& holder, Navigator& navigator, Scheduler scheduler = {});

    std::vector<MenuMeta> deskNavBarMenus;

    // Rebuilds the entries from the stores' parseStarted flags: Dorvane if a
    // DV store has it, then Strell, then Belisk.
    void rebuildNaviBar();
    // Called on every store notification: rebuilds the entries and, when
    // there is an entry, moves to the first one's page a moment later
    // (replacing whatever page is shown).
    void onStoresChanged();
    void resetActiveIndex();
    // The entry whose path holds the first "/word" of the current location.
    std::optional<int> activeIndex() const;
    static std::optional<int> activeIndexFor(const QString& location, const std::vector<MenuMeta>& menus);
    // An entry or the settings icon was chosen.
    void onAction(ActionType type);

  private:
    LogParsePlanObserver& m_holder;
    Navigator& m_navigator;
    Scheduler m_scheduler;
};

}  // namespace pellomar
