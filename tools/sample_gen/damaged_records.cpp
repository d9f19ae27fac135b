// Damaged lines and records, as the apps' log files hold them now and then:
// records cut short, arrays and objects where the other belongs, lines that
// are no entries, records without sessid or isForeground, clits as text, an
// Android request without reply and an iOS lifecycle record without a comma
// after planId.

#include <algorithm>
#include <string>
#include <utility>

#include "core_records.hpp"

namespace pellomar::samplegen {

std::int64_t CoreBuilder::random_time(App app) {
    const AppDay& d = plan_.day(app);
    return d.open + 10 * kMinute +
           static_cast<std::int64_t>(
               rng().below(static_cast<std::uint64_t>(d.close - d.open - 20 * kMinute)));
}

// A length to cut `text` to, near `want`: just after a key's colon, so
// that no closing quote or brace added behind it makes it whole again
// (and no UTF-8 sequence is split).
std::size_t CoreBuilder::ascii_cut(const std::string& text, std::size_t want) {
    want = std::min(want, text.size() - 1);
    const std::size_t colon = text.rfind("\":", want);
    return colon == std::string::npos || colon < 2 ? want : colon + 2;
}

void CoreBuilder::garbage_line(std::int64_t t) {
    std::string g;
    switch (rng().below(3)) {
        case 0:
            g = "==== upload chunk ";
            append_int(g, rng().range(2, 9));
            g += "/9 resumed at offset ";
            append_int(g, rng().range(1, 400) * 65536);
            g += " ====";
            break;
        case 1: {
            const int n = static_cast<int>(rng().range(30, 120));
            for (int i = 0; i < n; ++i) {
                g += static_cast<char>(' ' + rng().below(95));
            }
            break;
        }
        default:
            g = "[LogFileManager] rotate log: ";
            append_hex(g, rng().next(), 16);
            g += ".log -> 已压缩 (";
            append_int(g, rng().range(100, 9000));
            g += " KB)";
            break;
    }
    commit_line(t, std::move(g));
}

void CoreBuilder::defects() {
    const int rounds = 1 + static_cast<int>(size_ / (4u << 20));
    for (int r = 0; r < rounds; ++r) {
        const App app = kApps[rng().below(3)];
        if (ios()) {
            ios_defects(app);
        } else {
            android_defects(app);
        }
    }
}

// A normal-looking record of the user, used as the base of damaged ones.
void CoreBuilder::plain_record(App app, std::int64_t t) {
    general(app, t, Feature::PageRouter, 0, 0);
    static constexpr const char* kPages[] = {"我的", "课程表", "学习报告", "设置"};
    Obj(e_.att).s("page", rng().pick(kPages)).s("from", "首页").done();
}

void CoreBuilder::android_defects(App app) {
    // A record cut short in the middle of a line.
    plain_record(app, random_time(app));
    std::string full;
    render_android(e_, full);
    Item cut;
    cut.t = e_.t;
    cut.seq = seq_++;
    cut.text =
        full.substr(0, ascii_cut(full, full.size() * static_cast<std::size_t>(rng().range(35, 90)) / 100));
    items_.push_back(std::move(cut));
    // A part holding an array instead of an object.
    Item arr;
    arr.t = random_time(app);
    arr.seq = seq_++;
    arr.text = "[\"log_cut\",17]";
    items_.push_back(std::move(arr));
    // Lines that are not entries at all.
    commit_line(random_time(app), "[\"upload_retry\",3,true]");
    garbage_line(random_time(app));
    commit_line(random_time(app), "");
    // Records the parsers refuse.
    plain_record(app, random_time(app));
    e_.defect = kNoSessid;
    commit();
    plain_record(app, random_time(app));
    e_.defect = kClitsText;
    commit();
    if (const Session* s = first_session(app)) {
        const std::int64_t t = s->start + (s->end - s->start) / 3 + 7;
        start(app, t);
        scribe_.network(e_, Scribe::room_page(*s), kHeartbeatPath, false);
        e_.live = s->id;
        Obj(e_.params).s("planId", s->id).i("duration", 30).s("isSuspend", "0").s("isPlayback", "0").done();
        e_.response.clear();  // the request died before any reply
        commit();
    }
    // A whole line that is one bare entry.
    general(app, random_time(app), Feature::Push, 0, 1);
    e_.att_object = true;
    e_.att_key = "message";
    Obj(e_.att).s("msgId", "m_00017").s("title", "作业提醒").done();
    std::string bare;
    render_android(e_, bare);
    commit_line(e_.t, std::move(bare));
}

const Session* CoreBuilder::first_session(App app) const {
    const auto& ids = plan_.day(app).sessions;
    return ids.empty() ? nullptr : &plan_.sessions[static_cast<std::size_t>(ids.front())];
}

void CoreBuilder::ios_defects(App app) {
    // A line cut short.
    std::string line = "[";
    plain_record(app, random_time(app));
    render_ios(e_, line);
    line += ',';
    const std::int64_t t = e_.t;
    plain_record(app, t + 15);
    std::string second;
    render_ios(e_, second);
    line += second.substr(
        0, ascii_cut(second, second.size() * static_cast<std::size_t>(rng().range(30, 90)) / 100));
    commit_line(t, std::move(line));
    // An object where an array belongs.
    plain_record(app, random_time(app));
    std::string obj;
    render_ios(e_, obj);
    commit_line(e_.t, std::move(obj));
    garbage_line(random_time(app));
    commit_line(random_time(app), "");
    // An array with values that are no entries, next to a good one.
    plain_record(app, random_time(app));
    std::string mixed = "[";
    render_ios(e_, mixed);
    mixed += ",\"flush\",42,null]";
    commit_line(e_.t, std::move(mixed));
    // Records the parsers refuse.
    plain_record(app, random_time(app));
    e_.defect = kClitsText;
    commit();
    plain_record(app, random_time(app));
    e_.defect = kNoForeground;
    commit();
    if (const Session* s = first_session(app)) {
        start(app, s->start + 200);
        e_.body = Body::Lifecycle;
        e_.label = app_info(app).lifecycle_label;
        e_.event = kIosRoomInit;
        e_.att = "{\"planId\":\"" + s->id + "\"}";
        commit();
    }
}

}  // namespace pellomar::samplegen
