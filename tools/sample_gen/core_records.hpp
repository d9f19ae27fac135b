// The planned ("core") records of a day (internal to the sample generator),
// rendered and sorted by time: the apps' starts, logins, devices, players and
// pushes (day_records.cpp), the classes (class_room.cpp, class_requests.cpp)
// and the damaged lines and records (damaged_records.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "day_plan.hpp"
#include "entry.hpp"

namespace pellomar::samplegen {

struct Item {
    std::int64_t t = 0;
    std::uint32_t seq = 0;
    bool whole_line = false;  // a line of its own (not an entry)
    std::string text;
};

// The course of the planted session (planted_session.cpp): its class and the
// moments at which its device, log session or foreground change.
struct PlantedCourse;

class CoreBuilder {
  public:
    CoreBuilder(const Plan& plan, std::uint64_t seed, std::uint64_t size)
        : plan_(plan), scribe_(plan, seed), size_(size) {}

    std::vector<Item> build();

    // IRC records written for the busy class (see choose_irc_class).
    std::uint64_t class_irc() const { return class_irc_; }

    // The records of the planted session (planted_session.cpp), sorted by
    // time; every entry written is also copied to `written`.
    std::vector<Item> plant(const PlantedCourse& course, std::vector<Entry>& written);

  private:
    bool ios() const { return plan_.plat == Plat::Ios; }
    SplitMix64& rng() { return scribe_.rng(); }

    Entry& start(App app, std::int64_t t) {
        scribe_.begin(e_, app, t);
        if (course_ != nullptr) {
            follow_course(e_);
        }
        return e_;
    }

    void commit();
    void commit_line(std::int64_t t, std::string text);

    void general(App app, std::int64_t t, Feature f, int group, int event) {
        start(app, t);
        scribe_.general(e_, f, group, event);
    }

    // The day outside the classes (day_records.cpp).
    void morning(App app);
    void config_request(App app, std::int64_t t, std::string_view user);
    void login(App app, std::int64_t t, std::string_view user);
    void logout(App app, std::int64_t t, std::string_view user);
    void page(App app, std::int64_t t, std::string_view name);
    void devices(App app);
    void evening(App app);
    void foreign();
    void players(App app);
    void player_episode(App app, std::int64_t t, std::int64_t length);
    void pushes(App app);

    // A class in the room: set-up, interactions, IRC messages (class_room.cpp).
    void lifecycle(const Session& s, std::int64_t t, const char* ios_event, const char* android_event,
                   const char* ios_suffix, bool fg);
    void room_record(const Session& s, std::int64_t t, Feature f, int group, int event);
    void irc_message(const Session& s, std::int64_t t, std::string_view key, const Interaction* in);
    void interaction(const Session& s, const Interaction& in);
    void session(const Session& s);

    // A class's requests and their replies (class_requests.cpp).
    void class_entry(const Session& s, std::int64_t t, bool ok);
    void metadata(const Session& s, std::int64_t t);
    void heartbeat(const Session& s, std::int64_t t, bool ok);

    // Damaged lines and records (damaged_records.cpp).
    std::int64_t random_time(App app);
    static std::size_t ascii_cut(const std::string& text, std::size_t want);
    void garbage_line(std::int64_t t);
    void defects();
    void plain_record(App app, std::int64_t t);
    void android_defects(App app);
    const Session* first_session(App app) const;
    void ios_defects(App app);

    // The planted session (planted_session.cpp): the device, log session and
    // foreground of its course at e.t, and the room's set-up after entering.
    void follow_course(Entry& e) const;
    void planted_setup(const Session& s, std::int64_t t, bool irc);

    const Plan& plan_;
    Scribe scribe_;
    std::uint64_t size_;
    Entry e_;
    std::vector<Item> items_;
    std::uint32_t seq_ = 0;
    std::uint64_t class_irc_ = 0;
    const PlantedCourse* course_ = nullptr;
    std::vector<Entry>* written_ = nullptr;
};

}  // namespace pellomar::samplegen
