#pragma once

#include <cstdint>
#include <variant>

namespace pellomar {

// The start-up states. Values: equal when the same alternative with equal
// fields.

// Initial; the start-up work has not finished.
struct AppStarting {
    bool operator==(const AppStarting&) const = default;
};

// The key-value store is open and the label configuration is loaded; `cost`
// is how long that took, in milliseconds.
struct AppLoadDone {
    std::int64_t cost = 0;
    bool operator==(const AppLoadDone&) const = default;
};

// The splash has been shown long enough.
struct AppStartSuccess {
    bool operator==(const AppStartSuccess&) const = default;
};

// Opening the store or reading a label file failed. Final: the splash stays.
struct AppStartFailed {
    bool operator==(const AppStartFailed&) const = default;
};

using AppStatus = std::variant<AppStarting, AppLoadDone, AppStartSuccess, AppStartFailed>;

}  // namespace pellomar
