// The planned records of the day outside the classes: each app's start
// before anyone logs in, logins and logouts (also of other accounts), moving
// to another device and updating the app, player sessions, pushes and the
// evening; and how the builder collects and orders all planned records.

#include <algorithm>
#include <string>
#include <utility>

#include "core_records.hpp"

namespace pellomar::samplegen {

// Turns the day plan into finished log records. Each helper prepares the shared entry e_ with
// general() or start(), overrides what the plan cannot know, fills the JSON texts and calls
// commit(), which renders e_ for the platform and stores it in items_. Helpers run app by app and
// topic by topic, so records arrive out of time order and are sorted only at the end. They draw
// random values as they go, so swapping calls changes the values of later records too.
std::vector<Item> CoreBuilder::build() {
    for (const App a : kApps) {
        morning(a);
        devices(a);
        evening(a);
        players(a);
        pushes(a);
    }
    foreign();
    for (const auto& s : plan_.sessions) {
        session(s);
    }
    defects();
    // std::sort is not stable, so seq settles equal times: two records at the same t with seq 4
    // and 9 stay in that order on every run.
    std::sort(items_.begin(), items_.end(),
              [](const Item& x, const Item& y) { return x.t != y.t ? x.t < y.t : x.seq < y.seq; });
    // items_ is a member, so without std::move the whole list would be copied. It is left
    // moved-from, which makes build() good for one call per builder.
    return std::move(items_);
}

// Renders e_ as it stands and leaves it filled, so the next record has to be prepared anew. The
// entry holds its user as a string_view, so the text behind it must live at least until this call.
// written_ is optional and gets the structured entry beside the rendered text.
void CoreBuilder::commit() {
    if (written_ != nullptr) {
        written_->push_back(e_);
    }
    Item it;
    it.t = e_.t;
    // Shares its counter with commit_line(), so both kinds of item keep their common order when
    // times are equal.
    it.seq = seq_++;
    if (ios()) {
        render_ios(e_, it.text);
    } else {
        render_android(e_, it.text);
    }
    items_.push_back(std::move(it));
}

// Takes text that is already complete, so e_ is neither read nor changed and written_ gets no
// entry for it. whole_line tells such an item apart from a rendered entry.
void CoreBuilder::commit_line(std::int64_t t, std::string text) {
    Item it;
    it.t = t;
    it.seq = seq_++;
    it.whole_line = true;
    it.text = std::move(text);
    items_.push_back(std::move(it));
}

void CoreBuilder::morning(App app) {
    const AppDay& d = plan_.day(app);
    // Puts the launch between 180 and 160 seconds before opening, so the launch, config and push
    // records all precede the login at d.open. Filler makes nothing before d.open, so no chatter
    // falls among them.
    std::int64_t t = d.open - 3 * kMinute + rng().range(0, 20000);
    // Launch before anyone is logged in.
    general(app, t, Feature::Monitor, 0, 0);
    // Has to follow the preparing call: Scribe::begin() takes the user from the plan, but nobody
    // is logged in yet.
    e_.user = {};
    Obj(e_.att).i("coldStartMs", rng().range(900, 2600)).s("launchType", "cold").done();
    // Entry::reset() restores "attachment", so each record under another key has to name it again
    // before commit().
    e_.att_key = "msg";
    commit();
    config_request(app, t + 300, {});
    general(app, t + 900, Feature::Push, 0, 2);
    e_.user = {};
    {
        std::string token;
        // One 64-bit draw yields at most 16 hex digits, so the 32-digit token takes two.
        append_hex(token, rng().next(), 16);
        append_hex(token, rng().next(), 16);
        Obj(e_.att).s("token", token).s("channel", ios() ? "apns" : "hms").done();
    }
    e_.att_key = "message";
    commit();
    // Morning login of the requested user.
    t = d.open;
    login(app, t, plan_.user);
    page(app, t + 4000, "首页");
}

void CoreBuilder::config_request(App app, std::int64_t t, std::string_view user) {
    start(app, t);
    // The caller's user wins over the plan's; morning() passes an empty one because the request
    // precedes the login.
    e_.user = user;
    scribe_.network(e_, "SplashActivity", "/v1/config/app/get", true, false, true, "GET");
    // Reads through e_.dev, which Entry::reset() sets to null, so the device must have been filled
    // in before this point.
    Obj(e_.params).s("platform", ios() ? "ios" : "android").s("version", e_.dev->app_version).done();
    Obj(e_.response)
        .i("code", 0)
        .s("msg", "success")
        .open("data")
        .b("enableRtcLog", true)
        .i("heartbeatInterval", 30)
        .s("cdn", "https://cdn.dorvane.com")
        .b("grayPlayer", rng().permille(300))
        .end()
        .done();
    commit();
}

// Writes three records at t, t + 600 and t + 900. The first has no user, the request and the
// success record carry the new one, so anything that relies on the login should start later than t
// + 900.
void CoreBuilder::login(App app, std::int64_t t, std::string_view user) {
    general(app, t, Feature::Login, 0, 0);
    e_.user = {};
    Obj(e_.att).s("type", rng().permille(600) ? "sms" : "password").done();
    commit();
    start(app, t + 600);
    e_.user = user;
    scribe_.network(e_, "LoginActivity", "/v1/passport/login", true);
    Obj(e_.params).s("account", "138****2231").s("loginType", "sms").done();
    Obj(e_.response)
        .i("code", 0)
        .s("msg", "success")
        .open("data")
        .s("uid", user)
        .s("token", "eyJhbGciOiJIUzI1NiJ9.sample")
        .i("expiresIn", 604800)
        .end()
        .done();
    commit();
    general(app, t + 900, Feature::Login, 0, 1);
    e_.user = user;
    Obj(e_.att).s("uid", user).i("costMs", rng().range(300, 1500)).done();
    commit();
}

void CoreBuilder::logout(App app, std::int64_t t, std::string_view user) {
    general(app, t, Feature::Login, 0, 3);
    e_.user = user;
    Obj(e_.att).s("uid", user).s("reason", "switch_account").done();
    commit();
}

// Keeps the user that the preparing call supplies, unlike login() and logout(), so t has to lie
// where the plan already names the right account.
void CoreBuilder::page(App app, std::int64_t t, std::string_view name) {
    general(app, t, Feature::PageRouter, 0, 0);
    Obj(e_.att).s("page", name).s("from", "launch").done();
    commit();
}

void CoreBuilder::devices(App app) {
    const AppDay& d = plan_.day(app);
    // Starts at 1 because morning() covers the first device; an app that keeps one device all day
    // gets no records here.
    for (std::size_t i = 1; i < d.devices.size(); ++i) {
        const std::int64_t t = d.devices[i].from;
        general(app, t + 200, Feature::Monitor, 0, 0);
        Obj(e_.att)
            .i("coldStartMs", rng().range(900, 2600))
            .s("launchType", d.devices[i].model == d.devices[i - 1].model ? "after_update" : "cold")
            .done();
        e_.att_key = "msg";
        commit();
        // An unchanged model means the app was updated, a new one means another device. For models
        // A, A, B the first change gives "after_update" and a token refresh, the second gives
        // "cold" and a full login. That login ends at t + 3900, still ahead of the page at t +
        // 5000.
        if (d.devices[i].model != d.devices[i - 1].model) {
            login(app, t + 3000, plan_.user);
        } else {
            general(app, t + 1500, Feature::Login, 0, 4);
            Obj(e_.att).i("expiresIn", 604800).s("reason", "app_updated").done();
            commit();
        }
        page(app, t + 5000, "首页");
    }
}

void CoreBuilder::evening(App app) {
    const AppDay& d = plan_.day(app);
    general(app, d.close - 20000, Feature::Monitor, 0, 1);
    Obj(e_.att).i("residentMB", rng().range(380, 900)).i("availableMB", rng().range(120, 600)).done();
    e_.att_key = "msg";
    commit();
    general(app, d.close, Feature::PageRouter, 0, 1);
    Obj(e_.att).s("page", "首页").i("stayMs", rng().range(20000, 400000)).done();
    commit();
}

// Needs at least one span in d.foreign, since front() and back() are undefined on an empty list.
// The fixed offsets keep their order only if the first span lasts over 50 seconds and the last
// over 13.
void CoreBuilder::foreign() {
    const AppDay& d = plan_.day(App::DV);
    // The stale account of the morning.
    const ForeignSpan& stale = d.foreign.front();
    general(App::DV, stale.from + 30000, Feature::Login, 0, 4);
    Obj(e_.att).i("expiresIn", 0).s("reason", "token_expired").done();
    commit();
    logout(App::DV, stale.to - 20000, stale.user);
    // The sibling around noon.
    const ForeignSpan& sib = d.foreign.back();
    // The user is passed explicitly because the main account leaves 5 seconds before the sibling's
    // span and returns exactly at its end.
    logout(App::DV, sib.from - 5000, plan_.user);
    login(App::DV, sib.from, sib.user);
    page(App::DV, sib.from + 6000, "课程列表");
    start(App::DV, sib.from + 9000);
    scribe_.network(e_, "MainActivity", "/v1/student/course/list", true, false, true, "GET");
    Obj(e_.params).i("page", 1).i("size", 20).done();
    Obj(e_.response).i("code", 0).s("msg", "success").open("data").i("total", 3).end().done();
    commit();
    logout(App::DV, sib.to - 4000, sib.user);
    login(App::DV, sib.to, plan_.user);
    page(App::DV, sib.to + 5000, "首页");
}

void CoreBuilder::players(App app) {
    const AppDay& d = plan_.day(app);
    // Longer samples get more episodes: a size_ of 100,000,000 shifted by 25 adds 2, giving 3 to 5
    // in all.
    const int episodes = 1 + static_cast<int>(rng().below(3)) + static_cast<int>(size_ >> 25);
    for (int i = 0; i < episodes; ++i) {
        // Aims between 20 minutes after opening and 40 minutes before closing. On a day shorter
        // than an hour the difference would turn negative and become huge as unsigned; max() makes
        // it 1, so the start is open + 20 minutes.
        const std::int64_t want = d.open + 20 * kMinute +
                                  static_cast<std::int64_t>(rng().below(static_cast<std::uint64_t>(
                                      std::max<std::int64_t>(1, d.close - d.open - 60 * kMinute))));
        const std::int64_t length = rng().range(3, 12) * kMinute;
        const std::int64_t t = plan_.free_time(app, want, length);
        // The free slot may end after closing. The episode is then dropped, not shortened, so the
        // count above is an upper limit.
        if (t + length > d.close) {
            continue;
        }
        player_episode(app, t, length);
    }
}

void CoreBuilder::player_episode(App app, std::int64_t t, std::int64_t length) {
    std::string url = app_info(app).api_host;
    // Replaces the first 11 characters without checking them, so api_host must begin with exactly
    // that prefix; the rest of the host is kept.
    url.replace(0, std::string("https://api").size(), "https://vod");
    url += "/course/preview/";
    append_hex(url, rng().next(), 16);
    url += ".m3u8";
    general(app, t, Feature::Player, 0, 0);
    Obj(e_.att)
        .s("url", url)
        .s("playerType", "PSIJKPlayer")
        .s("decoder", rng().permille(800) ? "hw" : "sw")
        .done();
    commit();
    general(app, t + rng().range(400, 1600), Feature::Player, 0, 1);
    Obj(e_.att).i("costMs", rng().range(400, 1600)).i("width", 1280).i("height", 720).done();
    commit();
    if (rng().permille(600)) {
        // The stall starts at most 90 seconds in and lasts at most 5, so it is over well before
        // the shortest episode of 3 minutes ends.
        const std::int64_t b = t + rng().range(20, 90) * kSecond;
        general(app, b, Feature::Player, 0, 2);
        Obj(e_.att).i("position", (b - t) / 10 * 10).s("reason", "network").done();
        commit();
        const std::int64_t cost = rng().range(600, 5000);
        // The same cost sets the record's time and its costMs, so the log agrees with itself.
        general(app, b + cost, Feature::Player, 0, 3);
        Obj(e_.att).i("costMs", cost).done();
        commit();
    }
    if (rng().permille(150)) {
        general(app, t + length, Feature::Player, 0, 5);
        Obj(e_.att)
            .i("code", -10000)
            .s("what", "av_read_frame failed: Connection reset by peer")
            .s("url", url)
            .done();
        commit();
    } else {
        general(app, t + length, Feature::Player, 0, 4);
        // A 3-minute episode gives a duration of 180 and 150 to 180 watched, so the subtraction
        // cannot go below zero.
        Obj(e_.att).i("duration", length / 1000).i("watched", length / 1000 - rng().range(0, 30)).done();
        commit();
    }
}

void CoreBuilder::pushes(App app) {
    const AppDay& d = plan_.day(app);
    const int n = 2 + static_cast<int>(rng().below(3));
    static constexpr const char* kTitles[] = {"今晚19:00直播课提醒", "你的作业已被老师批改",
                                              "打卡第7天，继续加油！", "限时优惠：寒假课程8折"};
    for (int i = 0; i < n; ++i) {
        // Keeps pushes 30 minutes away from both ends of the day, which presupposes a day longer
        // than an hour. The times are drawn independently and are put in order by the final sort.
        const std::int64_t t = d.open + 30 * kMinute +
                               static_cast<std::int64_t>(
                                   rng().below(static_cast<std::uint64_t>(d.close - d.open - 60 * kMinute)));
        general(app, t, Feature::Push, 0, 0);
        e_.user = {};  // written by the push extension, before the app knows the user
        std::string id;
        append_hex(id, rng().next(), 12);
        Obj(e_.att).s("msgId", id).s("title", rng().pick(kTitles)).done();
        e_.att_key = "message";
        commit();
    }
}

}  // namespace pellomar::samplegen
