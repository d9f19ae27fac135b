// The diagnosis page of a session: its logic (header, rows, summary), the
// findings list with its severity marks, Enter and double click opening the
// timeline at a finding's record, "复制摘要" and its toast, "全部日志", the
// controls for the keyboard and screen readers, and screenshots of the card,
// the page and the timeline on the sample user's day in both themes.

#include "ui/views/diagnosis_page.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <limits>

#include "app/settings/app_config.h"
#include "logparse/manager/log_plan_manager.h"
#include "logparse/manager/register_log_manager.h"
#include "session_fixture.h"
#include "ui/components/copy_toast.h"
#include "ui/components/desk_content_search_bar.h"
#include "ui/components/page_title_bar.h"
#include "ui/theme/theme.h"
#include "ui/views/plan_list_view.h"
#include "ui/views/record_line_model.h"
#include "ui/views/session_timeline_page.h"

using namespace pellomar;
using namespace pellomar::test;

namespace {

// Three findings in time order: a log gap (warning), a background stretch
// (note) and a heartbeat silence (alert), each pointing at a record.
FindingList findingsOf(const PlanDicObserver& store) {
    const LogItemArr& irc = folderOf(store, "IRC");
    const LogItemArr& start = folderOf(store, "启动");
    return {
        {.kind = FindingKind::logGap,
         .severity = FindingSeverity::warning,
         .start = kTen + 303 * kSecond,
         .end = kTen + 483 * kSecond,
         .count = 1,
         .text = "3分00秒 无日志",
         .record = irc[10]},
        {.kind = FindingKind::background,
         .severity = FindingSeverity::note,
         .start = kTen + 605 * kSecond,
         .end = std::nullopt,
         .count = 2,
         .text = "切到后台 0分15秒",
         .record = start[2]},
        {.kind = FindingKind::heartSilence,
         .severity = FindingSeverity::alert,
         .start = kTen + 1020 * kSecond,
         .end = kTen + 1140 * kSecond,
         .count = 1,
         .text = "心跳静默 2分00秒",
         .record = irc[34]},
    };
}

QAccessibleInterface* findAccessible(QWidget* window, const QString& name) {
    std::vector<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(window)};
    while (!todo.empty()) {
        QAccessibleInterface* iface = todo.back();
        todo.pop_back();
        if (!iface) continue;
        if (iface->text(QAccessible::Name) == name && !iface->state().invisible) return iface;
        for (int i = 0; i < iface->childCount(); ++i) todo.push_back(iface->child(i));
    }
    return nullptr;
}

// Pixels of `image` within `rect` close to `colour`.
int pixelsNear(const QImage& image, const QRect& rect, const QColor& colour) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30 &&
                std::abs(c.blue() - colour.blue()) < 30)
                ++n;
        }
    return n;
}

double luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The timeline pushed last, once its records are listed.
SessionTimelinePage* shownTimeline(KeepingNavigator& nav) {
    if (nav.pages.empty()) return nullptr;
    auto* page = qobject_cast<SessionTimelinePage*>(nav.pages.back().get());
    if (!page) return nullptr;
    page->resize(900, 640);
    page->show();
    if (!QTest::qWaitForWindowExposed(page)) return nullptr;
    if (!page->timelineReady()) {
        QSignalSpy shown(page, &SessionTimelinePage::timelineShown);
        if (!shown.wait(5000)) return nullptr;
    }
    QCoreApplication::processEvents();
    return page;
}

// Whether the list's current row is the record and lies in the viewport.
bool showsRecord(SessionTimelinePage& page, const LogItemPtr& record) {
    const int index = page.currentRecordIndex();
    if (index < 0) return false;
    if (page.timelineState().timeline()->records[static_cast<std::size_t>(index)].get() != record.get())
        return false;
    const QRect row = page.listView()->visualRect(page.listView()->currentIndex());
    return page.listView()->viewport()->rect().contains(row);
}

}  // namespace

class DiagnosisPageTest : public QObject {
    Q_OBJECT

    PlanDicObserver m_store;
    KeepingNavigator m_nav;

  private slots:
    void initTestCase() { qputenv("TZ", "Asia/Shanghai"); }
    void init() {
        m_nav.log.clear();
        m_nav.pages.clear();
        fillSession(m_store);
        m_store.planFindingsDic[kPlan] = findingsOf(m_store);
    }

    // Title, header, rows and summary from the store's findings.
    void stateOfASession() {
        const DiagnosisPageState state =
            DiagnosisPageState::forSession(m_store, kPlan, ClientApp::DV, LogPlatform::iOS);
        QCOMPARE(state.title(), QStringLiteral("场次5551234诊断"));
        QCOMPARE(state.timelineTitle(), QStringLiteral("场次5551234全部日志"));
        QCOMPARE(state.headerText(),
                 QStringLiteral("用户 20231234 · Dorvane iOS · 场次 5551234\n"
                                "课时：2024-03-15 10:00:00–2024-03-15 10:20:05（首末条记录）\n"
                                "设备：iPhone 12 (iOS 15.7.9) app版本6.18.0\n"
                                "心跳：共 0，前台成功 0，前台失败 0，后台成功 0，后台失败 0\n"
                                "发现 2 处异常（另有 1 条提示）"));
        QCOMPARE(state.rows().size(), std::size_t(3));
        QStringList names;
        for (const DiagnosisRow& row : state.rows()) names << row.accessibleName;
        QCOMPARE(names,
                 (QStringList{"10:05:03–10:08:03 警告 3分00秒 无日志", "10:10:05 提示 切到后台 0分15秒",
                              "10:17:00–10:19:00 严重 心跳静默 2分00秒"}));
        QCOMPARE(state.rows()[2].severity, FindingSeverity::alert);
        // A range within one second is a moment; a raw time where local time
        // cannot show one.
        QCOMPARE(findingTimeText({.start = kTen + 303 * kSecond, .end = kTen + 303 * kSecond + 400}),
                 QStringLiteral("10:05:03"));
        QCOMPARE(findingTimeText({.start = kTen + 303 * kSecond, .end = kTen + 304 * kSecond}),
                 QStringLiteral("10:05:03–10:05:04"));
        QCOMPARE(findingTimeText({.start = std::numeric_limits<std::int64_t>::max()}),
                 QString::number(std::numeric_limits<std::int64_t>::max()));
        QCOMPARE(state.summary(),
                 QString::fromStdString(diagnosisSummary(diagnoseSession(m_store, kPlan, LogPlatform::iOS),
                                                         "20231234", ClientApp::DV, LogPlatform::iOS)));
        QVERIFY(state.summary().startsWith(
            QStringLiteral("Pellomar 诊断 · 用户 20231234 · Dorvane iOS · 场次 5551234")));
        QVERIFY(!state.summary().contains(QStringLiteral("切到后台")));  // notes stay on the page
        QCOMPARE(state.targetOf(2).record.get(), folderOf(m_store, "IRC")[34].get());
        QCOMPARE(state.targetOf(2).at, kTen + 1020 * kSecond);
        QVERIFY(!state.targetOf(3).record);

        // A class time from the pattern, another app and platform, no
        // device; without findings in the store they are computed.
        PlanDicObserver other;
        fillSession(other);
        other.planDeviceDic.clear();
        other.planPatternNameDic[kPlan] = "三分屏\n学科: 数学-第3讲\n时间: 03/15 10:00-10:45\n主讲：王老师";
        const DiagnosisPageState computed =
            DiagnosisPageState::forSession(other, kPlan, ClientApp::BK, LogPlatform::Android);
        const QStringList header = computed.headerText().split('\n');
        QCOMPARE(header.value(0), QStringLiteral("用户 20231234 · Belisk Android · 场次 5551234"));
        QCOMPARE(header.value(1), QStringLiteral("课时：03/15 10:00-10:45"));
        QCOMPARE(header.value(2), QStringLiteral("设备：未知"));
        QCOMPARE(computed.rows().size(), sessionFindings(other, kPlan, LogPlatform::Android).size());
    }

    // The severities' colours and the card's line read well on the cards, the
    // folder tags' text on their fill, in both themes.
    void diagnosisColoursAreReadable() {
        for (const Theme& theme : {buildLightTheme({}), buildDarkTheme({})}) {
            for (const QColor& c :
                 {theme.findingAlert, theme.findingWarning, theme.findingNote, theme.diagnosisLineText})
                QVERIFY2(contrast(c, theme.listTileColor) >= 4.5, qPrintable(c.name()));
            QVERIFY(contrast(theme.folderTagText, theme.folderTagBackground) >= 4.5);
            QVERIFY(theme.findingAlert != theme.findingWarning && theme.findingWarning != theme.findingNote);
        }
    }

    // The list shows every finding, notes included, each with its mark in the
    // severity's colour, named for screen readers.
    void findingListWithSeverityMarks_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void findingListWithSeverityMarks() {
        QFETCH(bool, dark);
        AppConfigBloc config;
        ThemeController::instance().setCrossFadeDurationMs(0);
        ThemeController::instance().attach(config);
        auto detach = qScopeGuard([] { ThemeController::instance().detach(); });
        config.changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
        QCOMPARE(ThemeController::instance().isDark(), dark);

        DiagnosisPage page(m_store, kPlan, ClientApp::DV, LogPlatform::iOS, m_nav, "/log_parse_dv/diagnosis");
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.titleBar()->titleLabel()->text(), QStringLiteral("场次5551234诊断"));
        QCOMPARE(page.header()->text(), page.state().headerText());
        QVERIFY(page.header()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QVERIFY(!page.emptyLabel()->isVisible());
        QCOMPARE(page.model()->rowCount(), 3);
        const QImage image = page.findingList()->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = page.model()->index(row);
            QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), page.state().rows()[row].accessibleName);
            const QRect mark = DiagnosisFindingDelegate::markRect(page.findingList()->visualRect(index));
            const QRect scaled(mark.topLeft() * ratio, mark.size() * ratio);
            const QColor own = severityColor(page.state().rows()[row].severity);
            QVERIFY2(pixelsNear(image, scaled, own) > 20, qPrintable(QString::number(row)));
            // Not the other severities' colours.
            for (FindingSeverity other :
                 {FindingSeverity::alert, FindingSeverity::warning, FindingSeverity::note})
                if (other != page.state().rows()[row].severity)
                    QVERIFY(pixelsNear(image, scaled, severityColor(other)) < 5);
        }
        // Rows as screen readers list them.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.findingList());
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->role() == QAccessible::ListItem)
                names << list->child(i)->text(QAccessible::Name);
        QCOMPARE(names,
                 (QStringList{"10:05:03–10:08:03 警告 3分00秒 无日志", "10:10:05 提示 切到后台 0分15秒",
                              "10:17:00–10:19:00 严重 心跳静默 2分00秒"}));
    }

    // Arrow keys move through the findings; Enter opens the timeline with the
    // finding's record selected and in view; so does a double click.
    void enterOpensTheTimelineAtTheFinding() {
        DiagnosisPage page(m_store, kPlan, ClientApp::DV, LogPlatform::iOS, m_nav, "/log_parse_dv/diagnosis");
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QListView* list = page.findingList();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(m_nav.pages.empty());
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(m_nav.log, QStringList{"push /log_parse_dv/diagnosis/timeline"});
        SessionTimelinePage* timeline = shownTimeline(m_nav);
        QVERIFY(timeline);
        QCOMPARE(timeline->titleBar()->titleLabel()->text(), QStringLiteral("场次5551234全部日志"));
        QCOMPARE(timeline->model()->rowCount(), 85);
        QVERIFY(showsRecord(*timeline, folderOf(m_store, "IRC")[34]));
        // Far down the list: it was scrolled there.
        QVERIFY(timeline->listView()->verticalScrollBar()->value() > 0);

        // A double click on the first finding.
        const QRect first = list->visualRect(page.model()->index(0));
        // A double click: press and release, then the second press.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(m_nav.log.size(), 1);  // one click only selects
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(m_nav.log.size(), 2);
        timeline = shownTimeline(m_nav);
        QVERIFY(timeline);
        QVERIFY(showsRecord(*timeline, folderOf(m_store, "IRC")[10]));

        // Enter on the keypad too; not with Ctrl.
        list->setCurrentIndex(page.model()->index(1));
        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_nav.log.size(), 2);
        QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_nav.log.size(), 3);
        timeline = shownTimeline(m_nav);
        QVERIFY(timeline);
        QVERIFY(showsRecord(*timeline, folderOf(m_store, "启动")[2]));
    }

    // "复制摘要" puts the summary on the clipboard and says "复制成功" for a
    // moment; "全部日志" opens the timeline at its start.
    void copySummaryAndAllLogs() {
        DiagnosisPage page(m_store, kPlan, ClientApp::DV, LogPlatform::iOS, m_nav, "/log_parse_sl/diagnosis");
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(!page.toast()->isVisible());
        page.copyButton()->setFocus();
        QTest::keyClick(page.copyButton(), Qt::Key_Space);
        QCOMPARE(QGuiApplication::clipboard()->text(), page.state().summary());
        QVERIFY(QGuiApplication::clipboard()->text().contains(
            QStringLiteral("- 10:17:00–10:19:00 心跳静默 2分00秒")));
        QVERIFY(page.toast()->isVisible());
        QCOMPARE(page.toast()->text(), QStringLiteral("复制成功"));
        QTRY_VERIFY(!page.toast()->isVisible());
        QVERIFY(m_nav.pages.empty());

        page.timelineButton()->click();
        QCOMPARE(m_nav.log, QStringList{"push /log_parse_sl/diagnosis/timeline"});
        SessionTimelinePage* timeline = shownTimeline(m_nav);
        QVERIFY(timeline);
        QCOMPARE(timeline->model()->rowCount(), 85);
        QCOMPARE(timeline->currentRecordIndex(), -1);
        QCOMPARE(timeline->listView()->verticalScrollBar()->value(), 0);
        QVERIFY(timeline->listView()->viewport()->rect().contains(
            timeline->listView()->visualRect(timeline->model()->index(0))));
    }

    // A session without findings says so instead of an empty list.
    void sessionWithoutFindings() {
        m_store.planFindingsDic[kPlan].clear();
        DiagnosisPage page(m_store, kPlan, ClientApp::DV, LogPlatform::iOS, m_nav, "/d");
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.emptyLabel()->isVisible());
        QCOMPARE(page.emptyLabel()->text(), DiagnosisPageState::emptyText());
        QVERIFY(!page.findingList()->isVisible());
        QVERIFY(page.header()->text().endsWith(QStringLiteral("未发现异常")));
        page.setFocus();
        QCOMPARE(page.focusWidget(), static_cast<QWidget*>(page.copyButton()));
    }

    // Every control is found walking down from the window, takes Tab focus
    // in reading order, and its press action works.
    void controlsForKeyboardAndScreenReaders() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* page = new DiagnosisPage(m_store, kPlan, ClientApp::DV, LogPlatform::iOS, m_nav, "/d");
        column->addWidget(page);
        window.resize(900, 640);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (const QString& name :
             {QStringLiteral("返回"), QStringLiteral("诊断概要"), QStringLiteral("复制摘要"),
              QStringLiteral("全部日志"), QStringLiteral("诊断发现列表"),
              QStringLiteral("10:10:05 提示 切到后台 0分15秒")})
            QVERIFY2(findAccessible(&window, name), qPrintable(name));
        QCOMPARE(findAccessible(&window, QStringLiteral("诊断概要"))->text(QAccessible::Description),
                 page->state().headerText());
        QAccessibleInterface* copy = findAccessible(&window, QStringLiteral("复制摘要"));
        QCOMPARE(copy->role(), QAccessible::Button);
        QGuiApplication::clipboard()->clear();
        copy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), page->state().summary());
        QAccessibleInterface* all = findAccessible(&window, QStringLiteral("全部日志"));
        all->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(m_nav.pages.size(), std::size_t(1));

        // Tab: back, header, the two buttons, the list.
        page->titleBar()->backButton()->setFocus();
        std::vector<QWidget*> order;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.push_back(QApplication::focusWidget());
        }
        QCOMPARE(order, (std::vector<QWidget*>{page->header(), page->copyButton(), page->timelineButton(),
                                               page->findingList()}));
        // Space on the focused button presses it.
        page->timelineButton()->setFocus();
        QTest::keyClick(page->timelineButton(), Qt::Key_Space);
        QCOMPARE(m_nav.pages.size(), std::size_t(2));
    }

    // The card, the diagnosis page and the timeline at a finding on the
    // sample user's day (its planted DV class), in both themes, as PNGs
    // beside the test program; looked at by eye, not compared.
    void screenshotsOnTheSampleDay_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void screenshotsOnTheSampleDay() {
        QFETCH(bool, dark);
        RegisterLogManager::registerManager().registerAll();
        QFile file(QStringLiteral(PELLOMAR_SAMPLES "/20231234/20240315/dataios_20231234_20240315_ios.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        LogParsePlanObserver holder;
        decodePlatformInto(
            LogPlatform::iOS,
            makeSharedText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
            "20231234", holder.planDicObserverIOS, holder.planDicObserverIOSSl, holder.planDicObserverIOSBk);
        PlanDicObserver& store = holder.planDicObserverIOS;
        // As the request flow and the window's decode worker leave the store.
        store.userId = "20231234";
        PlanListViewState::prepareSessions(store, "iOS");
        computeAllFindings(store, LogPlatform::iOS);

        AppConfigBloc config;
        ThemeController::instance().setCrossFadeDurationMs(0);
        ThemeController::instance().attach(config);
        auto detach = qScopeGuard([] { ThemeController::instance().detach(); });
        config.changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
        const QDir out(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT));
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

        KeepingNavigator nav;
        PlanListActions actions;
        actions.openDiagnosis = [&](std::string planId) {
            nav.pushPage("/log_parse_dv/diagnosis",
                         new DiagnosisPage(store, planId, ClientApp::DV, LogPlatform::iOS, nav,
                                           "/log_parse_dv/diagnosis"));
        };
        PlanListView list(store, "iOS", actions, {});
        list.resize(790, 690);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.buildAllCards();
        PlanListCell* planted = nullptr;
        for (PlanListCell* card : list.cards())
            if (card->planId() == "5551234") planted = card;
        QVERIFY(planted);
        QCoreApplication::processEvents();
        QVERIFY(planted->diagnosisLine().hasAlert);
        QVERIFY(planted->diagnosisLabel()->text().contains(QStringLiteral("心跳静默")));
        QVERIFY(planted->grab().save(out.filePath(QStringLiteral("card-diagnosis-%1.png").arg(theme))));

        planted->button(PlanCellButton::diagnosis)->click();
        QCOMPARE(nav.pages.size(), std::size_t(1));
        auto* page = qobject_cast<DiagnosisPage*>(nav.pages.front().get());
        QVERIFY(page);
        page->resize(790, 690);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QVERIFY(page->model()->rowCount() >= 8);
        QVERIFY(page->grab().save(out.filePath(QStringLiteral("page-diagnosis-%1.png").arg(theme))));

        // The heartbeat silence, in the timeline.
        int silence = -1;
        for (int row = 0; row < page->model()->rowCount() && silence < 0; ++row)
            if (page->state().diagnosis().findings[static_cast<std::size_t>(row)].kind ==
                FindingKind::heartSilence)
                silence = row;
        QVERIFY(silence >= 0);
        page->openTimeline(silence);
        SessionTimelinePage* timeline = shownTimeline(nav);
        QVERIFY(timeline);
        timeline->resize(790, 690);
        QCoreApplication::processEvents();
        QVERIFY(showsRecord(*timeline,
                            page->state().diagnosis().findings[static_cast<std::size_t>(silence)].record));
        QVERIFY(timeline->grab().save(out.filePath(QStringLiteral("page-timeline-%1.png").arg(theme))));
        // A folder hidden and a search on what is shown.
        timeline->setFolderShown(0, false);
        QTRY_VERIFY(timeline->linesReady());
        timeline->searchBar()->field()->setText(QStringLiteral("duration"));
        QTest::keyClick(timeline->searchBar()->field(), Qt::Key_Return);
        QTRY_VERIFY(!timeline->state().isSearching());
        QVERIFY(!timeline->state().matches().empty());
        QVERIFY(
            timeline->grab().save(out.filePath(QStringLiteral("page-timeline-filtered-%1.png").arg(theme))));
    }
};

QTEST_MAIN(DiagnosisPageTest)
#include "diagnosis_page_test.moc"
