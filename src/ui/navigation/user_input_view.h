#pragma once

#include <QWidget>

#include "app/logparse/bloc/user_input_view_state.h"
#include "app/settings/recent_requests.h"

class QCompleter;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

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

    // The user-ID field offers these requests, newest first ("user  day");
    // taking one also fills the date. Follows their changes.
    void setRecentRequests(RecentRequests* recent);
    QCompleter* completer() const { return m_completer; }
    // Roles of the offered entries.
    static constexpr int kUserIdRole = Qt::UserRole + 1;
    static constexpr int kDateRole = Qt::UserRole + 2;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyTheme();
    void fillCompleter();

    UserInputViewState m_state;
    QLineEdit* m_userId;
    QLineEdit* m_date;
    QPushButton* m_start;
    QCompleter* m_completer = nullptr;
    QStandardItemModel* m_recentModel = nullptr;
    RecentRequests* m_recent = nullptr;
    Observable::Subscription m_recentListener;
};

}  // namespace pellomar
