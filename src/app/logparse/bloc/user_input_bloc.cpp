#include "app/logparse/bloc/user_input_bloc.h"

#include <exception>

#include "app/logparse/repository/user_log_parse_repository.h"

namespace pellomar {

UserInputBloc::UserInputBloc(LogParsePlanObserver& observer, UserLogParseRepository& repository)
    : logParsePlanObserver(observer), m_repository(repository) {}

void UserInputBloc::add(const UserInputEvent& event) {
    if (const auto* refused = std::get_if<InputParseErrorEvent>(&event)) {
        emitState(LogParseErrorState{refused->message});
        return;
    }
    try {
        // Returns once the request is on its way (the list request sent, or
        // the files handed to the worker); everything after that is reported
        // through the stores.
        if (const auto* press = std::get_if<InputParsePressEvent>(&event)) {
            m_repository.getLogData(logParsePlanObserver, press->userId, press->date);
        } else {
            const auto& open = std::get<LocalLogOpenEvent>(event);
            m_repository.openLocalLogs(logParsePlanObserver, open.userId, open.files);
        }
    } catch (const std::exception& e) {
        emitState(LogParseErrorState{e.what()});
        return;
    }
    emitState(LogParseSuccessState{&logParsePlanObserver});
    if (onRequestStarted) onRequestStarted(event);
}

void UserInputBloc::emitState(UserInputState next) {
    if (next == m_state) return;
    m_state = std::move(next);
    notifyListeners();
}

}  // namespace pellomar
