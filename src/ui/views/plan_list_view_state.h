#pragma once

// The logic of a platform's session list and of its cards: which buttons a
// store and a session show, the card's text, the export display. Plain
// values; the widgets in plan_list_view.h only draw them.

#include <QString>
#include <string>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

// What the list shows for the store's tipStatus.
enum class PlanListContent { nothing, loading, message, sessions };

// The buttons of the list's top bar, left to right.
struct PlanListTopBar {
    bool otherLog = false;    // "其他日志": the "other" bucket has more than one folder
    bool deviceList = false;  // "设备列表": the store has device lines
    bool rtcLog = false;      // "RTC日志": the store has an RTC archive address
    bool operator==(const PlanListTopBar&) const = default;
};

// The buttons of a session card, top to bottom, in this order.
enum class PlanCellButton {
    ircLog,
    heartAnalysis,
    learningReport,
    businessLog,
    playback,
    rtcMonitor,
    psPlayer
};

QString planCellButtonText(PlanCellButton button);

class PlanListViewState {
  public:
    // 0 nothing to report, 1 the last export succeeded, 2 it failed.
    int exportResult = 0;
    // 1 while an export runs.
    int exportLoading = 0;

    static PlanListContent content(const PlanDicObserver& store);
    static PlanListTopBar topBar(const PlanDicObserver& store);
    // Sessions of the store: keys of planDic less "other", in the map's order.
    static std::vector<std::string> sessionIds(const PlanDicObserver& store);
    static int getPlanInfoCount(const PlanDicObserver& store);
    // Runs getHeartCount for every session, so that pattern names, metadata
    // and heartbeat lists exist before any card is shown. Returns the ids.
    static std::vector<std::string> prepareSessions(PlanDicObserver& store, const QString& platform);

    // The text over the list while an export runs or after it ended; empty
    // when there is nothing to show.
    QString overlayText() const;

    void exportStarted() { exportLoading = 1; }
    void exportSucceeded() {
        exportLoading = 0;
        exportResult = 1;
    }
    void exportFailed() {
        exportLoading = 0;
        exportResult = 2;
    }
    // A second after a reported outcome.
    void clearResult() { exportResult = 0; }
};

struct PlanListCellState {
    // "场次: " id " \n模式: " pattern (or "未知"), then "\n设备：" and the
    // devices, one per line, every one after the first indented by ten blanks.
    static QString cardText(const PlanDicObserver& store, const std::string& planId);
    static QString deviceText(const PlanDicObserver& store, const std::string& planId);
    // The buttons a session shows, in order; `hasMetadata` is whether
    // getCurMetadataArr(planId) is not empty.
    static std::vector<PlanCellButton> buttons(const PlanDicObserver& store, const std::string& planId,
                                               bool hasMetadata);
};

}  // namespace pellomar
