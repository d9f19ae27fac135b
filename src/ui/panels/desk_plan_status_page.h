#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

#include "app/logparse/bloc/user_input_bloc.h"
#include "logparse/manager/log_plan_manager.h"

namespace pellomar {

// ClientApp (DV, SL, BK) comes from the entity layer.

inline const QString kInputPrompt = QStringLiteral("请输入用户ID和日期，点击开始解析");

// What a client app's page shows: which of prompt, loading, message or results
// (decided like the result panels decide it), and one line per platform with
// that platform's store status.
struct DeskPlanStatus {
    enum class Kind { prompt, loading, tip, results };
    Kind kind = Kind::prompt;
    QString headline;
    // "iOS" and/or "Android" when there are results.
    QStringList tabs;
    // One line per platform, iOS first.
    QStringList platformLines;
    bool operator==(const DeskPlanStatus&) const = default;
};

struct DeskPlanStatusPageState {
    static PlanDicObserver& iosStore(LogParsePlanObserver& holder, ClientApp app);
    static PlanDicObserver& androidStore(LogParsePlanObserver& holder, ClientApp app);
    // One platform's store in words: the prompt, loading with the download's
    // progress, the store's message, or its number of sessions.
    static QString platformText(const PlanDicObserver& store);
    // Sessions of a store ("other" is no session).
    static int sessionCount(const PlanDicObserver& store);
    static DeskPlanStatus describe(const UserInputState& state, LogParsePlanObserver& holder, ClientApp app);
};

// Stands in for a client app's result panel until the session lists exist:
// states the app's store status per platform and rebuilds whenever the
// request state, the holder or one of the app's stores changes.
class DeskPlanStatusPage : public QWidget {
    Q_OBJECT
  public:
    DeskPlanStatusPage(UserInputBloc& bloc, ClientApp app, QWidget* parent = nullptr);
    ~DeskPlanStatusPage() override;

    const DeskPlanStatus& status() const { return m_status; }
    int rebuildCount() const { return m_rebuilds; }

  private:
    void rebuild();

    UserInputBloc& m_bloc;
    ClientApp m_app;
    std::vector<Observable::Subscription> m_subscriptions;
    DeskPlanStatus m_status;
    QWidget* m_content = nullptr;
    int m_rebuilds = 0;
};

}  // namespace pellomar
