#pragma once

#include <QWidget>

#include "app/logparse/bloc/user_input_view_state.h"

class QLineEdit;
class QPushButton;

namespace pellomar {

// The request form at the top of the rail: user ID, date (today's date to
// start with) and "开始解析". The logic is UserInputViewState's.
class UserInputView : public QWidget {
    Q_OBJECT
  public:
    explicit UserInputView(UserInputBloc& bloc, QWidget* parent = nullptr);

    QLineEdit* userIdField() const { return m_userId; }
    QLineEdit* dateField() const { return m_date; }
    QPushButton* startButton() const { return m_start; }
    const UserInputViewState& state() const { return m_state; }

    void setUserId(const QString& userId);
    void setDate(const QString& date);

  private:
    void applyTheme();

    UserInputViewState m_state;
    QLineEdit* m_userId;
    QLineEdit* m_date;
    QPushButton* m_start;
};

}  // namespace pellomar
