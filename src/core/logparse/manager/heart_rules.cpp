/*
 * Classifies heartbeat records by event name, log type and address, and measures the spacing of
 * report times. isHeartbeatReport and heartReportSucceeded choose their rule by platform, while
 * countHeartReports takes no platform and goes by the event names alone. For silences, medianGap
 * supplies the interval that heartSilences then applies to each neighbouring pair through
 * isHeartSilence; both need times in ascending order. The functions share constants but no
 * changing state.
 */
#include "logparse/manager/heart_rules.h"

#include <algorithm>
#include <cstdio>

namespace pellomar {

namespace {

constexpr std::string_view kSuccessEvent = "DVHttpResponseSuccessfulData";
constexpr std::string_view kFailureEvent = "DVHttpResponseFailureData";
constexpr std::string_view kAndroidResponseEvent = "debug_http_response_log_v1";
constexpr std::string_view kAndroidSuccess = "pmSuccess";
constexpr std::string_view kHeartbeatUrl = "/v1/student/duration/push";

// Takes its own copy because nth_element reorders the values. For gaps 10, 40, 20, 30 the middle
// index is 2, which receives 30; the largest value before it is 20, and the result is 25.
std::optional<double> medianOf(std::vector<std::int64_t> gaps) {
    if (gaps.empty()) return std::nullopt;
    const std::size_t mid = gaps.size() / 2;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(mid), gaps.end());
    const double upper = static_cast<double>(gaps[mid]);
    if (gaps.size() % 2 == 1) return upper;
    // The largest of the lower half is the other middle value.
    const double lower =
        static_cast<double>(*std::max_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(mid)));
    return (lower + upper) / 2;
}

}  // namespace

HeartPlatform heartPlatformOf(std::string_view platform) {
    // The match is exact, so "ios" gives other, for which no record is a report.
    if (platform == "iOS") return HeartPlatform::iOS;
    if (platform == "Android") return HeartPlatform::android;
    return HeartPlatform::other;
}

HeartPlatform heartPlatformOf(LogPlatform platform) {
    return platform == LogPlatform::iOS ? HeartPlatform::iOS : HeartPlatform::android;
}

bool isHeartbeatReport(const LogItemEntity& record, HeartPlatform platform) {
    switch (platform) {
        case HeartPlatform::iOS:
            return record.eventId() == kSuccessEvent || record.eventId() == kFailureEvent;
        case HeartPlatform::android:
            return record.eventId() == kAndroidResponseEvent;
        case HeartPlatform::other:
            break;
    }
    return false;
}

// On Android only the log type is looked at, so ask isHeartbeatReport first: the answer means
// nothing for other records.
bool heartReportSucceeded(const LogItemEntity& record, HeartPlatform platform) {
    switch (platform) {
        case HeartPlatform::iOS:
            return record.eventId() == kSuccessEvent;
        case HeartPlatform::android:
            return record.logtype() == kAndroidSuccess;
        case HeartPlatform::other:
            break;
    }
    return false;
}

HeartCounts countHeartReports(const LogItemArr& heartList) {
    HeartCounts counts;
    for (const LogItemPtr& record : heartList) {
        if (!record) continue;
        const LogItemEntity& r = *record;
        // The references pick the foreground or background pair once, so the branches below need
        // only tell success from failure.
        int& success = r.isForeground ? counts.foregroundSuccess : counts.backgroundSuccess;
        int& failure = r.isForeground ? counts.foregroundFailure : counts.backgroundFailure;
        if (r.eventId() == kFailureEvent) {
            ++failure;
        } else if (r.eventId() == kSuccessEvent) {
            ++success;
        } else if (r.eventId() == kAndroidResponseEvent &&
                   r.url().find(kHeartbeatUrl) != std::string_view::npos) {
            // Any log type other than the success mark counts as a failure, an empty one included.
            ++(r.logtype() == kAndroidSuccess ? success : failure);
        }
    }
    return counts;
}

std::optional<double> medianGap(const std::vector<std::int64_t>& sortedTimes) {
    // Also keeps size() - 1 below from wrapping around on an empty list.
    if (sortedTimes.size() < 2) return std::nullopt;
    std::vector<std::int64_t> gaps;
    gaps.reserve(sortedTimes.size() - 1);
    for (std::size_t i = 1; i < sortedTimes.size(); ++i) gaps.push_back(sortedTimes[i] - sortedTimes[i - 1]);
    return medianOf(std::move(gaps));
}

bool isHeartSilence(std::int64_t length, std::optional<double> interval) {
    if (!interval || *interval <= 0) return false;
    // Strictly longer: with an interval of 20000, a gap of 60000 is no silence but 60001 is.
    return static_cast<double>(length) > kHeartSilenceIntervals * *interval;
}

std::vector<HeartGap> heartSilences(const std::vector<std::int64_t>& sortedTimes,
                                    std::optional<double> interval) {
    std::vector<HeartGap> gaps;
    for (std::size_t i = 1; i < sortedTimes.size(); ++i) {
        const std::int64_t length = sortedTimes[i] - sortedTimes[i - 1];
        if (isHeartSilence(length, interval)) gaps.push_back({.before = i - 1, .length = length});
    }
    return gaps;
}

std::string durationText(std::int64_t millis) {
    const std::int64_t whole = std::max<std::int64_t>(millis, 0);
    // Rounds before splitting into units, so the carry reaches the minutes: 59500 becomes 60
    // seconds and reads "1分00秒". Testing the remainder avoids adding 500 to a value near the upper
    // limit.
    const std::int64_t seconds = whole / 1000 + (whole % 1000 >= 500 ? 1 : 0);
    const long long h = seconds / 3600;
    const long long m = seconds % 3600 / 60;
    const long long s = seconds % 60;
    char text[64];
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld时%02lld分%02lld秒", h, m, s);
    else if (m > 0)
        std::snprintf(text, sizeof text, "%lld分%02lld秒", m, s);
    else
        std::snprintf(text, sizeof text, "%lld秒", s);
    return text;
}

}  // namespace pellomar
