// The records of a class in the room: the page route, the room's lifecycle
// events (also of background periods), courseware, IRC and RTC set-up, the
// heartbeat schedule, an IRC reconnect, the interactions with their IRC
// messages, and leaving the room.

#include <algorithm>
#include <string>
#include <string_view>

#include "core_records.hpp"

namespace pellomar::samplegen {

// Writes the records of one stay in the classroom, with session() as the driver and the other
// methods as its building blocks. Records are committed topic by topic, not in time order: all
// heartbeats come before the background periods they overlap. The methods share e_ and the random
// generator, so one record must be committed before the next is started, and an added or moved
// draw changes the values drawn after it. lifecycle() commits by itself, whereas room_record()
// leaves the record open for the caller to add an attachment and commit.
void CoreBuilder::lifecycle(const Session& s, std::int64_t t, const char* ios_event,
                            const char* android_event, const char* ios_suffix, bool fg) {
    start(s.app, t);
    e_.body = Body::Lifecycle;
    e_.fg = fg;
    if (ios()) {
        e_.label = app_info(s.app).lifecycle_label;
        e_.event = ios_event;
        // The draw comes first in the condition, so it is used up even when a suffix rules out the
        // object form. A suffix is appended after the closed object, and the result is then no
        // longer a plain object.
        if (rng().permille(200) && ios_suffix == nullptr) {
            e_.att_object = true;
            Obj(e_.att).s("planId", s.id).i("roomType", s.playback ? 2 : 1).i("pattern", s.pattern).done();
        } else {
            Obj(e_.att).s("planId", s.id).i("roomType", s.playback ? 2 : 1).i("pattern", s.pattern).done();
            if (ios_suffix) {
                e_.att += ' ';
                e_.att += ios_suffix;
            }
        }
    } else {
        e_.label = Scribe::room_page(s);
        // Must not be null on Android, because isFinishing is computed from it below; the iOS-only
        // calls may pass null since they never get here.
        e_.event = android_event;
        e_.live = s.id;
        Obj(e_.att)
            .s("planId", s.id)
            .s("activity", Scribe::room_page(s))
            .i("taskId", 3000 + s.num % 997)
            .b("isFinishing", std::string_view(android_event) == kAndroidRoomDestroy)
            .done();
    }
    commit();
}

// Leaves the record open: the caller fills the attachment and must then call commit().
void CoreBuilder::room_record(const Session& s, std::int64_t t, Feature f, int group, int event) {
    // Counts the IRC records of the chosen class. An IRC record made directly with general() would
    // be missed.
    if (f == Feature::Irc && plan_.is_irc_class(s)) {
        ++class_irc_;
    }
    general(s.app, t, f, group, event);
    e_.live = s.id;
    if (!ios()) {
        // Set after general() so that the room's page, not the feature's own page, remains as the
        // label.
        e_.label = Scribe::room_page(s);
        e_.suspend = e_.fg ? 0 : 1;
        e_.logtype = "info";
    }
}

// Writes a received message (Irc group 1, event 0). Without an interaction, the attachment simply
// has no interactId.
void CoreBuilder::irc_message(const Session& s, std::int64_t t, std::string_view key, const Interaction* in) {
    room_record(s, t, Feature::Irc, 1, 0);
    std::string msg_id;
    append_hex(msg_id, rng().next(), 12);
    Obj a(e_.att);
    a.s("msgId", msg_id).s("type", "130").s("key", key);
    if (in) {
        a.s("interactId", in->id);
    }
    a.s("from", "t_" + std::to_string(10000 + s.teacher * 37)).i("ts", t / 1000).done();
    commit();
}

void CoreBuilder::interaction(const Session& s, const Interaction& in) {
    const InteractKind& k = *in.kind;
    irc_message(s, in.begin, k.begin, &in);
    const bool is_switch = std::string_view(k.folder) == "切流";
    // Writes and commits one record under the kind's own label. It bypasses room_record(), as
    // these names come from kKinds and not from kFeatures.
    auto record = [&](std::int64_t t, const char* event, bool pub) {
        start(s.app, t);
        e_.body = Body::General;
        e_.live = s.id;
        e_.event = event;
        if (ios()) {
            e_.label = k.ios_label;
            e_.att_object = rng().permille(150);
        } else {
            e_.label = Scribe::room_page(s);
            e_.suspend = e_.fg ? 0 : 1;
            e_.logtype = "info";
        }
        Obj a(e_.att);
        a.s("interactId", in.id);
        if (pub) {
            a.b("pub", true).s("key", event).s("from", "t_" + std::to_string(10000 + s.teacher * 37));
        }
        if (is_switch) {
            a.s("mode", in.counselor_mode ? "counselor" : "in-class");
        } else if (std::string_view(k.folder) == "红包") {
            a.b("isRob", in.rob);
        }
        a.i("ts", t / 1000).done();
        commit();
    };
    // The opening record alone carries pub, key and sender; it follows its IRC message by 40 ms.
    record(in.begin + 40, k.begin, true);
    int steps = 0;
    // The count is tested before the pointer, because a kind with four steps has no null after the
    // last one.
    while (steps < kMaxSteps && k.steps[steps]) {
        ++steps;
    }
    // Spreads the steps evenly and keeps the span at 1000 ms or more for very short interactions.
    // With 61 s and three steps, the span is 60000 and the steps fall at 500, 20500 and 40500 ms,
    // each up to about 400 ms later.
    const std::int64_t span = std::max<std::int64_t>(in.end - in.begin - 1000, 1000);
    for (int i = 0; i < steps; ++i) {
        record(in.begin + 500 + span * i / steps + rng().range(0, 400), k.steps[i], false);
    }
    if (*k.close) {
        irc_message(s, in.end, k.close, &in);
        record(in.end + 30, k.close, false);
    }
}

// Expects times in milliseconds. The variable t is the base for entry and set-up and moves after a
// failed entry, while heartbeats and leaving are tied to s.start and s.end.
void CoreBuilder::session(const Session& s) {
    std::int64_t t = s.start;
    const bool ios_ = ios();
    // Entering the room.
    general(s.app, t - 15000, Feature::PageRouter, 0, 0);
    Obj(e_.att).s("page", s.playback ? "回放页" : "直播间").s("from", "课程表").s("planId", s.id).done();
    commit();
    lifecycle(s, t, kIosRoomInit, kAndroidRoomCreate, nullptr, true);
    // The failed request stays at its time and the rest of the set-up moves back by 1.5 to 3.5 s,
    // so the success comes clearly after the failure.
    if (s.enter_retry) {
        class_entry(s, t + 300, false);
        t += rng().range(1500, 3500);
    }
    class_entry(s, t + 300, true);
    lifecycle(s, t + 650, kIosRoomDidLoad, kAndroidRoomResume, nullptr, true);
    if (s.playback) {
        metadata(s, t + 1100);
    }
    // Courseware, IRC and RTC set-up.
    const std::string cw = "cw_" + std::to_string(800000 + s.num % 199999);
    room_record(s, t + 1300, Feature::Courseware, 0, 0);
    Obj(e_.att)
        .s("coursewareId", cw)
        .s("url", "https://cdn.dorvane.com/cw/" + cw + ".zip")
        .i("size", 8000000 + s.num % 20000000)
        .done();
    commit();
    room_record(s, t + 3200, Feature::Courseware, 0, 1);
    Obj(e_.att)
        .s("coursewareId", cw)
        .i("costMs", rng().range(900, 5000))
        .b("cache", rng().permille(300))
        .done();
    commit();
    room_record(s, t + 3600, Feature::Courseware, 0, 2);
    Obj(e_.att)
        .s("coursewareId", cw)
        .i("pages", rng().range(18, 48))
        .i("costMs", rng().range(200, 900))
        .done();
    commit();
    // Earlier in time than the courseware records just written; set-up times are offsets from t,
    // not the order of the calls.
    room_record(s, t + 1500, Feature::Irc, 0, 0);
    Obj(e_.att)
        .s("server", "irc-bj-03.dorvane.com:8443")
        .s("channel", "plan_" + s.id)
        .s("nick", "s_" + plan_.user)
        .i("retry", 0)
        .done();
    commit();
    room_record(s, t + 1900, Feature::Irc, 0, 1);
    Obj(e_.att)
        .s("server", "irc-bj-03.dorvane.com:8443")
        .i("costMs", rng().range(120, 800))
        .s("channel", "plan_" + s.id)
        .done();
    commit();
    if (s.rtc()) {
        room_record(s, t + 2100, Feature::Rtc, 0, 0);
        Obj(e_.att)
            .s("channel", "plan_" + s.id)
            .s("uid", plan_.user)
            .s("role", "audience")
            .s("sdk", "4.2.6")
            .done();
        commit();
        room_record(s, t + 2700, Feature::Rtc, 0, 1);
        Obj(e_.att).s("channel", "plan_" + s.id).i("costMs", rng().range(300, 1200)).done();
        commit();
    }
    // Heartbeats every 30 s, with a short network hiccup now and then.
    std::int64_t glitch_from = -1;
    if (rng().permille(500)) {
        // Picks a whole minute from the fifth on, ending two minutes before the class does. The
        // max() keeps the upper bound above the lower one in classes shorter than 8 minutes.
        glitch_from =
            s.start + rng().range(5, std::max<std::int64_t>(6, (s.end - s.start) / kMinute - 2)) * kMinute;
    }
    // The delay is added to a copy, so it does not build up. A class of 10 minutes gets heartbeats
    // near 30, 60 and so on to 570 s, 19 in all.
    for (std::int64_t h = s.start + 30 * kSecond; h < s.end; h += 30 * kSecond) {
        const std::int64_t at = h + rng().range(0, 800);
        const bool fg = plan_.foreground_at(s.app, at);
        bool ok = rng().permille(fg ? 960 : 800);
        // The window of 95 s takes in the heartbeats at 0, 30, 60 and 90 s with their delay, so
        // four in a row fail unless the class ends first. The regular draw is still made before it
        // is overruled.
        if (glitch_from >= 0 && at >= glitch_from && at < glitch_from + 95 * kSecond) {
            ok = false;
        }
        heartbeat(s, at, ok);
    }
    // Background periods.
    for (const auto& [from, to] : s.background) {
        if (ios_) {
            lifecycle(s, from, kIosRoomStateChanged, nullptr, "(UIApplicationDidEnterBackgroundNotification)",
                      false);
            lifecycle(s, to, kIosRoomStateChanged, nullptr, "(UIApplicationWillEnterForegroundNotification)",
                      true);
        } else {
            // The pause is still a foreground record; the background event 40 ms later is the one
            // marked as not in the foreground. Coming back mirrors this, with the foreground event
            // before the resume.
            lifecycle(s, from, nullptr, kAndroidRoomPause, nullptr, true);
            lifecycle(s, from + 40, nullptr, kAndroidAppBackground, nullptr, false);
            lifecycle(s, to, nullptr, kAndroidAppForeground, nullptr, true);
            lifecycle(s, to + 60, nullptr, kAndroidRoomResume, nullptr, true);
        }
    }
    // Disconnect, reconnect after the stated delay of 2000 ms, then a second success event on
    // another server. It falls within a minute after the middle of the stay.
    if (s.irc_reconnect) {
        const std::int64_t at = s.start + (s.end - s.start) / 2 + rng().range(0, 60000);
        room_record(s, at, Feature::Irc, 0, 2);
        Obj(e_.att).s("reason", "network_lost").i("code", 1006).done();
        commit();
        room_record(s, at + 2000, Feature::Irc, 0, 3);
        Obj(e_.att).i("retry", 1).i("delayMs", 2000).done();
        commit();
        room_record(s, at + 2600, Feature::Irc, 0, 1);
        Obj(e_.att)
            .s("server", "irc-bj-05.dorvane.com:8443")
            .i("costMs", rng().range(120, 800))
            .s("channel", "plan_" + s.id)
            .done();
        commit();
    }
    for (const auto& in : s.inter) {
        interaction(s, in);
    }
    // Leaving the room.
    const std::int64_t end = s.end;
    // Uses the same condition as the join, so a leave record never appears without one. The
    // duration counts from the session start, not from the join.
    if (s.rtc()) {
        room_record(s, end - 500, Feature::Rtc, 0, 2);
        Obj(e_.att).s("channel", "plan_" + s.id).i("durationSec", (end - s.start) / 1000).done();
        commit();
    }
    // Same event as the network loss above; the reason and code tell a normal exit apart.
    room_record(s, end - 300, Feature::Irc, 0, 2);
    Obj(e_.att).s("reason", "leave_room").i("code", 1000).done();
    commit();
    if (ios_) {
        lifecycle(s, end, kIosRoomDidDisappear, nullptr, nullptr, true);
        lifecycle(s, end + 400, kIosRoomDealloc, nullptr, nullptr, true);
    } else {
        lifecycle(s, end, nullptr, kAndroidRoomPause, nullptr, true);
        lifecycle(s, end + 200, nullptr, kAndroidRoomStop, nullptr, true);
        lifecycle(s, end + 400, nullptr, kAndroidRoomDestroy, nullptr, true);
    }
    general(s.app, end + 1200, Feature::PageRouter, 0, 1);
    // In milliseconds, unlike durationSec above, and without the lead time before the room opened.
    Obj(e_.att).s("page", s.playback ? "回放页" : "直播间").i("stayMs", end - s.start).done();
    commit();
}

}  // namespace pellomar::samplegen
