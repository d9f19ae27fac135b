// The whole request in the real window, end to end: the sample service, a
// process of its own, serves a generated day (gzip texts of both platforms)
// over loopback, the window's "开始解析" is pressed, and the program reports
// when the first session list appears and when both platforms' results are
// applied with the panel showing its session list. Meanwhile a 10 ms timer on
// the UI thread records how late it fires: the longest and the 99th-percentile
// lateness say how long the window was ever blocked. At the end it reads its
// own peak and present resident memory (VmHWM, VmRSS) and its CPU time (user
// and system seconds, start-up included), which the service's do not enter.
//   pellomar-window-e2e SERVICE_URL USER DAY
// SERVICE_URL is the sample service's base address (http://127.0.0.1:PORT),
// serving a bundle with USER/DAY/dataios_USER_DAY_ios.txt.gz and the Android
// one (scripts/bench-window.sh makes the bundle and runs the service). Prints
// one JSON line.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "logparse/manager/register_log_manager.h"
#include "ui/navigation/desk_navigation_rail.h"
#include "ui/navigation/user_input_view.h"
#include "ui/shell/quorvane.h"
#include "ui/views/plan_list_view.h"

using namespace pellomar;

namespace {

bool platformDone(LogParsePlanObserver& holder, LogPlatform platform) {
    for (PlanDicObserver* s : holder.storesOf(platform))
        if (s->tipStatus == TipStatus::loading || s->isParsing) return false;
    return true;
}

// A figure of /proc/self/status in kB (0 where it does not say): VmHWM, the
// peak resident memory of this process so far, or VmRSS, the present one.
long statusKB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ':';
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

std::size_t textBytes(LogParsePlanObserver& holder, LogPlatform platform) {
    std::size_t bytes = 0;
    for (PlanDicObserver* s : holder.storesOf(platform)) bytes = std::max(bytes, s->logTextView().size());
    return bytes;
}

bool listShown(QWidget& root) {
    for (PlanListView* list : root.findChildren<PlanListView*>())
        if (list->isVisible() && !list->cards().empty()) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", "Asia/Shanghai");
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: pellomar-window-e2e SERVICE_URL USER DAY\n");
        return 2;
    }
    const QString user = QString::fromLocal8Bit(argv[2]);
    const QString day = QString::fromLocal8Bit(argv[3]);
    RegisterLogManager::registerManager().registerAll();

    LogFetchOptions fetch;
    fetch.serviceUrl = QString::fromLocal8Bit(argv[1]);
    LogParsePlanObserver holder;
    UserLogParseRepository repository(fetch);
    UserInputBloc bloc(holder, repository);
    AppConfigBloc configBloc;
    ThemeController::instance().attach(configBloc);
    std::function<void()> finishStart;
    AppStartBloc startBloc(AppStartRepository([] { return true; }), {},
                           [&](std::int64_t, std::function<void()> f) { finishStart = std::move(f); });
    {
        Quorvane root(configBloc, startBloc, bloc, {.userId = user, .date = day});
        WindowsAdapter::setSize(&root);
        root.show();
        root.start();
        if (finishStart) finishStart();
        QApplication::processEvents();
        if (!root.frame()) {
            std::fprintf(stderr, "the window did not start\n");
            return 1;
        }

        QElapsedTimer clock;
        std::vector<double> lateMs;
        double firstListMs = -1, bothAppliedMs = -1, doneMs = -1;
        qint64 lastTick = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(10);
        // PELLOMAR_E2E_LATE=MS lists every lateness above MS with when it ended.
        const double reportLate = qEnvironmentVariableIsSet("PELLOMAR_E2E_LATE")
                                      ? qEnvironmentVariable("PELLOMAR_E2E_LATE").toDouble()
                                      : -1;
        // With PELLOMAR_E2E_LATE, each late tick also tells what the window's
        // thread did meanwhile: its CPU time (near the lateness: it worked;
        // near zero: it waited), its page faults and its voluntary (it
        // waited for something) and involuntary (a core was taken from it)
        // context switches.
        rusage lastThread{};
        getrusage(RUSAGE_THREAD, &lastThread);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            lateMs.push_back(std::max(0.0, (now - lastTick) / 1e6 - 10.0));
            if (reportLate >= 0) {
                rusage thread{};
                getrusage(RUSAGE_THREAD, &thread);
                if (lateMs.back() > reportLate) {
                    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
                    std::fprintf(stderr,
                                 "late %.1f ms, ending at %.0f ms: cpu %.1f ms (sys %.1f), faults %ld, "
                                 "waits %ld, preempted %ld\n",
                                 lateMs.back(), now / 1e6,
                                 ms(thread.ru_utime) + ms(thread.ru_stime) - ms(lastThread.ru_utime) -
                                     ms(lastThread.ru_stime),
                                 ms(thread.ru_stime) - ms(lastThread.ru_stime),
                                 thread.ru_minflt - lastThread.ru_minflt,
                                 thread.ru_nvcsw - lastThread.ru_nvcsw,
                                 thread.ru_nivcsw - lastThread.ru_nivcsw);
                }
                lastThread = thread;
            }
            lastTick = now;
            const double at = now / 1e6;
            const bool shown = listShown(root);
            if (shown && firstListMs < 0) firstListMs = at;
            const bool applied =
                platformDone(holder, LogPlatform::iOS) && platformDone(holder, LogPlatform::Android);
            if (applied && bothAppliedMs < 0) bothAppliedMs = at;
            if (applied && shown && doneMs < 0) {
                doneMs = at;
                // A little more probing, for the batches that follow.
                QTimer::singleShot(500, &app, &QApplication::quit);
            }
        });
        QTimer::singleShot(180000, &app, &QApplication::quit);

        clock.start();
        probe.start();
        root.frame()->rail()->userInputView()->startButton()->click();
        if (reportLate >= 0)
            std::fprintf(stderr, "the press returned after %.1f ms\n", clock.nsecsElapsed() / 1e6);
        app.exec();
        probe.stop();

        std::vector<double> sorted = lateMs;
        std::sort(sorted.begin(), sorted.end());
        const double maxLate = sorted.empty() ? 0 : sorted.back();
        const double p99 = sorted.empty() ? 0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        // The process's own CPU time so far: on a machine where fresh memory
        // is slow, the system time shows it.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        std::size_t sessions = 0;
        for (PlanDicObserver* s : holder.allStores()) sessions += s->planDic.size();
        std::printf(
            "{\"firstListMs\":%.0f,\"bothAppliedMs\":%.0f,\"doneMs\":%.0f,\"probeSamples\":%zu,"
            "\"maxLateMs\":%.1f,\"p99LateMs\":%.1f,\"sessions\":%zu,\"iosTip\":%d,\"androidTip\":%d,"
            "\"iosTextBytes\":%zu,\"androidTextBytes\":%zu,\"vmHwmKB\":%ld,\"vmRssKB\":%ld,"
            "\"userS\":%.2f,\"sysS\":%.2f}\n",
            firstListMs, bothAppliedMs, doneMs, lateMs.size(), maxLate, p99, sessions,
            static_cast<int>(holder.planDicObserverIOS.tipStatus),
            static_cast<int>(holder.planDicObserverAndriod.tipStatus), textBytes(holder, LogPlatform::iOS),
            textBytes(holder, LogPlatform::Android), statusKB("VmHWM"), statusKB("VmRSS"),
            seconds(usage.ru_utime), seconds(usage.ru_stime));
        repository.cancel(holder);
    }
    ThemeController::instance().detach();
    return 0;
}
