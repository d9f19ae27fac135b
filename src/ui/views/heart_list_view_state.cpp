#include "ui/views/heart_list_view_state.h"

#include <QStringList>
#include <string>
#include <string_view>

#include "utils/json_text.h"
#include "utils/time_text.h"

namespace pellomar {

namespace {

constexpr std::string_view kSuccessEvent = "DVHttpResponseSuccessfulData";
constexpr std::string_view kFailureEvent = "DVHttpResponseFailureData";
constexpr std::string_view kAndroidResponseEvent = "debug_http_response_log_v1";
constexpr std::string_view kAndroidSuccess = "pmSuccess";

bool isHeartbeat(const LogItemEntity& r, HeartPlatform platform) {
    if (platform == HeartPlatform::android) return r.eventId == kAndroidResponseEvent;
    return r.eventId == kSuccessEvent || r.eventId == kFailureEvent;
}

// Cuts at most `maxBytes` (0: nothing) off the front of a UTF-8 text, never
// inside a character; tells whether anything was left off.
bool appendCut(std::string& out, std::string_view text, std::size_t maxBytes) {
    if (maxBytes == 0) {
        out.append(text);
        return false;
    }
    if (out.size() >= maxBytes) return !text.empty();
    const std::size_t room = maxBytes - out.size();
    if (text.size() <= room) {
        out.append(text);
        return false;
    }
    std::size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    out.append(text.substr(0, n));
    return true;
}

// The text so far, cut to `maxBytes` at a character boundary, with an
// ellipsis when something was left off.
QString finish(std::string& text, std::size_t maxBytes, bool cut) {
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
    if (platform == u"iOS") return HeartPlatform::iOS;
    if (platform == u"Android") return HeartPlatform::android;
    return HeartPlatform::other;
}

HeartListCell HeartListCell::make(const LogItemEntity& record, HeartPlatform form, std::size_t maxBytes) {
    HeartListCell cell;
    cell.androidForm = form == HeartPlatform::android;
    cell.time = QStringLiteral("  ") + HeartListViewState::timeText(record);
    cell.foreground = record.isForeground ? QStringLiteral("前台") : QStringLiteral("后台");
    switch (form) {
        case HeartPlatform::iOS:
            cell.status = record.eventId == kSuccessEvent ? QStringLiteral("成功") : QStringLiteral("失败");
            break;
        case HeartPlatform::android:
            cell.status = record.logtype == kAndroidSuccess ? QStringLiteral("成功") : QStringLiteral("失败");
            cell.playback = record.isPlayback ? QStringLiteral("回放") : QStringLiteral("直播");
            cell.params = HeartListViewState::paramsLineText(record, maxBytes);
            break;
        case HeartPlatform::other:
            break;
    }
    return cell;
}

const std::array<QString, HeartListViewState::kFilterCount>& HeartListViewState::filterLabels() {
    static const std::array<QString, kFilterCount> labels = {
        QStringLiteral("全部"), QStringLiteral("前台成功"), QStringLiteral("前台失败"),
        QStringLiteral("后台成功"), QStringLiteral("后台失败")};
    return labels;
}

HeartListViewState::HeartListViewState(const PlanDicObserver& store, QString platform)
    : m_platform(std::move(platform)),
      m_heartPlatform(heartPlatformOf(m_platform)),
      m_records(std::make_shared<const LogItemArr>(store.heartArr)) {
    m_counts = {store.foregroundSuccessCount + store.foregroundFailureCount + store.backgroundSuccessCount +
                    store.backgroundFailureCount,
                store.foregroundSuccessCount, store.foregroundFailureCount, store.backgroundSuccessCount,
                store.backgroundFailureCount};
    selectFilter(0);
}

bool HeartListViewState::selectFilter(int index) {
    if (index < 0 || index >= kFilterCount) return false;
    m_selected = index;
    m_slots = slotsFor(*m_records, m_heartPlatform, index, &m_shape);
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

std::optional<HeartSlot> HeartListViewState::slotFor(const LogItemEntity& r, HeartPlatform platform,
                                                     int filter) {
    if (platform == HeartPlatform::other) return std::nullopt;
    auto cell = [](HeartPlatform form, bool detail) {
        return HeartSlot{.kind = HeartSlotKind::heartCell, .form = form, .detailLine = detail};
    };
    if (filter == 0) {
        if (isHeartbeat(r, platform)) return cell(platform, false);
        return HeartSlot{.kind = HeartSlotKind::statusLine, .form = platform};
    }
    // On Android the filters test every record of the list, lifecycle records
    // included: one has no log type, so a foreground one is listed as failed.
    const bool android = platform == HeartPlatform::android;
    const bool success = android ? r.logtype == kAndroidSuccess : r.eventId == kSuccessEvent;
    const bool failure = android ? !success : r.eventId == kFailureEvent;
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
            if (failure && !foreground) return cell(platform, true);
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::vector<HeartSlot> HeartListViewState::slotsFor(const LogItemArr& records, HeartPlatform platform,
                                                    int filter, HeartRowShape* shape) {
    std::vector<HeartSlot> list;
    HeartRowShape s;
    if (platform != HeartPlatform::other) {
        list.reserve(filter == 0 ? records.size() : records.size() / 2);
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (!records[i]) continue;
            std::optional<HeartSlot> slot = slotFor(*records[i], platform, filter);
            if (!slot) continue;
            slot->record = static_cast<int>(i);
            if (slot->kind == HeartSlotKind::heartCell) {
                s.heartCell = true;
                s.paramsLine = s.paramsLine || slot->form == HeartPlatform::android;
                s.detailLine = s.detailLine || slot->detailLine;
            }
            list.push_back(*slot);
        }
    }
    if (shape) *shape = s;
    return list;
}

QString HeartListViewState::timeText(const LogItemEntity& record) {
    return QString::fromStdString(timeUtf8(record));
}

QString HeartListViewState::statusLineText(const LogItemEntity& record, std::size_t maxBytes) {
    std::string text = timeUtf8(record);
    text += "| ";
    const bool cut = appendCut(text, record.attachment, maxBytes);
    return finish(text, maxBytes, cut);
}

QString HeartListViewState::paramsLineText(const LogItemEntity& record, std::size_t maxBytes) {
    std::string text = "params:";
    appendMap(text, *record.params);
    return finish(text, maxBytes, false);
}

QString HeartListViewState::detailLineText(const LogItemEntity& record, std::size_t maxBytes) {
    std::string text = "params:";
    appendMap(text, *record.params);
    bool cut = false;
    if (maxBytes != 0 && text.size() >= maxBytes) {
        cut = true;  // the response does not fit any more
    } else {
        text += "; response:";
        cut = appendCut(text, record.response, maxBytes);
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
    QStringList row{timeText(record)};
    for (const QString* part : {&cell.playback, &cell.foreground, &cell.status})
        if (!part->isEmpty()) row << *part;
    QString text = row.join(QLatin1Char(' '));
    if (cell.androidForm) text += QLatin1Char('\n') + cell.params;
    if (slot.detailLine) text += QLatin1Char('\n') + detailLineText(record);
    return text;
}

QString HeartListViewState::oneLine(QString text) {
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return text;
}

}  // namespace pellomar
