// The planted session (internal to the sample generator): one more DV class
// on iOS whose records show every kind of session finding at known moments,
// and the findings they give.
#pragma once

#include <cstdint>
#include <vector>

#include "core_records.hpp"
#include "day_plan.hpp"
#include "log_gen.hpp"

namespace pellomar::samplegen {

// Its plan ID. The day plan draws its classes' IDs from a range that holds
// it, so plant_session refuses a day that drew it for a class of its own.
inline constexpr std::int64_t kPlantedPlanNumber = 5551234;

struct PlantedSession {
    SessionSummary summary;
    std::vector<Item> items;               // its records, by time
    std::vector<PlantedFinding> findings;  // by start
};

// Plans and writes the planted session of `plan`'s day (iOS only) from its
// own random stream `seed`, in the evening after the day's DV classes. The
// plan and the day's other records are not touched.
PlantedSession plant_session(const Plan& plan, std::uint64_t seed);

}  // namespace pellomar::samplegen
