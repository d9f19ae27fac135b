// Everyday chatter: the choice of the app, and the records of a class that
// are not planned: chat, RTC and player statistics, courseware pages, room
// UI events, classroom requests, lag reports and system messages.

#include "filler.hpp"

#include <string>

namespace pellomar::samplegen {
namespace {

// Makes one unplanned record per call for a given time. An open app is chosen, with a strong
// preference for one that is in a class, then the shared entry e_ is reset to the plan's context,
// filled by in_class() or outside(), and rendered for the platform. A roll from 0 to 99 picks the
// kind of record, so the widths of the bands are percentages. Values come from one seeded
// generator, so the same seed and the same sequence of times give the same records.
const char* const kChat[] = {"老师好",   "老师好！",       "1111",         "听懂了", "没听懂，能再讲一遍吗",
                             "666",      "老师声音有点小", "卡了",         "哈哈哈", "我选B",
                             "答案是12", "下课啦",         "老师我举手了", "好的",   "收到",
                             "太难了",   "画面卡住了",     "我会了！"};

}  // namespace

// On success the record is appended to out, so the caller clears it if it wants one record alone.
// On false, out is untouched.
bool Filler::make(std::int64_t t, std::string& out) {
    const App app = choose_app(t);
    // The returned app is no sign of failure, since choose_app() has to return some app; only app_
    // tells.
    if (app_ == -1) {
        return false;
    }
    scribe_.begin(e_, app, t);
    if (const Session* s = plan_.session_at(app, t)) {
        in_class(*s);
    } else {
        outside(app);
    }
    if (plan_.plat == Plat::Ios) {
        render_ios(e_, out);
    } else {
        render_android(e_, out);
    }
    return true;
}

// Leaves its result in app_ too, where -1 means that no app is open and the returned DV is a mere
// placeholder. An app in a class is taken at once with 85 percent; otherwise it joins the open
// apps for an even draw. With one app in a class and two others open, it gets 85 percent plus a
// third of the remaining 15, so 90.
App Filler::choose_app(std::int64_t t) {
    app_ = -1;
    int open[kAppCount];
    int n = 0;
    for (const App a : kApps) {
        const AppDay& d = plan_.day(a);
        // Both limits count as open, so a record exactly at d.close is still possible.
        if (t < d.open || t > d.close) {
            continue;
        }
        if (plan_.session_at(a, t) && rng().permille(850)) {
            app_ = app_index(a);
            return a;
        }
        open[n++] = app_index(a);
    }
    if (n == 0) {
        return App::DV;
    }
    app_ = open[rng().below(static_cast<std::uint64_t>(n))];
    // Works only while app_index() gives an app's position in kApps.
    return kApps[app_];
}

// Adds the class context to a general record. The label must be set after general(), which puts
// the feature's own page there; on Android the page of the classroom replaces it, while iOS keeps
// its feature label.
void Filler::room(const Session& s, Feature f, int group, int event) {
    general(f, group, event);
    e_.live = s.id;
    if (!ios()) {
        e_.label = Scribe::room_page(s);
        e_.suspend = e_.fg ? 0 : 1;
        e_.logtype = "info";
    }
}

void Filler::in_class(const Session& s) {
    auto roll = rng().below(100);
    if (plan_.is_irc_class(s) && (roll < 38 || roll >= 93)) {
        // The busy class's IRC records all come from IrcTraffic, which
        // counts them; chatter there is of the other kinds.
        roll = 38 + roll % 55;
    }
    if (roll < 34) {
        room(s, Feature::Irc, 1, 0);
        std::string id;
        append_hex(id, rng().next(), 12);
        Obj(e_.att)
            .s("msgId", id)
            .s("type", "chat")
            .s("from", "s_" + std::to_string(20230000 + rng().below(9999)))
            .s("nick", rng().pick(kNicks))
            .s("content", rng().pick(kChat))
            .i("ts", e_.t / 1000)
            .done();
    } else if (roll < 38) {
        room(s, Feature::Irc, 1, 1);
        std::string id;
        append_hex(id, rng().next(), 12);
        Obj(e_.att).s("msgId", id).s("type", "chat").s("content", rng().pick(kChat)).done();
    } else if (roll < 52) {
        if (s.rtc()) {
            if (rng().permille(700)) {
                room(s, Feature::Rtc, 0, 3);
                // Reception may drop to 6 only while the app is in the background. lossRate is
                // given in tenths, so 37 is written as 3.7.
                Obj(e_.att)
                    .i("txQuality", rng().range(1, 3))
                    .i("rxQuality", rng().range(1, e_.fg ? 3 : 6))
                    .i("rttMs", rng().range(18, 260))
                    .d1("lossRate", rng().range(0, 80))
                    .done();
            } else {
                room(s, Feature::Rtc, 0, 6);
                // The && skips the draw on Android, so the two platforms use up the generator
                // differently from here on.
                e_.att_object = ios() && rng().permille(300);
                Obj(e_.att).i("sentBitrate", rng().range(18, 48)).i("volume", rng().range(0, 255)).done();
            }
        } else {
            room(s, Feature::Player, 1, 0);
            stats();
        }
    } else if (roll < 60) {
        room(s, Feature::Courseware, 0, 3);
        Obj(e_.att).i("page", rng().range(1, 40)).s("by", rng().permille(900) ? "teacher" : "student").done();
    } else if (roll < 70) {
        const int ev = static_cast<int>(rng().below(5));
        room(s, Feature::LiveRoomUi, 0, ev);
        static constexpr const char* kTips[] = {"当前网络较差，建议切换网络", "老师已开启全员禁言",
                                                "画面加载中"};
        // The constructor has already written the opening brace, so each case only adds its member
        // and the single done() after the switch closes the object.
        Obj a(e_.att);
        switch (ev) {
            case 0:
                a.s("source", "button");
                break;
            case 1:
                a.s("content", rng().pick(kChat));
                break;
            case 2:
                a.b("on", rng().permille(500));
                break;
            case 3:
                a.i("count", rng().range(1, 20));
                break;
            default:
                a.s("tip", rng().pick(kTips));
                break;
        }
        a.done();
    } else if (roll < 82) {
        static constexpr const char* kPaths[] = {
            "/v1/student/classroom/chat/history", "/v1/student/classroom/courseware/get",
            "/v1/student/classroom/praise/list", "/v1/student/classroom/rank/get"};
        const bool ok = rng().permille(975);
        // Only a successful request can be slow, about 2 percent of them; a failed one makes no
        // draw here.
        const bool slow = ok && rng().permille(20);
        scribe_.network(e_, Scribe::room_page(s), rng().pick(kPaths), ok, slow);
        if (!ios()) {
            // Requests bypass room(), so the session ID is set by hand, and on Android alone.
            e_.live = s.id;
        }
        Obj(e_.params)
            .i("planId", s.num)
            .s("isSuspend", e_.fg ? "0" : "1")
            .s("isPlayback", s.playback ? "1" : "0")
            .done();
        if (ok) {
            list_reply(e_.response, 2 + static_cast<int>(rng().below(4)));
        } else {
            scribe_.failure_reply(e_.response);
        }
    } else if (roll < 88 && s.playback) {
        room(s, Feature::Player, 1, 0);
        stats();
    } else if (roll < 93) {
        // In a live class the rolls 82 to 87 fail the playback test and land here, so lag reports
        // make up 11 percent there instead of 5.
        room(s, Feature::Monitor, 0, 2);
        e_.live = s.id;
        Obj(e_.att).i("lagMs", rng().range(250, 2400)).s("scene", "live_room").done();
        e_.att_key = "msg";
    } else {
        room(s, Feature::Irc, 1, 0);
        Obj(e_.att)
            .s("type", "system")
            .s("content", "同学们请保持安静，我们马上开始")
            .i("ts", e_.t / 1000)
            .done();
    }
}

// Fills only the attachment, so the caller must first have set the record's kind through room() or
// general(). fps is in tenths: 230 to 300 is written as 23.0 to 30.0.
void Filler::stats() {
    Obj(e_.att)
        .d1("fps", rng().range(230, 300))
        .s("vdecoder", "hw")
        .i("bitrate", rng().range(600, 1800))
        .i("cacheMs", rng().range(200, 8000))
        .s("tcpSpeed", std::to_string(rng().range(80, 900)) + "KB/s")
        .i("avDiffMs", rng().range(-120, 120))
        .done();
}

// total always equals the number of items written. For n = 2 the data reads
// {"total":2,"list":[{...},{...}]}, and n = 0 would give an empty list. It appends, so out has to
// be empty, as Entry::reset() leaves it.
void Filler::list_reply(std::string& out, int n) {
    static constexpr const char* kTitles[] = {"分数的初步认识",   "古诗二首",     "Unit 3 Let's eat",
                                              "长方形的面积",     "《草船借箭》", "认识钟表",
                                              "Phonics: short a", "比一比谁更快"};
    Obj r(out);
    r.i("code", 0).s("msg", "success").open("data").i("total", n).open_array("list");
    for (int i = 0; i < n; ++i) {
        r.open_item()
            .i("id", static_cast<std::int64_t>(100000 + rng().below(900000)))
            .s("title", rng().pick(kTitles))
            .i("status", static_cast<std::int64_t>(rng().below(3)))
            .end();
    }
    r.end_array().end().done();
}

}  // namespace pellomar::samplegen
