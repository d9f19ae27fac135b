// The requests of a class and their replies: the class entry (with the
// plan, teacher, counselor and room), the playback metadata (the events of
// the whole recording) and the heartbeats.

#include <string>
#include <string_view>

#include "core_records.hpp"

namespace pellomar::samplegen {
namespace {

// Builds the records of the class entry, playback metadata and heartbeat requests. Each method
// begins with start(), lets the scribe fill in the network part, writes parameters and reply into
// the shared e_, and ends with commit(). That order matters, because everything between start()
// and commit() belongs to one record. The two platforms differ in their parameters but share the
// reply. Reply texts come from the tables below, picked by numbers in the session, so repeated
// requests for a class name the same lesson and teacher.
const char* const kSubjects[kAppCount][5] = {
    {"数学", "语文", "英语", "物理", "化学"},
    {"编程", "美术", "口才", "围棋", "科学"},
    {"阅读", "绘本", "英语阅读", "阅读", "绘本"},
};
// Shares its column with kSubjects, so both must be edited together: in the first row, column 3 is
// "物理" above and "第12讲 浮力" here.
const char* const kLessons[kAppCount][5] = {
    {"第3讲 分数的加减法", "第7讲 古诗词鉴赏", "Unit 5 What's the matter?", "第12讲 浮力",
     "第2讲 化学方程式"},
    {"第4课 循环的秘密", "第6课 色彩的冷暖", "第2课 自信表达", "第11课 打劫与提子", "第5课 彩虹是怎么形成的"},
    {"第8课 《夏洛的网》精读", "第3课 小熊的生日", "Level B Unit 4 The Big Race", "第5课 《西游记》人物",
     "第9课 月亮的味道"},
};
// Five entries, matched by the literal modulus in class_entry(); a plan number of 12 gives 12 % 5
// = 2, "四年级". Adding a grade needs that modulus changed too.
const char* const kGrades[] = {"二年级", "三年级", "四年级", "五年级", "六年级"};
const char* const kCounselors[] = {"孙悦", "郑爽", "冯雪", "", "何佳", "林小雨"};

}  // namespace

// Writes one record per call, so a failed first try and its repetition are two calls with
// different times.
void CoreBuilder::class_entry(const Session& s, std::int64_t t, bool ok) {
    start(s.app, t);
    scribe_.network(e_, Scribe::room_page(s), s.playback ? kPlaybackEnterPath : kPlanEnterPath, ok, false,
                    true);
    // Android passes its flags as text and adds isSuspend and the live id; iOS passes numbers and
    // has neither here. A reader of the logs has to accept both forms.
    if (!ios()) {
        e_.live = s.id;
        Obj(e_.params)
            .i("planId", s.num)
            .s("bizType", "1")
            .s("isSuspend", "0")
            .s("isPlayback", s.playback ? "1" : "0")
            .done();
    } else {
        Obj(e_.params).i("planId", s.num).i("bizType", 1).i("isPlayback", s.playback ? 1 : 0).done();
    }
    // A failed entry carries no plan, teacher or room data. The commit before the return is
    // needed, or the failed attempt would leave no record.
    if (!ok) {
        scribe_.failure_reply(e_.response);
        commit();
        return;
    }
    const std::size_t a = static_cast<std::size_t>(app_index(s.app));
    std::string start_text;
    std::string end_text;
    append_datetime(start_text, s.class_start);
    append_datetime(end_text, s.class_end);
    Obj r(e_.response);
    r.i("code", 0).s("msg", "success").open("data");
    r.open("planInfo")
        .i("id", s.num)
        .s("name", kLessons[a][s.subject])
        .i("pattern", s.pattern)
        .s("startTime", start_text)
        .s("endTime", end_text)
        .s("subjectName", kSubjects[a][s.subject])
        .s("gradeName", kGrades[s.num % 5])
        .i("liveStatus", s.playback ? 3 : 1)
        .end();
    // The id is derived from the teacher index so that it agrees across records: index 4 gives
    // 10000 + 4 * 37 = 10148, the avatar "t10148.png" and the IRC sender "t_10148". Change the
    // formula in all of these places together.
    r.open("teacherInfo")
        .i("id", 10000 + s.teacher * 37)
        .s("name", kTeachers[s.teacher])
        .s("avatar", "https://img.dorvane.com/avatar/t" + std::to_string(10000 + s.teacher * 37) + ".png")
        .end();
    const char* counselor = kCounselors[s.counselor];
    // An empty name means the class has no counselor, and the id is then 0; otherwise index 2, for
    // example, gives 20000 + 2 * 53 = 20106.
    r.open("counselorInfo").i("id", *counselor ? 20000 + s.counselor * 53 : 0).s("name", counselor).end();
    // The channel is the one that the IRC and RTC records of the room join, and the rtc flag is
    // the condition under which session() writes RTC records.
    r.open("roomInfo")
        .s("ircServer", "irc-bj-03.dorvane.com:8443")
        .s("channel", "plan_" + s.id)
        .b("rtc", s.rtc())
        .end();
    r.end().done();
    commit();
}

// Session times are in milliseconds, while the events of this reply are in seconds from the start
// of the recording.
void CoreBuilder::metadata(const Session& s, std::int64_t t) {
    start(s.app, t);
    scribe_.network(e_, "PlaybackActivity", kMetadataPath, true, false, true, "GET");
    if (!ios()) {
        e_.live = s.id;
        Obj(e_.params).i("planId", s.num).s("isSuspend", "0").s("isPlayback", "1").done();
    } else {
        Obj(e_.params).i("planId", s.num).done();
    }
    Obj r(e_.response);
    r.i("code", 0).s("msg", "success").open("data");
    r.i("planId", s.num).i("duration", (s.class_end - s.class_start) / 1000).open_array("event");
    // One shift for the whole reply, so the distances between watched interactions stay true. With
    // an offset of 40, an interaction 125000 ms after the session start gets beginTime 125 + 40 =
    // 165.
    const std::int64_t offset = rng().range(0, 90);
    // Adds an event of a category without a folder. It writes into r, so it may be called only
    // while the event array is open and no item is.
    auto unknown = [&](std::int64_t at) {
        r.open_item()
            .i("beginTime", at)
            .i("endTime", at + rng().range(5, 40))
            .s("category", rng().pick(kUnknownCategories))
            .open("properties")
            .s("operator", "teacher")
            .end()
            .end();
    };
    unknown(offset + 20);
    for (const auto& in : s.inter) {
        const InteractKind& k = *in.kind;
        const std::int64_t begin = (in.begin - s.start) / 1000 + offset;
        // Rolls 0 to 5 give the code, 6 to 8 the folder name and 9 the extra name. A kind without
        // an extra name falls back to its folder, so its split is 60 to 40.
        const auto roll = rng().below(10);
        const char* category = roll < 6 ? k.code : (roll < 9 || !*k.extra ? k.folder : k.extra);
        r.open_item().i("beginTime", begin);
        if (std::string_view(k.folder) != "切流") {
            r.i("endTime", (in.end - s.start) / 1000 + offset);
        }
        r.s("category", category).open("properties");
        switch (k.meta_id) {
            case 0:
                r.s("interactionId", in.id).i("round", 1);
                break;
            case 1:
                r.s("interactId", in.id);
                break;
            default:
                r.b("isRob", in.rob).i("coin", in.rob ? 10 : 5);
                break;
        }
        if (std::string_view(k.folder) == "切流") {
            r.s("mode", in.counselor_mode ? "counselor" : "in-class");
        }
        r.end().end();
    }
    // The recording goes on after the part the student watched.
    std::int64_t at = (s.inter.empty() ? 0 : (s.inter.back().end - s.start) / 1000) + offset + 30;
    unknown(at);
    const std::int64_t duration = (s.class_end - s.class_start) / 1000;
    // Fills the rest of the recording with events that have no room records. Starts stay more than
    // 120 s before the end: in a class of 7200 s, the last begins before second 7080.
    for (at += rng().range(60, 240); at + 120 < duration; at += rng().range(120, 420)) {
        const InteractKind& k = *pick_kind(s.app, rng());
        // The position is turned back into milliseconds and added to the class start, the unit and
        // origin that the id's time needs.
        const std::string id = object_id(s.class_start + at * 1000, rng());
        r.open_item().i("beginTime", at);
        const bool is_switch = std::string_view(k.folder) == "切流";
        if (!is_switch) {
            r.i("endTime", at + rng().range(30, 240));
        }
        r.s("category", rng().permille(700) ? k.code : k.folder).open("properties");
        switch (k.meta_id) {
            case 0:
                r.s("interactionId", id).i("round", 1);
                break;
            case 1:
                r.s("interactId", id);
                break;
            default: {
                // There is no session interaction to copy from here, so the outcome is drawn;
                // above, it comes from in.rob and agrees with the room record.
                const bool rob = rng().permille(500);
                r.b("isRob", rob).i("coin", rob ? 10 : 5);
                break;
            }
        }
        if (is_switch) {
            r.s("mode", rng().permille(600) ? "in-class" : "counselor");
        }
        r.end().end();
    }
    r.end_array().end().done();
    commit();
}

// Called by session() about every 30 s, which is what the duration parameter and the interval in
// the reply state.
void CoreBuilder::heartbeat(const Session& s, std::int64_t t, bool ok) {
    start(s.app, t);
    scribe_.network(e_, Scribe::room_page(s), kHeartbeatPath, ok);
    // Read after start(), which begins the new record; isSuspend is its inverse.
    const bool fg = e_.fg;
    if (ios()) {
        Obj(e_.params)
            .s("planId", s.id)
            .i("duration", 30)
            .i("isSuspend", fg ? 0 : 1)
            .i("isPlayback", s.playback ? 1 : 0)
            .i("ts", t / 1000)
            .done();
    } else {
        e_.live = s.id;
        Obj(e_.params)
            .s("planId", s.id)
            .i("duration", 30)
            .s("isSuspend", fg ? "0" : "1")
            .s("isPlayback", s.playback ? "1" : "0")
            .i("ts", t / 1000)
            .done();
    }
    if (ok) {
        Obj(e_.response)
            .i("code", 0)
            .s("msg", "success")
            .open("data")
            .i("interval", 30)
            .i("serverTime", t / 1000)
            .end()
            .done();
    } else {
        scribe_.failure_reply(e_.response);
    }
    commit();
}

}  // namespace pellomar::samplegen
