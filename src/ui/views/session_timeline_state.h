#pragma once

// The logic of a session's timeline page ("场次{plan ID}全部日志"), without
// widgets: every record of the session in time order (sessionTimeline, made
// off the window's thread from copies taken on it), which folders are shown,
// where the page opens and where "跳到时间" goes.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/search/line_snapshot.h"
#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/session_findings.h"

namespace pellomar {

// Where a timeline opens: a record (a finding's), and the moment to fall back
// on when the record is not among the session's.
struct TimelineTarget {
    LogItemPtr record;
    std::int64_t at = 0;
};

// The lists of one session that sessionTimeline reads (its folders, its
// heartbeat and lifecycle records), copied into a store of their own on the
// thread that owns `store`. The records are shared, the lists are not: a
// worker may read the copy while the owner sorts its own lists in place.
std::shared_ptr<const PlanDicObserver> copySessionLists(const PlanDicObserver& store,
                                                        const std::string& planId);

// What the worker hands back: the session's timeline, the one-line texts of
// all its records, and the timeline index of the target (-1 without one).
struct TimelineContent {
    SessionTimeline timeline;
    LineSnapshotPtr lines;
    int target = -1;
};
TimelineContent makeTimelineContent(const PlanDicObserver& lists, const std::string& planId,
                                    const std::optional<TimelineTarget>& target);

// The timeline index of the target's record; else of the first record at or
// after its moment; else the last record; -1 for an empty timeline.
int timelineIndexOf(const SessionTimeline& timeline, const TimelineTarget& target);

// What "跳到时间" reads: "HH:mm", "HH:mm:ss" or "yyyy-MM-dd HH:mm:ss", local
// time. A clock time is its first occurrence at or after `sessionStart` (the
// session's first record); the minute (or second) it names counts whole, so
// "10:55" finds 10:55:03 on the session's first day. Nothing for a text that
// is not such a time.
std::optional<std::int64_t> parseJumpTime(const QString& text, std::optional<std::int64_t> sessionStart);

// Rows in time order: the first row at or after `moment`, or the last row
// when none is; -1 without rows.
int rowAtOrAfter(int rowCount, const std::function<std::int64_t(int)>& timeOfRow, std::int64_t moment);

class SessionTimelineState {
  public:
    SessionTimelineState() = default;

    // The timeline made on the worker; every folder shown.
    void setTimeline(std::shared_ptr<const SessionTimeline> timeline);
    const SessionTimeline* timeline() const { return m_timeline.get(); }
    bool ready() const { return m_timeline != nullptr; }

    int folderCount() const;
    QString folderName(int folder) const;
    // "IRC 120": the folder and its records in the session.
    QString folderLabel(int folder) const;
    bool folderShown(int folder) const;
    // False when nothing changed.
    bool setFolderShown(int folder, bool shown);
    bool allFoldersShown() const;

    // The timeline indices of the shown records, ascending (time order).
    const std::vector<std::uint32_t>& shown() const { return m_shown; }
    // The shown records, in order.
    LogItemArr shownRecords() const;
    // The position in shown() of timeline index `index`, else of the first
    // shown record after it, else the last; -1 when nothing is shown.
    int shownPositionNear(int index) const;
    // The time of a record of the timeline.
    std::int64_t timeOf(std::uint32_t index) const;
    // The first record's time (clits > 0).
    std::optional<std::int64_t> sessionStart() const;

  private:
    void updateShown();

    std::shared_ptr<const SessionTimeline> m_timeline;
    std::vector<bool> m_folderShown;
    std::vector<std::uint32_t> m_shown;
};

}  // namespace pellomar
