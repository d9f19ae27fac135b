/*
 * Checks the lookup from iOS hardware identifiers to readable names, including its fallbacks and
 * its table size.
 */
#include "logparse/manager/device_info.h"

#include <gtest/gtest.h>

namespace pellomar {
namespace {

// The match is exact: another letter case, a trailing space or an unlisted identifier returns the
// input unchanged. Only the empty text becomes "unknown device".
TEST(DeviceInfoTest, NamesIdentifiersExactly) {
    struct Case {
        const char* id;
        const char* name;
    } cases[] = {
        {"", "unknown device"},           {"x86_64", "iPhone Simulator"},
        {"i386", "iPhone Simulator"},     {"iPhone16,2", "iPhone 15 Pro Max"},
        {"iPhone13,2", "iPhone 12"},      {"iPad1,2", "iPad 3G"},
        {"iPad6,11", "iPad 5"},           {"iPad14,3", "iPad Pro(12.9) 6"},
        {"iPhone1,1", "iPhone"},          {"iPod9,1", "iPod Touch 7"},
        {"iPad13,11", "iPad Pro 5-12.9"}, {"iPhone12,8", "iPhone SE2"},
        {"iPhone17,1", "iPhone17,1"},     {"iphone13,2", "iphone13,2"},
        {"iPhone13,2 ", "iPhone13,2 "},
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceInfo::getIOSDeviceName(c.id), c.name) << c.id;
    // Adding or removing an identifier means updating this number.
    EXPECT_EQ(DeviceInfo::knownIdentifierCount(), 138u);
}

}  // namespace
}  // namespace pellomar
