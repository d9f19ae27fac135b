// Everyday chatter between the planned records (internal to the sample
// generator): one record at a time, of the class an app is in or of the
// app's everyday use.
#pragma once

#include <cstdint>
#include <string>

#include "day_plan.hpp"
#include "entry.hpp"

namespace pellomar::samplegen {

class Filler {
  public:
    Filler(const Plan& plan, std::uint64_t seed) : plan_(plan), scribe_(plan, seed) {}

    // Renders one record at t into `out`; false when no app is open at t.
    bool make(std::int64_t t, std::string& out);

  private:
    SplitMix64& rng() { return scribe_.rng(); }
    bool ios() const { return plan_.plat == Plat::Ios; }

    App choose_app(std::int64_t t);

    void general(Feature f, int group, int event) { scribe_.general(e_, f, group, event); }

    void room(const Session& s, Feature f, int group, int event);

    // In a class (filler.cpp).
    void in_class(const Session& s);
    void stats();
    void list_reply(std::string& out, int n);

    // Outside the classes (filler_outside.cpp).
    void outside(App app);
    void mall();
    void app_feature(App app);

    const Plan& plan_;
    Scribe scribe_;
    Entry e_;
    int app_ = -1;
};

}  // namespace pellomar::samplegen
