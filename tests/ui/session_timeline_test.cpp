// The timeline of a session ("场次{plan ID}全部日志"): its logic (folders,
// shown records, "跳到时间" and where a target lands), the page made off the
// window's thread from copies of the session's lists, the folder filter with
// the search, the folder tags, "跳到时间" through the field, opening at a
// finding's record, and the controls for the keyboard and screen readers.

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>
#include <set>

#include "session_fixture.h"
#include "ui/components/desk_content_search_bar.h"
#include "ui/components/page_title_bar.h"
#include "ui/theme/theme.h"
#include "ui/views/record_line_delegate.h"
#include "ui/views/record_line_model.h"
#include "ui/views/session_timeline_page.h"
#include "utils/time_text.h"

using namespace pellomar;
using namespace pellomar::test;

namespace {

std::int64_t local(const char* text) {
    return parseLocalDateTime(text).value_or(-1);
}

// A page of the fixture's session, shown, with its timeline listed.
std::unique_ptr<SessionTimelinePage> openPage(const PlanDicObserver& store, Navigator& nav,
                                              std::optional<TimelineTarget> target = std::nullopt) {
    auto page = std::make_unique<SessionTimelinePage>(store, kPlan, QStringLiteral("场次5551234全部日志"),
                                                      nav, std::move(target));
    page->resize(900, 640);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get())) return nullptr;
    if (!page->timelineReady()) {
        QSignalSpy shown(page.get(), &SessionTimelinePage::timelineShown);
        if (!shown.wait(5000)) return nullptr;
    }
    return page;
}

void submitSearch(SessionTimelinePage& page, const QString& text) {
    page.searchBar()->field()->setText(text);
    QTest::keyClick(page.searchBar()->field(), Qt::Key_Return);
    QTRY_VERIFY(!page.state().isSearching());
}

// The folders of the listed rows.
QStringList rowFolders(const SessionTimelinePage& page) {
    QStringList folders;
    const SessionTimeline& timeline = *page.timelineState().timeline();
    for (int row = 0; row < page.model()->rowCount(); ++row)
        folders << QString::fromStdString(
            timeline.folders[timeline.folderOf[static_cast<std::size_t>(page.recordIndexOfRow(row))]]);
    return folders;
}

std::int64_t currentTime(const SessionTimelinePage& page) {
    const int index = page.currentRecordIndex();
    return index < 0 ? -1 : page.timelineState().timeOf(static_cast<std::uint32_t>(index));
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

}  // namespace

class SessionTimelineTest : public QObject {
    Q_OBJECT

    PlanDicObserver m_store;
    KeepingNavigator m_nav;

  private slots:
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        localTimeZoneChanged();
    }
    void init() { fillSession(m_store); }

    // "跳到时间" reads three forms of local time; a clock time is its first
    // occurrence at or after the session's first record (the minute or
    // second it names counting whole).
    void jumpTimes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");   // the session's first record
        QTest::addColumn<QString>("moment");  // empty: not a time
        QTest::newRow("minutes") << "10:05"
                                 << "2024-03-15 10:00:00"
                                 << "2024-03-15 10:05:00";
        QTest::newRow("seconds, blanks around") << " 10:05:07 "
                                                << "2024-03-15 10:00:00"
                                                << "2024-03-15 10:05:07";
        QTest::newRow("one-digit hour") << "9:30"
                                        << "2024-03-15 08:00:00"
                                        << "2024-03-15 09:30:00";
        QTest::newRow("the first record's minute") << "10:00"
                                                   << "2024-03-15 10:00:40"
                                                   << "2024-03-15 10:00:00";
        QTest::newRow("the first record's second") << "10:00:40"
                                                   << "2024-03-15 10:00:40"
                                                   << "2024-03-15 10:00:40";
        QTest::newRow("a second before: the next day") << "10:00:39"
                                                       << "2024-03-15 10:00:40"
                                                       << "2024-03-16 10:00:39";
        QTest::newRow("earlier clock: the next day") << "09:30"
                                                     << "2024-03-15 10:00:00"
                                                     << "2024-03-16 09:30:00";
        QTest::newRow("after midnight") << "00:10"
                                        << "2024-03-15 23:50:00"
                                        << "2024-03-16 00:10:00";
        QTest::newRow("date and time") << "2024-03-14 09:00:00"
                                       << "2024-03-15 10:00:00"
                                       << "2024-03-14 09:00:00";
        QTest::newRow("no such hour") << "25:00"
                                      << "2024-03-15 10:00:00"
                                      << "";
        QTest::newRow("no such minute") << "10:60"
                                        << "2024-03-15 10:00:00"
                                        << "";
        QTest::newRow("one-digit minute") << "10:5"
                                          << "2024-03-15 10:00:00"
                                          << "";
        QTest::newRow("no such day") << "2024-02-30 10:00:00"
                                     << "2024-03-15 10:00:00"
                                     << "";
        QTest::newRow("date without seconds") << "2024-03-15 10:00"
                                              << "2024-03-15 10:00:00"
                                              << "";
        QTest::newRow("words") << "ten past ten"
                               << "2024-03-15 10:00:00"
                               << "";
        QTest::newRow("empty") << ""
                               << "2024-03-15 10:00:00"
                               << "";
    }
    void jumpTimes() {
        QFETCH(QString, text);
        QFETCH(QString, start);
        QFETCH(QString, moment);
        const std::optional<std::int64_t> at = parseJumpTime(text, local(start.toUtf8().constData()));
        if (moment.isEmpty()) {
            QVERIFY(!at);
            return;
        }
        QVERIFY(at);
        QCOMPARE(*at, local(moment.toUtf8().constData()));
    }

    // Every record once, in time order, with its folder; the folders with
    // their counts; the rows' texts are the records' lines alone. The lists
    // are merged on a worker while the page says "加载中…".
    void listsEveryRecordInTimeOrder() {
        SessionTimelinePage page(m_store, kPlan, QStringLiteral("场次5551234全部日志"), m_nav);
        page.resize(900, 640);
        page.show();
        QVERIFY(!page.timelineReady());
        QVERIFY(!page.linesReady());
        auto* loading = page.findChild<QLabel*>(QStringLiteral("recordListLoading"));
        QVERIFY(loading && loading->isVisible());
        QCOMPARE(loading->text(), QStringLiteral("加载中…"));
        QVERIFY(!page.jumpField()->isEnabled());
        QSignalSpy shown(&page, &SessionTimelinePage::timelineShown);
        QVERIFY(shown.wait(5000));
        QVERIFY(page.linesReady());
        QVERIFY(page.jumpField()->isEnabled());
        QCOMPARE(page.titleBar()->titleLabel()->text(), QStringLiteral("场次5551234全部日志"));

        QCOMPARE(page.model()->rowCount(), 85);
        QStringList labels;
        for (QAbstractButton* b : page.folderButtons()) {
            labels << b->text();
            QVERIFY(b->isChecked());
        }
        QCOMPARE(labels, (QStringList{"IRC 40", "HTTP请求 40", "启动 5"}));
        std::int64_t previous = 0;
        std::set<const LogItemEntity*> seen;
        const LogItemArr& records = page.timelineState().timeline()->records;
        for (int row = 0; row < 85; ++row) {
            const LogItemPtr& r = records[static_cast<std::size_t>(page.recordIndexOfRow(row))];
            QVERIFY(r->clits >= previous);
            previous = r->clits;
            QVERIFY(seen.insert(r.get()).second);
            const QModelIndex index = page.model()->index(row);
            QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), QString::fromStdString(r->toString()));
        }
        QCOMPARE(rowFolders(page).mid(0, 4), (QStringList{"IRC", "启动", "HTTP请求", "IRC"}));
        QCOMPARE(page.currentRecordIndex(), -1);
        QCOMPARE(page.listView()->verticalScrollBar()->value(), 0);
    }

    // The worker reads copies: the store's lists sorted, cut or emptied
    // after the page opened leave the timeline whole.
    void workerReadsCopiesOfTheLists() {
        SessionTimelinePage page(m_store, kPlan, QStringLiteral("t"), m_nav);
        LogItemArr& irc = m_store.planDic[kPlan]["IRC"];
        std::reverse(irc.begin(), irc.end());
        irc.resize(3);
        m_store.planDic[kPlan]["启动"].clear();
        QSignalSpy shown(&page, &SessionTimelinePage::timelineShown);
        QVERIFY(shown.wait(5000));
        QCOMPARE(page.model()->rowCount(), 85);
        QCOMPARE(page.folderButtons().size(), std::size_t(3));
        QCOMPARE(page.folderButtons()[2]->text(), QStringLiteral("启动 5"));
    }

    // Rows carry their folder as a tag painted before the line (in the
    // theme's tag colours); the text, what is copied and what screen readers
    // hear are the line alone.
    void folderTagsBeforeTheLines() {
        auto page = openPage(m_store, m_nav);
        QVERIFY(page);
        const int tag = page->delegate()->tagWidth();
        QFont tagFont;
        tagFont.setPixelSize(RecordLineDelegate::kTagPixelSize);
        QVERIFY(tag >= QFontMetrics(tagFont).horizontalAdvance(QStringLiteral("HTTP请求")));
        // The list lays its rows out on a later turn of the event loop; on a
        // busy machine the first grab can come before it.
        const QColor fill = ThemeController::instance().theme().folderTagBackground;
        QImage image;
        qreal ratio = 1;
        QRect row;
        int left = 0;
        const auto tagPixelsNow = [&] {
            image = page->listView()->viewport()->grab().toImage();
            ratio = image.devicePixelRatio();
            row = page->listView()->visualRect(page->model()->index(0));
            left = row.left() + 10 + RecordLineDelegate::kPadding;
            int pixels = 0;
            for (int x = left + 2; x < left + tag - 2; ++x)
                if (image.pixelColor(QPoint(x, row.center().y()) * ratio) == fill) ++pixels;
            return pixels;
        };
        QTRY_VERIFY2(tagPixelsNow() > tag / 3, qPrintable(QString::number(tagPixelsNow())));
        // The line starts after the tag: nothing of the tag's colour there.
        int after = 0;
        for (int x = left + tag + RecordLineDelegate::kTagGap + 2; x < left + tag + 60; ++x)
            if (image.pixelColor(QPoint(x, row.center().y()) * ratio) == fill) ++after;
        QCOMPARE(after, 0);

        page->listView()->setCurrentIndex(page->model()->index(1));
        page->copySelection();
        const LogItemPtr& second = page->timelineState().timeline()->records[1];
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(second->toString()));
        QCOMPARE(page->textPane()->toPlainText(), QString::fromStdString(second->toString()));
        QVERIFY(!QGuiApplication::clipboard()->text().startsWith(QStringLiteral("启动")));
    }

    // Hiding a folder lists the others only; the search, its counter and
    // "只看匹配" then count what is listed; showing it again lists all.
    void folderFilterWithSearch() {
        auto page = openPage(m_store, m_nav);
        QVERIFY(page);
        submitSearch(*page, QStringLiteral("abc"));
        QCOMPARE(page->state().matches().size(), std::size_t(6));
        QCOMPARE(page->counterLabel()->text(), QStringLiteral("1/6"));

        // Space on the IRC button hides its records.
        QAbstractButton* irc = page->folderButtons()[0];
        irc->setFocus();
        QTest::keyClick(irc, Qt::Key_Space);
        QVERIFY(!irc->isChecked());
        QTRY_VERIFY(page->linesReady());
        QCOMPARE(page->model()->rowCount(), 45);
        QVERIFY(!rowFolders(*page).contains(QStringLiteral("IRC")));
        QTRY_VERIFY(!page->state().isSearching());
        QCOMPARE(page->state().matches().size(), std::size_t(2));
        QCOMPARE(page->counterLabel()->text(), QStringLiteral("1/2"));
        // The current match is selected: an HTTP line with "abc".
        QVERIFY(
            page->model()->index(page->listView()->currentIndex().row()).data().toString().contains("abc"));

        page->filterToggle()->click();
        QCOMPARE(page->model()->rowCount(), 2);
        QCOMPARE(rowFolders(*page), (QStringList{"HTTP请求", "HTTP请求"}));
        page->filterToggle()->click();
        QCOMPARE(page->model()->rowCount(), 45);

        // Hiding "启动" too, then showing IRC again.
        page->setFolderShown(2, false);
        QVERIFY(!page->folderButtons()[2]->isChecked());
        QTRY_VERIFY(page->linesReady());
        QCOMPARE(page->model()->rowCount(), 40);
        page->setFolderShown(0, true);
        QVERIFY(irc->isChecked());
        QCOMPARE(page->model()->rowCount(), 80);
        QTRY_VERIFY(!page->state().isSearching());
        QCOMPARE(page->state().matches().size(), std::size_t(6));
        page->setFolderShown(2, true);
        QCOMPARE(page->model()->rowCount(), 85);
        QVERIFY(page->timelineState().allFoldersShown());
    }

    // A selected record stays selected when another folder is hidden, and
    // the nearest later one is selected when its own is.
    void selectionFollowsTheFolderFilter() {
        auto page = openPage(m_store, m_nav);
        QVERIFY(page);
        const LogItemArr& http = folderOf(m_store, "HTTP请求");
        const int index = timelineIndexOf(*page->timelineState().timeline(), {.record = http[12]});
        QVERIFY(index >= 0);
        page->listView()->setCurrentIndex(page->model()->index(index));
        page->setFolderShown(0, false);
        QTRY_VERIFY(page->linesReady());
        QCOMPARE(page->currentRecordIndex(), index);
        page->setFolderShown(0, true);
        page->setFolderShown(1, false);
        QTRY_VERIFY(page->linesReady());
        // HTTP 12 was at 10:06:10: the IRC line of 10:06:30 follows.
        QCOMPARE(currentTime(*page), kTen + 390 * kSecond);
    }

    // Enter in "跳到时间" selects the first listed record at or after the
    // time, or the last listed one when none is later, and brings it into
    // view; a text that is no time says so and changes nothing.
    void jumpThroughTheField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hidden");       // a folder hidden first, or -1
        QTest::addColumn<qint64>("selected");  // the selected record's time; -1: unchanged, with the message
        QTest::newRow("a minute") << "10:05" << -1 << qint64(kTen + 300 * kSecond);
        QTest::newRow("a second, a start record next") << "10:05:01" << -1 << qint64(kTen + 305 * kSecond);
        QTest::newRow("the same with 启动 hidden") << "10:05:01" << 2 << qint64(kTen + 310 * kSecond);
        QTest::newRow("before the first record") << "2024-03-15 09:30:00" << -1 << qint64(kTen);
        QTest::newRow("before the first, IRC hidden")
            << "2024-03-15 09:30:00" << 0 << qint64(kTen + 5 * kSecond);
        QTest::newRow("after the last record")
            << "2024-03-15 11:00:00" << -1 << qint64(kTen + 1205 * kSecond);
        QTest::newRow("after the last shown") << "2024-03-15 11:00:00" << 2 << qint64(kTen + 1180 * kSecond);
        QTest::newRow("an earlier clock: tomorrow, after all")
            << "09:30" << -1 << qint64(kTen + 1205 * kSecond);
        QTest::newRow("not a time") << "abc" << -1 << qint64(-1);
        QTest::newRow("no such hour") << "25:00" << -1 << qint64(-1);
        QTest::newRow("no such day") << "2024-02-30 10:00:00" << 2 << qint64(-1);
    }
    void jumpThroughTheField() {
        QFETCH(QString, text);
        QFETCH(int, hidden);
        QFETCH(qint64, selected);
        auto page = openPage(m_store, m_nav);
        QVERIFY(page);
        if (hidden >= 0) {
            page->setFolderShown(hidden, false);
            QTRY_VERIFY(page->linesReady());
        }
        page->listView()->setCurrentIndex(page->model()->index(3));
        const int before = page->currentRecordIndex();
        const int scrolled = page->listView()->verticalScrollBar()->value();
        QLineEdit* field = page->jumpField();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        if (selected < 0) {
            QCOMPARE(page->jumpError()->text(), QStringLiteral("时间格式不正确"));
            QVERIFY(page->jumpError()->isVisible());
            QCOMPARE(field->accessibleDescription(), QStringLiteral("时间格式不正确"));
            QCOMPARE(page->currentRecordIndex(), before);
            QCOMPARE(page->listView()->verticalScrollBar()->value(), scrolled);
            // Typing again clears the message.
            QTest::keyClick(field, Qt::Key_Backspace);
            QCOMPARE(page->jumpError()->text(), QString());
            return;
        }
        QCOMPARE(page->jumpError()->text(), QString());
        QCOMPARE(currentTime(*page), selected);
        QVERIFY(page->listView()->viewport()->rect().contains(
            page->listView()->visualRect(page->listView()->currentIndex())));
        // The record selected is one that is listed.
        if (hidden >= 0)
            QVERIFY(page->timelineState().timeline()->folderOf[static_cast<std::size_t>(
                        page->currentRecordIndex())] != static_cast<std::uint32_t>(hidden));
    }

    // Opened at a finding, the page selects its record and brings it into
    // view; a record not in the session falls back on the finding's time.
    void opensAtAFindingsRecord() {
        const LogItemPtr target = folderOf(m_store, "IRC")[35];
        auto page = openPage(m_store, m_nav, TimelineTarget{.record = target, .at = target->clits});
        QVERIFY(page);
        const int index = page->currentRecordIndex();
        QVERIFY(index >= 0);
        QCOMPARE(page->timelineState().timeline()->records[static_cast<std::size_t>(index)].get(),
                 target.get());
        QVERIFY(page->listView()->verticalScrollBar()->value() > 0);
        QVERIFY(page->listView()->viewport()->rect().contains(
            page->listView()->visualRect(page->listView()->currentIndex())));
        QCOMPARE(page->textPane()->toPlainText(), QString::fromStdString(target->toString()));

        const LogItemPtr stranger = ownedRecord("IRC", "irc_msg", "not here", kTen + 722 * kSecond);
        auto other = openPage(m_store, m_nav, TimelineTarget{.record = stranger, .at = stranger->clits});
        QVERIFY(other);
        QCOMPARE(currentTime(*other), kTen + 730 * kSecond);
    }

    // A long session: a folder choice makes its lines on a worker; a newer
    // choice wins over one still running.
    void newerFolderChoiceWins() {
        FolderDic& folders = m_store.planDic[kPlan];
        LogItemArr& many = folders["网络"];
        for (int i = 0; i < 60'000; ++i)
            many.push_back(ownedRecord("网络", "net", "n" + std::to_string(i), kTen + i * 20));
        auto page = openPage(m_store, m_nav);
        QVERIFY(page);
        QCOMPARE(page->model()->rowCount(), 60'085);
        page->setFolderShown(0, false);  // 60,045 lines: on a worker
        QVERIFY(!page->linesReady());
        page->setFolderShown(0, true);  // every line again, at once
        QVERIFY(page->linesReady());
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(page->model()->rowCount(), 60'085);
        QVERIFY(page->folderButtons()[0]->isChecked());
        page->setFolderShown(3, false);
        QCOMPARE(page->model()->rowCount(), 85);  // few lines: at once
    }

    // The filter's buttons and the field are found walking down from the
    // window, pressed by their accessible action and by the keyboard, and
    // Tab reaches them between the search field and the list.
    void controlsForKeyboardAndScreenReaders() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* page = new SessionTimelinePage(m_store, kPlan, QStringLiteral("场次5551234全部日志"), m_nav);
        column->addWidget(page);
        window.resize(900, 640);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(page->timelineReady());
        QAccessibleInterface* field = findAccessible(&window, QStringLiteral("跳到时间"));
        QVERIFY(field);
        QCOMPARE(field->object(), page->jumpField());
        QAccessibleInterface* irc = findAccessible(&window, QStringLiteral("IRC 40"));
        QVERIFY(irc && irc->actionInterface());
        QVERIFY(irc->state().checkable && irc->state().checked);
        QVERIFY(findAccessible(&window, QStringLiteral("HTTP请求 40")));
        QVERIFY(findAccessible(&window, QStringLiteral("场次5551234全部日志列表")));
        irc->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_VERIFY(!page->folderButtons()[0]->isChecked());
        QTRY_COMPARE(page->model()->rowCount(), 45);
        QVERIFY(!irc->state().checked);

        for (QAbstractButton* b : page->folderButtons()) QVERIFY(b->focusPolicy() & Qt::TabFocus);
        page->searchBar()->field()->setFocus();
        std::vector<QWidget*> order;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.push_back(QApplication::focusWidget());
        }
        QCOMPARE(order,
                 (std::vector<QWidget*>{page->folderButtons()[0], page->folderButtons()[1],
                                        page->folderButtons()[2], page->jumpField(), page->listView()}));
        // Enter on a focused folder button presses it too.
        page->folderButtons()[0]->setFocus();
        QTest::keyClick(page->folderButtons()[0], Qt::Key_Return);
        QVERIFY(page->folderButtons()[0]->isChecked());
        QCOMPARE(page->model()->rowCount(), 85);
    }
};

QTEST_MAIN(SessionTimelineTest)
#include "session_timeline_test.moc"
