/*
 * Turns the two typed texts of the form into one event for the state holder. Pressing start runs
 * the check in parseInputEvent, and its outcome, good or refused, goes through the same add call.
 */
#include "app/logparse/bloc/user_input_view_state.h"

#include "utils/time_text.h"

namespace pellomar {

std::string todayText() {
    return formatLocalTime(static_cast<std::int64_t>(nowMillis()), "yyyyMMdd");
}

UserInputEvent parseInputEvent(std::string_view userId, std::string_view date, std::string_view today) {
    if (userId.empty() || date.empty()) return InputParseErrorEvent{std::string(kEmptyInputMessage)};
    std::string written;
    if (auto millis = parseLocalDateTime(date)) {
        try {
            written = formatLocalTime(*millis, "yyyyMMdd");
        } catch (const TimeRangeError&) {
            // An empty text fails the length check below, so an unrepresentable time is refused
            // like an unreadable date.
            written.clear();
        }
    }
    // A year outside 0..9999 would not write back as eight characters.
    if (written.size() != 8) return InputParseErrorEvent{std::string(kBadDateMessage) + std::string(today)};
    return InputParsePressEvent{std::string(userId), written};
}

UserInputViewState::UserInputViewState(UserInputBloc& bloc) : dateText(todayText()), m_bloc(bloc) {}

// Today is computed again here, so the example in a refusal stays right when the form has been
// open past midnight.
void UserInputViewState::onStartPressed() {
    m_bloc.add(parseInputEvent(userIdText, dateText, todayText()));
}

}  // namespace pellomar
