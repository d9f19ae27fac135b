#pragma once

// A small decoded session for the diagnosis and timeline tests: session
// "5551234" of user 20231234 with three folders, in local time (the tests set
// TZ=Asia/Shanghai):
//   "IRC"      40 records, 10:00:00 + 30 s each ("abc" in records 3, 13, 23, 33)
//   "HTTP请求" 40 records, 10:00:10 + 30 s each ("abc" in records 7 and 27)
//   "启动"      5 records, 10:00:05 + 5 min each (the last at 10:20:05)

#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "ui/navigation/navigator.h"

namespace pellomar::test {

inline constexpr const char* kPlan = "5551234";
// 2024-03-15 10:00:00 in Asia/Shanghai.
inline constexpr std::int64_t kTen = 1710468000000;
inline constexpr std::int64_t kSecond = 1000;

// A record owning its text.
inline LogItemPtr ownedRecord(std::string_view folder, std::string_view eventId, std::string attachment,
                              std::int64_t clits, bool foreground = true) {
    auto text = std::make_shared<const std::string>(std::move(attachment));
    return makeLogItem({.eventId = eventId,
                        .attachment = *text,
                        .deviceMode = "iPhone13,2",
                        .sessionId = "S1",
                        .folderName = folder,
                        .isForeground = foreground,
                        .clits = clits,
                        .deviceType = "iPhone"},
                       text);
}

inline void fillSession(PlanDicObserver& store, const std::string& planId = kPlan) {
    store.clearAllData();
    store.parseStarted = true;
    store.tipStatus = TipStatus::results;
    store.userId = "20231234";
    FolderDic& folders = store.planDic[planId];
    for (int i = 0; i < 40; ++i)
        folders["IRC"].push_back(ownedRecord("IRC", "irc_msg",
                                             "irc message " + std::to_string(i) + (i % 10 == 3 ? " abc" : ""),
                                             kTen + i * 30 * kSecond));
    for (int i = 0; i < 40; ++i)
        folders["HTTP请求"].push_back(ownedRecord(
            "HTTP请求", "http_request", "GET /api/" + std::to_string(i) + (i % 20 == 7 ? "?q=abc" : ""),
            kTen + 10 * kSecond + i * 30 * kSecond));
    for (int i = 0; i < 5; ++i)
        folders["启动"].push_back(ownedRecord("启动", "app_start", "start " + std::to_string(i),
                                              kTen + 5 * kSecond + i * 300 * kSecond));
    store.planDeviceDic[planId] = {"iPhone 12 (iOS 15.7.9) app版本6.18.0"};
    store.markContentChanged();
}

// The records of a folder of the session.
inline const LogItemArr& folderOf(const PlanDicObserver& store, std::string_view folder,
                                  const std::string& planId = kPlan) {
    return *store.planDic.find(planId)->find(folder);
}

// Keeps the pages pushed on it, so a test can look at them.
struct KeepingNavigator : Navigator {
    QStringList log;
    std::vector<std::unique_ptr<QWidget>> pages;
    void go(const QString& path) override { log << "go " + path; }
    void push(const QString& path) override { log << "push " + path; }
    void pop() override { log << "pop"; }
    void pushPage(const QString& path, QWidget* page) override {
        log << "push " + path;
        pages.emplace_back(page);
    }
    QString location() const override { return {}; }
};

}  // namespace pellomar::test
