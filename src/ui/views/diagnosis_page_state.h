#pragma once

// The logic of a session's diagnosis page ("场次{plan ID}诊断"), without
// widgets: its header, its findings as rows, the summary for a ticket and
// where the timeline opens for a finding.

#include <QString>
#include <string>
#include <vector>

#include "logparse/entity/client_app.h"
#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/session_findings.h"
#include "ui/views/session_timeline_state.h"

namespace pellomar {

// "10:55:03", or "10:55:03–10:58:03" for a finding that ends in another
// second.
QString findingTimeText(const Finding& finding);
// "严重", "警告", "提示".
QString findingSeverityText(FindingSeverity severity);

// One finding as the list shows it.
struct DiagnosisRow {
    QString time;
    FindingSeverity severity = FindingSeverity::note;
    QString severityText;
    QString text;
    // "10:55:03–10:58:03 警告 3分00秒 无日志"
    QString accessibleName;
};

class DiagnosisPageState {
  public:
    DiagnosisPageState(SessionDiagnosis diagnosis, std::string userId, ClientApp app, LogPlatform platform);
    // The diagnosis of a session of `store` (its findings from the store
    // when it holds them); the user is the store's.
    static DiagnosisPageState forSession(const PlanDicObserver& store, const std::string& planId,
                                         ClientApp app, LogPlatform platform);

    const SessionDiagnosis& diagnosis() const { return m_diagnosis; }
    const std::string& planId() const { return m_diagnosis.planId; }
    ClientApp app() const { return m_app; }
    LogPlatform platform() const { return m_platform; }

    // "场次{plan ID}诊断" and the timeline's "场次{plan ID}全部日志".
    QString title() const;
    QString timelineTitle() const;

    // The header: who and what, the class window, the devices, the
    // heartbeat counts and how many findings need a look.
    QString headerText() const;
    // Every finding, notes included, in time order.
    const std::vector<DiagnosisRow>& rows() const { return m_rows; }
    // Shown in place of the list when the session has no finding at all.
    static QString emptyText() { return QStringLiteral("没有发现任何情况"); }
    // The plain-text summary "复制摘要" copies.
    QString summary() const;
    // Where the timeline opens for the finding of row `row`.
    TimelineTarget targetOf(int row) const;

  private:
    SessionDiagnosis m_diagnosis;
    std::string m_userId;
    ClientApp m_app;
    LogPlatform m_platform;
    std::vector<DiagnosisRow> m_rows;
};

}  // namespace pellomar
