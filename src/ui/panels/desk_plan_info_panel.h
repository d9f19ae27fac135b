#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "app/logparse/bloc/user_input_bloc.h"
#include "logparse/entity/plan_dic_observer.h"
#include "ui/navigation/navigator.h"
#include "ui/views/plan_list_view.h"

class QLabel;
class QStackedWidget;

namespace pellomar {

class DeskAppTopBar;

inline const QString kInputPrompt = QStringLiteral("请输入用户ID和日期，点击开始解析");

// What a client-app panel shows.
struct DeskPlanInfoPaneView {
    enum class Kind { loading, tip, results };
    Kind kind = Kind::tip;
    QString tipText;
    // "iOS" and/or "Android" in the results.
    QStringList tabs;
    bool operator==(const DeskPlanInfoPaneView&) const = default;
};

// The logic of a client-app panel, read from the app's two stores and the
// request state. The same for the three apps; the Strell and Belisk panels
// use it under their own names.
class DeskPlanInfoPaneState {
  public:
    DeskPlanInfoPaneState(LogParsePlanObserver& holder, ClientApp app);

    ClientApp app() const { return m_app; }
    PlanDicObserver& iosStore() const { return m_holder.store(m_app, LogPlatform::iOS); }
    PlanDicObserver& androidStore() const { return m_holder.store(m_app, LogPlatform::Android); }

    bool haveIOSLog() const { return iosStore().parseStarted; }
    bool haveAndroidLog() const { return androidStore().parseStarted; }
    bool haveAndriodLog() const { return haveAndroidLog(); }
    // The iOS store's isParsing, otherwise the Android store's.
    bool isParseLog() const { return iosStore().isParsing ? true : androidStore().isParsing; }
    // `_tabs`: empty while decoding, else "iOS" if it has logs, then "Android".
    QStringList tabs() const;
    // What the panel shows for the request state, decided as the panel's
    // build decides it.
    DeskPlanInfoPaneView decide(const UserInputState& state) const;

    // Under the loading indicator: one line per platform still loading
    // ("iOS: 12 / 300 MB (4 %)", the received size alone when the total is
    // unknown, "iOS: 解析中" while decoding); none for a platform whose
    // download has not started.
    QStringList loadingLines() const;
    static QString loadingLine(const QString& platform, const PlanDicObserver& store);
    // Changes when either store's content changes (progress does not count).
    std::pair<std::uint64_t, std::uint64_t> contentRevisions() const {
        return {iosStore().contentRevision, androidStore().contentRevision};
    }

  private:
    LogParsePlanObserver& m_holder;
    ClientApp m_app;
};

using DeskPlanInfoPaneSlState = DeskPlanInfoPaneState;
using DeskPlanInfoPaneBkState = DeskPlanInfoPaneState;

// A client app's panel ("/log_parse_dv|sl|bk"): prompt, loading (with the
// platforms' progress), message, or the session lists under "iOS" and
// "Android" tabs. The detail views open as pages pushed over it.
class DeskPlanInfoPanel : public QWidget {
    Q_OBJECT
  public:
    DeskPlanInfoPanel(UserInputBloc& bloc, Navigator& navigator, PlanListServices services,
                      ClientApp app = ClientApp::DV, QWidget* parent = nullptr);
    ~DeskPlanInfoPanel() override;

    const DeskPlanInfoPaneState& state() const { return m_state; }
    const DeskPlanInfoPaneView& view() const { return m_view; }
    // The top bar and the page view of the results (null otherwise).
    DeskAppTopBar* topBar() const { return m_topBar; }
    QStackedWidget* pageView() const { return m_pages; }
    // The session lists, in tab order. A tab that has not been shown yet may
    // still wait for its list (null here): it is built in a later turn of the
    // event loop, or at once by list() or by choosing the tab.
    const std::vector<PlanListView*>& lists() const { return m_lists; }
    // The list of tab `index`, built now if it was still waiting.
    PlanListView* list(int index);
    QLabel* tipLabel() const { return m_tipLabel; }
    QLabel* loadingLinesLabel() const { return m_loadingLines; }
    int rebuildCount() const { return m_rebuilds; }
    // The top bar's tab selection: jumps to the page at `index`.
    void switchTab(int index);

  private:
    void onNotified();
    void rebuild(DeskPlanInfoPaneView view);
    QWidget* buildLoading();
    QWidget* buildTipView(const QString& text);
    QWidget* buildSuccess(int firstTab);
    void finishLists(int generation);
    PlanListActions actionsFor(PlanDicObserver& store, const QString& platform);
    QString pagePath(const char* page) const;
    void applyTheme();

    UserInputBloc& m_bloc;
    Navigator& m_navigator;
    PlanListServices m_services;
    DeskPlanInfoPaneState m_state;
    std::vector<Observable::Subscription> m_subscriptions;
    DeskPlanInfoPaneView m_view;
    std::pair<std::uint64_t, std::uint64_t> m_revisions{~0ull, ~0ull};
    bool m_built = false;
    bool m_switching = false;
    QWidget* m_content = nullptr;
    DeskAppTopBar* m_topBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::vector<PlanListView*> m_lists;
    QLabel* m_tipLabel = nullptr;
    QLabel* m_loadingLines = nullptr;
    int m_rebuilds = 0;
};

class DeskPlanInfoPanelSl : public DeskPlanInfoPanel {
    Q_OBJECT
  public:
    DeskPlanInfoPanelSl(UserInputBloc& bloc, Navigator& navigator, PlanListServices services,
                        QWidget* parent = nullptr)
        : DeskPlanInfoPanel(bloc, navigator, std::move(services), ClientApp::SL, parent) {}
};

class DeskPlanInfoPanelBk : public DeskPlanInfoPanel {
    Q_OBJECT
  public:
    DeskPlanInfoPanelBk(UserInputBloc& bloc, Navigator& navigator, PlanListServices services,
                        QWidget* parent = nullptr)
        : DeskPlanInfoPanel(bloc, navigator, std::move(services), ClientApp::BK, parent) {}
};

}  // namespace pellomar
