// The request form's logic and the parse-request state holder.

#include <QtTest>
#include <stdexcept>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/bloc/user_input_view_state.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app_test_support.h"
#include "utils/time_text.h"

using namespace pellomar;

namespace {

// Records the requests the state holder starts instead of sending them.
class RecordingRepository : public UserLogParseRepository {
  public:
    // The observer is kept as an address so that a test can tell which holder the request was
    // started for.
    struct Call {
        LogParsePlanObserver* observer;
        std::string userId;
        std::string date;
    };
    std::vector<Call> calls;
    bool failToStart = false;

    // The throw comes before the recording, so a request that fails to start leaves no entry in
    // calls.
    void getLogData(LogParsePlanObserver& observer, const std::string& userId,
                    const std::string& date) override {
        if (failToStart) throw std::runtime_error("network unavailable");
        calls.push_back({&observer, userId, date});
    }
};

// Flattens a state to one string, so that a failed comparison prints it and a sequence of states
// fits in a QStringList. An error carries its message along; the other two states are told apart
// by name alone.
std::string stateText(const UserInputState& state) {
    if (std::holds_alternative<LogParseInitState>(state)) return "init";
    if (std::holds_alternative<LogParseSuccessState>(state)) return "success";
    return "error:" + std::get<LogParseErrorState>(state).message;
}

}  // namespace

class UserInputTest : public QObject {
    Q_OBJECT

  private slots:
    // Today's date depends on the time zone, so it is fixed before the first test runs.
    void initTestCase() { test::useTimeZone("Asia/Shanghai"); }

    void validation_data() {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("date");
        // "press USER DATE" or "error MESSAGE"
        QTest::addColumn<QString>("expected");
        // The date inside this message is the third argument validation() passes to
        // parseInputEvent(), not a fixed part of the text.
        const QString badDate = "error 日期格式不正确，正确格式为：20250101";
        const QString empty = "error 用户ID和日期不能为空";
        QTest::newRow("plain date") << "20231234"
                                    << "20240115"
                                    << "press 20231234 20240115";
        QTest::newRow("date with dashes") << "20231234"
                                          << "2024-01-15"
                                          << "press 20231234 20240115";
        QTest::newRow("date and time") << "u1"
                                       << "2024-01-15 08:30:00"
                                       << "press u1 20240115";
        QTest::newRow("T time with fraction") << "u1"
                                              << "2024-01-15T23:59:59.999"
                                              << "press u1 20240115";
        // Hour 24 is accepted as the end of the day and rolls the date over: 15 January at 24:00
        // becomes 20240116.
        QTest::newRow("24:00 is the next day") << "u1"
                                               << "2024-01-15 24:00"
                                               << "press u1 20240116";
        // Two blanks count as a user ID. The expected text has four spaces in a row: one after
        // "press", the two of the ID and one before the date.
        QTest::newRow("user ID not trimmed") << "  "
                                             << "20240115"
                                             << "press    20240115";
        QTest::newRow("empty user ID") << ""
                                       << "20240115" << empty;
        QTest::newRow("empty date") << "20231234"
                                    << "" << empty;
        QTest::newRow("both empty") << ""
                                    << "" << empty;
        QTest::newRow("slashes") << "20231234"
                                 << "2024/01/15" << badDate;
        QTest::newRow("month 13") << "20231234"
                                  << "20241315" << badDate;
        // Eight digits are not enough, the day must exist: February 2024 ends on the 29th.
        QTest::newRow("30 February") << "20231234"
                                     << "20240230" << badDate;
        // The dashes go together: both or none.
        QTest::newRow("mixed separators") << "20231234"
                                          << "2024-0115" << badDate;
        QTest::newRow("trailing space") << "20231234"
                                        << "20240115 " << badDate;
        QTest::newRow("short year") << "20231234"
                                    << "240115" << badDate;
    }

    void validation() {
        QFETCH(QString, userId);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        // The third argument is the example date shown in a refusal; a fixed one keeps the
        // expected messages independent of the day the test runs.
        UserInputEvent event = parseInputEvent(userId.toStdString(), date.toStdString(), "20250101");
        QString got;
        // The event is either a press or an error, so anything that is not a press must hold a
        // message; std::get would throw otherwise.
        if (const auto* press = std::get_if<InputParsePressEvent>(&event)) {
            got = QString::fromStdString("press " + press->userId + " " + press->date);
        } else {
            got = QString::fromStdString("error " + std::get<InputParseErrorEvent>(event).message);
        }
        QCOMPARE(got, expected);
    }

    void formStartsWithTodayAndKeepsTypedDate() {
        LogParsePlanObserver holder;
        RecordingRepository repository;
        UserInputBloc bloc(holder, repository);
        UserInputViewState form(bloc);
        QCOMPARE(QString::fromStdString(form.dateText),
                 QString::fromStdString(formatLocalTime(static_cast<std::int64_t>(nowMillis()), "yyyyMMdd")));

        form.userIdText = "20231234";
        form.dateText = "2024-01-15";
        // The request is started within this call, so it can be checked right after without
        // turning an event loop.
        form.onStartPressed();
        QCOMPARE(repository.calls.size(), std::size_t(1));
        QCOMPARE(repository.calls[0].observer, &holder);
        QCOMPARE(QString::fromStdString(repository.calls[0].userId), QString("20231234"));
        QCOMPARE(QString::fromStdString(repository.calls[0].date), QString("20240115"));
        // The date is normalised for the request only; the field keeps its dashes as typed.
        QCOMPARE(QString::fromStdString(form.dateText), QString("2024-01-15"));
        // The success state carries the holder's address, so this also checks that the state
        // points at the holder given to the bloc.
        QVERIFY(bloc.state() == UserInputState(LogParseSuccessState{&holder}));

        // A refused date names today's date and sends nothing.
        form.dateText = "2024/01/15";
        form.onStartPressed();
        QCOMPARE(repository.calls.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(stateText(bloc.state())),
                 QString::fromStdString("error:日期格式不正确，正确格式为：" + todayText()));
    }

    // A state equal to the current one is not published again.
    void statePublication_data() {
        QTest::addColumn<QStringList>("presses");  // "USER|DATE" typed into the form
        QTest::addColumn<QStringList>("published");
        QTest::addColumn<int>("requests");
        QTest::newRow("same refusal twice")
            << QStringList{"|20240115", "|20240115"} << QStringList{"error:用户ID和日期不能为空"} << 0;
        QTest::newRow("two different refusals")
            << QStringList{"|20240115", "u|2024/01/15"}
            << QStringList{"error:用户ID和日期不能为空", "error:日期格式不正确，正确格式为：TODAY"} << 0;
        // The success state holds the observer but neither user nor date, so the successes for u1
        // and u2 are equal: one publication, two requests.
        QTest::newRow("second success publishes nothing but starts a request")
            << QStringList{"u1|20240115", "u2|20240116"} << QStringList{"success"} << 2;
        // A state is compared with the current one only, so the refusal is published again once a
        // success has come between. "|x" also shows that the empty user ID is reported ahead of
        // the bad date.
        QTest::newRow("refusal, success, same refusal")
            << QStringList{"|x", "u1|20240115", "|x"}
            << QStringList{"error:用户ID和日期不能为空", "success", "error:用户ID和日期不能为空"} << 1;
    }

    void statePublication() {
        QFETCH(QStringList, presses);
        QFETCH(QStringList, published);
        QFETCH(int, requests);
        LogParsePlanObserver holder;
        RecordingRepository repository;
        UserInputBloc bloc(holder, repository);
        // The initial state is in place before the listener is added, so "init" never shows up in
        // the published lists.
        QCOMPARE(QString::fromStdString(stateText(bloc.state())), QString("init"));
        UserInputViewState form(bloc);
        QStringList seen;
        // The listener gets no argument and reads the state back from the bloc, so the new state
        // must be set before listeners are called.
        bloc.addListener([&] { seen << QString::fromStdString(stateText(bloc.state())); });
        for (const QString& press : presses) {
            // Splits at the first bar: "|20240115" gives an empty user ID and the date "20240115".
            form.userIdText = press.section('|', 0, 0).toStdString();
            form.dateText = press.section('|', 1).toStdString();
            form.onStartPressed();
        }
        // The rows can't know the date of the run, so the placeholder is filled in here, in this
        // test's own copy of the list.
        published.replaceInStrings("TODAY", QString::fromStdString(todayText()));
        QCOMPARE(seen, published);
        QCOMPARE(static_cast<int>(repository.calls.size()), requests);
    }

    // An exception thrown while starting the request must not leave add(); its what() text becomes
    // the message of the error state.
    void requestThatCannotStartPublishesItsError() {
        LogParsePlanObserver holder;
        RecordingRepository repository;
        repository.failToStart = true;
        UserInputBloc bloc(holder, repository);
        int published = 0;
        bloc.addListener([&] { ++published; });
        bloc.add(InputParsePressEvent{"20231234", "20240115"});
        QCOMPARE(QString::fromStdString(stateText(bloc.state())), QString("error:network unavailable"));
        // One publication means that no success was announced before the start failed.
        QCOMPARE(published, 1);
    }

    void eventsAndStatesCompareByValue() {
        // Two holders, so that success states can differ in the address they carry and in nothing
        // else.
        LogParsePlanObserver a, b;
        QVERIFY(UserInputEvent(InputParsePressEvent{"u", "20240115"}) ==
                UserInputEvent(InputParsePressEvent{"u", "20240115"}));
        QVERIFY(!(UserInputEvent(InputParsePressEvent{"u", "20240115"}) ==
                  UserInputEvent(InputParsePressEvent{"u", "20240116"})));
        // Events of different kinds differ even though the text "u" is the same in both.
        QVERIFY(
            !(UserInputEvent(InputParseErrorEvent{"u"}) == UserInputEvent(InputParsePressEvent{"u", ""})));
        QVERIFY(UserInputState(LogParseSuccessState{&a}) == UserInputState(LogParseSuccessState{&a}));
        QVERIFY(!(UserInputState(LogParseSuccessState{&a}) == UserInputState(LogParseSuccessState{&b})));
        // An error with an empty message is still an error, not the initial state.
        QVERIFY(!(UserInputState(LogParseErrorState{""}) == UserInputState(LogParseInitState{})));
    }
};

QTEST_GUILESS_MAIN(UserInputTest)
#include "user_input_test.moc"
