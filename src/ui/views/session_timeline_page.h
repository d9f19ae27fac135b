#pragma once

// The timeline of a session ("场次{plan ID}全部日志"): every record of the
// session in time order on a record list page (its search, toggles, copying
// and the selectable pane), each row with its folder as a small tag before
// the line. Over the list a folder filter ("IRC 120", ... all shown at first)
// and "跳到时间". The search, the counter and "只看匹配" apply to the records
// shown. Merging and sorting the session runs on a worker from copies of the
// session's lists taken when the page opens; the page says "加载中…" until
// the result comes back. Opened at a target, it selects the target's record
// and brings it into view.

#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/utils/thread_mailbox.h"
#include "ui/views/record_list_page.h"
#include "ui/views/session_timeline_state.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace pellomar {

class SessionTimelinePage : public RecordListPage {
    Q_OBJECT

  public:
    SessionTimelinePage(const PlanDicObserver& store, const std::string& planId, const QString& title,
                        Navigator& navigator, std::optional<TimelineTarget> target = std::nullopt,
                        QWidget* parent = nullptr);
    ~SessionTimelinePage() override;

    const std::string& planId() const { return m_planId; }
    const SessionTimelineState& timelineState() const { return m_timeline; }
    // True once the session's timeline is listed.
    bool timelineReady() const { return m_timeline.ready(); }

    // The folder filter: one checkable button per folder ("IRC 120"), in
    // rows that wrap.
    QWidget* folderFilter() const { return m_folderFilter; }
    const std::vector<QAbstractButton*>& folderButtons() const { return m_folderButtons; }
    // Shows or hides a folder's records (what its button does).
    void setFolderShown(int folder, bool shown);

    // "跳到时间", and the message under it.
    QLineEdit* jumpField() const { return m_jumpField; }
    QLabel* jumpError() const { return m_jumpError; }
    // What Enter in the field does: selects the first listed record at or
    // after the time (or the last listed one when none is later) and brings
    // it into view; a text that is no time shows "时间格式不正确" and changes
    // nothing. False then.
    bool jumpTo(const QString& text);

    // The timeline index of the record of list row `row`, or -1.
    int recordIndexOfRow(int row) const;
    // The timeline index of the selected record, or -1.
    int currentRecordIndex() const;

  signals:
    // The session's timeline arrived and is listed.
    void timelineShown();

  private:
    void applyContent(std::shared_ptr<const TimelineContent> content);
    void buildFolderButtons();
    void showShownRecords();
    void listLines(LineSnapshotPtr lines, std::shared_ptr<const std::vector<std::uint32_t>> index, int keep);
    void selectRecord(int index, bool centre);
    void setJumpError(const QString& text);
    void applyToolTheme();

    std::string m_planId;
    SessionTimelineState m_timeline;
    std::shared_ptr<const TimelineContent> m_content;
    // The snapshot line -> timeline index of the lines listed; null while
    // every record is listed (line i is record i).
    std::shared_ptr<const std::vector<std::uint32_t>> m_lineIndex;
    QStringList m_folderNames;
    QWidget* m_tools = nullptr;
    QWidget* m_folderFilter = nullptr;
    std::vector<QAbstractButton*> m_folderButtons;
    QLineEdit* m_jumpField = nullptr;
    QLabel* m_jumpError = nullptr;
    QLabel* m_folderCaption = nullptr;
    QLabel* m_jumpCaption = nullptr;
    // A newer request (the timeline, a folder choice) wins.
    int m_generation = 0;
    ThreadMailbox m_timelineMailbox{this};
};

}  // namespace pellomar
