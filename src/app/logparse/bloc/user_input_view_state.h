#pragma once

#include <string>
#include <string_view>

#include "app/logparse/bloc/user_input_bloc.h"

namespace pellomar {

inline constexpr std::string_view kEmptyInputMessage = "用户ID和日期不能为空";
inline constexpr std::string_view kBadDateMessage = "日期格式不正确，正确格式为：";

// Today's local date as "yyyyMMdd".
std::string todayText();

// What pressing "开始解析" sends for the two texts of the form: the press with
// the date written back as yyyyMMdd, or the refusal with its message. The texts
// are taken as typed (not trimmed). `today` goes into the message about a bad
// date.
UserInputEvent parseInputEvent(std::string_view userId, std::string_view date, std::string_view today);

// The logic of the request form (user ID field, date field, start button): the
// widget binds its fields to the two texts and its button to onStartPressed.
class UserInputViewState {
  public:
    explicit UserInputViewState(UserInputBloc& bloc);

    std::string userIdText;
    std::string dateText;  // starts as today's date

    // Validates the two texts and sends the resulting event to the state
    // holder. The date field keeps what was typed.
    void onStartPressed();

  private:
    UserInputBloc& m_bloc;
};

}  // namespace pellomar
