/*
 * Prepares and filters the time-ordered records of one session. copySessionLists takes private
 * lists on the thread that owns the store; makeTimelineContent turns them into a timeline, its
 * line texts and the index to open at. SessionTimelineState then keeps that timeline with one
 * visibility flag per folder, and rebuilds m_shown, the ascending timeline indices of the visible
 * records, whenever the timeline or a flag changes. The searches here are binary and rely on
 * records sorted by clits.
 */
#include "ui/views/session_timeline_state.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>

#include "utils/time_text.h"

namespace pellomar {

std::shared_ptr<const PlanDicObserver> copySessionLists(const PlanDicObserver& store,
                                                        const std::string& planId) {
    auto lists = std::make_shared<PlanDicObserver>();
    // The source is only searched with find, so an unknown plan id adds nothing to it and leaves
    // the copy empty.
    if (const FolderDic* folders = store.planDic.find(planId)) {
        FolderDic& copy = lists->planDic[planId];
        for (const auto& [name, records] : *folders) copy[name] = records;
    }
    if (auto it = store.planHeartDic.find(planId); it != store.planHeartDic.end())
        lists->planHeartDic.emplace(planId, it->second);
    if (auto it = store.planLifeCycleDic.find(planId); it != store.planLifeCycleDic.end())
        lists->planLifeCycleDic.emplace(planId, it->second);
    return lists;
}

TimelineContent makeTimelineContent(const PlanDicObserver& lists, const std::string& planId,
                                    const std::optional<TimelineTarget>& target) {
    TimelineContent content;
    content.timeline = sessionTimeline(lists, planId);
    content.lines = LineSnapshot::ofRecords(content.timeline.records);
    if (target) content.target = timelineIndexOf(content.timeline, *target);
    return content;
}

int timelineIndexOf(const SessionTimeline& timeline, const TimelineTarget& target) {
    const LogItemArr& records = timeline.records;
    if (records.empty()) return -1;
    if (target.record) {
        // Records of one time lie together: look there first.
        const auto earlier = [](const LogItemPtr& r, std::int64_t t) { return r->clits < t; };
        auto it = std::lower_bound(records.begin(), records.end(), target.record->clits, earlier);
        // Records are matched by pointer: another record with the same time and text does not
        // count as the target.
        for (; it != records.end() && (*it)->clits == target.record->clits; ++it)
            if (it->get() == target.record.get()) return static_cast<int>(it - records.begin());
        // Catches a target whose clits does not fit its place in the list, which the binary search
        // above can pass over.
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].get() == target.record.get()) return static_cast<int>(i);
    }
    const auto earlier = [](const LogItemPtr& r, std::int64_t t) { return r->clits < t; };
    const auto at = std::lower_bound(records.begin(), records.end(), target.at, earlier);
    // With times 10, 20 and 30, a moment of 25 gives index 2, and so does 99, which lies past the
    // end.
    if (at == records.end()) return static_cast<int>(records.size() - 1);
    return static_cast<int>(at - records.begin());
}

std::optional<std::int64_t> parseJumpTime(const QString& text, std::optional<std::int64_t> sessionStart) {
    const QString t = text.trimmed();
    // The patterns check only the digit counts; ranges are left to QDate and QTime. "25:00"
    // matches the clock pattern and is refused by isValid.
    static const QRegularExpression dateTime(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{1,2}):(\\d{2}):(\\d{2})$"));
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto localAt = [](const QDate& date, const QTime& time) {
        return parseLocalDateTime((date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                                   time.toString(QStringLiteral("HH:mm:ss")))
                                      .toStdString());
    };

    if (const QRegularExpressionMatch m = dateTime.match(t); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!date.isValid() || !time.isValid()) return std::nullopt;
        return localAt(date, time);
    }
    const QRegularExpressionMatch m = clock.match(t);
    if (!m.hasMatch()) return std::nullopt;
    // For "10:55" the last captured group is 2, so the seconds become 0 and the text names a whole
    // minute below.
    const bool seconds = m.lastCapturedIndex() >= 3 && !m.captured(3).isEmpty();
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), seconds ? m.captured(3).toInt() : 0);
    if (!time.isValid()) return std::nullopt;
    QDate day = QDate::currentDate();
    if (sessionStart) {
        // The day is formatted and read back in local time, the same zone in which the clock text
        // is understood.
        const std::string first = formatLocalTime(*sessionStart, "yyyy-MM-dd");
        day = QDate::fromString(QString::fromStdString(first), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid()) return std::nullopt;
    }
    std::optional<std::int64_t> at = localAt(day, time);
    // The minute (or second) named counts whole: one that ended before the
    // first record comes again the next day.
    const std::int64_t span = seconds ? 1000 : 60'000;
    // With a session starting at 10:55:03, "10:55" runs to 10:56:00 and stays on that day, while
    // "10:54" ended at 10:55:00 and moves on. "10:55:02" ends exactly at the start and moves on
    // too. Adding a calendar day instead of 24 hours keeps the clock time across a daylight saving
    // change.
    if (at && sessionStart && *at + span <= *sessionStart) at = localAt(day.addDays(1), time);
    return at;
}

// timeOfRow must not decrease from row to row. It is asked only for rows 0 to rowCount - 1, about
// log2(rowCount) times.
int rowAtOrAfter(int rowCount, const std::function<std::int64_t(int)>& timeOfRow, std::int64_t moment) {
    if (rowCount <= 0) return -1;
    int low = 0, high = rowCount;  // the answer lies in [low, high]
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (timeOfRow(mid) < moment)
            low = mid + 1;
        else
            high = mid;
    }
    return std::min(low, rowCount - 1);
}

// The flags are sized before updateShown, which indexes them by folder. A null timeline leaves no
// folders and nothing shown.
void SessionTimelineState::setTimeline(std::shared_ptr<const SessionTimeline> timeline) {
    m_timeline = std::move(timeline);
    m_folderShown.assign(m_timeline ? m_timeline->folders.size() : 0, true);
    updateShown();
}

int SessionTimelineState::folderCount() const {
    return static_cast<int>(m_folderShown.size());
}

// The range check covers the null timeline as well: folderCount is then 0 and m_timeline is not
// touched.
QString SessionTimelineState::folderName(int folder) const {
    if (folder < 0 || folder >= folderCount()) return {};
    return QString::fromStdString(m_timeline->folders[static_cast<std::size_t>(folder)]);
}

QString SessionTimelineState::folderLabel(int folder) const {
    if (folder < 0 || folder >= folderCount()) return {};
    return folderName(folder) + QLatin1Char(' ') +
           QString::number(m_timeline->folderCounts[static_cast<std::size_t>(folder)]);
}

bool SessionTimelineState::folderShown(int folder) const {
    return folder >= 0 && folder < folderCount() && m_folderShown[static_cast<std::size_t>(folder)];
}

bool SessionTimelineState::setFolderShown(int folder, bool shown) {
    if (folder < 0 || folder >= folderCount() || folderShown(folder) == shown) return false;
    m_folderShown[static_cast<std::size_t>(folder)] = shown;
    updateShown();
    return true;
}

// Also true without folders, as all_of holds for an empty range.
bool SessionTimelineState::allFoldersShown() const {
    return std::all_of(m_folderShown.begin(), m_folderShown.end(), [](bool b) { return b; });
}

void SessionTimelineState::updateShown() {
    m_shown.clear();
    if (!m_timeline) return;
    const std::vector<std::uint32_t>& folderOf = m_timeline->folderOf;
    m_shown.reserve(folderOf.size());
    // Going upward keeps m_shown sorted, which shownPositionNear needs. With folderOf {0, 1, 0}
    // and folder 1 hidden, the result is {0, 2}.
    for (std::size_t i = 0; i < folderOf.size(); ++i)
        if (m_folderShown[folderOf[i]]) m_shown.push_back(static_cast<std::uint32_t>(i));
}

LogItemArr SessionTimelineState::shownRecords() const {
    LogItemArr records;
    if (!m_timeline) return records;
    records.reserve(m_shown.size());
    for (std::uint32_t i : m_shown) records.push_back(m_timeline->records[i]);
    return records;
}

// With {0, 2} shown, index 1 gives position 1, and so does index 5. A negative index is raised to
// 0 first, since the cast would turn -1 into the largest unsigned value and land on the last
// record.
int SessionTimelineState::shownPositionNear(int index) const {
    if (m_shown.empty()) return -1;
    const auto at =
        std::lower_bound(m_shown.begin(), m_shown.end(), static_cast<std::uint32_t>(std::max(index, 0)));
    if (at == m_shown.end()) return static_cast<int>(m_shown.size() - 1);
    return static_cast<int>(at - m_shown.begin());
}

// Needs a timeline to be set and an index within its records.
std::int64_t SessionTimelineState::timeOf(std::uint32_t index) const {
    return m_timeline->records[index]->clits;
}

std::optional<std::int64_t> SessionTimelineState::sessionStart() const {
    if (!m_timeline) return std::nullopt;
    // Records without a positive time are passed over, so a leading clits of 0 does not decide the
    // session's day.
    for (const LogItemPtr& r : m_timeline->records)
        if (r && r->clits > 0) return r->clits;
    return std::nullopt;
}

}  // namespace pellomar
