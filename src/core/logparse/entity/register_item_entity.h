#pragma once

#include <memory>
#include <string>
#include <vector>

#include "logparse/entity/ordered_map.h"

namespace pellomar {

// One entry of a label configuration file.
struct RegisterItemEntity {
    std::vector<std::string> category;
    std::string interactBeginKeyString;
    std::vector<std::string> ircKeyString;
    std::string folderName;
    std::vector<std::string> labelString;
    std::string interactIdString;
};

using RegisterItemPtr = std::shared_ptr<const RegisterItemEntity>;

// The lookups of one app and platform.
struct LogParseConfigInfo {
    StringMap<std::string> labelToFolder;
    StringMap<std::string> labelToParser;
    StringMap<RegisterItemPtr> categoryToItem;
    StringMap<RegisterItemPtr> folderToItem;
};

}  // namespace pellomar
