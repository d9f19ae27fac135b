/*
 * Pins down how millisecond timestamps become local date text and back, with the zone set through
 * TZ so that expected strings do not depend on the machine's own zone. The fixture starts and ends
 * each test in Asia/Shanghai, and a test that needs another zone calls useZone before it formats.
 * Fixed strings cover records, patterns and parsing; a sweep compares the formatter with
 * localtime_r.
 */
#include "utils/time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "logparse/entity/log_item_entity.h"

namespace pellomar {
namespace {

class LocalTime : public ::testing::Test {
  protected:
    // TZ is replaced first and localTimeZoneChanged called after it, so the formatting code is
    // told of the change once the new value is in place.
    void useZone(const char* tz) {
        setenv("TZ", tz, 1);
        localTimeZoneChanged();
    }
    void SetUp() override { useZone("Asia/Shanghai"); }
    // TZ belongs to the whole process, so a test ending in UTC would pass that zone on to later
    // code.
    void TearDown() override { useZone("Asia/Shanghai"); }
};

TEST_F(LocalTime, RecordTimeStringIsLocalAndDropsTheFraction) {
    EXPECT_EQ(makeLogItem({})->timeString(), "1970-01-01 08:00:00");
    EXPECT_EQ(makeLogItem({.clits = 1710500399999})->timeString(), "2024-03-15 18:59:59");
    // -1 ms must round down to the second before the epoch, 07:59:59; cutting towards zero would
    // give 08:00:00.
    EXPECT_EQ(makeLogItem({.clits = -1})->timeString(), "1970-01-01 07:59:59");
    useZone("UTC");
    EXPECT_EQ(makeLogItem({.clits = 1710500399999})->timeString(), "2024-03-15 10:59:59");
}

TEST_F(LocalTime, EmptyRecordTextHasEveryValueEmptyAndForegroundMark) {
    EXPECT_EQ(makeLogItem({})->toString(), "1970-01-01 08:00:00|sid:|前台:1|设备:|  : ");
    LogItemPtr item =
        makeLogItem({.eventId = "ev", .attachment = "hello", .sessionId = "s1", .isForeground = false});
    EXPECT_EQ(item->toString(), "1970-01-01 08:00:00|sid:s1|前台:0|设备:| ev : hello");
}

TEST_F(LocalTime, OutOfRangeTimeFails) {
    EXPECT_THROW(makeLogItem({.clits = 8640000000000001})->timeString(), TimeRangeError);
    EXPECT_NO_THROW(makeLogItem({.clits = 8640000000000000})->timeString());
}

// The quarter-hour cache must agree with the C library everywhere, also
// across daylight-saving changes and in zones with odd offsets.
TEST_F(LocalTime, CachedFormattingAgreesWithTheLibraryAcrossTransitions) {
    for (const char* tz :
         {"Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC"}) {
        useZone(tz);
        // Around the 2024 spring and autumn changes, every 7 minutes and 13 seconds.
        for (std::int64_t start : {1711846800LL - 86400, 1729990800LL - 86400, 1712448000LL - 86400}) {
            // 433 does not divide 900, so the samples fall at shifting places within the quarter
            // hours: 0, 433, 866, then 399 of the next.
            for (std::int64_t s = start; s < start + 2 * 86400; s += 433) {
                std::time_t t = static_cast<std::time_t>(s);
                std::tm tm{};
                localtime_r(&t, &tm);
                char expected[32];
                std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &tm);
                ASSERT_EQ(dateTimeString(s * 1000 + 123), expected) << tz << " " << s;
            }
        }
    }
}

TEST_F(LocalTime, PatternsAndReformatting) {
    std::int64_t t = 1709636400000;  // 2024-03-05 19:00:00 +08:00
    EXPECT_EQ(formatLocalTime(t, "MM/dd HH:mm"), "03/05 19:00");
    EXPECT_EQ(formatLocalTime(t, "yyyyMMdd"), "20240305");
    EXPECT_EQ(reformatTime("2024-03-05 19:00:00", "MM/dd HH:mm"), "03/05 19:00");
    EXPECT_EQ(reformatTime("2024-03-05 20:30:00", "-HH:mm"), "-20:30");
    EXPECT_EQ(reformatTime("tomorrow", "-HH:mm"), "tomorrow");
    EXPECT_EQ(reformatTime("2024-13-05 20:30:00", "-HH:mm"), "2024-13-05 20:30:00");
}

TEST_F(LocalTime, IsoDatesWithAndWithoutSeparators) {
    EXPECT_EQ(parseLocalDateTime("20240115"), 1705248000000);  // local midnight, UTC+8
    EXPECT_EQ(parseLocalDateTime("2024-01-15"), 1705248000000);
    EXPECT_EQ(parseLocalDateTime("2024-01-15T17:00:00"), 1705309200000);
    EXPECT_EQ(parseLocalDateTime("20240115 170000"), 1705309200000);
    EXPECT_EQ(parseLocalDateTime("2024-01-15 17:00:00.001"), 1705309200001);
    // Refused here are, among others, a seven-digit date, month 13, 30 February, trailing text and
    // a date with just one of its two separators.
    for (const char* bad :
         {"", "2024", "2024011", "20241315", "20240230", "2024-01-15X", "abcdefgh", "2024-0115"})
        EXPECT_FALSE(parseLocalDateTime(bad).has_value()) << bad;
}

}  // namespace
}  // namespace pellomar
