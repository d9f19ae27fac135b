/*
 * Runs the start sequence once and publishes its progress as states: starting, load done, then
 * success, or failed if an initialisation step fails. Success is held back so that a fast load
 * still lasts minStartTime.
 */
#include "app/startup/app_start_bloc.h"

#include <QTimer>
#include <chrono>

namespace pellomar {

namespace {

std::int64_t wallClockMillis() {
    using namespace std::chrono;
    // Microseconds divided down, as the start time is defined.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() / 1000;
}

void qtSingleShot(std::int64_t ms, std::function<void()> callback) {
    QTimer::singleShot(std::chrono::milliseconds(ms), std::move(callback));
}

}  // namespace

AppStartBloc::AppStartBloc(AppStartRepository repository, Clock clock, Timer timer)
    : m_repository(std::move(repository)),
      m_clock(clock ? std::move(clock) : Clock(wallClockMillis)),
      m_timer(timer ? std::move(timer) : Timer(qtSingleShot)) {}

// The pending timer callback holds its own copy of m_alive and reads the flag before touching this
// object.
AppStartBloc::~AppStartBloc() {
    *m_alive = false;
}

void AppStartBloc::emitState(AppStatus next) {
    // The state is assigned before notifying, so listeners read the new one.
    if (next == m_state) return;
    m_state = next;
    notifyListeners();
}

void AppStartBloc::startApp() {
    if (m_started) return;
    m_started = true;
    m_startTime = m_clock();
    emitState(AppStarting{});
    // The || stops at the first failure: the configuration is not initialised without the store.
    if (!m_repository.initSp() || !m_repository.initLogParseConfig()) {
        emitState(AppStartFailed{});
        return;
    }
    const std::int64_t cost = m_clock() - m_startTime;
    // With a minimum of 1000, a load of 300 leaves 700; one of 1200 gives -200, and kShortWait is
    // used.
    const std::int64_t remaining = minStartTime - cost;
    emitState(AppLoadDone{cost});
    m_timer(remaining > 0 ? remaining : kShortWait, [this, alive = m_alive] {
        if (*alive) emitState(AppStartSuccess{});
    });
}

}  // namespace pellomar
