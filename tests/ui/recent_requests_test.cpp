// The recent requests: kept newest first under their own key of the store
// (twenty of each kind), offered by the user-ID field, repeated by
// Ctrl+Shift+R and cleared from the settings page.

#include "app/settings/recent_requests.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "app/settings/app_config.h"
#include "started_window.h"
#include "ui/navigation/desk_navigation_rail.h"
#include "ui/navigation/user_input_view.h"
#include "ui/settings/setting_page.h"
#include "ui/settings/settings_common.h"
#include "ui/shell/quorvane.h"

using namespace pellomar;

namespace {

// Records the requests instead of sending them.
class RecordingRepository : public UserLogParseRepository {
  public:
    using UserLogParseRepository::UserLogParseRepository;
    // The requests as user ID and date, in call order. The tests read size() for how many were
    // sent and back() for the latest one.
    std::vector<std::pair<std::string, std::string>> requests;
    // The observer is never called, so a request ends here without an answer and no test depends
    // on a network.
    void getLogData(LogParsePlanObserver&, const std::string& userId, const std::string& date) override {
        requests.emplace_back(userId, date);
    }
};

struct Window : test::StartedWindow<RecordingRepository> {
    // Clicks the real button instead of calling a handler, so both the sending and the remembering
    // run as they would for a user.
    void press(const QString& user, const QString& date) {
        form()->setUserId(user);
        form()->setDate(date);
        QTest::mouseClick(form()->startButton(), Qt::LeftButton);
    }
};

// Reads the completer's source model, not its filtered completions, so the result is the whole
// list whatever the field holds. completionCount() is what tells how many entries match.
QStringList offered(QCompleter* completer) {
    QStringList texts;
    for (int row = 0; row < completer->model()->rowCount(); ++row)
        texts << completer->model()->index(row, 0).data().toString();
    return texts;
}

}  // namespace

// The store is a process-wide singleton, so the slots are kept apart by giving each its own file
// in the temporary directory, which is deleted with this object.
class RecentRequestsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Kept as a member so that a test can close the store and open the same file again, as a new
    // start would.
    QString m_file;

  private slots:
    // QTest runs this before each test function and each data row. Rows of one function share a
    // file name, so removing the file is what gives every row an empty store.
    void init() {
        m_file = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(m_file);
        SpStorage::instance().close();
        QVERIFY(SpStorage::instance().initSp(m_file));
    }
    // Runs after a failed test too, so the file is not left open for the next init().
    void cleanup() { SpStorage::instance().close(); }

    void keptNewestFirstWithoutRepeatsUpToTwenty() {
        RecentRequests recent;
        recent.addRequest("u1", "20240101");
        recent.addRequest("u2", "20240102");
        recent.addRequest("u1", "20240101");  // again: moves first, not twice
        recent.addRequest("u1", "20240103");  // another day: its own entry
        // The second "u1", "20240101" moved ahead of u2 and the later date then went in front, so
        // four adds leave three entries. A repeat means that both user ID and date are equal.
        QCOMPARE(recent.requests(),
                 (QList<RecentRequest>{{"u1", "20240103"}, {"u1", "20240101"}, {"u2", "20240102"}}));
        // Adds n0 to n29. With room for twenty, n29 down to n10 stay, and the three earlier
        // entries drop off the end as well.
        for (int i = 0; i < 30; ++i) recent.addRequest(QStringLiteral("n%1").arg(i), "20240201");
        QCOMPARE(recent.requests().size(), RecentRequests::kMaxEntries);
        QCOMPARE(recent.requests().front().userId, QStringLiteral("n29"));
        QCOMPARE(recent.requests().back().userId, QStringLiteral("n10"));
        // File sets have their own limit: of 0 to 24, the newest twenty stay and push out no
        // requests.
        for (int i = 0; i < 25; ++i) recent.addFiles({QStringLiteral("/logs/%1_ios.txt").arg(i)});
        QCOMPARE(recent.fileSets().size(), RecentRequests::kMaxEntries);
        QCOMPARE(recent.fileSets().front(), QStringList{"/logs/24_ios.txt"});
        // Nothing empty is kept.
        recent.addRequest("", "20240101");
        recent.addFiles({});
        QCOMPARE(recent.requests().size(), RecentRequests::kMaxEntries);
        QCOMPARE(recent.fileSets().size(), RecentRequests::kMaxEntries);
    }

    void lastIsTheNewestOfEitherKind() {
        RecentRequests recent;
        QVERIFY(!recent.last());
        recent.addRequest("u1", "20240101");
        QCOMPARE(recent.last(), std::optional<RecentEntry>(RecentRequest{"u1", "20240101"}));
        recent.addFiles({"/a_ios.txt", "/b_android.txt"});
        QCOMPARE(recent.last(), std::optional<RecentEntry>(QStringList{"/a_ios.txt", "/b_android.txt"}));
        // A request after a file set makes last() switch back, so it follows the order of adding
        // across both kinds and does not prefer one.
        recent.addRequest("u2", "20240102");
        QCOMPARE(recent.last(), std::optional<RecentEntry>(RecentRequest{"u2", "20240102"}));
    }

    // Written at once under their own key; read back by the next start;
    // "app-config" keeps its record and its nine keys.
    void storedRoundTripBesideTheAppConfig() {
        AppConfigPo po;
        po.themeColorIndex = 2;
        QVERIFY(SpStorage::instance().cao()->write(po));
        // The raw stored value, compared later to show that the record was left untouched, not
        // just that it still decodes to the same settings.
        const QVariant configBefore = SpStorage::instance().store()->value(AppConfigCao::kKey);
        {
            // The block destroys this object before the store is reopened, so what is read later
            // can only come from the file. No save call is made: each add writes by itself.
            RecentRequests recent;
            recent.load();
            recent.addRequest("u1", "20240101");
            recent.addFiles({"/logs/dataios_u1_20240101_ios.txt"});
        }
        SpStorage::instance().close();
        QVERIFY(SpStorage::instance().initSp(m_file));
        RecentRequests again;
        again.load();
        QCOMPARE(again.requests(), (QList<RecentRequest>{{"u1", "20240101"}}));
        QCOMPARE(again.fileSets(), (QList<QStringList>{{"/logs/dataios_u1_20240101_ios.txt"}}));
        // The file set was added after the request, and that order must survive the reload too.
        QCOMPARE(again.last(), std::optional<RecentEntry>(QStringList{"/logs/dataios_u1_20240101_ios.txt"}));
        QSettings* store = SpStorage::instance().store();
        QCOMPARE(store->value(AppConfigCao::kKey), configBefore);
        QCOMPARE(SpStorage::instance().cao()->read(), std::optional<AppConfigPo>(po));
        QCOMPARE(QJsonDocument::fromJson(store->value(AppConfigCao::kKey).toByteArray()).object().size(), 9);

        again.clear();
        SpStorage::instance().close();
        QVERIFY(SpStorage::instance().initSp(m_file));
        RecentRequests cleared;
        cleared.load();
        QVERIFY(cleared.isEmpty());
        QCOMPARE(SpStorage::instance().cao()->read(), std::optional<AppConfigPo>(po));
    }

    void brokenRecordReadsEmpty_data() {
        QTest::addColumn<QByteArray>("text");
        // Fails in the JSON parser itself.
        QTest::newRow("not json") << QByteArray("{{{");
        // Valid JSON, but the root is an array where an object is expected.
        QTest::newRow("an array") << QByteArray("[1,2]");
        // The root is an object, but neither member is a list.
        QTest::newRow("wrong kinds") << QByteArray(R"({"requests":"u1","files":{"a":1}})");
        // The shape is right but the entries hold nothing: an empty user ID, a set with one empty
        // path and an empty set. Loading drops them all.
        QTest::newRow("empty ids and files")
            << QByteArray(R"({"requests":[{"userId":""}],"files":[[""],[]]})");
    }

    void brokenRecordReadsEmpty() {
        QFETCH(QByteArray, text);
        RecentRequests recent;
        // Gives load() something to replace: the entry would still be there if it merged the
        // stored record into the current lists.
        recent.addRequest("stale", "20240101");
        // Must come after addRequest(), which writes the same key at once and would overwrite the
        // broken text.
        SpStorage::instance().store()->setValue(RecentRequests::kKey, QString::fromUtf8(text));
        recent.load();
        QVERIFY(recent.isEmpty());
        QVERIFY(!recent.last());
    }

    void theFormOffersThemAndCtrlShiftRRepeats() {
        Window w;
        QVERIFY(w.start());
        QCompleter* completer = w.form()->completer();
        QVERIFY(completer);
        QVERIFY(offered(completer).isEmpty());

        w.press("20231234", "20240315");
        w.press("20239081", "20240316");
        QCOMPARE(w.repository.requests.size(), std::size_t{2});
        // An entry reads as user ID, two spaces, date. The list follows each press without a
        // restart.
        QCOMPARE(offered(completer), (QStringList{"20239081  20240316", "20231234  20240315"}));

        // Typing filters by user ID; taking an entry fills the date too.
        w.form()->dateField()->clear();
        w.form()->userIdField()->setFocus();
        w.form()->userIdField()->clear();
        // Typed as keys because a line edit opens its completer on user edits, not on setText().
        // The prefix fits 20231234 but not 20239081, which differs at the fifth digit.
        QTest::keyClicks(w.form()->userIdField(), "202312");
        QTRY_VERIFY(completer->popup()->isVisible());
        QCOMPARE(completer->completionCount(), 1);
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(w.form()->userIdField()->text(), QStringLiteral("20231234"));
        QCOMPARE(w.form()->dateField()->text(), QStringLiteral("20240315"));

        // Down in the empty field lists every entry.
        w.form()->userIdField()->clear();
        QTest::keyClick(w.form()->userIdField(), Qt::Key_Down);
        QTRY_VERIFY(completer->popup()->isVisible());
        QCOMPARE(completer->completionCount(), 2);
        // Closes the popup, which would otherwise receive the keys meant for the window.
        QTest::keyClick(completer->popup(), Qt::Key_Escape);

        // The newest request again, whatever the form holds now.
        w.form()->setUserId("someone");
        QTest::keyClick(w.root.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        // Two presses and this repeat make three, so taking an entry from the list sent nothing.
        // It did not reorder the list either, as 20239081 is still the newest.
        QCOMPARE(w.repository.requests.size(), std::size_t{3});
        QCOMPARE(w.repository.requests.back(),
                 std::make_pair(std::string("20239081"), std::string("20240316")));
        QCOMPARE(w.form()->userIdField()->text(), QStringLiteral("20239081"));
    }

    void theSettingsEntryClearsThem() {
        Window w;
        QVERIFY(w.start());
        w.press("20231234", "20240315");
        w.root->router().push(QStringLiteral("/settings"));
        SettingPage* page = nullptr;
        // The assignment sits inside the macro because QTRY_VERIFY evaluates its expression again
        // until it holds, so the search repeats until the page exists and leaves the pointer set.
        QTRY_VERIFY((page = w.root->findChild<SettingPage*>()) != nullptr);
        SettingEntry* entry = page->clearRecentEntry();
        QVERIFY(entry);
        QCOMPARE(entry->titleLabel()->text(), QStringLiteral("清除最近记录"));
        // Right after the language entry.
        QVERIFY(entry->y() > page->languageEntry()->y());
        QCOMPARE(entry->subtitleLabel()->text(), QStringLiteral("1 个请求，0 组文件"));
        // The entry is worked from the keyboard: it takes the focus as if by Tab, then Space
        // triggers it.
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Space);
        QVERIFY(w.root->recentRequests().isEmpty());
        QCOMPARE(entry->subtitleLabel()->text(), QStringLiteral("没有记录"));
        // The form's list empties along with the record, without a restart.
        QVERIFY(offered(w.form()->completer()).isEmpty());
        QTest::keyClick(w.root.get(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        // With nothing remembered the shortcut sends nothing, so only the request from press() is
        // counted.
        QCOMPARE(w.repository.requests.size(), std::size_t{1});
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(RecentRequestsTest)
#include "recent_requests_test.moc"
