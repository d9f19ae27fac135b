// The service addresses page on real widgets: the settings entry that leads
// to it, storing, refusing and restoring addresses, the overrides shown
// read-only, the connection test against the sample service, the keyboard
// and the accessible tree, and that a change reaches the next request and
// the session cards. Writes page-service-address-{light,dark,en-light}.png.

#include "ui/settings/service_address_page.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "app/settings/app_settings.h"
#include "sample_log_service.h"
#include "started_window.h"
#include "ui/panels/desk_plan_info_panel.h"
#include "ui/settings/setting_page.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/theme.h"
#include "ui/views/plan_list_view.h"

using namespace pellomar;

// Data columns of this type go through Qt's meta-type system, in QTest::addColumn as well as
// QFETCH, and this registers ServiceAddress there. The macro has to stand outside any namespace,
// which is why the name is qualified in spite of the using directive.
Q_DECLARE_METATYPE(pellomar::ServiceAddress)

namespace {

// An upper bound for the QTRY_ macros only. They go on as soon as their condition holds, so a long
// limit costs nothing when a test passes.
constexpr int kWaitMs = 20000;  // generous: sanitizer builds are slow

// Writes navigation calls down as text instead of carrying them out, so a test can compare the log
// as a whole, order and repeats included. One instance serves the whole test class, so init()
// empties the log.
class RecordingNavigator : public Navigator {
  public:
    void go(const QString& path) override { log << "go " + path; }
    void push(const QString& path) override { log << "push " + path; }
    void pop() override { log << "pop"; }
    // Fixed: neither go(), push() nor pop() changes it.
    QString location() const override { return "/settings/service_address"; }
    QStringList log;
};

// The key tests need this before they type. QApplication::focusWidget() is null while no window of
// the application is active, and focus changes made before that take effect only later. Returns
// false when the window does not become active in time, so callers wrap it in QVERIFY.
bool activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// Replaces the field's text as a user would: select all, type, then Return
// or Tab.
void typeInto(QLineEdit* field, const QString& text, Qt::Key finish = Qt::Key_Return) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    // Deletes the selection with a key of its own. With an empty `text`, keyClicks() sends
    // nothing, and the old value would otherwise stay; the "emptied" row of refusesABadValue
    // relies on this.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    // Return leaves the focus in the field, Tab moves it to the next widget, so the two exercise
    // submitting and leaving.
    QTest::keyClick(field, finish);
}

// Every node of the accessible tree under `iface`, depth first.
void collect(QAccessibleInterface* iface, QList<QAccessibleInterface*>& out) {
    // A child may have no interface, and so may the root; such a branch is passed over.
    if (!iface) return;
    out << iface;
    for (int i = 0; i < iface->childCount(); ++i) collect(iface->child(i), out);
}

// How many nodes of the tree under `window` are named `name`.
int countNamed(QWidget* window, const QString& name) {
    // Roles are ignored here on purpose: a label that repeats a field's name would be counted too,
    // which is what keyboardAndAccessibleTree checks for.
    QList<QAccessibleInterface*> nodes;
    collect(QAccessible::queryAccessibleInterface(window), nodes);
    return int(std::count_if(nodes.begin(), nodes.end(),
                             [&](QAccessibleInterface* n) { return n->text(QAccessible::Name) == name; }));
}

// The first match in depth-first order, or null when there is none, so callers check before using
// it. The interface belongs to Qt's accessibility cache and must not be deleted.
QAccessibleInterface* findNode(QWidget* window, QAccessible::Role role, const QString& name) {
    QList<QAccessibleInterface*> nodes;
    collect(QAccessible::queryAccessibleInterface(window), nodes);
    for (QAccessibleInterface* n : nodes)
        if (n->role() == role && n->text(QAccessible::Name) == name) return n;
    return nullptr;
}

// What Tab passes through from the current focus, once round the window.
QList<QWidget*> tabStops() {
    QList<QWidget*> stops;
    // The limit of 100 only keeps a faulty focus chain from looping for ever. Normally the walk
    // ends at the first widget seen before, or when nothing has the focus.
    for (int i = 0; i < 100; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f || stops.contains(f)) break;
        stops << f;
        // Sent to the widget that has the focus now, so each step starts where the last one ended.
        // The starting widget itself is the first entry of the result.
        QTest::keyClick(f, Qt::Key_Tab);
    }
    return stops;
}

// The rail's delayed navigations, run when the test says.
struct ManualScheduler {
    // Functions wait here in the order they were scheduled, until runAll().
    std::vector<std::function<void()>> queued;
    DeskNavigationRailState::Scheduler get() {
        // The delay is dropped. The returned function captures `this`, so the scheduler must stay
        // in place as long as anything may still call it; inTheWindow declares it before the
        // window, which is therefore destroyed first.
        return [this](std::chrono::microseconds, std::function<void()> f) { queued.push_back(std::move(f)); };
    }
    void runAll() {
        // The queue is moved aside before anything runs, because a function may schedule another
        // one, and growing the vector during the loop would invalidate it. What is added meanwhile
        // waits for the next runAll().
        auto q = std::move(queued);
        // A moved-from vector is valid but its contents are unspecified, so it is emptied
        // explicitly.
        queued.clear();
        for (auto& f : q) f();
    }
};

// A record with just an event id and a time, enough for a session to appear as a card in
// inTheWindow.
LogItemPtr record() {
    return makeLogItem({.eventId = "e", .clits = 1710468000000});
}

}  // namespace

// Each test runs between init() and cleanup(), which build and drop the configuration bloc and the
// address store. Pages are locals of the tests, so they are gone before cleanup() destroys the
// objects they were built from, also when a failed check returns early. Tests that need stored
// values or overrides set them before makePage(), then act through real key and mouse events and
// check the widgets, the settings file and the accessible interfaces.
class ServiceAddressPageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Made anew in init(). ThemeController is attached to it, so it may be destroyed only after
    // detach().
    std::unique_ptr<AppConfigBloc> m_bloc;
    // The store under the page, on the file addressFile() names for the current case.
    std::unique_ptr<AppSettings> m_settings;
    RecordingNavigator m_nav;

    // Each test and data row has files of its own.
    int m_case = 0;
    // For the third case this gives case-3-addresses.ini, next to case-3.ini, which SpStorage
    // uses. The number matters because m_dir lives as long as the test object and is shared by all
    // cases.
    QString addressFile() const {
        return m_dir.filePath(QStringLiteral("case-%1-addresses.ini").arg(m_case));
    }
    // Looks at the settings file without going through m_settings, which would answer with the
    // default when nothing is stored. Here a missing key gives an invalid QVariant, so tests can
    // tell "nothing stored" from "the default was stored".
    QVariant onDisk(ServiceAddress which) const {
        return QSettings(addressFile(), QSettings::IniFormat).value(AppSettings::keyOf(which));
    }
    // The page is sized but not shown. A test that needs focus, keys or isVisible() calls
    // activate() on it first.
    std::unique_ptr<ServiceAddressPage> makePage() {
        auto page = std::make_unique<ServiceAddressPage>(*m_bloc, *m_settings, m_nav);
        page->resize(760, 690);
        return page;
    }

  private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what an earlier one stored.
    void init() {
        // Environment variables win over stored values. One set in the shell that starts the test
        // would make its field read-only and fail the tests that edit it.
        for (ServiceAddress which : kServiceAddresses) qunsetenv(AppSettings::environmentOf(which));
        ++m_case;
        // SpStorage is a single instance for the process, so the previous file is closed before
        // the one for this case is opened. m_case has to be raised before either file name is
        // formed.
        SpStorage::instance().close();
        QVERIFY(SpStorage::instance().initSp(m_dir.filePath(QStringLiteral("case-%1.ini").arg(m_case))));
        m_settings = std::make_unique<AppSettings>(addressFile());
        m_bloc = std::make_unique<AppConfigBloc>();
        // Runs after SpStorage has its new file, so the bloc starts on the storage of this case.
        m_bloc->initApp();
        m_nav.log.clear();
        loadApplicationFonts();
        // Without a fade, colours can be compared right after a theme change instead of in the
        // middle of a transition.
        ThemeController::instance().setCrossFadeDurationMs(0);
        // Keeps the result independent of whether the desktop running the test is set to dark.
        ThemeController::instance().setSystemDarkProbe([] { return false; });
        ThemeController::instance().attach(*m_bloc);
    }
    // Qt Test runs this even when a check has failed and left the test function early, so
    // restoring global state belongs here and not at the end of the tests.
    void cleanup() {
        // Comes before the bloc is destroyed, so that the controller, which outlives it, is no
        // longer tied to it.
        ThemeController::instance().detach();
        m_bloc.reset();
        m_settings.reset();
        SpStorage::instance().close();
        // qputenv() changes the whole process, so an override set by one test would otherwise
        // reach the next.
        for (ServiceAddress which : kServiceAddresses) qunsetenv(AppSettings::environmentOf(which));
    }

    // "服务地址" comes right after "多语言" and pushes the page.
    void settingsEntry() {
        SettingPage page(*m_bloc, m_nav);
        page.resize(600, 500);
        QVERIFY(activate(&page));
        SettingEntry* entry = page.serviceAddressEntry();
        QCOMPARE(entry->titleLabel()->text(), QString("服务地址"));
        QCOMPARE(entry->subtitleLabel()->text(), QString("日志列表服务和三个外部站点"));
        // The accessible name is the title alone; the subtitle is not part of it.
        QCOMPARE(QAccessible::queryAccessibleInterface(entry)->text(QAccessible::Name), QString("服务地址"));
        // Below the language entry, with no other entry between them.
        QVERIFY(entry->y() > page.languageEntry()->y());
        // Goes by position on screen: no other entry may have a y strictly between those of the
        // language entry and this one.
        for (SettingEntry* other : page.findChildren<SettingEntry*>())
            if (other != entry && other != page.languageEntry())
                QVERIFY(!(other->y() > page.languageEntry()->y() && other->y() < entry->y()));
        // The entry is used once by mouse and once by keyboard. The navigator only records, so the
        // settings page stays in place for the second press and the log must hold the same push
        // twice.
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        entry->setFocus(Qt::TabFocusReason);
        QTest::keyClick(entry, Qt::Key_Return);
        QCOMPARE(m_nav.log,
                 QStringList({"push /settings/service_address", "push /settings/service_address"}));
        // The entry already on screen has to change its text; no new page is made.
        m_bloc->switchLanguage(Language::en_US);
        QCOMPARE(entry->titleLabel()->text(), QString("Service addresses"));
    }

    // Names, values in force and their sources, in both languages.
    void showsTheAddressesInForce() {
        // One address is stored and three are left alone, so both kinds of source show up on the
        // same page.
        m_settings->setAddress(ServiceAddress::monitorSite, "https://monitor.example.com/console");
        auto page = makePage();
        // In the order of kServiceAddresses, since the loop pairs the two by index. A change of
        // order there has to be repeated here.
        const QStringList names{"日志列表服务", "课堂监控站点", "日志检索站点", "学习报告站点"};
        for (std::size_t i = 0; i < kServiceAddresses.size(); ++i) {
            const ServiceAddress which = kServiceAddresses[i];
            const bool stored = which == ServiceAddress::monitorSite;
            QCOMPARE(page->nameLabel(which)->text(), names[int(i)]);
            QCOMPARE(page->field(which)->text(), stored ? QString("https://monitor.example.com/console")
                                                        : QString(AppSettings::defaultOf(which)));
            QCOMPARE(page->sourceLabel(which)->text(), QString(stored ? "已保存的设置" : "默认值"));
            QVERIFY(!page->field(which)->isReadOnly());
            // Enabled even for an address that is at its default. Only an override switches the
            // button off, as overridesAreReadOnly checks.
            QVERIFY(page->restoreButton(which)->isEnabled());
            QCOMPARE(page->restoreButton(which)->text(), QString("恢复默认"));
            // isHidden() and not isVisible(): this page is never shown, so isVisible() would be
            // false for every label and prove nothing.
            QVERIFY(page->problemLabel(which)->isHidden());
        }
        QCOMPARE(page->titleBar()->titleLabel()->text(), QString("服务地址"));
        QCOMPARE(page->testButton()->text(), QString("测试连接"));

        // The same page must follow the switch. One stored and one default address are enough to
        // cover both source texts.
        m_bloc->switchLanguage(Language::en_US);
        QCOMPARE(page->titleBar()->titleLabel()->text(), QString("Service addresses"));
        QCOMPARE(page->nameLabel(ServiceAddress::logService)->text(), QString("Log-list service"));
        QCOMPARE(page->sourceLabel(ServiceAddress::monitorSite)->text(), QString("Stored setting"));
        QCOMPARE(page->sourceLabel(ServiceAddress::reportSite)->text(), QString("Default"));
        QCOMPARE(page->restoreButton(ServiceAddress::reportSite)->text(), QString("Restore default"));
        QCOMPARE(page->testButton()->text(), QString("Test connection"));
    }

    // Return, or leaving the field, stores a good value: the file changes at
    // once and the page says "stored".
    void storesAGoodValue_data() {
        QTest::addColumn<ServiceAddress>("which");
        // Held as an int and cast back to Qt::Key where it is used.
        QTest::addColumn<int>("finish");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("log service, Return")
            << ServiceAddress::logService << int(Qt::Key_Return) << " http://10.0.0.5:8080/ "
            << "http://10.0.0.5:8080";
        // Qt reports the keypad's Enter as a key different from Return, so it gets a row of its
        // own. The bracketed IPv6 host must come through unchanged.
        QTest::newRow("log service, keypad Enter")
            << ServiceAddress::logService << int(Qt::Key_Enter) << "https://[::1]:8443"
            << "https://[::1]:8443";
        // A site may have a path, so "/console/" loses only its final slash and "/console" is
        // kept.
        QTest::newRow("monitor site, Tab away")
            << ServiceAddress::monitorSite << int(Qt::Key_Tab) << "https://monitor.example.com/console/"
            << "https://monitor.example.com/console";
        QTest::newRow("report site, Return")
            << ServiceAddress::reportSite << int(Qt::Key_Return) << "http://report.example.com:81"
            << "http://report.example.com:81";
    }
    void storesAGoodValue() {
        QFETCH(ServiceAddress, which);
        QFETCH(int, finish);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto page = makePage();
        QVERIFY(activate(page.get()));
        int heard = 0;
        Observable::Subscription listener = m_settings->subscribe([&] { ++heard; });
        QLineEdit* field = page->field(which);
        typeInto(field, typed, static_cast<Qt::Key>(finish));
        // Exactly one notification for one edit, although QLineEdit emits both returnPressed and
        // editingFinished on Return.
        QCOMPARE(heard, 1);
        QCOMPARE(onDisk(which).toString(), stored);
        QCOMPARE(m_settings->address(which), stored);
        // The field shows the stored form, not the text as typed, so the extra spaces and slash
        // vanish from view as well.
        QCOMPARE(field->text(), stored);
        QCOMPARE(page->sourceLabel(which)->text(), QString("已保存的设置"));
        QVERIFY(page->problemLabel(which)->isHidden());
        // The others are untouched.
        for (ServiceAddress other : kServiceAddresses)
            if (other != which) QVERIFY(!onDisk(other).isValid());
        // Submitting the same value again stores nothing new.
        field->setFocus();
        // In the Tab row the focus had moved on, hence the setFocus() before this. The count
        // staying at 1 shows that an equal value causes no second notification.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(heard, 1);
    }

    // Typing the default into a field that shows it keeps it a default.
    void typingTheDefaultStoresNothing() {
        auto page = makePage();
        QVERIFY(activate(page.get()));
        typeInto(page->field(ServiceAddress::logService), AppSettings::kDefaultLogService);
        // An invalid value means that the key is absent. Had the default been written out, the
        // text in the field would look the same but the source would read as a stored setting.
        QVERIFY(!onDisk(ServiceAddress::logService).isValid());
        QCOMPARE(page->sourceLabel(ServiceAddress::logService)->text(), QString("默认值"));
    }

    // A bad value shows why under its field, in the failure colour, and
    // leaves the stored value alone; the reason follows the language.
    void refusesABadValue_data() {
        QTest::addColumn<ServiceAddress>("which");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("english");
        QTest::newRow("ftp") << ServiceAddress::logService << "ftp://logs.example.com"
                             << "只支持 http 和 https"
                             << "Only http and https are supported";
        QTest::newRow("missing scheme") << ServiceAddress::logService << "logs.example.com:8080"
                                        << "须以 http:// 或 https:// 开头"
                                        << "Must start with http:// or https://";
        // The log-list service takes scheme, host and port only; the row after this one uses a
        // site, where the path "/app" is accepted and just the query is refused.
        QTest::newRow("path on the log service")
            << ServiceAddress::logService << "http://logs.example.com/api"
            << "日志列表服务的地址不能带路径"
            << "The log-list service address must not have a path";
        QTest::newRow("query on a site") << ServiceAddress::logSearchSite << "https://s.example.com/app?x=1"
                                         << "不能包含查询参数（?）"
                                         << "Must not contain a query (?)";
        // 70000 is above 65535, the highest port number.
        QTest::newRow("port out of range") << ServiceAddress::reportSite << "https://r.example.com:70000"
                                           << "端口须为 1 到 65535 之间的数字"
                                           << "The port must be a number from 1 to 65535";
        QTest::newRow("emptied") << ServiceAddress::monitorSite << ""
                                 << "地址不能为空"
                                 << "The address is empty";
    }
    void refusesABadValue() {
        QFETCH(ServiceAddress, which);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QFETCH(QString, english);
        // Stored before the listener is added, so `heard` counts only what the refused edit
        // causes, which must be nothing.
        m_settings->setAddress(which, "http://kept.example.com");
        auto page = makePage();
        QVERIFY(activate(page.get()));
        int heard = 0;
        Observable::Subscription listener = m_settings->subscribe([&] { ++heard; });
        QLineEdit* field = page->field(which);
        typeInto(field, typed);
        QCOMPARE(heard, 0);
        QCOMPARE(onDisk(which).toString(), QString("http://kept.example.com"));
        QLabel* problem = page->problemLabel(which);
        // isVisible() means something here because activate() has shown the window.
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), reason);
        QCOMPARE(problem->palette().color(QPalette::WindowText),
                 ThemeController::instance().theme().heartTimelineFailure);
        // The typed text stays to be corrected; the source is still the store.
        QCOMPARE(field->text(), typed);
        QCOMPARE(page->sourceLabel(which)->text(), QString("已保存的设置"));
        // Assistive technology gets both facts from the field itself: first the reason, then, on a
        // new line, where the value in force comes from.
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description),
                 reason + "\n已保存的设置");
        // The reason has to be translated while it is showing, and the switch must not replace the
        // refused text with the stored address.
        m_bloc->switchLanguage(Language::en_US);
        QCOMPARE(problem->text(), english);
        QCOMPARE(field->text(), typed);
        // Leaving the field again checks again: still refused, still kept.
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(onDisk(which).toString(), QString("http://kept.example.com"));
        // A good value clears the reason.
        typeInto(field, "https://fixed.example.com");
        // The same field goes from refused to accepted, so the reason must not outlast the edit
        // that caused it.
        QVERIFY(problem->isHidden());
        QCOMPARE(onDisk(which).toString(), QString("https://fixed.example.com"));
    }

    // "恢复默认" forgets the stored value; after a refused edit it also
    // brings back the value in force.
    void restoresTheDefault() {
        m_settings->setAddress(ServiceAddress::logSearchSite, "https://search.example.com");
        auto page = makePage();
        QVERIFY(activate(page.get()));
        QCOMPARE(page->sourceLabel(ServiceAddress::logSearchSite)->text(), QString("已保存的设置"));
        // First case: a value is stored, and the button removes the key instead of writing the
        // default into it.
        QTest::mouseClick(page->restoreButton(ServiceAddress::logSearchSite), Qt::LeftButton);
        QVERIFY(!onDisk(ServiceAddress::logSearchSite).isValid());
        QCOMPARE(page->field(ServiceAddress::logSearchSite)->text(),
                 QString(AppSettings::kDefaultLogSearchSite));
        QCOMPARE(page->sourceLabel(ServiceAddress::logSearchSite)->text(), QString("默认值"));

        // Second case: nothing is stored for this address, so there is no key to remove. The
        // button still has to discard the refused text and its reason.
        QLineEdit* field = page->field(ServiceAddress::logService);
        typeInto(field, "ftp://x");
        QVERIFY(page->problemLabel(ServiceAddress::logService)->isVisible());
        // Space on the focused button, as the keyboard presses it.
        page->restoreButton(ServiceAddress::logService)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->restoreButton(ServiceAddress::logService), Qt::Key_Space);
        // Moving the focus to the button also left the field with its bad text, so it is the
        // press, not the change of focus, that clears the reason.
        QVERIFY(page->problemLabel(ServiceAddress::logService)->isHidden());
        QCOMPARE(field->text(), QString(AppSettings::kDefaultLogService));
        QVERIFY(!onDisk(ServiceAddress::logService).isValid());
    }

    // A value from the environment is shown read-only with a note naming the
    // variable; the command line's likewise for the log-list service.
    void overridesAreReadOnly_data() {
        // Two kinds of override share one test body; `commandLine` chooses which of them is set.
        // The option exists for the log-list service only, so the sites have no such row.
        QTest::addColumn<ServiceAddress>("which");
        QTest::addColumn<bool>("commandLine");
        QTest::addColumn<QString>("note");
        QTest::newRow("log service from the environment")
            << ServiceAddress::logService << false << "由环境变量 PELLOMAR_LOG_SERVICE 设置";
        QTest::newRow("log search site from the environment")
            << ServiceAddress::logSearchSite << false << "由环境变量 PELLOMAR_LOG_SEARCH_SITE 设置";
        QTest::newRow("log service from --service")
            << ServiceAddress::logService << true << "由命令行选项 --service 设置";
    }
    void overridesAreReadOnly() {
        QFETCH(ServiceAddress, which);
        QFETCH(bool, commandLine);
        QFETCH(QString, note);
        const QString value = "http://override.example.com:8080";
        // A stored value lies beneath the override, which shows the precedence: the field must
        // display the override, while the stored value stays in the file untouched.
        m_settings->setAddress(which, "http://stored.example.com");
        if (commandLine)
            m_settings->setCommandLineLogService(value);
        else
            qputenv(AppSettings::environmentOf(which), value.toUtf8());
        // Made after the override is set, so the page starts out with it. The settings object is
        // older, from init(), and still has to report the override.
        auto page = makePage();
        QVERIFY(activate(page.get()));
        QLineEdit* field = page->field(which);
        QCOMPARE(field->text(), value);
        QVERIFY(field->isReadOnly());
        QCOMPARE(page->sourceLabel(which)->text(), note);
        // Forgetting the stored value would not change the address in force, so the button is off.
        QVERIFY(!page->restoreButton(which)->isEnabled());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
        QCOMPARE(iface->text(QAccessible::Description), note);
        // The read-only state must reach assistive technology too, not just the line edit's own
        // flag.
        QVERIFY(iface->state().readOnly);
        // Typing does nothing, and nothing is stored.
        field->setFocus();
        QTest::keyClicks(field, "x");
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), value);
        // The stored value survives an override and can apply again once the override is gone.
        QCOMPARE(onDisk(which).toString(), QString("http://stored.example.com"));
        // The other addresses stay editable.
        for (ServiceAddress other : kServiceAddresses)
            if (other != which) QVERIFY(!page->field(other)->isReadOnly());
        m_bloc->switchLanguage(Language::en_US);
        QCOMPARE(page->sourceLabel(which)->text(),
                 commandLine
                     ? QString("Set by the command-line option --service")
                     : QString("Set by the environment variable ") + AppSettings::environmentOf(which));
    }

    // "测试连接" tries the field's value against the sample service and says
    // what came back; the button is busy meanwhile.
    void connectionTest_data() {
        QTest::addColumn<QString>("target");  // "service", "closed"
        QTest::addColumn<QString>("user");
        // The probe's time limit. It is short only in the row that is meant to run into it.
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QString>("verdict");
        // The user id decides how the sample service replies: the probe's usual id gets a good
        // answer, the "fault…" ids get a failure of the kind their row names.
        QTest::newRow("sample service") << "service" << ServiceProbe::kProbeUserId << 5000 << "可以连接";
        QTest::newRow("closed port") << "closed" << ServiceProbe::kProbeUserId << 5000
                                     << "无法连接：连接被拒绝";
        QTest::newRow("HTTP error") << "service"
                                    << "fault500" << 5000 << "HTTP 500";
        QTest::newRow("not JSON") << "service"
                                  << "faultNotJson" << 5000 << "回复不是 JSON";
        // The limit appears in the message in seconds, so 150 ms reads as 0.15.
        QTest::newRow("too slow") << "service"
                                  << "faultSlow" << 150 << "超时：0.15 秒内没有回复";
    }
    void connectionTest() {
        QFETCH(QString, target);
        QFETCH(QString, user);
        QFETCH(int, limitMs);
        QFETCH(QString, verdict);
        // A slow reply takes 30 s, longer than both the 150 ms limit and the 20 s kWaitMs. The
        // verdict in that row can therefore only come from the timeout.
        SampleLogService service({.slowReplyMs = 30000});
        QVERIFY(service.listen(0));
        QString address = service.baseUrl();
        if (target == "closed") {
            // Listening on port 0 makes the system pick a free port. The server is destroyed at
            // the end of this block, after its port was read, so the address then points to a port
            // where nothing listens.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        }
        auto page = makePage();
        QVERIFY(activate(page.get()));
        // Set before the button is pressed, since these decide what the probe asks for and how
        // long it waits.
        page->probe().setUserId(user);
        page->probe().setTimeoutMs(limitMs);
        QLineEdit* field = page->field(ServiceAddress::logService);
        field->setFocus();
        field->setText(address);
        // Tab from the field passes "恢复默认" and reaches the button.
        QTest::keyClick(field, Qt::Key_Tab);
        // Sent to whichever widget has the focus, which after the first Tab is the restore button.
        // The comparison below fails if another widget gets in between.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QPushButton* test = page->testButton();
        QCOMPARE(QApplication::focusWidget(), test);
        QTest::keyClick(test, Qt::Key_Return);
        QCOMPARE(test->text(), QString("测试中…"));
        QCOMPARE(page->verdictLabel()->text(), QString("正在连接…"));
        // Only the visible text changes while the test runs. The accessible name stays, so
        // assistive technology can still find the button by it.
        QCOMPARE(QAccessible::queryAccessibleInterface(test)->text(QAccessible::Name), QString("测试连接"));
        QTRY_COMPARE_WITH_TIMEOUT(page->verdictLabel()->text(), verdict, kWaitMs);
        QCOMPARE(test->text(), QString("测试连接"));
        QVERIFY(!page->probe().isRunning());
        // Success uses the ordinary text colour. The failures share the colour of the reasons
        // under the fields.
        QCOMPARE(page->verdictLabel()->palette().color(QPalette::WindowText),
                 verdict == "可以连接" ? ThemeController::instance().theme().listTextColor
                                       : ThemeController::instance().theme().heartTimelineFailure);
        // One press makes one request, with no retry, even when the reply is an error or comes too
        // late.
        if (target == "service") QCOMPARE(service.seenRequests().size(), 1);
        // The verdict follows the language.
        m_bloc->switchLanguage(Language::en_US);
        if (verdict == "可以连接") QCOMPARE(page->verdictLabel()->text(), QString("Reachable"));
    }

    // A value the check refuses is not tried: the reason shows instead.
    void connectionTestOfABadValue() {
        SampleLogService service({});
        QVERIFY(service.listen(0));
        auto page = makePage();
        QVERIFY(activate(page.get()));
        // The base address alone would be reachable, so the added path is the only reason for the
        // refusal.
        page->field(ServiceAddress::logService)->setText(service.baseUrl() + "/api");
        QTest::mouseClick(page->testButton(), Qt::LeftButton);
        // The reason appears twice: as the verdict beside the button and under the field.
        QCOMPARE(page->verdictLabel()->text(), QString("日志列表服务的地址不能带路径"));
        QVERIFY(page->problemLabel(ServiceAddress::logService)->isVisible());
        QVERIFY(!page->probe().isRunning());
        // Gives a request sent by mistake a chance to arrive before the service is found to have
        // seen none.
        QCoreApplication::processEvents();
        QVERIFY(service.seenRequests().isEmpty());
    }

    // Tab walks the page as it reads, and assistive technology finds the
    // fields by the addresses' names with their sources, the buttons and the
    // verdict, walking down from the window.
    void keyboardAndAccessibleTree() {
        // Puts one address under an override, so the walk also covers a switched-off button.
        qputenv(AppSettings::kReportSiteEnv, "https://report.env.example.com");
        SampleLogService service({});
        QVERIFY(service.listen(0));
        // Lets the connection test at the end succeed with the address already in the field.
        m_settings->setAddress(ServiceAddress::logService, service.baseUrl());
        auto page = makePage();
        QVERIFY(activate(page.get()));
        page->titleBar()->backButton()->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> stops = tabStops();
        // Nine stops in all: the back button, three for the log-list service (field, restore,
        // test), two each for the monitor and search sites, and one for the report site, whose
        // read-only field can still take the focus.
        QList<QWidget*> expected{page->titleBar()->backButton()};
        for (ServiceAddress which : kServiceAddresses) {
            expected << page->field(which);
            // The report site's button is off: its value comes from the environment.
            if (which != ServiceAddress::reportSite) expected << page->restoreButton(which);
            if (which == ServiceAddress::logService) expected << page->testButton();
        }
        // Compares the order as well as the set, so a widget created in another place can break
        // this even though all are reachable.
        QCOMPARE(stops, expected);

        const QStringList names{"日志列表服务", "课堂监控站点", "日志检索站点", "学习报告站点"};
        const QStringList sources{"已保存的设置", "默认值", "默认值", "由环境变量 PELLOMAR_REPORT_SITE 设置"};
        for (int i = 0; i < names.size(); ++i) {
            QAccessibleInterface* field = findNode(page.get(), QAccessible::EditableText, names[i]);
            QVERIFY2(field, qPrintable(names[i]));
            // The field alone goes by the name (the heading over it is a picture).
            QCOMPARE(countNamed(page.get(), names[i]), 1);
            QCOMPARE(field->text(QAccessible::Description), sources[i]);
            // The value read out is the address in force, whether stored, default or override.
            QCOMPARE(field->text(QAccessible::Value), m_settings->address(kServiceAddresses[std::size_t(i)]));
            // The restore buttons all show the same text. Their accessible names add the address,
            // or they could not be told apart without seeing the page.
            QVERIFY(findNode(page.get(), QAccessible::Button, "恢复默认：" + names[i]));
        }
        QAccessibleInterface* test = findNode(page.get(), QAccessible::Button, "测试连接");
        QVERIFY(test);
        // Pressed through the accessible action, without mouse or keyboard, as a screen reader
        // would do it.
        QVERIFY(test->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        test->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The verdict has to appear as a text node of the tree, under its own words; its
        // description then says what the words are about.
        QTRY_VERIFY_WITH_TIMEOUT(findNode(page.get(), QAccessible::StaticText, "可以连接"), kWaitMs);
        QCOMPARE(findNode(page.get(), QAccessible::StaticText, "可以连接")->text(QAccessible::Description),
                 QString("连接测试结果"));
    }

    // In the window: the entry leads to the page, Esc leaves it, a new
    // log-list address is asked by the next request, and cards made after a
    // change of site open the new site.
    void inTheWindow() {
        // Two services tell by their own request lists which address a request went to.
        SampleLogService first({}), second({});
        QVERIFY(first.listen(0));
        QVERIFY(second.listen(0));
        // Declared before the window, like `opened` below, because the options hold functions that
        // refer to them.
        ManualScheduler scheduler;
        QList<QUrl> opened;
        Quorvane::Options options;
        options.railScheduler = scheduler.get();
        options.settings = m_settings.get();
        // Takes the place of opening a browser: the link is only recorded, and true reports it as
        // opened.
        options.planListServices.openUrl = [&](const QUrl& url) {
            opened << url;
            return true;
        };
        LogFetchOptions fetch;
        // The window starts with the first service. The settings hold no log-list address yet, so
        // the later switch to the second comes from the page.
        fetch.serviceUrl = first.baseUrl();
        test::StartedWindow<> window(std::move(options), false, fetch);
        QVERIFY(window.start());
        Router& router = window.root->router();

        // A request (to the first service, which lists nothing), then one
        // Dorvane iOS session as if it had been decoded, to show a card.
        window.userInputBloc.add(InputParsePressEvent{"20231234", "20240315"});
        // Waits for the reply to be handled. The store is filled by hand below, and a reply
        // arriving after that could overwrite it.
        QTRY_VERIFY_WITH_TIMEOUT(window.holder.planDicObserverIOS.tipStatus == TipStatus::message, kWaitMs);
        QCOMPARE(first.seenRequests().size(), 1);
        PlanDicObserver& store = window.holder.planDicObserverIOS;
        store.parseStarted = true;
        store.tipStatus = TipStatus::results;
        store.userId = "20231234";
        store.planDic["1001"]["IRC"].push_back(record());
        // The change is marked before anyone is notified, so that listeners find the store
        // complete and flagged as changed.
        store.markContentChanged();
        window.holder.notifyListeners();
        store.notifyListeners();
        // The rail only queues its navigations here, so nothing has been routed until this runs
        // them.
        scheduler.runAll();
        // Carries out pending deleteLater() calls now, so no page already given up is left when
        // the current one is looked up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(router.location(), QString("/log_parse_dv"));
        // Presses the report button of the first card and returns scheme and host of the link
        // opened, without path and query. The panel is looked up at each call because it may have
        // been rebuilt. Failures come back as words, so the comparison prints what went wrong.
        const auto reportOfFirstCard = [&]() -> QString {
            auto* panel = qobject_cast<DeskPlanInfoPanel*>(router.currentPage());
            if (!panel || !panel->list(0) || panel->list(0)->cards().empty()) return "no card";
            panel->list(0)->cards().front()->button(PlanCellButton::learningReport)->click();
            return opened.isEmpty() ? "nothing opened"
                                    : opened.last().toString(QUrl::RemoveQuery | QUrl::RemovePath);
        };
        QCOMPARE(reportOfFirstCard(), QString(AppSettings::kDefaultReportSite));
        // A QPointer turns null when the widget is deleted, so it can be checked later even if the
        // panel has been replaced.
        QPointer<QWidget> panel = router.currentPage();

        // The settings entry pushes the page, Esc in a field leaves it; going
        // back without a change keeps the panel as it was.
        router.push("/settings");
        auto* settingsPage = qobject_cast<SettingPage*>(router.currentPage());
        QVERIFY(settingsPage);
        QTest::mouseClick(settingsPage->serviceAddressEntry(), Qt::LeftButton);
        QCOMPARE(router.location(), QString("/settings/service_address"));
        auto* page = qobject_cast<ServiceAddressPage*>(router.currentPage());
        QVERIFY(page);
        // The Esc key below depends on the field having the focus, for which the window must be
        // active.
        QVERIFY(QTest::qWaitForWindowActive(window.root.get()));
        QLineEdit* field = page->field(ServiceAddress::logService);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(router.location(), QString("/settings"));
        router.pop();
        QCoreApplication::processEvents();
        // The very same widget, not an equal one: with no address changed there is no reason to
        // rebuild the panel.
        QCOMPARE(router.currentPage(), panel.data());

        // Both addresses changed on the page.
        router.push("/settings");
        // Pushed on top of "/settings", so that leaving takes two steps: Esc to the settings, then
        // pop() to the panel.
        router.push("/settings/service_address");
        page = qobject_cast<ServiceAddressPage*>(router.currentPage());
        QVERIFY(page);
        typeInto(page->field(ServiceAddress::logService), second.baseUrl());
        typeInto(page->field(ServiceAddress::reportSite), "https://report.changed.example.com");
        // The repository has the new address as soon as the edit is submitted, before any request
        // is made.
        QCOMPARE(window.repository.options().serviceUrl, second.baseUrl());
        QTest::keyClick(page->field(ServiceAddress::reportSite), Qt::Key_Escape);
        router.pop();
        // Back on a panel made with the old site: built anew.
        QTRY_VERIFY(panel.isNull() || router.currentPage() != panel.data());
        QCOMPARE(router.location(), QString("/log_parse_dv"));
        QCOMPARE(reportOfFirstCard(), QString("https://report.changed.example.com"));

        // The next request goes to the new address.
        window.form()->setUserId("20231234");
        // Goes through the form and its button, not the bloc, so the whole path from press to
        // request is covered.
        window.form()->startButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(second.seenRequests().size(), 1, kWaitMs);
        QCOMPARE(second.seenRequests().front().path(), QByteArray("/api/v1/log_file_list"));
        // Still just the request from the beginning: nothing more went to the old address.
        QCOMPARE(first.seenRequests().size(), 1);
    }

    // What the page looks like in both themes, with a stored value, a
    // refused edit, an environment override and a verdict.
    void screenshots() {
        qputenv(AppSettings::kMonitorSiteEnv, "https://monitor.env.example.com");
        m_settings->setAddress(ServiceAddress::reportSite, "https://report.example.com/app");
        SampleLogService service({});
        QVERIFY(service.listen(0));
        // The service, the override and the stored site are shared by the three rounds; the page
        // is made anew in each, after theme and language are set.
        for (const QString look : {"light", "dark", "en-light"}) {
            const bool dark = look == "dark";
            m_bloc->changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
            m_bloc->switchLanguage(look.startsWith("en") ? Language::en_US : Language::zh_CN);
            auto page = makePage();
            QVERIFY(activate(page.get()));
            typeInto(page->field(ServiceAddress::logService), service.baseUrl());
            page->testConnection();
            QTRY_VERIFY_WITH_TIMEOUT(!page->probe().isRunning(), kWaitMs);
            // Takes the expected words from the texts of the current language, so one check serves
            // the Chinese and the English round.
            QCOMPARE(page->verdictLabel()->text(), settingsTexts(m_bloc->state()).probeReachable);
            // Refused because of its query, so the picture shows a reason under a field. It comes
            // after the connection test, so both can be seen together.
            typeInto(page->field(ServiceAddress::logSearchSite), "https://search.example.com/app?x=1");
            QVERIFY(page->problemLabel(ServiceAddress::logSearchSite)->isVisible());
            const QImage image = page->grab().toImage();
            const QDir out(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT));
            QVERIFY(image.save(out.filePath(QStringLiteral("page-service-address-%1.png").arg(look))));
            // The cards sit on the page in the list colour of the theme.
            const QWidget* card = page->field(ServiceAddress::logService)->parentWidget();
            // A point 4 pixels in from the card's left edge at half its height, where the card's
            // own background is expected and not the field. It is mapped to the page because the
            // picture is of the page.
            const QPoint inside = card->mapTo(page.get(), QPoint(4, card->height() / 2));
            QCOMPARE(image.pixelColor(inside), ThemeController::instance().theme().listTileColor);
        }
    }
};

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// .cpp file, so its moc output has to be included after it, below this line.
QTEST_MAIN(ServiceAddressPageTest)
#include "service_address_page_test.moc"
