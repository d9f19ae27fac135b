/*
 * Decides what the rail lists and where it navigates, without touching a widget. A store
 * notification is compared with the content revisions last seen; if they differ, the entries are
 * rebuilt and a move to the first entry's page is scheduled. The pending flag merges several such
 * requests into one move, and the target is read only when the timer fires. Choosing an entry
 * navigates at once, without the scheduler.
 */
#include "ui/navigation/desk_navigation_rail_state.h"

#include <QRegularExpression>
#include <QTimer>

namespace pellomar {

namespace {

// The cast drops the fraction, so the 200 microseconds of kRenavigateDelay become 0 ms.
void qtSchedule(std::chrono::microseconds delay, std::function<void()> callback) {
    // Qt timers count whole milliseconds; anything below one runs on the next
    // turn of the event loop, after the notification has been handled.
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(delay), std::move(callback));
}

}  // namespace

// An empty scheduler is replaced by the Qt timer, so m_scheduler can be called without a check.
DeskNavigationRailState::DeskNavigationRailState(LogParsePlanObserver& holder, Navigator& navigator,
                                                 Scheduler scheduler)
    : m_holder(holder),
      m_navigator(navigator),
      m_scheduler(scheduler ? std::move(scheduler) : Scheduler(qtSchedule)) {
    // Takes the present revisions as the baseline, so a first notification without new content
    // doesn't trigger a navigation.
    m_seenRevisions = contentRevisions();
    rebuildNaviBar();
}

std::vector<std::uint64_t> DeskNavigationRailState::contentRevisions() {
    std::vector<std::uint64_t> revisions;
    for (const PlanDicObserver* store : m_holder.allStores()) revisions.push_back(store->contentRevision);
    return revisions;
}

bool DeskNavigationRailState::onStoreNotified() {
    std::vector<std::uint64_t> now = contentRevisions();
    if (now == m_seenRevisions) return false;
    m_seenRevisions = std::move(now);
    onStoresChanged();
    return true;
}

// One entry per app, whichever of its two platforms has started. The order of these checks
// matters: the first entry is the page that resetActiveIndex() moves to.
void DeskNavigationRailState::rebuildNaviBar() {
    deskNavBarMenus.clear();
    const auto started = [this](ClientApp app) {
        return m_holder.store(app, LogPlatform::iOS).parseStarted ||
               m_holder.store(app, LogPlatform::Android).parseStarted;
    };
    if (started(ClientApp::DV)) deskNavBarMenus.push_back(dvMenu());
    if (started(ClientApp::SL)) deskNavBarMenus.push_back(slMenu());
    if (started(ClientApp::BK)) deskNavBarMenus.push_back(bkMenu());
}

void DeskNavigationRailState::onStoresChanged() {
    rebuildNaviBar();
    resetActiveIndex();
}

void DeskNavigationRailState::resetActiveIndex() {
    if (deskNavBarMenus.empty() || deskNavBarMenus.front().path.isEmpty()) return;
    if (m_navigationPending) return;
    m_navigationPending = true;
    // The callback may run after this object is gone. The weak pointer expires with m_self, so the
    // callback then returns without using the state.
    std::weak_ptr<DeskNavigationRailState*> self = m_self;
    m_scheduler(kRenavigateDelay, [self] {
        const auto alive = self.lock();
        if (!alive) return;
        DeskNavigationRailState& state = **alive;
        // Cleared before the early return below; otherwise an empty list at this moment would
        // block all later navigations.
        state.m_navigationPending = false;
        // The entries as they are when the timer fires: a later notification
        // of the same turn may have changed them.
        if (state.deskNavBarMenus.empty() || state.deskNavBarMenus.front().path.isEmpty()) return;
        state.m_navigator.go(state.deskNavBarMenus.front().path);
    });
}

std::optional<int> DeskNavigationRailState::activeIndexFor(const QString& location,
                                                           const std::vector<MenuMeta>& menus) {
    // Takes the first slash followed by word characters: "/abc/12" gives "/abc", while "/" alone
    // gives no match and so no active entry. The part may stand anywhere in an entry's path, and
    // the first entry that contains it wins.
    static const QRegularExpression word(QStringLiteral("/\\w+"));
    const auto match = word.match(location);
    if (!match.hasMatch()) return std::nullopt;
    const QString part = match.captured(0);
    for (std::size_t i = 0; i < menus.size(); ++i)
        if (menus[i].path.contains(part)) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<int> DeskNavigationRailState::activeIndex() const {
    return activeIndexFor(m_navigator.location(), deskNavBarMenus);
}

// The app type is written before navigating, so whatever the navigation runs already sees the new
// value.
void DeskNavigationRailState::onAction(ActionType type) {
    switch (type) {
        case ActionType::dvApp:
            m_holder.logParsePlanAppType = LogParsePlanObserverAppType::logParsePlanObserverAppTypeDv;
            break;
        case ActionType::slApp:
            m_holder.logParsePlanAppType = LogParsePlanObserverAppType::logParsePlanObserverAppTypeSl;
            break;
        default:
            m_holder.logParsePlanAppType = LogParsePlanObserverAppType::logParsePlanObserverAppTypeBk;
            break;
    }
    if (type == ActionType::settings)
        m_navigator.push(routeOf(type));
    else
        m_navigator.go(routeOf(type));
}

}  // namespace pellomar
