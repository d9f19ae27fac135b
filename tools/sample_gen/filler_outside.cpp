// Everyday chatter outside the classes: page routes, requests, player
// statistics, the apps' business records (homework, wrong-question book,
// picture books, reading evaluation, check-in, mall), memory, lag and crash
// reports, network changes, downloads, pushes and token refreshes.

#include <string>

#include "filler.hpp"

namespace pellomar::samplegen {

// Fills e_ with one everyday record for an app that is not in a class, choosing the kind by a roll
// from 0 to 99. make() has already put user, device and session context into e_, so the branches
// only set the kind and the content. Homework, book and mall records are delegated to
// app_feature() and mall(), while stats() and list_reply() are shared with the in-class chatter. A
// last step may mark the finished record with a defect, which the entry merely carries for its
// rendering.
void Filler::outside(App app) {
    const auto roll = rng().below(100);
    if (roll < 18) {
        static constexpr const char* kPages[] = {"首页",     "课程表",   "我的",
                                                 "学习报告", "消息中心", "课程详情"};
        // One draw decides both the event and the second member, so an entered page names where it
        // came from and a left page how long it was shown.
        const bool enter = rng().permille(550);
        general(Feature::PageRouter, 0, enter ? 0 : 1);
        Obj a(e_.att);
        a.s("page", rng().pick(kPages));
        if (enter) {
            a.s("from", rng().pick(kPages));
        } else {
            a.i("stayMs", rng().range(800, 300000));
        }
        a.done();
    } else if (roll < 40) {
        static constexpr const char* kPaths[] = {"/v1/student/home/index",     "/v1/student/course/list",
                                                 "/v1/student/message/unread", "/v1/student/homework/list",
                                                 "/v1/mall/goods/list",        "/v1/student/calendar/month"};
        const bool ok = rng().permille(970);
        // The draw for slowness happens only after a success, so failed requests are never slow.
        const bool slow = ok && rng().permille(25);
        scribe_.network(e_, "MainActivity", rng().pick(kPaths), ok, slow, true, "GET");
        Obj(e_.params).i("page", 1).i("size", 20).done();
        if (ok) {
            list_reply(e_.response, 1 + static_cast<int>(rng().below(5)));
        } else {
            scribe_.failure_reply(e_.response);
        }
    } else if (roll < 52) {
        general(Feature::Player, 1, 0);
        stats();
    } else if (roll < 64) {
        app_feature(app);
    } else if (roll < 72) {
        // Both groups use event 0 and the same goods attachment; about 70 percent of the records
        // go to the first group.
        general(Feature::MallPay, rng().permille(700) ? 0 : 1, 0);
        mall();
    } else if (roll < 80) {
        const int ev = static_cast<int>(rng().below(3));
        // Skips event 0, the cold start, which the builder writes for real launches. The values 0,
        // 1 and 2 thus become events 1, 2 and 3, and the branches below must keep matching them:
        // memory, lag, crash.
        general(Feature::Monitor, 0, ev + 1);
        Obj a(e_.att);
        if (ev == 0) {
            a.i("residentMB", rng().range(380, 900)).i("availableMB", rng().range(120, 600));
        } else if (ev == 1) {
            a.i("lagMs", rng().range(250, 2400)).s("scene", "home");
        } else {
            std::string id;
            append_hex(id, rng().next(), 16);
            a.s("reportId", id).s("type", ios() ? "EXC_BAD_ACCESS" : "java.lang.NullPointerException");
        }
        a.done();
        // Covers all three kinds, and comes after general() because the key belongs to this record
        // alone.
        e_.att_key = "msg";
    } else if (roll < 85 && (feature_info(Feature::Network).apps & app_bit(app))) {
        // An app without this feature falls through to the next tests instead of losing the
        // record. For an app with neither network nor download records, the rolls 80 to 94 all
        // become pushes, 15 percent instead of 5.
        general(Feature::Network, 0, 0);
        static constexpr const char* kNets[] = {"wifi", "4g", "5g", "none"};
        Obj(e_.att).s("from", rng().pick(kNets)).s("to", rng().pick(kNets)).done();
    } else if (roll < 90 && (feature_info(Feature::Download).apps & app_bit(app))) {
        const int ev = static_cast<int>(rng().below(3));
        general(Feature::Download, 0, ev);
        Obj(e_.att)
            .s("resource", "cw_" + std::to_string(800000 + rng().below(199999)))
            .i("bytes", rng().range(100000, 30000000))
            .done();
    } else if (roll < 95) {
        general(Feature::Push, 0, 1);
        std::string id;
        append_hex(id, rng().next(), 12);
        Obj(e_.att).s("msgId", id).s("target", "dorvane://course/list").done();
        e_.att_key = "message";
    } else {
        // Uses the same event as the refresh after an app update, with "scheduled" as the reason
        // that tells them apart.
        general(Feature::Login, 0, 4);
        Obj(e_.att).i("expiresIn", 604800).s("reason", "scheduled").done();
    }
    // Strell's older iOS modules log without a label.
    if (ios() && app == App::SL && rng().permille(40)) {
        // Set after the branches, so it can hit any kind of record, about 4 percent of them. The
        // label stays in the entry; only the flag says to leave it out.
        e_.defect = kNoLabel;
    }
}

// Expects the mall kind to be set already. The price is a multiple of 100, from 900 to 199900.
void Filler::mall() {
    static constexpr const char* kGoods[] = {"寒假数学培优班", "绘本月卡", "编程启蒙体验课",
                                             "英语自然拼读礼包"};
    Obj(e_.att)
        .s("goodsId", "g_" + std::to_string(10000 + rng().below(89999)))
        .s("goodsName", rng().pick(kGoods))
        .i("price", rng().range(9, 1999) * 100)
        .done();
}

// Each branch calls general() itself, since the feature depends on the app. The event number is
// drawn first because it also decides which members the attachment gets.
void Filler::app_feature(App app) {
    switch (app) {
        case App::DV:
        case App::SL:
            // For DV the test stops before the draw, so it always gets homework; SL gets the
            // wrong-question book in about 40 percent of the cases and homework otherwise.
            if (app == App::SL && rng().permille(400)) {
                const int ev = static_cast<int>(rng().below(3));
                general(Feature::WrongBook, 0, ev);
                Obj(e_.att)
                    .s("subject", rng().permille(500) ? "数学" : "编程")
                    .i("count", rng().range(1, 40))
                    .done();
            } else {
                const int ev = static_cast<int>(rng().below(4));
                general(Feature::Homework, 0, ev);
                Obj a(e_.att);
                a.s("homeworkId", "hw_" + std::to_string(500000 + rng().below(99999)));
                // Events 0 and 1 carry the homework ID alone; event 2 adds the outcome, event 3
                // the size and the time taken.
                if (ev == 2) {
                    a.s("result", rng().permille(900) ? "ok" : "network_error");
                } else if (ev == 3) {
                    a.i("size", rng().range(200000, 4000000)).i("costMs", rng().range(300, 6000));
                }
                a.done();
                if (!ios() && ev == 2) {
                    // Only Android's event 2 moves to this key; the other homework events keep the
                    // default.
                    e_.att_key = "result";
                }
            }
            break;
        case App::BK: {
            static constexpr const char* kBooks[] = {"小熊的生日", "月亮的味道", "好饿的毛毛虫", "夏洛的网",
                                                     "猜猜我有多爱你"};
            // Picture books, reading evaluation and check-in are equally likely, a third each.
            const auto which = rng().below(3);
            if (which == 0) {
                const int ev = static_cast<int>(rng().below(4));
                general(Feature::PictureBook, 0, ev);
                Obj(e_.att).s("bookName", rng().pick(kBooks)).i("page", rng().range(1, 24)).done();
            } else if (which == 1) {
                const int ev = static_cast<int>(rng().below(3));
                general(Feature::ReadEvaluate, 0, ev);
                Obj a(e_.att);
                a.s("bookName", rng().pick(kBooks));
                // Scores exist only for the last of the three events; the two before it name just
                // the book.
                if (ev == 2) {
                    a.i("score", rng().range(60, 100)).i("fluency", rng().range(60, 100));
                }
                a.done();
            } else {
                const int ev = static_cast<int>(rng().below(3));
                general(Feature::CheckIn, 0, ev);
                Obj(e_.att).i("days", rng().range(1, 60)).s("bookName", rng().pick(kBooks)).done();
            }
            break;
        }
    }
}

}  // namespace pellomar::samplegen
