#include "app/logparse/bloc/user_input_bloc.h"

#include <exception>

#include "app/logparse/repository/user_log_parse_repository.h"

namespace pellomar {

UserInputBloc::UserInputBloc(LogParsePlanObserver& observer, UserLogParseRepository& repository)
    : logParsePlanObserver(observer), m_repository(repository) {}

void UserInputBloc::add(const UserInputEvent& event) {
    if (const auto* press = std::get_if<InputParsePressEvent>(&event)) {
        try {
            // Returns once the list request is on its way; everything after
            // that is reported through the stores.
            m_repository.getLogData(logParsePlanObserver, press->userId, press->date);
        } catch (const std::exception& e) {
            emitState(LogParseErrorState{e.what()});
            return;
        }
        emitState(LogParseSuccessState{&logParsePlanObserver});
        if (onRequestStarted) onRequestStarted(event);
        return;
    }
    if (const auto* open = std::get_if<LocalLogOpenEvent>(&event)) {
        try {
            m_repository.openLocalLogs(logParsePlanObserver, open->userId, open->files);
        } catch (const std::exception& e) {
            emitState(LogParseErrorState{e.what()});
            return;
        }
        emitState(LogParseSuccessState{&logParsePlanObserver});
        if (onRequestStarted) onRequestStarted(event);
        return;
    }
    emitState(LogParseErrorState{std::get<InputParseErrorEvent>(event).message});
}

void UserInputBloc::emitState(UserInputState next) {
    if (next == m_state) return;
    m_state = std::move(next);
    notifyListeners();
}

}  // namespace pellomar
