#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "logparse/entity/client_app.h"

class QPushButton;

namespace pellomar {

// Asks which platform a log file is when its lines are of both kinds: "iOS",
// "Android" or "取消". The platform its name suggests is the default button.
// Window-modal; answers once, when it closes.
class PlatformChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    PlatformChoiceDialog(const QString& fileName, std::optional<LogPlatform> suggestion, QWidget* parent);

    QPushButton* iosButton() const { return m_ios; }
    QPushButton* androidButton() const { return m_android; }
    QPushButton* cancelButton() const { return m_cancel; }
    std::optional<LogPlatform> choice() const { return m_choice; }

    // Opens a dialog over `parent` and calls `answer` with the choice
    // (nothing when cancelled or closed).
    static void ask(QWidget* parent, const QString& fileName, std::optional<LogPlatform> suggestion,
                    std::function<void(std::optional<LogPlatform>)> answer);

  private:
    QPushButton* m_ios;
    QPushButton* m_android;
    QPushButton* m_cancel;
    std::optional<LogPlatform> m_choice;
};

}  // namespace pellomar
