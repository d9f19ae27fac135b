// Start-up: the timing rules with an injected clock and timer, the failures,
// and what the splash does with each state.

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "app/settings/app_config.h"
#include "app/startup/app_start_bloc.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/shell_support.h"
#include "ui/splash/quorvane_splash.h"
#include "utils/debug_log.h"

using namespace pellomar;

namespace {

// A clock the start-up work moves on, and a timer that records its wait.
struct FakeTime {
    // Milliseconds. Nothing moves it by itself, so the elapsed time is exactly what a test adds.
    std::int64_t now = 1'700'000'000'000;
    // Stays at -1 until a timer is asked for, which keeps "no timer" apart from a wait of 0.
    std::int64_t waited = -1;
    // Empty as long as nothing is scheduled, which the failure tests check. Calling it while empty
    // would throw std::bad_function_call.
    std::function<void()> pending;

    // The returned function holds a pointer to this object, as does the one from timer(). The
    // object must stay in place and outlive the bloc, so the tests declare it first.
    AppStartBloc::Clock clock() {
        return [this] { return now; };
    }
    AppStartBloc::Timer timer() {
        // Records the request but does not run the callback; the test decides when the wait is
        // over by calling pending(). A second request would replace the first.
        return [this](std::int64_t ms, std::function<void()> cb) {
            waited = ms;
            pending = std::move(cb);
        };
    }
};

// Puts go() and push() into the same list, so a test sees where it went but not by which of the
// two.
struct RecordingNavigator : Navigator {
    std::vector<QString> visits;
    void go(const QString& path) override { visits.push_back(path); }
    void push(const QString& path) override { visits.push_back(path); }
    void pop() override {}
    QString location() const override { return visits.empty() ? QString() : visits.back(); }
};

}  // namespace

class AppStartTest : public QObject {
    Q_OBJECT
  private slots:
    void timing_data();
    void timing();
    void failingStoreEndsInFailed();
    void failingLabelFileEndsInFailedWithoutDebugLine();
    void listenerWritesDebugLineLoadsSettingsAndNavigates();
    void startsOnlyOnce();
    void interpolatorCurveOfTitle();
};

// Below 1000 ms of work the wait fills up the rest of that second, as in 1000 - 300 = 700. From
// 1000 ms on it is a fixed 50.
void AppStartTest::timing_data() {
    QTest::addColumn<qint64>("work");
    QTest::addColumn<qint64>("wait");
    QTest::newRow("300 ms of work waits the rest of a second") << qint64(300) << qint64(700);
    QTest::newRow("instant work waits a full second") << qint64(0) << qint64(1000);
    QTest::newRow("999 ms waits 1") << qint64(999) << qint64(1);
    // The boundary belongs to the fixed wait: the remainder would be 0 here, yet 50 is expected.
    QTest::newRow("exactly 1000 ms waits 50") << qint64(1000) << qint64(50);
    QTest::newRow("a slow start waits 50") << qint64(2500) << qint64(50);
}

void AppStartTest::timing() {
    QFETCH(qint64, work);
    QFETCH(qint64, wait);
    FakeTime time;
    // Stands in for opening the store: it moves the clock while startApp() is running, so the bloc
    // measures exactly the row's work time. Returning true reports success.
    AppStartRepository repository([&time, work] {
        time.now += work;  // the store takes the whole time
        return true;
    });
    AppStartBloc bloc(std::move(repository), time.clock(), time.timer());
    std::vector<AppStatus> seen;
    bloc.addListener([&] { seen.push_back(bloc.state()); });
    const std::int64_t started = time.now;

    // Runs through in one call: it takes the start time, does the work, publishes AppLoadDone and
    // asks for the timer. That makes the checks below possible without an event loop.
    bloc.startApp();
    QCOMPARE(bloc.startTime(), started);
    QCOMPARE(seen.size(), std::size_t(1));
    // The state carries the time the work took, without the wait.
    QVERIFY(seen.back() == AppStatus(AppLoadDone{work}));
    QCOMPARE(time.waited, wait);
    QVERIFY(time.pending);

    // Brings the clock to the end of the wait before firing, as a real timer would: for 300 ms of
    // work that is 300 + 700 = 1000 after the start.
    time.now += wait;
    time.pending();
    QCOMPARE(seen.size(), std::size_t(2));
    QVERIFY(std::holds_alternative<AppStartSuccess>(bloc.state()));
}

void AppStartTest::failingStoreEndsInFailed() {
    FakeTime time;
    AppStartBloc bloc(AppStartRepository([] { return false; }), time.clock(), time.timer());
    bloc.startApp();
    QVERIFY(std::holds_alternative<AppStartFailed>(bloc.state()));
    // Without a scheduled callback nothing can turn the failure into a success later.
    QVERIFY(!time.pending);
}

void AppStartTest::failingLabelFileEndsInFailedWithoutDebugLine() {
    std::vector<std::string> lines;
    setDebugEnabled(true);
    // The text is copied into a string because a string_view does not own its characters. The sink
    // also refers to the local vector, so it has to be removed before this function ends.
    setDebugSink([&](std::string_view line) { lines.emplace_back(line); });

    FakeTime time;
    // The store opens successfully, so the failure comes from the label directory, which does not
    // exist.
    AppStartBloc bloc(AppStartRepository([] { return true; }, "/nonexistent/label/files"), time.clock(),
                      time.timer());
    AppConfigBloc configBloc;
    RecordingNavigator navigator;
    AppStartListenerState listener(bloc, configBloc, navigator);
    bloc.addListener([&] { listener.onState(bloc.state()); });
    bloc.startApp();

    // Done before the checks: a failing QVERIFY returns at once and would leave a sink that refers
    // to a destroyed vector.
    setDebugSink({});
    setDebugEnabled(false);
    QVERIFY(std::holds_alternative<AppStartFailed>(bloc.state()));
    QVERIFY(!time.pending);
    QVERIFY(navigator.visits.empty());
    for (const auto& line : lines) QVERIFY2(line.find("::AppLoadDone::") == std::string::npos, line.c_str());
}

void AppStartTest::listenerWritesDebugLineLoadsSettingsAndNavigates() {
    std::vector<std::string> lines;
    setDebugEnabled(true);
    setDebugSink([&](std::string_view line) { lines.emplace_back(line); });

    // A stored record that differs from the defaults (font Inconsolata).
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    {
        // The inner scope matters: destroying this object writes the record to the file before
        // start-up opens it.
        QSettings seed(file, QSettings::IniFormat);
        // Index 4 is Inconsolata, while the default index 1 would give ComicNeue, the same font as
        // the initial state, and prove nothing.
        seed.setValue(AppConfigCao::kKey, QStringLiteral(R"({"fontFamilyIndex":4})"));
    }

    FakeTime time;
    AppStartBloc bloc(AppStartRepository([&time, file] {
                          time.now += 300;
                          // An open store would be kept and the seeded file ignored, so it is
                          // closed first.
                          SpStorage::instance().close();
                          return SpStorage::instance().initSp(file);
                      }),
                      time.clock(), time.timer());
    AppConfigBloc configBloc;
    QCOMPARE(configBloc.state().fontFamily, QStringLiteral("ComicNeue"));
    RecordingNavigator navigator;
    AppStartListenerState listener(bloc, configBloc, navigator);
    // The listener is not attached by itself; this line passes each published state on to it.
    bloc.addListener([&] { listener.onState(bloc.state()); });
    bloc.startApp();
    setDebugSink({});
    setDebugEnabled(false);

    // The 300 is the time the fake clock moved during the work, not the wait of 700 that follows.
    QVERIFY(std::find(lines.begin(), lines.end(), "::AppLoadDone::启动耗时300") != lines.end());
    // AppLoadDone loaded the stored settings.
    QCOMPARE(configBloc.state().fontFamily, QStringLiteral("Inconsolata"));
    QVERIFY(navigator.visits.empty());  // not before the wait is over
    // Ends the wait by hand. The success state then causes exactly one navigation.
    time.pending();
    QCOMPARE(navigator.visits, std::vector<QString>{QStringLiteral("/log_parse_dv")});
    // Releases the settings file before the temporary directory is removed on return; the
    // singleton would otherwise keep pointing at it.
    SpStorage::instance().close();
}

void AppStartTest::startsOnlyOnce() {
    FakeTime time;
    int opened = 0;
    AppStartBloc bloc(AppStartRepository([&] {
                          ++opened;
                          return true;
                      }),
                      time.clock(), time.timer());
    bloc.startApp();
    // The first start is still waiting here, as its timer was not fired. A repeated call must not
    // open the store again even then.
    bloc.startApp();
    QCOMPARE(opened, 1);
}

void AppStartTest::interpolatorCurveOfTitle() {
    // The curve is 1 - (1 - t)^5, so halfway gives 1 - 0.03125 = 0.96875.
    QCOMPARE(interpolatorCurve().valueForProgress(0.5), 0.96875);
    QCOMPARE(VantleUnitText::skewAt(0), 0.0);
    // The full skew is the tangent of 6 degrees, about 0.105. The small tolerance allows for
    // rounding in the calculation.
    QVERIFY(qAbs(VantleUnitText::skewAt(1) - std::tan(M_PI / 30)) < 1e-12);
}

QTEST_MAIN(AppStartTest)
#include "app_start_test.moc"
