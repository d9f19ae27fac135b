#pragma once

// What the heartbeat analysis page shows, without widgets: the five filters
// with their counts, which records each filter lists and in which form, and
// the texts of the rows. Works on the heartbeat list as it was when the page
// opened, so later changes of the store never move rows under the view.

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

// How a heartbeat report is read. iOS clients name the outcome in the event;
// Android clients log every response under one event and mark a success with
// the log type "pmSuccess". Any other platform text lists nothing.
enum class HeartPlatform { iOS, android, other };
HeartPlatform heartPlatformOf(QStringView platform);

// The texts of one heartbeat card, given a record and the form to draw it in.
struct HeartListCell {
    QString time;        // "  " + timeString
    QString playback;    // Android form: "回放" or "直播"; empty in the iOS form
    QString foreground;  // "前台" or "后台"
    QString status;      // "成功" or "失败"; empty for another platform
    QString params;      // Android form: "params:" + the map; empty in the iOS form
    bool androidForm = false;

    // `maxBytes` cuts the params line (0: whole).
    static HeartListCell make(const LogItemEntity& record, HeartPlatform form, std::size_t maxBytes = 0);
    bool operator==(const HeartListCell&) const = default;
};

enum class HeartSlotKind : unsigned char { statusLine, heartCell };

// One listed record: which record, and how it is drawn.
struct HeartSlot {
    int record = 0;  // position in the snapshot
    HeartSlotKind kind = HeartSlotKind::statusLine;
    HeartPlatform form = HeartPlatform::iOS;  // the heartbeat card's form
    bool detailLine = false;                  // the detail line follows the card
    bool operator==(const HeartSlot&) const = default;
};

// The tallest slot of a filter's list; the list gives all its rows that
// height, which keeps it fast for tens of thousands of rows.
struct HeartRowShape {
    bool heartCell = false;   // a card (else only status lines)
    bool paramsLine = false;  // a card in the Android form, with its params line
    bool detailLine = false;
    bool operator==(const HeartRowShape&) const = default;
};

class HeartListViewState {
  public:
    static constexpr int kFilterCount = 5;
    // "全部", "前台成功", "前台失败", "后台成功", "后台失败".
    static const std::array<QString, kFilterCount>& filterLabels();

    // Takes the store's heartbeat list and its four counters as they are now.
    // `platform` is "iOS" or "Android".
    HeartListViewState(const PlanDicObserver& store, QString platform);

    const QString& platform() const { return m_platform; }
    HeartPlatform heartPlatform() const { return m_heartPlatform; }

    int selectedIndex() const { return m_selected; }
    // Selects filter `index` and lists its records; false (and nothing
    // changes) for an index out of range.
    bool selectFilter(int index);

    // The count beside filter `index`: for "全部" the sum of the four counters
    // (the list also holds lifecycle records, which no counter counts).
    int count(int index) const;
    // The label, a blank and the count: "前台失败 3".
    QString filterTitle(int index) const;

    const std::shared_ptr<const LogItemArr>& records() const { return m_records; }
    // The slots of the selected filter, in the list's order.
    const std::vector<HeartSlot>& listed() const { return m_slots; }
    HeartRowShape rowShape() const { return m_shape; }

    // The slot a record takes under `filter`, or nothing when the filter
    // skips it.
    static std::optional<HeartSlot> slotFor(const LogItemEntity& record, HeartPlatform platform, int filter);
    static std::vector<HeartSlot> slotsFor(const LogItemArr& records, HeartPlatform platform, int filter,
                                           HeartRowShape* shape = nullptr);

    // Texts. `maxBytes` (0: whole) cuts long texts for painting, where one
    // line of a 100 KB response would only cost time.
    // timeString, or the raw clits when it is out of the representable range.
    static QString timeText(const LogItemEntity& record);
    // timeString + "| " + attachment.
    static QString statusLineText(const LogItemEntity& record, std::size_t maxBytes = 0);
    // "params:" + map + "; response:" + response.
    static QString detailLineText(const LogItemEntity& record, std::size_t maxBytes = 0);
    // "params:" + map.
    static QString paramsLineText(const LogItemEntity& record, std::size_t maxBytes = 0);
    // "{" + "key: value" entries joined by ", " + "}", values in their display text.
    static QString mapText(const json::object& map);
    // The whole slot as text, for the text pane, copying and screen readers:
    // the status line, or the card's texts, its params line and the detail line,
    // one per line.
    static QString slotText(const LogItemEntity& record, const HeartSlot& slot);
    // Line breaks and tabs as blanks, for a row painted on one line.
    static QString oneLine(QString text);

  private:
    QString m_platform;
    HeartPlatform m_heartPlatform;
    std::shared_ptr<const LogItemArr> m_records;
    std::array<int, kFilterCount> m_counts{};
    int m_selected = 0;
    std::vector<HeartSlot> m_slots;
    HeartRowShape m_shape;
};

}  // namespace pellomar

Q_DECLARE_METATYPE(pellomar::HeartListCell)
Q_DECLARE_METATYPE(pellomar::HeartRowShape)
