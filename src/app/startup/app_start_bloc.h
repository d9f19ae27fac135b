#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/startup/app_start_repository.h"
#include "app/startup/app_start_state.h"
#include "logparse/entity/observable.h"

namespace pellomar {

// The start-up state holder. Its one operation, startApp, opens the
// key-value store, loads the label configuration and keeps the splash up for
// at least minStartTime: AppStarting -> AppLoadDone(cost) -> AppStartSuccess,
// or AppStarting -> AppStartFailed. Listeners are called for each state it
// publishes; a state equal to the current one is not published again.
class AppStartBloc : public Observable {
  public:
    // Milliseconds since the Unix epoch.
    using Clock = std::function<std::int64_t()>;
    // Runs the callback after the given number of milliseconds, on the event
    // loop.
    using Timer = std::function<void(std::int64_t ms, std::function<void()> callback)>;

    static constexpr std::int64_t minStartTime = 1000;
    // The wait after a start-up that took minStartTime or longer.
    static constexpr std::int64_t kShortWait = 50;

    // The wall clock and a single-shot Qt timer unless others are given.
    explicit AppStartBloc(AppStartRepository repository, Clock clock = {}, Timer timer = {});
    ~AppStartBloc();
    AppStartBloc(const AppStartBloc&) = delete;
    AppStartBloc& operator=(const AppStartBloc&) = delete;

    const AppStatus& state() const { return m_state; }
    // When startApp began (0 before).
    std::int64_t startTime() const { return m_startTime; }

    // Runs the start-up work; only the first call does anything.
    void startApp();

  private:
    void emitState(AppStatus next);

    AppStartRepository m_repository;
    Clock m_clock;
    Timer m_timer;
    AppStatus m_state = AppStarting{};
    std::int64_t m_startTime = 0;
    bool m_started = false;
    // Set to false on destruction so a pending wait does not touch a dead
    // holder.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace pellomar
