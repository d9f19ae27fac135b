#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellomar {

// One interaction event (a quiz, a red packet, a student on stage, ...) with
// the colour that marks its kind.
struct LogParseIrcEntity {
    std::string folderName;
    std::string interactId;
    std::int64_t clits = 0;
    bool pub = true;
    std::string startTimeString;
    std::string endTimeString;
    std::string remarkString;
    std::string modeString;
    bool isRob = true;

    std::string toString() const;
    // Colour of an interaction kind, 0xAARRGGBB.
    static std::uint32_t getInterColor(std::string_view kind);
    std::uint32_t textColor() const { return getInterColor(folderName); }
};

// "0xFF2196F3"
std::string colorText(std::uint32_t argb);

}  // namespace pellomar
