// One log entry (internal to the sample generator): the fields the
// generator fills, its Android and iOS renderings, the JSON object writer
// for attachments, replies and parameters, and the Scribe that fills an
// entry's context from the day plan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "catalog.hpp"
#include "day_plan.hpp"
#include "rng.hpp"
#include "text.hpp"

namespace pellomar::samplegen {

enum class Body : std::uint8_t { General, Network, Lifecycle };

enum Defect : std::uint8_t {
    kNoDefect = 0,
    kNoLabel = 1,       // iOS: no "label" in data
    kNoSessid = 2,      // no top-level "sessid"
    kClitsText = 4,     // "clits" written as a text
    kNoForeground = 8,  // iOS: no "isForeground"
};

struct Entry {
    App app = App::DV;
    std::int64_t t = 0;
    std::string_view user;
    const Device* dev = nullptr;
    std::string_view sessid;
    bool fg = true;
    std::string_view live;  // session ID when the record belongs to a class

    std::string label;  // iOS label; Android page id
    std::string event;  // iOS eventId; Android eventid
    Body body = Body::General;

    std::string att;  // attachment: text, or a JSON object when att_object
    bool att_object = false;
    const char* att_key = "attachment";  // Android: attachment / message / msg / result
    int suspend = -1;                    // Android "isSuspend": -1 absent, else 0 / 1
    const char* logtype = nullptr;

    std::string url;
    std::string response;
    std::string headers;  // JSON object
    std::string params;   // JSON object
    bool ok = true;
    bool form = false;  // Android: form parameters ("rq_param") instead of a JSON body
    const char* method = "POST";
    int status = 200;
    int cost = 0;

    std::uint8_t defect = kNoDefect;

    void reset(App a, std::int64_t time) {
        app = a;
        t = time;
        user = {};
        dev = nullptr;
        sessid = {};
        fg = true;
        live = {};
        label.clear();
        event.clear();
        body = Body::General;
        att.clear();
        att_object = false;
        att_key = "attachment";
        suspend = -1;
        logtype = nullptr;
        url.clear();
        response.clear();
        headers.clear();
        params.clear();
        ok = true;
        form = false;
        method = "POST";
        status = 200;
        cost = 0;
        defect = kNoDefect;
    }
};

// An entry as an Android part (android_entry.cpp) and as an element of an
// iOS array (ios_entry.cpp), appended to `o`.
void render_android(const Entry& e, std::string& o);
void render_ios(const Entry& e, std::string& o);

inline void put_key(std::string& o, const char* key) {
    o += '"';
    o += key;
    o += "\":";
}

inline void put_str(std::string& o, const char* key, std::string_view value) {
    o += ",\"";
    o += key;
    o += "\":\"";
    append_escaped(o, value);
    o += '"';
}

// ---------------------------------------------------------------------------
// Content of the records

// Small JSON object writer for attachments, replies and parameters.
class Obj {
  public:
    explicit Obj(std::string& out) : o_(out) { o_ += '{'; }
    Obj& s(const char* key, std::string_view value) {
        sep(key);
        o_ += '"';
        append_escaped(o_, value);
        o_ += '"';
        return *this;
    }
    Obj& i(const char* key, std::int64_t value) {
        sep(key);
        append_int(o_, value);
        return *this;
    }
    Obj& b(const char* key, bool value) {
        sep(key);
        o_ += value ? "true" : "false";
        return *this;
    }
    // A decimal with one fractional digit, value given in tenths.
    Obj& d1(const char* key, std::int64_t tenths) {
        sep(key);
        if (tenths < 0) {
            o_ += '-';
            tenths = -tenths;
        }
        append_int(o_, tenths / 10);
        o_ += '.';
        append_int(o_, tenths % 10);
        return *this;
    }
    Obj& raw(const char* key, std::string_view json) {
        sep(key);
        o_ += json;
        return *this;
    }
    Obj& null(const char* key) {
        sep(key);
        o_ += "null";
        return *this;
    }
    // Opens a nested object; close it with end().
    Obj& open(const char* key) {
        sep(key);
        o_ += '{';
        first_ = true;
        return *this;
    }
    Obj& open_array(const char* key) {
        sep(key);
        o_ += '[';
        first_ = true;
        return *this;
    }
    Obj& open_item() {
        if (!first_) {
            o_ += ',';
        }
        o_ += '{';
        first_ = true;
        return *this;
    }
    Obj& end() {
        o_ += '}';
        first_ = false;
        return *this;
    }
    Obj& end_array() {
        o_ += ']';
        first_ = false;
        return *this;
    }
    void done() { o_ += '}'; }

  private:
    void sep(const char* key) {
        if (!first_) {
            o_ += ',';
        }
        first_ = false;
        o_ += '"';
        o_ += key;
        o_ += "\":";
    }
    std::string& o_;
    bool first_ = true;
};

class Scribe {
  public:
    Scribe(const Plan& plan, std::uint64_t seed) : plan_(plan), rng_(seed) {}

    SplitMix64& rng() { return rng_; }
    const Plan& plan() const { return plan_; }
    bool ios() const { return plan_.plat == Plat::Ios; }

    // Prepares `e` for a record of `app` at `t` with the context of the plan.
    void begin(Entry& e, App app, std::int64_t t) const {
        e.reset(app, t);
        e.user = plan_.user_at(app, t);
        e.dev = &plan_.device_at(app, t);
        e.sessid = plan_.sessid_at(app, t);
        e.fg = plan_.foreground_at(app, t);
    }

    void set_label(Entry& e, const FeatureInfo& f, int group, int event) const {
        const LabelGroup& g = f.groups[group];
        const char* prefix = app_info(e.app).ios_prefix;
        if (ios()) {
            if (!f.shared) {
                e.label = prefix;
            }
            e.label += g.ios_label;
            if (!f.shared) {
                e.event = prefix;
            }
            e.event += g.ios_events[event];
        } else {
            e.label = f.android_page;
            e.event = g.android_events[event];
        }
    }

    // A general record of a feature; the caller fills the attachment.
    void general(Entry& e, Feature feature, int group, int event) const {
        set_label(e, feature_info(feature), group, event);
        e.body = Body::General;
    }

    // The in-class page of the Android client.
    static const char* room_page(const Session& s) {
        return s.playback ? "PlaybackActivity" : "LiveRoomActivity";
    }

    void headers(Entry& e);

    // A network record; `e.params` and `e.response` are filled by the caller
    // (or afterwards), url / outcome here.
    void network(Entry& e, const char* page, std::string_view path, bool ok, bool slow = false,
                 bool form = false, const char* method = "POST");

    void failure_reply(std::string& out);

  private:
    const Plan& plan_;
    SplitMix64 rng_;
};

}  // namespace pellomar::samplegen
