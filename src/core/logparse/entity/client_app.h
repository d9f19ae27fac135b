#pragma once

#include <array>

namespace pellomar {

// The three client apps whose logs are decoded: Dorvane, Strell, Belisk. The
// values index per-app arrays (DV, SL, BK order).
enum class ClientApp { DV = 0, SL = 1, BK = 2 };
// The two platforms a user's logs come from.
enum class LogPlatform { iOS, Android };

inline constexpr std::array<ClientApp, 3> kClientApps = {ClientApp::DV, ClientApp::SL, ClientApp::BK};
inline constexpr std::array<LogPlatform, 2> kLogPlatforms = {LogPlatform::iOS, LogPlatform::Android};

}  // namespace pellomar
