/*
 * Describes an interaction event as a line of text and picks the colour for its kind.
 * getInterColor looks the kind up in an ordered rule table, and an entity's textColor passes it
 * the folder name. colorText turns such a colour into hexadecimal text.
 */
#include "logparse/entity/log_parse_irc_entity.h"

#include <cstdio>

namespace pellomar {

std::string LogParseIrcEntity::toString() const {
    return "interactId====" + interactId + " pub====" + (pub ? "true" : "false") +
           " startTimeString=" + startTimeString + " endTimeString=" + endTimeString;
}

// Most rules need the exact kind, a few accept it anywhere in the text: "班级红包" is red because it
// contains "红包", while "班级卡牌" matches no rule and falls through to black.
std::uint32_t LogParseIrcEntity::getInterColor(std::string_view kind) {
    constexpr std::uint32_t blue = 0xFF2196F3, yellow = 0xFFFFEB3B, red = 0xFFF44336, orange = 0xFFFF9800,
                            green = 0xFF4CAF50, purple = 0xFF9C27B0, grey = 0xFF9E9E9E, black = 0xFF000000;
    struct Rule {
        std::string_view text;
        std::uint32_t color;
        bool contains;  // false: the kind must be equal
    };
    // The first rule that applies wins.
    static constexpr Rule rules[] = {
        {"未来课件", blue, false},   {"投票", yellow, false},     {"大题互动", blue, false},
        {"自传互动题", blue, false}, {"红包", red, true},         {"卡牌", red, false},
        {"宝箱", red, false},        {"切流", orange, false},     {"闪光时刻", green, false},
        {"朗读时刻", green, false},  {"辩论会", purple, false},   {"辩论赛", purple, false},
        {"顺次发言", purple, false}, {"轮流发言", purple, false}, {"一起读书", purple, false},
        {"一起阅读", purple, false}, {"举手发言", grey, false},   {"单人上台", grey, false},
        {"点名发言", grey, false},   {"同时发言", grey, false},   {"语音发言", purple, true},
        {"视频连麦", grey, false},   {"语音连麦", grey, false},   {"快问快答", grey, false},
    };
    for (const Rule& r : rules) {
        bool applies = r.contains ? kind.find(r.text) != std::string_view::npos : kind == r.text;
        if (applies) return r.color;
    }
    return black;
}

// Padded to eight digits, so 0xFF gives "0x000000FF"; with the prefix and the terminator that
// takes 11 of the 16 bytes.
std::string colorText(std::uint32_t argb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(argb));
    return buf;
}

}  // namespace pellomar
