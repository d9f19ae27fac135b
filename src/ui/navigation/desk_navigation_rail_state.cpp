#include "ui/navigation/desk_navigation_rail_state.h"

#include <QRegularExpression>
#include <QTimer>

namespace pellomar {

namespace {

void qtSchedule(std::chrono::microseconds delay, std::function<void()> callback) {
    // Qt timers count whole milliseconds; anything below one runs on the next
    // turn of the event loop, after the notification has been handled.
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(delay), std::move(callback));
}

}  // namespace

DeskNavigationRailState::DeskNavigationRailState(LogParsePlanObserver& holder, Navigator& navigator,
                                                 Scheduler scheduler)
    : m_holder(holder), m_navigator(navigator), m_scheduler(scheduler ? std::move(scheduler) : Scheduler(qtSchedule)) {
    rebuildNaviBar();
}

void DeskNavigationRailState::rebuildNaviBar() {
    deskNavBarMenus.clear();
    if (m_holder.planDicObserverIOS.parseStarted || m_holder.planDicObserverAndriod.parseStarted)
        deskNavBarMenus.push_back(dvMenu());
    if (m_holder.planDicObserverIOSSl.parseStarted || m_holder.planDicObserverAndriodSl.parseStarted)
        deskNavBarMenus.push_back(slMenu());
    if (m_holder.planDicObserverIOSBk.parseStarted || m_holder.planDicObserverAndriodBk.parseStarted)
        deskNavBarMenus.push_back(bkMenu());
}

void DeskNavigationRailState::onStoresChanged() {
    rebuildNaviBar();
    resetActiveIndex();
}

void DeskNavigationRailState::resetActiveIndex() {
    if (deskNavBarMenus.empty() || deskNavBarMenus.front().path.isEmpty()) return;
    const QString path = deskNavBarMenus.front().path;
    Navigator* navigator = &m_navigator;
    m_scheduler(kRenavigateDelay, [navigator, path] { navigator->go(path); });
}

std::optional<int> DeskNavigationRailState::activeIndexFor(const QString& location, const std::vector<MenuMeta>& menus) {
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
