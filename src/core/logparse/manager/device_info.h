#pragma once

#include <cstddef>
#include <string_view>

namespace pellomar {

// Marketing names of iOS hardware identifiers ("iPhone13,2" is an iPhone 12).
class DeviceInfo {
  public:
    // Returns a view of a static name, or of `identifier` itself when unknown.
    static std::string_view getIOSDeviceName(std::string_view identifier);
    static std::size_t knownIdentifierCount();
};

}  // namespace pellomar
