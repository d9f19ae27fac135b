// The busy class's IRC records (--irc-records): chat, teacher lines and
// signals, notices, likes, batches, messages printed as plain text and, one
// in a hundred, a record with the search word.

#include "irc_traffic.hpp"

#include <algorithm>
#include <string>

namespace pellomar::samplegen {
namespace {

// Chat of the busy class: mostly Chinese, some lower-case ASCII.
// clang-format off
const char* const kBusyChat[] = {
    "老师好", "老师好！", "1111", "2222", "听懂了", "没听懂，能再讲一遍吗", "666", "老师声音有点小", "卡了",
    "哈哈哈", "我选B", "我选C", "答案是12", "老师我举手了", "好的", "收到", "太难了", "画面卡住了", "我会了！",
    "这道题我做对了", "老师讲得真好", "下课了吗", "今天的作业是什么", "我的麦克风没声音", "看不到课件", "已签到",
    "前排", "老师能慢一点吗", "抢到红包了！", "第二题怎么做", "a", "b", "ok", "hello", "bye bye",
    "thank you teacher"};
// clang-format on

// Lines with upper-case words, written now and then.
const char* const kLoudChat[] = {
    "OK",   "GOOD JOB",      "WOW 老师太厉害了", "YES!!!", "LOL", "I GOT IT", "老师 PPT 卡住了",
    "NICE", "OMG 抢到红包了"};
const char* const kTeacherLines[] = {
    "大家把答案打在公屏上", "好，我们来看下一题",     "请同学们打开课本第25页", "答对的同学扣1",
    "注意听讲，不要刷屏哦", "Good morning, everyone", "Read after me, please",  "休息两分钟"};
const char* const kNotices[] = {"老师已开启全员禁言", "老师已关闭全员禁言", "欢迎进入直播间",
                                "课堂即将开始，请做好准备", "老师开启了点赞"};
const char* const kSignals[] = {"teacher_praise", "mute_all_on", "mute_all_off",    "sign_in_start",
                                "rank_refresh",   "like_rain",   "courseware_sync", "mic_queue_update"};

}  // namespace

// Needs plan.irc_class to be a valid index, which generate_log checks first. The plan is kept by
// reference and must outlive this object. The closing advance() sets the first time, so
// next_time() can be asked before any make().
IrcTraffic::IrcTraffic(const Plan& plan, std::uint64_t count, std::uint64_t seed)
    : plan_(plan),
      s_(plan.sessions[static_cast<std::size_t>(plan.irc_class)]),
      scribe_(plan, seed),
      count_(count) {
    // After the class's own connected record, before its disconnect.
    from_ = s_.start + 6 * kSecond;
    // At least 1, so that a very short class still leaves a range to draw from.
    span_ = static_cast<std::uint64_t>(std::max<std::int64_t>(1, s_.end - kSecond - from_));
    advance();
}

// Call only while done() is false. The entry is begun at t_, the time next_time() has just
// reported; i_ moves on before advance(), which works out the time for the new index.
void IrcTraffic::make(std::string& out) {
    scribe_.begin(e_, s_.app, t_);
    if (i_ == word_at_) {
        search_word();
    } else {
        ordinary();
    }
    if (ios()) {
        render_ios(e_, out);
    } else {
        render_android(e_, out);
    }
    ++i_;
    advance();
}

void IrcTraffic::advance() {
    // Also keeps a count of 0 away from the division below.
    if (i_ >= count_) {
        return;
    }
    // Picks the search word's place once per hundred records. With a count of 150, the second run
    // may pick 170, which is not reached, so a short last run can go without the word.
    if (i_ % 100 == 0) {
        word_at_ = i_ + rng().below(100);
    }
    // Record i falls in [i, i + 1) of count equal parts of the span, so
    // the times never go back.
    t_ = from_ + static_cast<std::int64_t>((span_ * i_ + rng().below(span_)) / count_);
}

// Sets the fields the IRC records share; the caller adds the attachment afterwards. Page label,
// suspend flag and log type are set for Android only.
void IrcTraffic::room(int group, int event) {
    scribe_.general(e_, Feature::Irc, group, event);
    e_.live = s_.id;
    if (!ios()) {
        e_.label = Scribe::room_page(s_);
        e_.suspend = e_.fg ? 0 : 1;
        e_.logtype = "info";
    }
}

std::string IrcTraffic::msg_id() {
    std::string id;
    append_hex(id, rng().next(), 12);
    return id;
}

std::string IrcTraffic::classmate() {
    return "s_" + std::to_string(20230000 + rng().below(9999));
}
// Derived from the teacher index that also picks the name in kTeachers, so ID and nick agree
// within a class. Index 3 gives t_10111.
std::string IrcTraffic::teacher() const {
    return "t_" + std::to_string(10000 + s_.teacher * 37);
}

const char* IrcTraffic::chat() {
    return rng().permille(25) ? rng().pick(kLoudChat) : rng().pick(kBusyChat);
}

// Attachments are written the ways the apps write them: on iOS now and
// then as an object, on Android under the keys the apps use.
void IrcTraffic::vary_attachment() {
    if (ios()) {
        e_.att_object = rng().permille(150);
    } else {
        // Of 20 rolls, 17 give "attachment", 2 give "message" and 1 gives "msg".
        const auto roll = rng().below(20);
        e_.att_key = roll < 17 ? "attachment" : roll < 19 ? "message" : "msg";
    }
}

// The thresholds are running totals out of 1000: 56% classmates' chat, 8% the event 1 chat without
// a sender, 8% signals, 6% teacher lines, 5% notices, 7% plain text, 6% batches and 4% likes.
// Every draw comes from one generator, so an added or moved draw changes the records after it for
// the same seed.
void IrcTraffic::ordinary() {
    const auto roll = rng().below(1000);
    if (roll < 560) {
        room(1, 0);
        Obj(e_.att)
            .s("msgId", msg_id())
            .s("type", "chat")
            .s("from", classmate())
            .s("nick", rng().pick(kNicks))
            .s("content", chat())
            .i("ts", e_.t / 1000)
            .done();
    } else if (roll < 640) {
        room(1, 1);
        Obj(e_.att).s("msgId", msg_id()).s("type", "chat").s("content", chat()).i("ts", e_.t / 1000).done();
    } else if (roll < 720) {
        room(1, 0);
        Obj(e_.att)
            .s("msgId", msg_id())
            .s("type", "130")
            .s("key", rng().pick(kSignals))
            .s("from", teacher())
            .i("ts", e_.t / 1000)
            .done();
    } else if (roll < 780) {
        room(1, 0);
        Obj(e_.att)
            .s("msgId", msg_id())
            .s("type", "chat")
            .s("from", teacher())
            .s("nick", kTeachers[s_.teacher])
            .s("content", rng().pick(kTeacherLines))
            .i("ts", e_.t / 1000)
            .done();
    } else if (roll < 830) {
        room(1, 0);
        Obj(e_.att).s("type", "system").s("content", rng().pick(kNotices)).i("ts", e_.t / 1000).done();
    } else if (roll < 900) {
        // The message as the SDK prints it, not as JSON.
        room(1, 0);
        // This branch returns before vary_attachment(), which might mark the text as an object;
        // render_ios would then put non-JSON text into the line unquoted.
        e_.att = "recv #plan_" + s_.id + " ";
        e_.att += rng().pick(kNicks);
        e_.att += '(' + classmate() + "): ";
        e_.att += chat();
        return;
    } else if (roll < 960) {
        room(1, 0);
        // Drawn once, so that the written count matches the number of items in msgs.
        const int n = static_cast<int>(rng().range(2, 4));
        Obj a(e_.att);
        a.s("type", "batch").i("count", n).open_array("msgs");
        for (int k = 0; k < n; ++k) {
            a.open_item().s("from", classmate()).s("content", chat()).end();
        }
        a.end_array().i("ts", e_.t / 1000).done();
    } else {
        room(1, 0);
        Obj(e_.att)
            .s("type", "like")
            .s("from", classmate())
            .i("count", rng().range(1, 20))
            .i("total", rng().range(100, 9000))
            .done();
    }
    vary_attachment();
}

// Half of these records are connection events, three in ten a system message in Chinese and two in
// ten one in capitals. Each branch must contain the word, since this is the one record of its run
// meant to be found.
void IrcTraffic::search_word() {
    const auto roll = rng().below(10);
    if (roll < 5) {
        room(0, 3);
        Obj(e_.att)
            .s("action", kIrcSearchWord)
            .i("retry", rng().range(1, 3))
            .i("delayMs", rng().range(500, 4000))
            .s("server", rng().permille(500) ? "irc-bj-03.dorvane.com:8443" : "irc-bj-05.dorvane.com:8443")
            .s("channel", "plan_" + s_.id)
            .done();
    } else if (roll < 8) {
        room(1, 0);
        Obj(e_.att)
            .s("type", "system")
            .s("content", std::string("网络不稳定，已自动 ") + kIrcSearchWord + "，消息已同步")
            .i("ts", e_.t / 1000)
            .done();
    } else {
        room(1, 0);
        std::string loud = kIrcSearchWord;
        for (char& c : loud) {
            // Works for the letters a to z only, so kIrcSearchWord must stay lower-case ASCII:
            // "reconnect" becomes "RECONNECT", but a hyphen would turn into a control character.
            c = static_cast<char>(c - 'a' + 'A');
        }
        Obj(e_.att)
            .s("type", "system")
            .s("content", "IRC " + loud + " OK, RESYNC " + std::to_string(rng().range(3, 40)) + " MSGS")
            .i("ts", e_.t / 1000)
            .done();
    }
    vary_attachment();
}

}  // namespace pellomar::samplegen
