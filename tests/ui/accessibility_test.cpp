// What screen readers, UI automation and keyboard users get from the window
// shell: each control's accessible name, role and press action (through
// QAccessible, as assistive technology asks), Tab reaching it, Space / Enter /
// Return pressing it, and the focus outline shown for keyboard focus only.

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>
#include <map>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "ui/components/brenn_switch_list_tile.h"
#include "ui/components/feedback_widget.h"
#include "ui/navigation/desk_app_top_bar.h"
#include "ui/navigation/desk_navigation_rail.h"
#include "ui/navigation/router.h"
#include "ui/navigation/theme_model_switch_icon.h"
#include "ui/navigation/unit_rail_navigation.h"
#include "ui/navigation/user_input_view.h"
#include "ui/navigation/window_buttons.h"
#include "ui/settings/setting_page.h"
#include "ui/settings/settings_common.h"
#include "ui/shell/quorvane.h"
#include "ui/theme/theme.h"

using namespace pellomar;

namespace {

// The rail's delayed navigations, run when the test says.
struct ManualScheduler {
    std::vector<std::function<void()>> queued;
    // The returned function drops the delay and keeps the work in queued. It holds this, so the
    // scheduler must stay where it is and outlive the rail that calls it; Desk declares it before
    // root for that reason.
    DeskNavigationRailState::Scheduler get() {
        return [this](std::chrono::microseconds, std::function<void()> f) { queued.push_back(std::move(f)); };
    }
    void runAll() {
        // The queue is moved out before it is run, so a function that schedules another one
        // appends to queued without disturbing the loop. Such late arrivals wait for the next
        // runAll.
        auto q = std::move(queued);
        queued.clear();
        for (auto& f : q) f();
    }
};

// A request sent through this repository loads nothing and leaves the stores alone, so the
// contents a test sets by hand are what the window shows.
class IdleRepository : public UserLogParseRepository {
  public:
    void getLogData(LogParsePlanObserver&, const std::string&, const std::string&) override {}
};

// The window as the program builds it, after a request whose six stores all
// hold logs: the rail lists the three apps and Dorvane's page shows the
// platform tabs and the window buttons.
struct Desk {
    // The order of the members matters: they are built from top to bottom and destroyed from
    // bottom to top. The blocs and the scheduler exist before root is given them, and root is gone
    // before they are.
    LogParsePlanObserver holder;
    IdleRepository repository;
    UserInputBloc userInputBloc{holder, repository};
    AppConfigBloc configBloc;
    // Takes the start step that startBloc would otherwise run after a delay. It is declared before
    // startBloc because the scheduler passed there writes to it through this.
    std::function<void()> pendingStart;
    AppStartBloc startBloc{AppStartRepository([] { return true; }),
                           {},
                           [this](std::int64_t, std::function<void()> f) { pendingStart = std::move(f); }};
    ManualScheduler scheduler;
    Quorvane root{configBloc, startBloc, userInputBloc, {.railScheduler = scheduler.get()}};

    // Plays the start of the program without waiting for timers: theme, window, start step,
    // request, filled stores, then the queued navigations. root.start() has to come before
    // pendingStart(), which is empty until the start has been scheduled, and calling an empty
    // std::function throws.
    Desk() {
        ThemeController::instance().attach(configBloc);
        root.resize(920, 690);
        root.show();
        root.start();
        pendingStart();
        userInputBloc.add(InputParsePressEvent{"20231234", "20240315"});
        // The stores are all filled in before the first notification goes out, so a listener that
        // looks at several of them finds them in the same state.
        for (PlanDicObserver* s : holder.allStores()) {
            s->parseStarted = true;
            s->tipStatus = TipStatus::results;
            s->markContentChanged();
        }
        holder.notifyListeners();
        for (PlanDicObserver* s : holder.allStores()) s->notifyListeners();
        // Runs the navigations that the rail queued in response to the notifications, so the page
        // on show is settled when the constructor returns.
        scheduler.runAll();
        // Deferred deletions normally wait for the event loop, and none is running here. Sending
        // them by hand removes the replaced pages, which findChildren could otherwise still
        // return.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The theme controller is a singleton and outlives the Desk. The destructor's body runs before
    // the members are destroyed, so the controller lets go of configBloc while it still exists.
    ~Desk() { ThemeController::instance().detach(); }

    DeskNavigationRail* rail() { return root.frame()->rail(); }
    QString location() { return root.router().location(); }
    // Finds an entry by the label in its meta data. The result is null when the rail has no such
    // entry, and the callers check for that through shellControl's result.
    UnitRailMenu* railEntry(const QString& label) {
        for (UnitRailMenu* e : rail()->navigation()->entries())
            if (e->meta().label == label) return e;
        return nullptr;
    }
    // The control of the page on show (pages replaced are deleted later).
    template <typename T>
    T* shown() {
        // isVisible() is true only if the ancestors are shown too, so a control on a hidden page
        // is passed over. The result is null when none is on show.
        for (T* w : root.findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }
};

// Keyboard focus needs an active window: without one QApplication::focusWidget() is null and
// tabStops() comes back empty. False means the window did not become active in time, so callers
// wrap the call in QVERIFY.
bool activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The interface stays in the hands of QAccessible, so callers must not delete it. It stands for
// the widget and is not to be used after the widget is gone.
QAccessibleInterface* accessible(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w);
}

// What Tab passes through from the current focus, once round the window.
QList<QWidget*> tabStops() {
    // The list begins with the widget that has the focus now, so the caller sets the focus first.
    // With stops A, B and C it records each, presses Tab on it, and ends when A comes round again.
    // It also ends when nothing has the focus, and the limit of 100 stops a walk that never
    // repeats.
    QList<QWidget*> stops;
    for (int i = 0; i < 100; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (!f || stops.contains(f)) break;
        stops << f;
        QTest::keyClick(f, Qt::Key_Tab);
    }
    return stops;
}

// The four ways to press a control.
enum class Trigger { pressAction, space, enter, returnKey };
// The names become part of the test row names. The values travel through the data table as int,
// and the tests cast them back to Trigger.
const std::map<QString, Trigger> kTriggers{{"accessible press", Trigger::pressAction},
                                           {"Space", Trigger::space},
                                           {"Enter", Trigger::enter},
                                           {"Return", Trigger::returnKey}};

// The QVERIFY checks in here return from this helper only, not from the test that called it.
// Callers therefore ask QTest::currentTestFailed() afterwards, before they look at the effect of
// the press.
void trigger(QWidget* w, Trigger t) {
    switch (t) {
        case Trigger::pressAction: {
            QAccessibleInterface* iface = accessible(w);
            QVERIFY(iface && iface->actionInterface());
            QVERIFY(
                iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            // The action is invoked on the interface itself, with no key or mouse event, so it
            // shows that the control works for a user who has neither.
            iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            break;
        }
        case Trigger::space:
            QTest::keyClick(w, Qt::Key_Space);
            break;
        case Trigger::enter:
            // Qt tells the keypad's Enter (Key_Enter with the keypad modifier) from the main
            // Return key, so a control that handles just one of them fails in the other row.
            QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Trigger::returnKey:
            QTest::keyClick(w, Qt::Key_Return);
            break;
    }
}

// Qt's own buttons answer the accessible press a moment later (an animated
// click), so for them only the keys are tried here.
void addTriggerRows(const QString& control, bool keysOnly = false) {
    // Each control gets one row per trigger, named like "settings gear, Space": four rows, or
    // three with keysOnly.
    for (const auto& [name, t] : kTriggers)
        if (!keysOnly || t != Trigger::pressAction)
            QTest::newRow(qPrintable(control + ", " + name)) << control << static_cast<int>(t);
}

// Stands in for the router and writes down the calls without going anywhere, so location() gives
// the same path after a push. A test compares the whole log, which also catches a press that
// navigates twice.
class RecordingNavigator : public Navigator {
  public:
    void go(const QString& path) override { log << "go " + path; }
    void push(const QString& path) override { log << "push " + path; }
    void pop() override { log << "pop"; }
    QString location() const override { return "/settings"; }
    QStringList log;
};

// The shell's controls by the names the tests use.
QWidget* shellControl(Desk& desk, const QString& key) {
    // The controls are looked up anew on each call, because the page that holds the tabs and
    // window buttons can be replaced. A name that is not known, or a control that is not on show,
    // gives null, and the tests check for it.
    UserInputView* form = desk.rail()->userInputView();
    WindowButtons* buttons = desk.shown<WindowButtons>();
    if (key == "user ID field") return form->userIdField();
    if (key == "date field") return form->dateField();
    if (key == "start button") return form->startButton();
    // mid(5) cuts off "rail " with its space: "rail Strell" looks up the entry labelled "Strell".
    if (key.startsWith("rail ")) return desk.railEntry(key.mid(5));
    if (key == "settings gear") return desk.rail()->settingsIcon();
    if (key == "theme switch") return desk.rail()->themeSwitch();
    if (key == "platform tabs") return desk.shown<DeskTabStrip>();
    if (key == "minimise") return buttons ? buttons->minimizeButton() : nullptr;
    if (key == "maximise") return buttons ? buttons->maximizeButton() : nullptr;
    if (key == "close") return buttons ? buttons->closeButton() : nullptr;
    return nullptr;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<AppConfigBloc> m_bloc;
    // Shared by all tests of the class; init() clears its log, so a press in one row does not show
    // up in the next.
    RecordingNavigator m_nav;

  private slots:
    // Runs before every test row. With the cross-fade at 0 ms a theme change need not be waited
    // for, and the fixed probe keeps the outcome from depending on whether the machine itself is
    // set to dark.
    void init() {
        ThemeController::instance().setCrossFadeDurationMs(0);
        ThemeController::instance().setSystemDarkProbe([] { return false; });
        m_bloc = std::make_unique<AppConfigBloc>();
        ThemeController::instance().attach(*m_bloc);
        m_nav.log.clear();
    }
    void cleanup() {
        // Detached first, as the singleton must not be left attached to a bloc that is about to be
        // destroyed.
        ThemeController::instance().detach();
        m_bloc.reset();
    }

    // The gear, the theme switch and the window buttons repeat their name as the tool tip. The
    // platform tabs have no row here, since their role is a tab list; platformTabs() looks at them
    // in detail.
    void shellControlsAreNamed_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("user ID field") << "user ID field"
                                       << "用户ID" << QAccessible::EditableText << "";
        QTest::newRow("date field") << "date field"
                                    << "日期" << QAccessible::EditableText << "";
        QTest::newRow("start button") << "start button"
                                      << "开始解析" << QAccessible::Button << "";
        QTest::newRow("Dorvane") << "rail Dorvane"
                                 << "Dorvane" << QAccessible::Button << "";
        QTest::newRow("Strell") << "rail Strell"
                                << "Strell" << QAccessible::Button << "";
        QTest::newRow("Belisk") << "rail Belisk"
                                << "Belisk" << QAccessible::Button << "";
        QTest::newRow("settings gear") << "settings gear"
                                       << "设置" << QAccessible::Button << "设置";
        QTest::newRow("theme switch") << "theme switch"
                                      << "切换主题" << QAccessible::Button << "切换主题";
        QTest::newRow("minimise") << "minimise"
                                  << "最小化" << QAccessible::Button << "最小化";
        QTest::newRow("maximise") << "maximise"
                                  << "最大化" << QAccessible::Button << "最大化";
        QTest::newRow("close") << "close"
                               << "关闭" << QAccessible::Button << "关闭";
    }
    void shellControlsAreNamed() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, toolTip);
        Desk desk;
        QWidget* w = shellControl(desk, control);
        QVERIFY(w);
        QAccessibleInterface* iface = accessible(w);
        QVERIFY(iface);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->role(), role);
        QCOMPARE(w->toolTip(), toolTip);
        // The policy is tested as a bit, since strong focus contains tab focus along with click
        // focus. The next check makes sure that assistive technology is told the same.
        QVERIFY(w->focusPolicy() & Qt::TabFocus);
        QVERIFY(iface->state().focusable);
        if (role == QAccessible::Button)
            QVERIFY(
                iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // A field's icon is a picture, not a nameless button.
        for (int i = 0; i < iface->childCount(); ++i) {
            // A child without a name passes only with the graphic role, so a reader is not led to
            // an unnamed button inside the field.
            QAccessibleInterface* child = iface->child(i);
            QVERIFY(!child->text(QAccessible::Name).isEmpty() || child->role() == QAccessible::Graphic);
        }
    }

    // Tab goes through the shell as it reads: the form, the rail's entries
    // top to bottom, gear and theme switch, then the page's tabs and the
    // window buttons.
    void tabWalksTheShellInOrder() {
        Desk desk;
        QVERIFY(activate(&desk.root));
        const QStringList order{"user ID field", "date field",  "start button",  "rail Dorvane",
                                "rail Strell",   "rail Belisk", "settings gear", "theme switch",
                                "platform tabs", "minimise",    "maximise",      "close"};
        QWidget* first = shellControl(desk, order.front());
        // tabStops() starts from the current focus, so the user ID field gets index 0 and the rest
        // of the walk is measured from there.
        first->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> stops = tabStops();
        qsizetype previous = -1;
        for (const QString& key : order) {
            QWidget* w = shellControl(desk, key);
            QVERIFY2(w, qPrintable(key));
            // indexOf gives -1 for a control that Tab never reached. As previous starts at -1 and
            // the comparison is strict, a missing control fails even in first place. Other stops
            // may lie between two of the listed ones; just the order counts.
            const qsizetype at = stops.indexOf(w);
            QVERIFY2(at > previous, qPrintable(key + " is not reached after the control before it"));
            previous = at;
        }
    }

    void shellControlsPress_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("trigger");
        for (const char* control : {"settings gear", "theme switch", "rail Strell", "rail Belisk"})
            addTriggerRows(control);
        // The start button is one of Qt's own buttons, whose accessible press takes effect later
        // than the checks that follow it, so it gets the three key rows.
        addTriggerRows("start button", true);
    }
    void shellControlsPress() {
        QFETCH(QString, control);
        // This variable hides the helper function of the same name, which is why the call below is
        // written ::trigger.
        QFETCH(int, trigger);
        Desk desk;
        QVERIFY(activate(&desk.root));
        // The Dorvane page is already open at the start. Its rail entry is left out of the rows,
        // because a press on it would give no change of location to look for.
        QCOMPARE(desk.location(), QStringLiteral("/log_parse_dv"));
        QWidget* w = shellControl(desk, control);
        QVERIFY(w);
        w->setFocus(Qt::TabFocusReason);
        // Read before the press, since the expected mode and the expected brightness are both
        // worked out from the state the switch started in.
        const bool wasDark = ThemeController::instance().isDark();
        ::trigger(w, static_cast<Trigger>(trigger));
        if (QTest::currentTestFailed()) return;
        if (control == "settings gear") {
            QCOMPARE(desk.location(), QStringLiteral("/settings"));
            // With the tap's shrink.
            QCOMPARE(static_cast<FeedbackWidget*>(w)->controller()->state(), QAbstractAnimation::Running);
        } else if (control == "theme switch") {
            QCOMPARE(desk.configBloc.state().themeMode, ThemeModelSwitchIcon::nextMode(wasDark));
            QCOMPARE(ThemeController::instance().isDark(), !wasDark);
        } else if (control == "rail Strell") {
            // The location is compared without a call to the scheduler's runAll(), so a press on a
            // rail entry has to navigate at once and not through the delayed queue.
            QCOMPARE(desk.location(), QStringLiteral("/log_parse_sl"));
        } else if (control == "rail Belisk") {
            QCOMPARE(desk.location(), QStringLiteral("/log_parse_bk"));
        } else if (control == "start button") {
            // The form is empty: the request is refused.
            QVERIFY(std::holds_alternative<LogParseErrorState>(desk.userInputBloc.state()));
        }
    }

    // Uses a bare window instead of a Desk, as the buttons act on the window they sit in. The
    // close button is pressed last, because the window is hidden after that.
    void windowButtons() {
        QWidget window;
        auto* buttons = new WindowButtons(&window);
        QVERIFY(activate(&window));
        const std::vector<std::pair<QAbstractButton*, QString>> named{{buttons->minimizeButton(), "最小化"},
                                                                      {buttons->maximizeButton(), "最大化"},
                                                                      {buttons->closeButton(), "关闭"}};
        for (const auto& [button, name] : named) {
            QAccessibleInterface* iface = accessible(button);
            QCOMPARE(iface->text(QAccessible::Name), name);
            QCOMPARE(iface->role(), QAccessible::Button);
            QCOMPARE(button->toolTip(), name);
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
            QVERIFY(
                iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }

        // The name follows the window's state, however it changed.
        QAccessibleInterface* max = accessible(buttons->maximizeButton());
        // The state is set on the window and not through the button, so the name and tool tip have
        // to follow the window's own state change. Going back to normal afterwards gives the key
        // presses below a known start.
        window.setWindowState(Qt::WindowMaximized);
        QCOMPARE(max->text(QAccessible::Name), QStringLiteral("还原"));
        QCOMPARE(buttons->maximizeButton()->toolTip(), QStringLiteral("还原"));
        window.setWindowState(Qt::WindowNoState);
        QCOMPARE(max->text(QAccessible::Name), QStringLiteral("最大化"));

        // Enter, Return and Space press them.
        QTest::keyClick(buttons->maximizeButton(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(window.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(max->text(QAccessible::Name), QStringLiteral("还原"));
        QTest::keyClick(buttons->maximizeButton(), Qt::Key_Space);
        QVERIFY(!window.windowState().testFlag(Qt::WindowMaximized));
        QCOMPARE(max->text(QAccessible::Name), QStringLiteral("最大化"));
        QTest::keyClick(buttons->closeButton(), Qt::Key_Return);
        QVERIFY(!window.isVisible());
    }

    // The tabs are not widgets but areas that the strip draws, so each has an accessible child of
    // its own. The test checks these children first, then a press through them, then the way the
    // keyboard moves between them.
    void platformTabs() {
        // Holds the last index given to the callback. It starts at -1, which is no tab, so a
        // callback that never ran cannot pass for a selection.
        int selected = -1;
        QWidget window;
        auto* bar = new DeskAppTopBar(
            {"iOS", "Android", "Web"}, [&](int i) { selected = i; }, &window);
        bar->resize(700, 64);
        QVERIFY(activate(&window));
        DeskTabStrip* strip = bar->tabStrip();
        QAccessibleInterface* list = accessible(strip);
        QCOMPARE(list->role(), QAccessible::PageTabList);
        QCOMPARE(list->childCount(), 3);
        const QStringList titles{"iOS", "Android", "Web"};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* tab = list->child(i);
            QVERIFY(tab && tab->isValid());
            QCOMPARE(tab->text(QAccessible::Name), titles[i]);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            // Parent and index must agree in both directions, as a reader walks up from a tab and
            // down from the list.
            QCOMPARE(tab->parent(), list);
            QCOMPARE(list->indexOfChild(tab), i);
            QCOMPARE(bool(tab->state().selected), i == 0);
            // Where the tab is drawn.
            const QRectF drawn = bar->state().tabRects(strip->font())[std::size_t(i)];
            // Tab rectangles have fractional edges. toAlignedRect rounds outwards, so a left edge
            // at 10.4 counts as 10, and the accessible rectangle has to use the same rounding in
            // screen coordinates.
            QCOMPARE(tab->rect().topLeft(), strip->mapToGlobal(drawn.toAlignedRect().topLeft()));
        }

        // A press on a tab has to reach three places: the callback, the bar's own index and the
        // selected state that the children report, with the old tab no longer selected.
        list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(selected, 2);
        QCOMPARE(bar->state().index, 2);
        QVERIFY(list->child(2)->state().selected);
        QVERIFY(!list->child(0)->state().selected);

        // One Tab stop (not the scroll area around it too); the keyboard
        // starts on the selected tab.
        QVERIFY(strip->focusPolicy() & Qt::TabFocus);
        WindowButtons* buttons = bar->findChild<WindowButtons*>();
        buttons->closeButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(buttons->closeButton(), Qt::Key_Tab);  // round to the first stop
        QCOMPARE(QApplication::focusWidget(), strip);
        buttons->minimizeButton()->setFocus(Qt::TabFocusReason);
        // Shift+Tab arrives in Qt as Key_Backtab. Landing on the strip straight from the minimise
        // button shows that no other stop lies between the two.
        QTest::keyClick(buttons->minimizeButton(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), strip);
        QCOMPARE(strip->currentTab(), 2);
        QCOMPARE(list->focusChild(), list->child(2));

        // One key press with the two positions expected after it: current is the tab the keyboard
        // is on, selected the one whose page is chosen. They can differ, since moving does not
        // select.
        struct Step {
            Qt::Key key;
            int current;
            int selected;
        };
        // The walk starts with both on tab 2. Left moves to 1 and leaves 2 selected, then Return
        // selects 1. Home goes to 0, where another Left stays put, and Space selects 0. End goes
        // to 2, where Right stays put, and Enter selects 2. So the ends do not wrap round.
        const std::vector<Step> steps{{Qt::Key_Left, 1, 2},  {Qt::Key_Return, 1, 1}, {Qt::Key_Home, 0, 1},
                                      {Qt::Key_Left, 0, 1},  {Qt::Key_Space, 0, 0},  {Qt::Key_End, 2, 0},
                                      {Qt::Key_Right, 2, 0}, {Qt::Key_Enter, 2, 2}};
        for (const Step& step : steps) {
            QTest::keyClick(strip, step.key, step.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCOMPARE(strip->currentTab(), step.current);
            QCOMPARE(bar->state().index, step.selected);
            // The bar's index and the callback's value are compared separately, so a selection
            // that changes the bar without telling its owner is caught.
            QCOMPARE(selected, step.selected);
            QVERIFY(list->child(step.current)->state().focused);
        }
        // Tab leaves for the window buttons.
        QTest::keyClick(strip, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons->minimizeButton());
    }

    void settingsControls_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("trigger");
        for (const char* control :
             {"dark mode entry", "back", "light entry", "follow system", "font tile", "colour tile"})
            addTriggerRows(control);
    }
    void settingsControls() {
        QFETCH(QString, control);
        QFETCH(int, trigger);
        // One settings control: how to build its page, how to find the control on it, what it
        // should report and what a press should change. The first two are functions, so building
        // the table creates no page; just the chosen row's page is made.
        struct Case {
            std::function<QWidget*()> page;
            std::function<QWidget*(QWidget*)> control;
            QString name;
            QAccessible::Role role;
            QString toolTip;
            std::function<void()> effect;
        };
        AppConfigBloc& bloc = *m_bloc;
        const std::map<QString, Case> cases{
            {"dark mode entry",
             {[&] { return new SettingPage(bloc, m_nav); },
              [](QWidget* p) { return static_cast<SettingPage*>(p)->darkModeEntry(); }, "深色模式",
              QAccessible::Button, "",
              [&] { QCOMPARE(m_nav.log, QStringList{"push /settings/dark_mode"}); }}},
            {"back",
             {[&] { return new SettingPage(bloc, m_nav); },
              [](QWidget* p) { return static_cast<SettingPage*>(p)->titleBar()->backButton(); }, "返回",
              QAccessible::Button, "返回", [&] { QCOMPARE(m_nav.log, QStringList{"pop"}); }}},
            {"light entry",
             {[&] { return new ThemeModelSetting(bloc, m_nav); },
              [](QWidget* p) { return static_cast<ThemeModelSetting*>(p)->lightEntry(); }, "浅色模式",
              QAccessible::RadioButton, "",
              [&] { QCOMPARE(bloc.state().themeMode, ThemeModeSetting::light); }}},
            {"follow system",
             {[&] { return new ThemeModelSetting(bloc, m_nav); },
              [](QWidget* p) { return static_cast<ThemeModelSetting*>(p)->followSystemTile(); }, "跟随系统",
              QAccessible::CheckBox, "",
              // On (following the system) to start with: off picks light.
              [&] { QCOMPARE(bloc.state().themeMode, ThemeModeSetting::light); }}},
            {"font tile",
             {[&] { return new FontSettingPage(bloc, m_nav); },
              [](QWidget* p) { return static_cast<FontSettingPage*>(p)->feedbackFor("Inconsolata"); },
              "Inconsolata", QAccessible::Button, "",
              [&] { QCOMPARE(bloc.state().fontFamily, QStringLiteral("Inconsolata")); }}},
            {"colour tile",
             {[&] { return new ThemeColorSettingPage(bloc, m_nav); },
              [](QWidget* p) {
                  return static_cast<ThemeColorSettingPage*>(p)->feedbackFor(ThemeColor::dark);
              },
              "归宿之黑", QAccessible::Button, "",
              [&] { QCOMPARE(bloc.state().themeColor, ThemeColor::dark); }}},
        };
        const Case& c = cases.at(control);
        // The page is owned here and destroyed at the end of the test, before cleanup() destroys
        // the bloc it refers to.
        std::unique_ptr<QWidget> page(c.page());
        page->resize(700, 500);
        QVERIFY(activate(page.get()));
        QWidget* w = c.control(page.get());
        QVERIFY(w);
        QAccessibleInterface* iface = accessible(w);
        QCOMPARE(iface->text(QAccessible::Name), c.name);
        QCOMPARE(iface->role(), c.role);
        QCOMPARE(w->toolTip(), c.toolTip);
        // A button's labels are its picture, not controls of their own.
        QCOMPARE(iface->childCount(), 0);

        // Tab reaches it.
        page->setFocus();
        // The focus is put on the page first to give the walk a starting point. Membership is
        // enough here; the order of the stops is not checked.
        QVERIFY(tabStops().contains(w));

        // The radio button and the check box must report that they can be checked, the plain
        // buttons that they cannot. The state is read before the press, because the test ends by
        // looking for a change.
        const bool checkable = c.role != QAccessible::Button;
        const bool wasChecked = iface->state().checked;
        QCOMPARE(bool(iface->state().checkable), checkable);
        ::trigger(w, static_cast<Trigger>(trigger));
        if (QTest::currentTestFailed()) return;
        c.effect();
        // Both checkable controls flip: the light entry becomes checked and the follow system
        // tile, which starts checked, is cleared.
        if (checkable) QCOMPARE(bool(iface->state().checked), !wasChecked);
    }

    // Names and checked states follow the settings: the language, the
    // chosen mode.
    void settingsNamesFollowTheTexts() {
        // The three pages are built before the language and the mode change. The new names
        // therefore have to reach controls that already exist, not just pages opened later.
        SettingPage main(*m_bloc, m_nav);
        ThemeModelSetting darkMode(*m_bloc, m_nav);
        ThemeColorSettingPage colours(*m_bloc, m_nav);
        m_bloc->switchLanguage(Language::en_US);
        m_bloc->changeThemeMode(ThemeModeSetting::dark);
        const std::vector<std::pair<QWidget*, QString>> named{
            {main.darkModeEntry(), "Dark Mode"},
            {main.languageEntry(), "Setting Language"},
            {darkMode.followSystemTile(), "Follow system"},
            {darkMode.lightEntry(), "Light mode"},
            {colours.feedbackFor(ThemeColor::dark), "Destiny Black"},
        };
        for (const auto& [w, name] : named) QCOMPARE(accessible(w)->text(QAccessible::Name), name);
        // The entry's subtitle is what it shows as its second line, so it is offered as the
        // description and must match the label after the switch to English.
        QCOMPARE(accessible(main.darkModeEntry())->text(QAccessible::Description),
                 main.darkModeEntry()->subtitleLabel()->text());
        // Picking dark by hand ends following the system, so of these three controls just the dark
        // entry may be checked.
        QVERIFY(accessible(darkMode.darkEntry())->state().checked);
        QVERIFY(!accessible(darkMode.lightEntry())->state().checked);
        QVERIFY(!accessible(darkMode.followSystemTile())->state().checked);
    }

    // The outline shows where the keyboard is: after Tab, not after a
    // click. Probed on the widget that draws it, on the ring's left side.
    void focusOutline_data() {
        QTest::addColumn<QString>("control");
        for (const char* control :
             {"feedback tile", "theme switch", "setting entry", "check entry", "switch tile", "back",
              "rail entry", "platform tabs", "start button", "window button"})
            QTest::newRow(control) << QString(control);
    }
    void focusOutline() {
        QFETCH(QString, control);
        QWidget window;
        window.resize(400, 200);
        // Holds the focus when the control does not (first in the Tab order).
        auto* elsewhere = new QLineEdit(&window);
        elsewhere->move(0, 150);
        QWidget* w = nullptr;       // takes the focus
        QWidget* canvas = nullptr;  // draws the outline
        // One pixel in the canvas's own coordinates, mostly at the left edge and half way down: a
        // tile 110 high is probed at (0, 55), an entry 60 high at (0, 30).
        QPoint probe;
        // The outline normally has the primary colour. The two controls that are filled with that
        // colour replace it below, as the ring could not be told from the fill.
        QColor ring = ThemeController::instance().theme().primaryColor;
        // Qt's own buttons here take the focus from the keyboard only.
        bool clickFocus = true;
        LogParsePlanObserver holder;
        IdleRepository repository;
        UserInputBloc userInputBloc(holder, repository);
        if (control == "feedback tile") {
            w = canvas = new FeedbackWidget(new QWidget, 0.95, 200, {}, &window);
            w->resize(120, 110);
            probe = {0, 55};
        } else if (control == "theme switch") {
            w = canvas = new ThemeModelSwitchIcon(*m_bloc, &window);
            probe = {0, 28};
        } else if (control == "setting entry") {
            w = canvas = new SettingEntry(BrennIcon::style, {}, &window);
            w->resize(300, 60);
            probe = {0, 30};
        } else if (control == "check entry") {
            w = canvas = new SettingEntryCheck({}, &window);
            w->resize(300, 50);
            probe = {0, 25};
        } else if (control == "switch tile") {
            w = canvas =
                new BrennSwitchListTile("t", "s", false, {}, ListTileControlAffinity::platform, &window);
            w->resize(300, 60);
            probe = {0, 30};
        } else if (control == "back") {
            auto* bar = new PageTitleBar({}, &window);
            bar->resize(300, 56);
            // Here the bar draws the ring around its button, so the widget with the focus and the
            // widget to look at differ. The probe is set later, once the button has its place.
            canvas = bar;
            w = bar->backButton();
        } else if (control == "rail entry") {
            w = canvas = new UnitRailMenu(dvMenu(), {}, &window);
            probe = {3, 21};  // inside the box, whose colour is the primary one
            ring = ThemeController::instance().theme().palette().color(QPalette::HighlightedText);
        } else if (control == "platform tabs") {
            auto* bar = new DeskAppTopBar({"iOS", "Android"}, {}, &window);
            bar->resize(400, 64);
            w = canvas = bar->tabStrip();
            probe = {0, 32};
        } else if (control == "start button") {
            auto* form = new UserInputView(userInputBloc, &window);
            form->resize(130, 100);
            w = canvas = form->startButton();
            probe = {2, 16};  // inside the primary-coloured button
            ring = ThemeController::instance().theme().palette().color(QPalette::HighlightedText);
            clickFocus = false;
        } else if (control == "window button") {
            auto* buttons = new WindowButtons(&window);
            buttons->resize(100, 30);
            w = canvas = buttons->maximizeButton();
            probe = {0, 15};
            clickFocus = false;
        }
        QVERIFY(activate(&window));
        // The button's geometry is relied on only after the window is shown and laid out. The
        // point lies 4 pixels left of the button, in the bar's coordinates, level with its centre.
        if (control == "back") probe = QPoint(w->geometry().left() - 4, w->geometry().center().y());
        // grab() paints the widget at the moment of the call, so each probe sees the current focus
        // state without waiting for a repaint.
        auto probed = [&] { return canvas->grab().toImage().pixelColor(probe).rgb(); };

        QCOMPARE(QApplication::focusWidget(), elsewhere);
        // The starting point for the rest: if the pixel had the ring's colour without focus, the
        // comparisons that look for the ring would prove nothing.
        QVERIFY(probed() != ring.rgb());
        if (clickFocus) {
            // A click's focus (what Qt gives on a click).
            w->setFocus(Qt::MouseFocusReason);
            QVERIFY(w->hasFocus());
            QVERIFY(probed() != ring.rgb());
            // ... until the keyboard is used there.
            QTest::keyClick(w, Qt::Key_Shift);
            // Shift alone moves no focus and presses nothing, yet it counts as keyboard use, so
            // the outline appears on the control that already has the focus.
            QCOMPARE(probed(), ring.rgb());
            elsewhere->setFocus();
            QVERIFY(probed() != ring.rgb());
        } else {
            QVERIFY(!(w->focusPolicy() & Qt::ClickFocus));
        }
        w->setFocus(Qt::TabFocusReason);
        // Focus gained by Tab shows the outline at once, with no further key. Moving the focus
        // away must remove it again, so that a window never shows two.
        QCOMPARE(probed(), ring.rgb());
        elsewhere->setFocus();
        QVERIFY(probed() != ring.rgb());
    }
};

// Supplies main() with the application object the widgets need. As the test class is declared in a
// .cpp file, the output of moc has to be included after it for its slots to be found.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
