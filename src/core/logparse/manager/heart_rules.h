#pragma once

// How the records of a session's heartbeat list are read: which are
// heartbeat reports, whether a report succeeded, the report interval and the
// silences between reports, the four counters of the store, and how a
// duration is written. The heartbeat page, its strip, the session findings
// and the command line all read a record through these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logparse/entity/log_item_entity.h"
#include "logparse/entity/plan_dic_observer.h"

namespace pellomar {

// How a heartbeat report is read. iOS clients name the outcome in the event;
// Android clients log every response under one event and mark a success with
// the log type "pmSuccess". Any other platform text lists nothing.
enum class HeartPlatform { iOS, android, other };
HeartPlatform heartPlatformOf(std::string_view platform);
HeartPlatform heartPlatformOf(LogPlatform platform);

// Whether a record of the heartbeat list is a heartbeat report on `platform`
// (the list also holds lifecycle records), and whether a report succeeded.
bool isHeartbeatReport(const LogItemEntity& record, HeartPlatform platform);
bool heartReportSucceeded(const LogItemEntity& record, HeartPlatform platform);

// The store's four counters over a heartbeat list. Their rule is the store's
// own: an Android record counts only when it is a response of the heartbeat
// address, so a lifecycle record listed as a failure is not counted.
struct HeartCounts {
    int foregroundSuccess = 0;
    int foregroundFailure = 0;
    int backgroundSuccess = 0;
    int backgroundFailure = 0;
    int total() const {
        return foregroundSuccess + foregroundFailure + backgroundSuccess + backgroundFailure;
    }
    bool operator==(const HeartCounts&) const = default;
};
HeartCounts countHeartReports(const LogItemArr& heartList);

// A report is silent for longer than this many report intervals: a silence.
inline constexpr int kHeartSilenceIntervals = 3;

// The median of the gaps between consecutive times (with an even number of
// gaps the mean of the middle two); nothing with fewer than two times.
std::optional<double> medianGap(const std::vector<std::int64_t>& sortedTimes);

// A gap between consecutive reports longer than kHeartSilenceIntervals
// report intervals: `before` is the position of the report before it.
struct HeartGap {
    std::size_t before = 0;
    std::int64_t length = 0;
    bool operator==(const HeartGap&) const = default;
};
// The silences among report times (sorted). With an interval of 0 (reports at
// one time) or fewer than two reports there is none.
std::vector<HeartGap> heartSilences(const std::vector<std::int64_t>& sortedTimes,
                                    std::optional<double> interval);
// Whether `length` milliseconds after a report is longer than the silence
// bound for `interval`.
bool isHeartSilence(std::int64_t length, std::optional<double> interval);

// "5分20秒", "1时02分03秒", "45秒": rounded to whole seconds.
std::string durationText(std::int64_t millis);

}  // namespace pellomar
