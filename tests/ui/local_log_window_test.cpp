// Opening log files in the real window: files named at start wait for the
// first panel, Ctrl+O and the rail's icon ask for files, files dropped on the
// window open, a refused file shows its reason over the window and changes
// nothing, and a file with lines of both platforms asks which one it is.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "logparse/manager/register_log_manager.h"
#include "started_window.h"
#include "ui/components/copy_toast.h"
#include "ui/components/platform_choice_dialog.h"
#include "ui/navigation/desk_navigation_rail.h"
#include "ui/navigation/user_input_view.h"
#include "ui/shell/quorvane.h"

using namespace pellomar;

namespace {

// Upper bound for each wait on reading and decoding. QTRY_VERIFY_WITH_TIMEOUT returns as soon as
// its condition holds, so a fast build doesn't spend this time.
constexpr int kTimeoutMs = 60000;  // the asan build decodes slowly

// PELLOMAR_SAMPLES has to expand to a string literal, since QStringLiteral takes nothing else. The
// two fixed folders are the user and the day that the sample names carry, 20231234 and 20240315.
QString sample(const QString& name) {
    return QStringLiteral(PELLOMAR_SAMPLES) + QStringLiteral("/20231234/20240315/") + name;
}

// This also holds when nothing was opened yet and no store is loading. The waits below therefore
// pair it with a generation above 0, which the tests expect to stay 0 until a file is taken.
bool finished(LogParsePlanObserver& holder) {
    for (auto* s : holder.allStores())
        if (s->tipStatus == TipStatus::loading || s->isParsing) return false;
    return true;
}

// Answers the window's file dialog with the files the test sets.
struct FileChooser {
    int asked = 0;
    QStringList next;
    // The callback captures this, so the chooser has to outlive the window that gets the options;
    // the test declares it first for that reason. It answers inside the call, and an empty `next`
    // plays the part of a cancelled dialog.
    Quorvane::Options options(Quorvane::Options o = {}) {
        o.chooseLogFiles = [this](std::function<void(const QStringList&)> chosen) {
            ++asked;
            chosen(next);
        };
        return o;
    }
};

// The real window with a real request flow whose service nobody answers.
struct Window : test::StartedWindow<> {
    // The service address is on the loopback interface, so a request started during a test stays
    // on this machine.
    explicit Window(Quorvane::Options options = {})
        : test::StartedWindow<>(std::move(options), false,
                                LogFetchOptions{.serviceUrl = QStringLiteral("http://127.0.0.1:9")}) {}
    PlanDicObserver& iosDv() { return holder.planDicObserverIOS; }
    PlanDicObserver& androidDv() { return holder.planDicObserverAndriod; }
};

// Sends the enter event before the drop, as a real drag does. Both events and the mime data live
// on the stack, which works because sendEvent delivers before it returns. A failed QVERIFY leaves
// this helper and marks the test as failed, but the caller goes on.
void drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent dropEvent(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
}

}  // namespace

class LocalLogWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        RegisterLogManager::registerManager().registerAll();
        // A failure in initTestCase keeps Qt Test from running the other tests, so absent samples
        // give this one message instead of a row of timeouts.
        QVERIFY2(QFile::exists(sample("dataios_20231234_20240315_ios.tar.gz")), "build the 'samples' target");
    }

    void filesFromTheCommandLineWaitForTheFirstPanel() {
        Window w({.files = {sample("dataios_20231234_20240315_ios.tar.gz")}});
        QVERIFY(QTest::qWaitForWindowExposed(w.root.get()));
        w.root->start();
        // The splash is up: nothing is read yet.
        QCOMPARE(w.root->waitingFiles().size(), 1);
        QCOMPARE(w.repository.generation(w.holder), std::uint64_t{0});
        // Checked before the call, so a start that handed over no callback fails here. Calling it
        // ends the splash, and the checks after it run with no event loop turn between: the route
        // and the emptied queue are settled on return.
        QVERIFY(w.finishStart);
        w.finishStart();
        QCOMPARE(w.root->router().location(), QStringLiteral("/log_parse_dv"));
        QVERIFY(w.root->waitingFiles().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(finished(w.holder) && w.repository.generation(w.holder) > 0, kTimeoutMs);
        QCOMPARE(w.iosDv().tipStatus, TipStatus::results);
        // The archive holds iOS logs alone, so the other store ends with the no-log message rather
        // than with results.
        QCOMPARE(w.androidDv().tipString, std::string(kNoLogMessage));
        QVERIFY(std::holds_alternative<LogParseSuccessState>(w.userInputBloc.state()));
        // The form shows whose log it is, and which day.
        QCOMPARE(w.form()->userIdField()->text(), QStringLiteral("20231234"));
        QCOMPARE(w.form()->dateField()->text(), QStringLiteral("20240315"));
    }

    void ctrlOAndTheRailIconAskForFiles() {
        FileChooser chooser;
        Window w(chooser.options());
        QVERIFY(w.start());
        auto* icon = w.root->frame()->rail()->openLocalLogsIcon();
        QCOMPARE(icon->accessibleName(), QStringLiteral("打开本地日志"));
        QVERIFY(!icon->toolTip().isEmpty());
        QVERIFY(icon->focusPolicy() & Qt::TabFocus);

        // Cancelled dialog: nothing happens.
        QTest::keyClick(w.root.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(chooser.asked, 1);
        QCOMPARE(w.repository.generation(w.holder), std::uint64_t{0});

        chooser.next = {sample("dataandroid_20231234_20240315_android.txt.gz")};
        icon->setFocus(Qt::TabFocusReason);
        QTest::keyClick(icon, Qt::Key_Space);
        QCOMPARE(chooser.asked, 2);
        QTRY_VERIFY_WITH_TIMEOUT(finished(w.holder) && w.repository.generation(w.holder) > 0, kTimeoutMs);
        QCOMPARE(w.androidDv().tipStatus, TipStatus::results);
        QCOMPARE(w.iosDv().tipString, std::string(kNoLogMessage));
    }

    void droppedFilesOpenTogether() {
        Window w;
        QVERIFY(w.start());
        drop(w.root.get(), {QUrl::fromLocalFile(sample("dataios_20231234_20240315_ios.txt")),
                            QUrl::fromLocalFile(sample("dataandroid_20231234_20240315_android.tar.gz"))});
        // Read before the event loop turns again: the drop has started the reading and its notice
        // is up, while the results come later.
        QVERIFY(w.root->notice()->isVisible());
        QVERIFY(w.root->notice()->text().startsWith(QStringLiteral("正在读取")));
        QTRY_VERIFY_WITH_TIMEOUT(finished(w.holder) && w.repository.generation(w.holder) > 0, kTimeoutMs);
        QCOMPARE(w.iosDv().tipStatus, TipStatus::results);
        QCOMPARE(w.androidDv().tipStatus, TipStatus::results);
        // Files from the disk bring no address of an RTC archive with them.
        QVERIFY(w.iosDv().rtcLogUrl.empty());
        QVERIFY(!w.root->notice()->isVisible());
    }

    void remoteDropsAreNotTaken() {
        Window w;
        QVERIFY(w.start());
        // The event is built by hand because drop() itself demands an accepted enter event, the
        // opposite of what is expected here.
        QMimeData mime;
        mime.setUrls({QUrl(QStringLiteral("https://example.invalid/log.txt"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.root.get(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void refusedFileShowsWhyAndChangesNothing() {
        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("dataios_u1_20240315_ios.txt"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The name follows the pattern of the samples, so the refusal has to come from the
        // content. The file is closed before the window reads it, which flushes the text to disk.
        f.write("just some notes\n");
        f.close();
        Window w;
        QVERIFY(w.start());
        // A marker: a successful open fills this field from the log, so the text surviving shows
        // that the form was left alone.
        w.form()->setUserId(QStringLiteral("typed"));
        w.root->openLocalLogs({broken});
        QTRY_VERIFY_WITH_TIMEOUT(w.root->notice()->text().startsWith(QStringLiteral("无法打开")), kTimeoutMs);
        QVERIFY(w.root->notice()->isVisible());
        QVERIFY(w.root->notice()->text().contains(QStringLiteral("dataios_u1_20240315_ios.txt")));
        QCOMPARE(w.repository.generation(w.holder), std::uint64_t{0});
        QVERIFY(std::holds_alternative<LogParseInitState>(w.userInputBloc.state()));
        QCOMPARE(w.form()->userIdField()->text(), QStringLiteral("typed"));
        QCOMPARE(w.iosDv().tipStatus, TipStatus::prompt);
    }

    void bothPlatformsAskInADialog() {
        QTemporaryDir dir;
        const QString mixed = dir.filePath(QStringLiteral("mixed_android.txt"));
        QFile f(mixed);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two lines of different shape, an array with a clientid and an object keyed s_l1, make
        // the platform ambiguous. The raw string keeps the inner quotes as they are written.
        f.write(R"([{"userid":"u1","clientid":"quality","clits":1710456810000,"data":{"label":"L"}}])"
                "\n"
                R"({"s_l1":"{"appid":"1305801","userid":"u1","clits":1710456810000,"data":{}}"})"
                "\n");
        f.close();
        Window w;
        QVERIFY(w.start());
        w.root->openLocalLogs({mixed});
        PlatformChoiceDialog* dialog = nullptr;
        // The assignment inside the condition is run again on each poll, so the pointer found by
        // the successful poll is still at hand after the macro.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = w.root->findChild<PlatformChoiceDialog*>()) != nullptr,
                                 kTimeoutMs);
        // The name suggests Android: it is the default, and Enter takes it.
        QVERIFY(dialog->androidButton()->isDefault());
        QVERIFY(dialog->accessibleDescription().contains(QStringLiteral("mixed_android.txt")));
        QTest::keyClick(dialog, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(finished(w.holder) && w.repository.generation(w.holder) > 0, kTimeoutMs);
        QCOMPARE(w.androidDv().tipStatus, TipStatus::results);
        QCOMPARE(w.iosDv().tipString, std::string(kNoLogMessage));
    }
};

// The moc include after this line is needed because a class with Q_OBJECT is defined in a source
// file rather than in a header.
QTEST_MAIN(LocalLogWindowTest)
#include "local_log_window_test.moc"
