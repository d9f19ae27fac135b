/*
 * Maps iOS hardware identifiers to readable names through a fixed table. The table is a plain
 * constant array; getIOSDeviceName copies its rows into a hash map on the first call and answers
 * later calls from that map. Identifiers outside the table fall through to a simulator name or to
 * the identifier itself, so the result is never empty. Supporting another device takes only a new
 * row in the array, as both the map and the count are derived from it.
 */
#include "logparse/manager/device_info.h"

#include <unordered_map>

namespace pellomar {
namespace {

// One table row. Both views refer to string literals, which live as long as the program, so the
// map can hold copies of the views without owning any text.
struct Model {
    // Matched whole and with case, comma included: "iPhone13,2" is found, "iphone13,2" or
    // "iPhone13" is not.
    std::string_view identifier;
    // Not unique: three identifiers share "iPhone 4", for example, so a name cannot be turned back
    // into one identifier.
    std::string_view name;
};

// Hardware identifiers of the devices our students use, and their names.
constexpr Model kModels[] = {
    {"iPhone1,1", "iPhone"},
    {"iPhone1,2", "iPhone 3G"},
    {"iPhone2,1", "iPhone 3GS"},
    {"iPhone3,1", "iPhone 4"},
    {"iPhone3,2", "iPhone 4"},
    {"iPhone3,3", "iPhone 4"},
    {"iPhone4,1", "iPhone 4S"},
    {"iPhone5,1", "iPhone 5"},
    {"iPhone5,2", "iPhone 5"},
    {"iPhone5,3", "iPhone 5C"},
    {"iPhone5,4", "iPhone 5C"},
    {"iPhone6,1", "iPhone 5S"},
    {"iPhone6,2", "iPhone 5S"},
    {"iPhone7,1", "iPhone 6 Plus"},
    {"iPhone7,2", "iPhone 6"},
    {"iPhone8,1", "iPhone 6s"},
    {"iPhone8,2", "iPhone 6s Plus"},
    {"iPhone8,4", "iPhone SE"},
    {"iPhone9,1", "iPhone 7"},
    {"iPhone9,3", "iPhone 7"},
    {"iPhone9,2", "iPhone 7 Plus"},
    {"iPhone9,4", "iPhone 7 Plus"},
    {"iPhone10,1", "iPhone 8"},
    {"iPhone10,4", "iPhone 8"},
    {"iPhone10,2", "iPhone 8 Plus"},
    {"iPhone10,5", "iPhone 8 Plus"},
    {"iPhone10,3", "iPhone X"},
    {"iPhone10,6", "iPhone X"},
    {"iPhone11,2", "iPhone XS"},
    {"iPhone11,4", "iPhone XS Max"},
    {"iPhone11,6", "iPhone XS Max"},
    {"iPhone11,8", "iPhone XR"},
    {"iPhone12,1", "iPhone 11"},
    {"iPhone12,3", "iPhone 11 Pro"},
    {"iPhone12,5", "iPhone 11 Pro Max"},
    {"iPhone12,8", "iPhone SE2"},
    {"iPhone13,1", "iPhone 12 Mini"},
    {"iPhone13,2", "iPhone 12"},
    {"iPhone13,3", "iPhone 12 Pro"},
    {"iPhone13,4", "iPhone 12 Pro Max"},
    {"iPhone14,4", "iPhone 13 Mini"},
    {"iPhone14,5", "iPhone 13"},
    {"iPhone14,2", "iPhone 13 Pro"},
    {"iPhone14,3", "iPhone 13 Pro Max"},
    {"iPhone14,6", "iPhone SE3"},
    {"iPhone14,7", "iPhone 14"},
    {"iPhone14,8", "iPhone 14 Plus"},
    {"iPhone15,2", "iPhone 14 Pro"},
    {"iPhone15,3", "iPhone 14 Pro Max"},
    {"iPhone15,4", "iPhone 15"},
    {"iPhone15,5", "iPhone 15 Plus"},
    {"iPhone16,1", "iPhone 15 Pro"},
    {"iPhone16,2", "iPhone 15 Pro Max"},
    {"iPod1,1", "iPod Touch 1"},
    {"iPod2,1", "iPod Touch 2"},
    {"iPod3,1", "iPod Touch 3"},
    {"iPod4,1", "iPod Touch 4"},
    {"iPod5,1", "iPod Touch 5"},
    {"iPod7,1", "iPod Touch 6"},
    {"iPod9,1", "iPod Touch 7"},
    {"iPad1,1", "iPad"},
    {"iPad1,2", "iPad 3G"},
    {"iPad2,1", "iPad 2"},
    {"iPad2,2", "iPad 2"},
    {"iPad2,3", "iPad 2"},
    {"iPad2,4", "iPad 2"},
    {"iPad3,1", "iPad 3"},
    {"iPad3,2", "iPad 3"},
    {"iPad3,3", "iPad 3"},
    {"iPad3,4", "iPad 4"},
    {"iPad3,5", "iPad 4"},
    {"iPad3,6", "iPad 4"},
    {"iPad6,11", "iPad 5"},
    {"iPad6,12", "iPad 5"},
    {"iPad7,5", "iPad 6"},
    {"iPad7,6", "iPad 6"},
    {"iPad7,11", "iPad 7"},
    {"iPad7,12", "iPad 7"},
    {"iPad11,6", "iPad 8"},
    {"iPad11,7", "iPad 8"},
    {"iPad12,1", "iPad 9"},
    {"iPad12,2", "iPad 9"},
    {"iPad4,1", "iPad Air"},
    {"iPad4,2", "iPad Air"},
    {"iPad4,3", "iPad Air"},
    {"iPad5,3", "iPad Air 2"},
    {"iPad5,4", "iPad Air 2"},
    {"iPad11,3", "iPad Air 3"},
    {"iPad11,4", "iPad Air 3"},
    {"iPad13,1", "iPad Air 4"},
    {"iPad13,2", "iPad Air 4"},
    {"iPad13,16", "iPad Air 5"},
    {"iPad13,17", "iPad Air 5"},
    {"iPad2,5", "iPad mini 1"},
    {"iPad2,6", "iPad mini 1"},
    {"iPad2,7", "iPad mini 1"},
    {"iPad4,4", "iPad mini 2"},
    {"iPad4,5", "iPad mini 2"},
    {"iPad4,6", "iPad mini 2"},
    {"iPad4,7", "iPad mini 3"},
    {"iPad4,8", "iPad mini 3"},
    {"iPad4,9", "iPad mini 3"},
    {"iPad5,1", "iPad mini 4"},
    {"iPad5,2", "iPad mini 4"},
    {"iPad11,1", "iPad mini 5"},
    {"iPad11,2", "iPad mini 5"},
    {"iPad14,1", "iPad mini 6"},
    {"iPad14,2", "iPad mini 6"},
    {"iPad6,3", "iPad Pro 9.7"},
    {"iPad6,4", "iPad Pro 9.7"},
    {"iPad6,7", "iPad Pro 12.9"},
    {"iPad6,8", "iPad Pro 12.9"},
    {"iPad7,1", "iPad Pro 2 12.9"},
    {"iPad7,2", "iPad Pro 2 12.9"},
    {"iPad7,3", "iPad Pro 10.5"},
    {"iPad7,4", "iPad Pro 10.5"},
    {"iPad8,1", "iPad Pro 11.0"},
    {"iPad8,2", "iPad Pro 11.0"},
    {"iPad8,3", "iPad Pro 11.0"},
    {"iPad8,4", "iPad Pro 11.0"},
    {"iPad8,5", "iPad Pro 3-12.9"},
    {"iPad8,6", "iPad Pro 3-12.9"},
    {"iPad8,7", "iPad Pro 3-12.9"},
    {"iPad8,8", "iPad Pro 3-12.9"},
    {"iPad8,9", "iPad Pro 2-11.0"},
    {"iPad8,10", "iPad Pro 2-11.0"},
    {"iPad8,11", "iPad Pro 4-12.9"},
    {"iPad8,12", "iPad Pro 4-12.9"},
    {"iPad13,4", "iPad Pro 3-11.0"},
    {"iPad13,5", "iPad Pro 3-11.0"},
    {"iPad13,6", "iPad Pro 3-11.0"},
    {"iPad13,7", "iPad Pro 3-11.0"},
    {"iPad13,8", "iPad Pro 5-12.9"},
    {"iPad13,9", "iPad Pro 5-12.9"},
    {"iPad13,10", "iPad Pro 5-12.9"},
    {"iPad13,11", "iPad Pro 5-12.9"},
    {"iPad14,3", "iPad Pro(12.9) 6"},
    {"iPad14,5", "iPad Pro(11) 4"},
};

}  // namespace

// Tries the cases in order: empty, listed, simulator, unknown. The result may point into the
// caller's own text, so that text must outlive the result; passing a temporary string and keeping
// the view would leave it dangling for an unknown identifier.
std::string_view DeviceInfo::getIOSDeviceName(std::string_view identifier) {
    // Built once, on the first call, even if that call passes an empty identifier. The language
    // guards the initialisation of a local static against concurrent first calls, and the map is
    // only read afterwards, so lookups need no lock.
    static const std::unordered_map<std::string_view, std::string_view> table = [] {
        std::unordered_map<std::string_view, std::string_view> t;
        // emplace leaves an existing key alone, so if two rows had the same identifier, the
        // earlier one would win.
        for (const auto& m : kModels) t.emplace(m.identifier, m.name);
        return t;
    }();
    // Answered before the lookup, because the fall-through at the end would otherwise return the
    // empty text itself.
    if (identifier.empty()) return "unknown device";
    if (auto it = table.find(identifier); it != table.end()) return it->second;
    // Simulators can report the processor architecture of the host machine in place of a device
    // identifier. These two values are handled apart from the table and so do not enter
    // knownIdentifierCount.
    if (identifier == "x86_64" || identifier == "i386") return "iPhone Simulator";
    // Hands an unlisted identifier back unchanged, so a model newer than the table still shows up
    // as something recognisable.
    return identifier;
}

// Takes the number of rows from the array type, without building the map. It counts rows rather
// than distinct names, and a repeated identifier would count twice.
std::size_t DeviceInfo::knownIdentifierCount() {
    return std::size(kModels);
}

}  // namespace pellomar
