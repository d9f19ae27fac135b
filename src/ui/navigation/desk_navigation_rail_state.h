#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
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
    // Called on every store notification. Only a change of content (a
    // decode result applied, a store cleared: the stores' content revisions,
    // and with them parseStarted) counts; download progress and the
    // "decoding" flag do not. Returns whether the content changed, in which
    // case onStoresChanged() has run.
    bool onStoreNotified();
    // Rebuilds the entries and, when there is an entry, moves to the first
    // one's page a moment later (replacing whatever page is shown).
    void onStoresChanged();
    // Schedules the move to the first entry's page. Notifications within the
    // same turn of the event loop share one navigation.
    void resetActiveIndex();
    bool navigationPending() const { return m_navigationPending; }
    // The entry whose path holds the first "/word" of the current location.
    std::optional<int> activeIndex() const;
    static std::optional<int> activeIndexFor(const QString& location, const std::vector<MenuMeta>& menus);
    // An entry or the settings icon was chosen.
    void onAction(ActionType type);

  private:
    // The content revisions last seen, in allStores() order.
    std::vector<std::uint64_t> contentRevisions();

    LogParsePlanObserver& m_holder;
    Navigator& m_navigator;
    Scheduler m_scheduler;
    std::vector<std::uint64_t> m_seenRevisions;
    bool m_navigationPending = false;
    // Lets a scheduled navigation see whether this state still exists.
    std::shared_ptr<DeskNavigationRailState*> m_self = std::make_shared<DeskNavigationRailState*>(this);
};

}  // namespace pellomar
