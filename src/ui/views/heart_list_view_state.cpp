/*
 * Turns a copy of the store's heartbeat array into what the page draws: rows for the chosen
 * filter, the texts of each row, and a timeline of reports with their silences. Choosing a filter
 * rebuilds the slots, which hold positions in the copied array rather than records, so a text is
 * made only when asked for. The timeline takes the same kind of array, keeps its ticks sorted by
 * time, and computes pixel positions on request from a left edge and a width. Both sides meet in
 * the record position, which links a tick to a row and back.
 */
#include "ui/views/heart_list_view_state.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "utils/json_text.h"
#include "utils/time_text.h"

namespace pellomar {

namespace {

// Cuts at most `maxBytes` (0: nothing) off the front of a UTF-8 text, never
// inside a character; tells whether anything was left off.
bool appendCut(std::string& out, std::string_view text, std::size_t maxBytes) {
    if (maxBytes == 0) {
        out.append(text);
        return false;
    }
    // The limit counts what `out` already holds, not just this piece: with 21 bytes in `out` and a
    // limit of 100, at most 79 bytes of `text` are added.
    if (out.size() >= maxBytes) return !text.empty();
    const std::size_t room = maxBytes - out.size();
    if (text.size() <= room) {
        out.append(text);
        return false;
    }
    // Bytes of the form 10xxxxxx continue a character, so the cut steps back until it stands
    // before a first byte. With room 4 and two 3-byte characters, text[4] is a continuation byte
    // and text[3] is not, so 3 bytes are kept. text[n] exists because the text is longer than the
    // room.
    std::size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    out.append(text.substr(0, n));
    return true;
}

// The text so far, cut to `maxBytes` at a character boundary, with an
// ellipsis when something was left off.
QString finish(std::string& text, std::size_t maxBytes, bool cut) {
    // Needed for callers that append a label or a whole map without watching the limit. The long
    // text is moved aside so that appendCut starts from an empty string; a cut made earlier still
    // counts. The ellipsis comes on top of `maxBytes`.
    if (maxBytes != 0 && text.size() > maxBytes) {
        std::string rest;
        rest.swap(text);
        cut = appendCut(text, rest, maxBytes) || cut;
    }
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (cut) s += QChar(0x2026);
    return s;
}

void appendMap(std::string& out, const json::object& map) {
    appendDisplayText(out, map);
}

// timeString, or the raw stamp for a clock far off the calendar: it says more
// than nothing.
std::string timeUtf8(const LogItemEntity& record) {
    try {
        return record.timeString();
    } catch (const TimeRangeError&) {
        return std::to_string(record.clits);
    }
}

}  // namespace

HeartPlatform heartPlatformOf(QStringView platform) {
    // The temporary UTF-8 bytes live until the end of this statement, long enough for the call.
    // The string_view argument picks the other overload, so this does not call itself.
    return heartPlatformOf(std::string_view(platform.toUtf8()));
}

// `form` is the form to draw, which may differ from the page's platform: slotFor gives some
// Android records the iOS form. It decides which texts stay empty, and slotText leaves out the
// empty ones.
HeartListCell HeartListCell::make(const LogItemEntity& record, HeartPlatform form, std::size_t maxBytes) {
    HeartListCell cell;
    cell.androidForm = form == HeartPlatform::android;
    cell.time = QStringLiteral("  ") + HeartListViewState::timeText(record);
    cell.foreground = record.isForeground ? QStringLiteral("前台") : QStringLiteral("后台");
    switch (form) {
        case HeartPlatform::iOS:
        case HeartPlatform::android:
            cell.status =
                heartReportSucceeded(record, form) ? QStringLiteral("成功") : QStringLiteral("失败");
            break;
        case HeartPlatform::other:
            break;
    }
    // The params map is written out only for the Android form; an iOS cell skips that work and
    // keeps both texts empty.
    if (form == HeartPlatform::android) {
        cell.playback = record.isPlayback ? QStringLiteral("回放") : QStringLiteral("直播");
        cell.params = HeartListViewState::paramsLineText(record, maxBytes);
    }
    return cell;
}

const std::array<QString, HeartListViewState::kFilterCount>& HeartListViewState::filterLabels() {
    // The order is a contract: the position here is the filter index that slotFor switches on and
    // that m_counts is filled by.
    static const std::array<QString, kFilterCount> labels = {
        QStringLiteral("全部"), QStringLiteral("前台成功"), QStringLiteral("前台失败"),
        QStringLiteral("后台成功"), QStringLiteral("后台失败")};
    return labels;
}

// m_heartPlatform is computed from m_platform, not from the moved-from parameter, which relies on
// m_platform being declared first in the class.
HeartListViewState::HeartListViewState(const PlanDicObserver& store, QString platform)
    : m_platform(std::move(platform)),
      m_heartPlatform(heartPlatformOf(m_platform)),
      m_records(std::make_shared<const LogItemArr>(store.heartArr)) {
    // The numbers come from the store's counters, not from counting slots, so a title need not
    // equal the number of rows. Counters of 110, 5, 3 and 2 give 120 for index 0.
    m_counts = {store.foregroundSuccessCount + store.foregroundFailureCount + store.backgroundSuccessCount +
                    store.backgroundFailureCount,
                store.foregroundSuccessCount, store.foregroundFailureCount, store.backgroundSuccessCount,
                store.backgroundFailureCount};
    // Fills m_slots for the first display; it reads m_records and m_heartPlatform, so both must be
    // set by now.
    selectFilter(0);
}

bool HeartListViewState::selectFilter(int index) {
    if (index < 0 || index >= kFilterCount) return false;
    m_selected = index;
    // The slots are built anew from the snapshot, so row numbers taken under the previous filter
    // no longer apply.
    m_slots = slotsFor(*m_records, m_heartPlatform, index);
    return true;
}

int HeartListViewState::count(int index) const {
    if (index < 0 || index >= kFilterCount) return 0;
    return m_counts[static_cast<std::size_t>(index)];
}

QString HeartListViewState::filterTitle(int index) const {
    if (index < 0 || index >= kFilterCount) return {};
    return filterLabels()[static_cast<std::size_t>(index)] + QLatin1Char(' ') + QString::number(count(index));
}

// Leaves `record` in the returned slot at its default, since a single record does not know its
// position; slotsFor fills it in.
std::optional<HeartSlot> HeartListViewState::slotFor(const LogItemEntity& r, HeartPlatform platform,
                                                     int filter) {
    if (platform == HeartPlatform::other) return std::nullopt;
    auto cell = [](HeartPlatform form, bool detail) {
        return HeartSlot{.kind = HeartSlotKind::heartCell, .form = form, .detailLine = detail};
    };
    // The unfiltered list drops nothing: a record that is no heartbeat report gets a status line
    // instead of a card.
    if (filter == 0) {
        if (isHeartbeatReport(r, platform)) return cell(platform, false);
        return HeartSlot{.kind = HeartSlotKind::statusLine, .form = platform};
    }
    // On Android the filters test every record of the list, lifecycle records
    // included: one has no log type, so a foreground one is listed as failed.
    const bool android = platform == HeartPlatform::android;
    const bool success = heartReportSucceeded(r, platform);
    // Off Android, a record must be a heartbeat report to count as failed, so other records do not
    // turn up among the failures.
    const bool failure = android ? !success : isHeartbeatReport(r, platform) && !success;
    const bool foreground = r.isForeground;
    switch (filter) {
        case 1:
            if (success && foreground) return cell(platform, false);
            break;
        case 2:
            // Android's foreground failures are drawn in the iOS form.
            if (failure && foreground) return cell(HeartPlatform::iOS, true);
            break;
        case 3:
            if (success && !foreground) return cell(platform, false);
            break;
        case 4:
            // The platform's own form is kept here, so an Android background failure shows its
            // params line and, below it, the detail line that repeats the params and adds the
            // response.
            if (failure && !foreground) return cell(platform, true);
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::vector<HeartSlot> HeartListViewState::slotsFor(const LogItemArr& records, HeartPlatform platform,
                                                    int filter) {
    std::vector<HeartSlot> list;
    if (platform == HeartPlatform::other) return list;
    // Only a guess at the size: filter 0 gives one slot per non-null record, the others usually
    // fewer, and the vector grows if half is too little.
    list.reserve(filter == 0 ? records.size() : records.size() / 2);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) continue;
        std::optional<HeartSlot> slot = slotFor(*records[i], platform, filter);
        if (!slot) continue;
        // The position counts skipped entries too: a list of A, null, B gives slots 0 and 2 under
        // filter 0. Positions therefore rise strictly along the slots, which the binary search in
        // listedRowFor depends on.
        slot->record = static_cast<int>(i);
        list.push_back(*slot);
    }
    return list;
}

QString HeartListViewState::timeText(const LogItemEntity& record) {
    return QString::fromStdString(timeUtf8(record));
}

QString HeartListViewState::statusLineText(const LogItemEntity& record, std::size_t maxBytes) {
    std::string text = timeUtf8(record);
    text += "| ";
    // The time and the separator use up part of `maxBytes`, so the attachment gets only what they
    // leave.
    const bool cut = appendCut(text, record.attachment(), maxBytes);
    return finish(text, maxBytes, cut);
}

QString HeartListViewState::paramsLineText(const LogItemEntity& record, std::size_t maxBytes) {
    std::string text = "params:";
    appendMap(text, record.params().object());
    // The map is written whole and only then cut, so finish finds out by itself whether an
    // ellipsis is due.
    return finish(text, maxBytes, false);
}

QString HeartListViewState::detailLineText(const LogItemEntity& record, std::size_t maxBytes) {
    std::string text = "params:";
    appendMap(text, record.params().object());
    bool cut = false;
    // Equality counts as full as well: a params text of exactly `maxBytes` is kept unshortened but
    // gets the ellipsis, because the response is left off.
    if (maxBytes != 0 && text.size() >= maxBytes) {
        cut = true;  // the response does not fit any more
    } else {
        // The label may itself pass the limit, and finish then trims it. With 95 bytes of params
        // and a limit of 100, the text reaches 106 bytes, no response is added, and the line ends
        // in "; res" and the ellipsis.
        text += "; response:";
        cut = appendCut(text, record.response(), maxBytes);
    }
    return finish(text, maxBytes, cut);
}

QString HeartListViewState::mapText(const json::object& map) {
    std::string text;
    appendMap(text, map);
    return QString::fromStdString(text);
}

QString HeartListViewState::slotText(const LogItemEntity& record, const HeartSlot& slot) {
    if (slot.kind == HeartSlotKind::statusLine) return statusLineText(record);
    const HeartListCell cell = HeartListCell::make(record, slot.form);
    // Takes the plain time rather than cell.time, whose two leading blanks are for the painted
    // card.
    QStringList row{timeText(record)};
    for (const QString* part : {&cell.playback, &cell.foreground, &cell.status})
        if (!part->isEmpty()) row << *part;
    QString text = row.join(QLatin1Char(' '));
    // Follows the slot's form, so an Android record drawn in the iOS form has no separate params
    // line; its params still appear in the detail line.
    if (cell.androidForm) text += QLatin1Char('\n') + cell.params;
    if (slot.detailLine) text += QLatin1Char('\n') + detailLineText(record);
    return text;
}

QString HeartListViewState::oneLine(QString text) {
    // Each character is replaced one for one, so the length stays the same and "\r\n" becomes two
    // blanks.
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return text;
}

// ---- HeartTimelineState ----

namespace {

// The pixel column a position falls on.
int columnOf(double x) {
    // Floor, not a plain cast, keeps columns even left of zero: -0.5 falls on column -1, where a
    // cast would give 0.
    return static_cast<int>(std::floor(x));
}

}  // namespace

// Builds everything in one pass order: collect the ticks, sort them, place them, then find the
// silences, which copy the x values of their two ticks. A null array is replaced by an empty one
// so that it can be dereferenced below.
HeartTimelineState::HeartTimelineState(std::shared_ptr<const LogItemArr> records, HeartPlatform platform)
    : m_records(records ? std::move(records) : std::make_shared<const LogItemArr>()), m_platform(platform) {
    const LogItemArr& list = *m_records;
    m_ticks.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i] || !isHeartbeatReport(*list[i], platform)) continue;
        const LogItemEntity& r = *list[i];
        const bool success = heartReportSucceeded(r, platform);
        m_ticks.push_back({.record = static_cast<int>(i),
                           .clits = r.clits,
                           .role = success ? HeartTickRole::success : HeartTickRole::failure,
                           .filled = r.isForeground});
        ++(success ? m_success : m_failure);
        ++(r.isForeground ? m_foreground : m_background);
    }
    // The list comes sorted by time; a list that is not still gets a timeline
    // that runs one way.
    const auto earlier = [](const HeartTick& a, const HeartTick& b) { return a.clits < b.clits; };
    // Only the ticks are reordered, and each keeps its snapshot position in `record`. The stable
    // sort leaves reports with equal times in list order.
    if (!std::is_sorted(m_ticks.begin(), m_ticks.end(), earlier))
        std::stable_sort(m_ticks.begin(), m_ticks.end(), earlier);
    if (m_ticks.empty()) return;

    const std::int64_t first = m_ticks.front().clits;
    const std::int64_t span = m_ticks.back().clits - first;
    // Reports at 0, 60 and 240 seconds get 0, 0.25 and 1. With a single report, or all at one
    // time, the span is 0, so they go to the middle instead of dividing by zero.
    for (HeartTick& t : m_ticks)
        t.x = span > 0 ? static_cast<double>(t.clits - first) / static_cast<double>(span) : 0.5;

    std::vector<std::int64_t> times;
    times.reserve(m_ticks.size());
    for (const HeartTick& t : m_ticks) times.push_back(t.clits);
    // The namespace is spelled out because the static member of the same name would otherwise hide
    // the free function.
    m_interval = pellomar::medianGap(times);
    for (const HeartGap& gap : heartSilences(times, m_interval)) {
        // gap.before indexes `times`, which runs parallel to m_ticks, so the silence stretches
        // from that tick to the next one.
        const std::size_t i = gap.before + 1;
        m_silences.push_back({.before = static_cast<int>(gap.before),
                              .start = m_ticks[i - 1].x,
                              .end = m_ticks[i].x,
                              .length = gap.length});
    }
}

std::optional<double> HeartTimelineState::medianGap(const std::vector<std::int64_t>& sortedTimes) {
    return pellomar::medianGap(sortedTimes);
}

std::optional<int> HeartTimelineState::tickAt(double x, double left, double width, double tolerance) const {
    if (m_ticks.empty()) return std::nullopt;
    // The first tick at or right of x, and the one before it.
    const auto after = std::partition_point(m_ticks.begin(), m_ticks.end(),
                                            [&](const HeartTick& t) { return xOf(t.x, left, width) < x; });
    std::optional<int> nearest;
    // Ticks are sorted by x, so only the two neighbours of the pointer can be nearest; `best`
    // starts at the tolerance and shrinks.
    double best = tolerance;
    auto consider = [&](std::ptrdiff_t i) {
        if (i < 0 || i >= static_cast<std::ptrdiff_t>(m_ticks.size())) return;
        const double d = std::abs(xOf(m_ticks[static_cast<std::size_t>(i)].x, left, width) - x);
        // The first tick may lie exactly at the tolerance, while the second must be strictly
        // nearer. With ticks at 100 and 106 and the pointer at 103, both are 3 away and the
        // earlier one, considered first, stays.
        if (d <= best && (!nearest || d < best)) {
            best = d;
            nearest = static_cast<int>(i);
        }
    };
    consider(after - m_ticks.begin() - 1);
    consider(after - m_ticks.begin());
    if (!nearest) return std::nullopt;
    // Where several ticks share the nearest one's column, the strip shows a
    // failure among them, so that is what the pointer is on.
    if (m_ticks[static_cast<std::size_t>(*nearest)].role == HeartTickRole::failure) return nearest;
    // The nearest tick is a success, so its column is searched from its leftmost tick onward for
    // the first failure. A failure in the next column is not picked, even if it is within the
    // tolerance.
    const int column = columnOf(xOf(m_ticks[static_cast<std::size_t>(*nearest)].x, left, width));
    auto sameColumn = [&](std::size_t i) { return columnOf(xOf(m_ticks[i].x, left, width)) == column; };
    std::size_t from = static_cast<std::size_t>(*nearest);
    while (from > 0 && sameColumn(from - 1)) --from;
    for (std::size_t i = from; i < m_ticks.size() && sameColumn(i); ++i)
        if (m_ticks[i].role == HeartTickRole::failure) return static_cast<int>(i);
    return nearest;
}

std::optional<int> HeartTimelineState::silenceAt(double x, double left, double width) const {
    for (std::size_t i = 0; i < m_silences.size(); ++i) {
        const HeartSilence& s = m_silences[i];
        // Both ends belong to the silence; where two silences share a tick, the first in
        // m_silences is returned.
        if (x >= xOf(s.start, left, width) && x <= xOf(s.end, left, width)) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::vector<HeartTickMark> HeartTimelineState::marks(double left, double width) const {
    std::vector<HeartTickMark> successes;
    std::vector<HeartTickMark> failures;
    for (const HeartTick& t : m_ticks) {
        std::vector<HeartTickMark>& into = t.role == HeartTickRole::failure ? failures : successes;
        const int column = columnOf(xOf(t.x, left, width));
        // Comparing with the last mark of the same role is enough, because sorted ticks never go
        // back to an earlier column. A foreground and a background success on column 10 become one
        // hollow mark, while a failure there gets its own.
        if (!into.empty() && into.back().column == column) {
            into.back().filled = into.back().filled && t.filled;
            continue;
        }
        into.push_back({.column = column, .role = t.role, .filled = t.filled});
    }
    successes.insert(successes.end(), failures.begin(), failures.end());
    return successes;
}

int HeartTimelineState::tickWidth(double width, int widest) const {
    // A positive median gap also means the span below is positive, so the division is defined.
    if (m_ticks.size() < 2 || !m_interval || *m_interval <= 0) return widest;
    const double span = static_cast<double>(m_ticks.back().clits - m_ticks.front().clits);
    const double spacing = *m_interval / span * width;
    // With 65 reports 30 seconds apart, the spacing is 1/64 of the track: 256 pixels give 4 - 1 =
    // 3, 64 pixels give 0, raised to 1, and 1024 pixels give 15, lowered to `widest`.
    return std::clamp(static_cast<int>(std::floor(spacing)) - 1, 1, widest);
}

std::vector<HeartTickRun> HeartTimelineState::runsOf(const std::vector<HeartTickMark>& marks, int join) {
    std::vector<HeartTickRun> runs;
    // The open run of each role and form, as an index into `runs`.
    std::ptrdiff_t open[2][2] = {{-1, -1}, {-1, -1}};
    for (const HeartTickMark& m : marks) {
        const int role = m.role == HeartTickRole::failure ? 1 : 0;
        // A reference, so the assignment below records the new run as the open one. Role and form
        // each have their own open run, so a hollow mark in between does not end a filled run.
        // Indices stay valid when `runs` grows.
        std::ptrdiff_t& at = open[role][m.filled ? 1 : 0];
        // The distance is measured from the run's last mark, not its first. With join 5, columns
        // 10 and 14 form one run (4 < 5), and 19 starts another (5 is not less).
        if (at >= 0 && m.column - runs[static_cast<std::size_t>(at)].last < join) {
            runs[static_cast<std::size_t>(at)].last = m.column;
            continue;
        }
        at = static_cast<std::ptrdiff_t>(runs.size());
        runs.push_back({.first = m.column, .last = m.column, .role = m.role, .filled = m.filled});
    }
    return runs;
}

QString HeartTimelineState::tickText(int tick) const {
    if (tick < 0 || static_cast<std::size_t>(tick) >= m_ticks.size()) return {};
    // The record is never null: the constructor makes ticks only for non-null entries, and the
    // snapshot array is const.
    const LogItemEntity& record = *(*m_records)[static_cast<std::size_t>(m_ticks[tick].record)];
    const HeartListCell cell = HeartListCell::make(record, m_platform);
    return HeartListViewState::timeText(record) + QLatin1Char(' ') + cell.foreground + QLatin1Char(' ') +
           cell.status;
}

QString HeartTimelineState::tickClock(int tick) const {
    if (tick < 0 || static_cast<std::size_t>(tick) >= m_ticks.size()) return {};
    const std::int64_t clits = m_ticks[static_cast<std::size_t>(tick)].clits;
    try {
        return QString::fromStdString(formatLocalTime(clits, "HH:mm:ss"));
    } catch (const TimeRangeError&) {
        // As with the row times, a stamp the calendar cannot express is shown as its raw number.
        return QString::number(clits);
    }
}

QString HeartTimelineState::durationText(std::int64_t millis) {
    return QString::fromStdString(pellomar::durationText(millis));
}

QString HeartTimelineState::silenceText(int silence) const {
    if (silence < 0 || static_cast<std::size_t>(silence) >= m_silences.size()) return {};
    const HeartSilence& s = m_silences[static_cast<std::size_t>(silence)];
    // before + 1 is a valid tick, since a silence lies between two. The three texts are put in by
    // one arg call, so none is scanned for place markers again.
    return QStringLiteral("静默 %1（%2 - %3）")
        .arg(durationText(s.length), tickClock(s.before), tickClock(s.before + 1));
}

QString HeartTimelineState::description() const {
    if (m_ticks.empty()) return QStringLiteral("没有心跳上报");
    // Each report is counted once by result and once by foreground or background, so both pairs
    // add up to the total.
    QString text = QStringLiteral("心跳 %1 次：成功 %2，失败 %3；前台 %4，后台 %5；")
                       .arg(m_ticks.size())
                       .arg(m_success)
                       .arg(m_failure)
                       .arg(m_foreground)
                       .arg(m_background);
    if (m_silences.empty()) return text + QStringLiteral("无静默");
    std::int64_t longest = 0;
    for (const HeartSilence& s : m_silences) longest = std::max(longest, s.length);
    return text + QStringLiteral("静默 %1 段，最长 %2").arg(m_silences.size()).arg(durationText(longest));
}

bool HeartTimelineState::setCurrent(int tick) {
    // -1 is refused too, so once the keyboard is on a tick this cannot take it off again.
    if (tick < 0 || static_cast<std::size_t>(tick) >= m_ticks.size()) return false;
    m_current = tick;
    return true;
}

std::optional<int> HeartTimelineState::tickOfRecord(int record) const {
    // A linear search, because ticks are ordered by time and their record positions need not rise
    // if the list came unsorted.
    for (std::size_t i = 0; i < m_ticks.size(); ++i)
        if (m_ticks[i].record == record) return static_cast<int>(i);
    return std::nullopt;
}

bool HeartTimelineState::step(int delta) {
    if (m_ticks.empty() || delta == 0) return false;
    const int last = static_cast<int>(m_ticks.size()) - 1;
    // From no tick, only the sign of `delta` matters: +5 goes to tick 0. Otherwise the target is
    // clamped: of 10 ticks, 8 plus 5 gives 9, and a further step forward returns false.
    const int next = m_current < 0 ? (delta > 0 ? 0 : last) : std::clamp(m_current + delta, 0, last);
    if (next == m_current) return false;
    m_current = next;
    return true;
}

int HeartTimelineState::listedRowFor(const std::vector<HeartSlot>& listed, const LogItemArr& records,
                                     int record) {
    if (listed.empty()) return -1;
    const auto at = std::partition_point(listed.begin(), listed.end(),
                                         [&](const HeartSlot& s) { return s.record < record; });
    // The search finds the first slot at or after `record`; an exact match needs no look at the
    // times.
    if (at != listed.end() && at->record == record) return static_cast<int>(at - listed.begin());
    auto clitsOf = [&](int r) -> std::int64_t {
        if (r < 0 || static_cast<std::size_t>(r) >= records.size() || !records[static_cast<std::size_t>(r)])
            return 0;
        return records[static_cast<std::size_t>(r)]->clits;
    };
    const std::int64_t target = clitsOf(record);
    // These two exits must come before `at - 1` and the dereference of `at` below. At either end
    // there is a neighbour on one side only, so it is taken without measuring.
    if (at == listed.begin()) return 0;
    if (at == listed.end()) return static_cast<int>(listed.size()) - 1;
    const auto before = at - 1;
    // Distances as unsigned: clits far apart must not overflow.
    auto distance = [&](int r) {
        const std::int64_t c = clitsOf(r);
        return c > target ? static_cast<std::uint64_t>(c) - static_cast<std::uint64_t>(target)
                          : static_cast<std::uint64_t>(target) - static_cast<std::uint64_t>(c);
    };
    // Only the slots on either side of the record's position are compared. For a target of 100000
    // with neighbours at 90000 and 105000, the later one wins by 5000 to 10000; equal distances
    // keep the earlier.
    return static_cast<int>((distance(at->record) < distance(before->record) ? at : before) - listed.begin());
}

}  // namespace pellomar
