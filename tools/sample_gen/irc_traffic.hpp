// The busy class's IRC records, --irc-records (internal to the sample
// generator).
#pragma once

#include <cstdint>
#include <string>

#include "day_plan.hpp"
#include "entry.hpp"

namespace pellomar::samplegen {

// Streams the busy class's IRC records one at a time (a million of them
// cost no memory): chat of the classmates, the student and the teacher,
// teacher signals, notices, likes and connection records, spread over the
// whole class at ascending times. In every run of a hundred records exactly
// one holds kIrcSearchWord, in upper case now and then.
class IrcTraffic {
  public:
    IrcTraffic(const Plan& plan, std::uint64_t count, std::uint64_t seed);

    bool done() const { return i_ >= count_; }
    std::int64_t next_time() const { return t_; }

    // Renders the next record into `out`.
    void make(std::string& out);

  private:
    SplitMix64& rng() { return scribe_.rng(); }
    bool ios() const { return plan_.plat == Plat::Ios; }

    void advance();
    void room(int group, int event);
    std::string msg_id();
    std::string classmate();
    std::string teacher() const;
    const char* chat();
    void vary_attachment();
    void ordinary();
    void search_word();

    const Plan& plan_;
    const Session& s_;
    Scribe scribe_;
    Entry e_;
    std::uint64_t count_;
    std::uint64_t i_ = 0;
    std::uint64_t word_at_ = 0;
    std::int64_t from_ = 0;
    std::uint64_t span_ = 1;
    std::int64_t t_ = 0;
};

}  // namespace pellomar::samplegen
