#pragma once

// What the heartbeat analysis page shows, without widgets: the five filters
// with their counts, which records each filter lists and in which form, and
// the texts of the rows. Works on the heartbeat list as it was when the page
// opened, so later changes of the store never move rows under the view.

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/heart_rules.h"

namespace pellomar {

// The platform text of a page ("iOS", "Android") as the heartbeat rules take it.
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

// What a row is made of, which decides its height: a status line, or a card
// with or without its params line and the detail line under it. Each row of
// the list takes the height of its own shape.
struct HeartRowShape {
    bool heartCell = false;   // a card (else a status line)
    bool paramsLine = false;  // a card in the Android form, with its params line
    bool detailLine = false;
    bool operator==(const HeartRowShape&) const = default;

    static HeartRowShape of(const HeartSlot& slot) {
        if (slot.kind != HeartSlotKind::heartCell) return {};
        return {.heartCell = true,
                .paramsLine = slot.form == HeartPlatform::android,
                .detailLine = slot.detailLine};
    }
    // A small number per shape (0 to kCount - 1), for tables of heights.
    static constexpr int kCount = 8;
    int number() const { return (heartCell ? 4 : 0) | (paramsLine ? 2 : 0) | (detailLine ? 1 : 0); }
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

    // The slot a record takes under `filter`, or nothing when the filter
    // skips it.
    static std::optional<HeartSlot> slotFor(const LogItemEntity& record, HeartPlatform platform, int filter);
    static std::vector<HeartSlot> slotsFor(const LogItemArr& records, HeartPlatform platform, int filter);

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
};

enum class HeartTickRole : unsigned char { success, failure };

// One heartbeat report on the timeline.
struct HeartTick {
    int record = 0;  // position in the snapshot
    std::int64_t clits = 0;
    double x = 0;  // 0 at the first report, 1 at the last
    HeartTickRole role = HeartTickRole::success;
    bool filled = true;  // the app was in the foreground
    bool operator==(const HeartTick&) const = default;
};

// A gap between two consecutive reports longer than kSilenceIntervals report
// intervals: the client stopped reporting, the usual cause of a complaint.
struct HeartSilence {
    int before = 0;  // the tick before the gap; the one after is before + 1
    double start = 0;
    double end = 0;
    std::int64_t length = 0;  // milliseconds
    bool operator==(const HeartSilence&) const = default;
};

// What is painted for the ticks that fall on one pixel column with one role.
struct HeartTickMark {
    int column = 0;
    HeartTickRole role = HeartTickRole::success;
    bool filled = true;
    bool operator==(const HeartTickMark&) const = default;
};

// Marks of one role and form that overlap or touch on the strip, painted as
// one: a run of reports reads as a bar (an outlined one in the background)
// instead of a blur of edges, and costs one rectangle.
struct HeartTickRun {
    int first = 0;  // the first and last mark's column
    int last = 0;
    HeartTickRole role = HeartTickRole::success;
    bool filled = true;
    bool operator==(const HeartTickRun&) const = default;
};

// The timeline strip over the heartbeat list, without widgets: one tick per
// report (lifecycle records have none) at its time between the first and the
// last report, its colour role and whether it is filled, the silences, the
// summary for screen readers, the tick the keyboard is on, and the geometry
// on a track of a given left edge and width in pixels. The strip shows the
// whole session whatever filter the list has.
class HeartTimelineState {
  public:
    static constexpr int kSilenceIntervals = kHeartSilenceIntervals;
    // How far from a tick, in pixels, a pointer still hits it.
    static constexpr double kHitTolerance = 4;

    HeartTimelineState() = default;
    HeartTimelineState(std::shared_ptr<const LogItemArr> records, HeartPlatform platform);

    const std::vector<HeartTick>& ticks() const { return m_ticks; }
    const std::vector<HeartSilence>& silences() const { return m_silences; }
    // The report interval: the median gap between consecutive reports in
    // milliseconds (with an even number of gaps the mean of the middle two);
    // nothing with fewer than two reports. With an interval of 0 (reports at
    // one time) no gap can be told to be a silence.
    std::optional<double> interval() const { return m_interval; }
    static std::optional<double> medianGap(const std::vector<std::int64_t>& sortedTimes);

    int successCount() const { return m_success; }
    int failureCount() const { return m_failure; }
    int foregroundCount() const { return m_foreground; }
    int backgroundCount() const { return m_background; }

    // The pixel position of a fraction on a track.
    static double xOf(double fraction, double left, double width) { return left + fraction * width; }
    // The tick nearest to `x` within `tolerance` pixels (the earlier one of
    // two at the same distance), or nothing.
    std::optional<int> tickAt(double x, double left, double width, double tolerance = kHitTolerance) const;
    // The silence under `x`, or nothing.
    std::optional<int> silenceAt(double x, double left, double width) const;
    // The marks to paint: the ticks merged per pixel column and role, every
    // success before every failure (painted in that order, a failure stays
    // visible over a success). A merged mark is hollow when any of its
    // reports was in the background: like a failure, that is what an
    // engineer looks for.
    std::vector<HeartTickMark> marks(double left, double width) const;
    // How wide a tick is drawn on a track `width` pixels wide: `widest`, or
    // narrower where reports lie closer (one report interval less a pixel,
    // at least one pixel), so that a tick does not cover its neighbours and
    // a failure among hundreds of successes stays a thin red line instead of
    // a red strip.
    int tickWidth(double width, int widest) const;
    // Marks (in the order marks() gives) joined into runs where a mark of
    // the same role and form follows less than `join` columns after the run's
    // last one; successes stay before failures.
    static std::vector<HeartTickRun> runsOf(const std::vector<HeartTickMark>& marks, int join);

    // "2024-03-15 19:00:30 前台 成功": the report's time and status, as its
    // card reads them.
    QString tickText(int tick) const;
    // "静默 5分20秒（19:05:00 - 19:10:20）"
    QString silenceText(int silence) const;
    // "心跳 120 次：成功 110，失败 10；前台 100，后台 20；静默 2 段，最长 5分20秒"
    QString description() const;
    // "19:00:30": the time of day of a tick, for the strip's ends.
    QString tickClock(int tick) const;
    // "5分20秒", "1时02分03秒", "45秒"
    static QString durationText(std::int64_t millis);

    // The tick the keyboard is on (-1: none yet).
    int current() const { return m_current; }
    // Puts the keyboard on `tick`; false (and nothing changes) out of range.
    bool setCurrent(int tick);
    // The tick of the record at `record` in the snapshot, or nothing (a
    // lifecycle record has none).
    std::optional<int> tickOfRecord(int record) const;
    // Moves it by `delta` ticks, stopping at the ends; from none, a step
    // forward goes to the first tick and a step back to the last. Returns
    // whether it moved.
    bool step(int delta);

    // The row of `listed` (slots in snapshot order) that shows `record`, or,
    // when the filter leaves it out, the listed row nearest to it in time
    // (the earlier one of two as near); -1 when nothing is listed.
    static int listedRowFor(const std::vector<HeartSlot>& listed, const LogItemArr& records, int record);

  private:
    std::shared_ptr<const LogItemArr> m_records;
    HeartPlatform m_platform = HeartPlatform::other;
    std::vector<HeartTick> m_ticks;
    std::vector<HeartSilence> m_silences;
    std::optional<double> m_interval;
    int m_success = 0;
    int m_failure = 0;
    int m_foreground = 0;
    int m_background = 0;
    int m_current = -1;
};

}  // namespace pellomar

Q_DECLARE_METATYPE(pellomar::HeartListCell)
Q_DECLARE_METATYPE(pellomar::HeartRowShape)
