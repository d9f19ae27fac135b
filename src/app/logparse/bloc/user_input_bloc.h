#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "app/logparse/repository/local_log_files.h"
#include "logparse/entity/observable.h"
#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

class UserLogParseRepository;

// Events and states are values: equal when they are the same alternative with
// equal fields.

// The form's input is valid: start a request.
struct InputParsePressEvent {
    std::string userId;
    std::string date;  // yyyyMMdd
    bool operator==(const InputParsePressEvent&) const = default;
};

// The form's input was refused.
struct InputParseErrorEvent {
    std::string message;
    bool operator==(const InputParseErrorEvent&) const = default;
};

// Log files from disk, read and checked, take the place of a request.
struct LocalLogOpenEvent {
    std::string userId;
    std::vector<LocalLogText> files;  // at most one per platform
    bool operator==(const LocalLogOpenEvent&) const = default;
};

using UserInputEvent = std::variant<InputParsePressEvent, InputParseErrorEvent, LocalLogOpenEvent>;

// No request yet.
struct LogParseInitState {
    bool operator==(const LogParseInitState&) const = default;
};

// A request has been started; its progress and results are in the six stores.
struct LogParseSuccessState {
    LogParsePlanObserver* logParsePlanObserver = nullptr;
    bool operator==(const LogParseSuccessState&) const = default;
};

// The last attempt was refused or failed to start.
struct LogParseErrorState {
    std::string message;
    bool operator==(const LogParseErrorState&) const = default;
};

using UserInputState = std::variant<LogParseInitState, LogParseSuccessState, LogParseErrorState>;

// The parse-request state holder: turns the form's events into states and
// starts the fetch. Listeners are called for every state it publishes; a state
// equal to the current one is not published again (so a second successful
// press publishes nothing: the stores' own notifications carry the news).
class UserInputBloc : public Observable {
  public:
    UserInputBloc(LogParsePlanObserver& observer, UserLogParseRepository& repository);

    // The process's one holder of the six stores; how the panels reach them.
    LogParsePlanObserver& logParsePlanObserver;

    const UserInputState& state() const { return m_state; }
    UserLogParseRepository& repository() const { return m_repository; }

    // Handles the event at once.
    void add(const UserInputEvent& event);

    // Called with every press or file event that started a request (after
    // the request has begun); the recent-requests history listens here.
    std::function<void(const UserInputEvent&)> onRequestStarted;

  private:
    void emitState(UserInputState next);

    UserLogParseRepository& m_repository;
    UserInputState m_state = LogParseInitState{};
};

}  // namespace pellomar
