// The record list pages: the IRC list and its search state, a business
// folder's detail, the folder grids (session and other logs) and the device
// list — matches and counter, arrows, scrolling, red pieces, the selectable
// pane, copying, accessible names, odd records.

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>
#include <condition_variable>
#include <mutex>

#include "ui/components/copy_toast.h"
#include "ui/components/desk_content_search_bar.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/views/device_list_view.h"
#include "ui/views/irc_list_view.h"
#include "ui/views/more_function_views.h"
#include "ui/views/record_line_delegate.h"
#include "ui/views/record_line_model.h"

using namespace pellomar;

namespace {

struct RecordingNavigator : Navigator {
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

// Records owning their texts.
struct Records {
    std::vector<std::shared_ptr<std::string>> texts;
    LogItemArr list;
    void add(const std::string& attachment, const std::string& eventId = "irc_msg",
             const std::string& folder = "IRC") {
        auto a = std::make_shared<std::string>(attachment);
        auto e = std::make_shared<std::string>(eventId);
        auto f = std::make_shared<std::string>(folder);
        texts.insert(texts.end(), {a, e, f});
        list.push_back(makeLogItem({.eventId = *e,
                                    .attachment = *a,
                                    .sessionId = "S",
                                    .folderName = *f,
                                    .clits = 1710468000000 + static_cast<long long>(list.size()) * 1000}));
    }
};

// Twelve IRC lines; "abc" (any case) in lines 4 and 9.
Records ircRecords() {
    Records r;
    for (int i = 0; i < 12; ++i) {
        std::string text = "message " + std::to_string(i);
        if (i == 4) text += " abc";
        if (i == 9) text += " xABCx";
        r.add(text);
    }
    return r;
}

// Accessibility events, as a screen reader would receive them.
QList<QPair<QObject*, QAccessible::Event>> seenAccessibleEvents;
void recordAccessibleEvent(QAccessibleEvent* e) {
    seenAccessibleEvents.append({e->object(), e->type()});
}

void submit(RecordListPage& page, const QString& text) {
    QLineEdit* field = page.searchBar()->field();
    field->setFocus();
    field->setText(text);
    QTest::keyClick(field, Qt::Key_Return);
}

// A page given its lines later, as pages that make them on a worker are.
struct LaterLinesPage : RecordListPage {
    explicit LaterLinesPage(Navigator& navigator)
        : RecordListPage(QStringLiteral("lines"), LineSnapshotPtr(), navigator, {}) {
        showLoading();
    }
    using RecordListPage::setLines;
};

}  // namespace

class RecordListTest : public QObject {
    Q_OBJECT

    PlanDicObserver m_store;
    Records m_irc;
    RecordingNavigator m_nav;

  private slots:
    void initTestCase() {
        qputenv("TZ", "Asia/Shanghai");
        m_irc = ircRecords();
        m_store.planDic["1001"]["IRC"] = m_irc.list;
    }
    void init() { m_nav = {}; }

    // The search as the engineer meets it: "abc" matches lines 4 and 9.
    void searchStepsThroughMatches() {
        IrcListView page("1001", m_store, m_nav);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.titleBar()->titleLabel()->text(), QStringLiteral("irc日志"));
        QCOMPARE(page.model()->rowCount(), 12);
        QVERIFY(!page.controlColumn()->isVisible());

        submit(page, "abc");
        QCOMPARE(page.state().matches(), (std::vector<int>{4, 9}));
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("1/2"));
        QVERIFY(page.controlColumn()->isVisible());
        QCOMPARE(page.listView()->currentIndex().row(), 4);
        QTest::mouseClick(page.nextButton(), Qt::LeftButton);
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("2/2"));
        QCOMPARE(page.listView()->currentIndex().row(), 9);
        QTest::mouseClick(page.nextButton(), Qt::LeftButton);
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("1/2"));
        QTest::mouseClick(page.previousButton(), Qt::LeftButton);
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("2/2"));

        // The same text again keeps the position.
        submit(page, "abc");
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("2/2"));
        // No match: no counter, the list stays where it was.
        submit(page, "nothing like it");
        QVERIFY(!page.controlColumn()->isVisible());
        QCOMPARE(page.listView()->currentIndex().row(), 9);
        QVERIFY(!page.state().currentMatch());
        // An empty text clears everything.
        submit(page, "abc");
        QVERIFY(page.controlColumn()->isVisible());
        submit(page, "");
        QVERIFY(!page.controlColumn()->isVisible());
        QVERIFY(page.state().matches().empty());
        QCOMPARE(page.delegate()->searchText(), QString());
    }

    // The current match is brought into view, and its line with the red
    // pieces fills the pane.
    void currentMatchScrollsAndFillsThePane() {
        Records many;
        for (int i = 0; i < 400; ++i)
            many.add(i == 350 ? "late Reconnect then reconnect" : "chat " + std::to_string(i));
        PlanDicObserver store;
        store.planDic["7"]["IRC"] = many.list;
        IrcListView page("7", store, m_nav);
        page.resize(800, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        submit(page, "reconnect");
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("1/1"));
        const QModelIndex hit = page.model()->index(350);
        QVERIFY(page.listView()->viewport()->rect().intersects(page.listView()->visualRect(hit)));
        QVERIFY(page.listView()->selectionModel()->isSelected(hit));
        const QString pane = page.textPane()->toPlainText();
        QVERIFY(pane.endsWith(QStringLiteral("late Reconnect then reconnect")));
        // Only the exact-case occurrence is red.
        const auto marks = page.textPane()->extraSelections();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.front().cursor.selectedText(), QStringLiteral("reconnect"));
        QCOMPARE(marks.front().cursor.selectionStart(), pane.lastIndexOf(QStringLiteral("reconnect")));
    }

    // Which lists get their lines made on a worker: many records, or few
    // whose attachments are kept as much log text to be made into lines.
    void linesOnWorkerByCountOrKeptText() {
        auto escaped = std::make_shared<std::string>();
        for (int i = 0; i < 1000; ++i) escaped->append("caf\\u00e9 ");  // decodes to "café "
        const auto records = [&](std::size_t count, AttachmentForm form) {
            LogItemArr list;
            for (std::size_t i = 0; i < count; ++i)
                list.push_back(makeLogItem({.eventId = "e", .attachment = *escaped, .attachmentForm = form}));
            return list;
        };
        const std::size_t perRecord = escaped->size();
        const std::size_t under = RecordListPage::kWorkerSourceBytes / perRecord - 1;
        QVERIFY(!RecordListPage::linesOnWorker({}));
        QVERIFY(!RecordListPage::linesOnWorker(records(under, AttachmentForm::escapedText)));
        QVERIFY(RecordListPage::linesOnWorker(records(under + 2, AttachmentForm::escapedText)));
        // The same bytes held as the text itself cost only a copy.
        QVERIFY(!RecordListPage::linesOnWorker(records(under + 2, AttachmentForm::text)));
        QVERIFY(RecordListPage::linesOnWorker(records(RecordListPage::kWorkerLines, AttachmentForm::text)));

        // Such a list opens at once and shows the made texts when ready.
        PlanDicObserver store;
        store.planDic["8"]["IRC"] = records(under + 2, AttachmentForm::escapedText);
        IrcListView page("8", store, m_nav);
        QVERIFY(!page.linesReady());
        QTRY_VERIFY(page.linesReady());
        QCOMPARE(page.model()->rowCount(), static_cast<int>(under + 2));
        const QString line = page.model()->index(0, 0).data().toString();
        QVERIFY2(line.contains(QStringLiteral(" : café café ")), qPrintable(line.left(120)));
        QVERIFY(!line.contains(QStringLiteral("\\u00e9")));
    }

    // A page lists the records as they were when it was made: records added
    // to the store's list afterwards, the list sorted another way and then
    // emptied (the store does all of it on the window's thread) change none
    // of its lines, whether they are made at once or on a worker. The worker
    // is held back until the list has changed, and the page alone then keeps
    // the records it lists.
    void listsTheRecordsOfItsOpening_data() {
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("lines made at once") << false;
        QTest::newRow("lines made on a worker") << true;
    }
    void listsTheRecordsOfItsOpening() {
        QFETCH(bool, onWorker);
        // Records owning their texts; escaped ones (made into lines when
        // asked) put a list over the worker's bound with a few hundred.
        const auto record = [](int i, bool escaped) {
            auto text = std::make_shared<std::string>("r" + std::to_string(i) + " ");
            if (escaped)
                for (int k = 0; k < 1000; ++k) text->append("caf\\u00e9 ");
            return makeLogItem(
                {.eventId = "irc_msg",
                 .attachment = *text,
                 .clits = 1710468000000 + i * 1000LL,
                 .attachmentForm = escaped ? AttachmentForm::escapedText : AttachmentForm::text},
                text);
        };
        const int count = onWorker ? 450 : 5;
        PlanDicObserver store;
        LogItemArr& list = store.planDic["8"]["IRC"];
        for (int i = 0; i < count; ++i) list.push_back(record(i, onWorker));
        QCOMPARE(RecordListPage::linesOnWorker(list), onWorker);
        std::vector<std::string> expected;
        for (const LogItemPtr& r : list) expected.push_back(r->toString());
        const std::weak_ptr<const LogItemEntity> firstAlive = list.front();

        // Every thread of the pool busy until the list has changed. The gate
        // is of our own (instrumented) code: the page's job is made before
        // the gate opens and runs on a thread that passed it, which the
        // thread sanitizer sees (it cannot see the pool's queue inside Qt).
        QThreadPool* pool = QThreadPool::globalInstance();
        std::mutex gateMutex;
        std::condition_variable gateOpened;
        bool open = false;
        for (int t = 0; t < pool->maxThreadCount(); ++t)
            pool->start([&] {
                std::unique_lock lock(gateMutex);
                gateOpened.wait(lock, [&] { return open; });
            });
        auto page = std::make_unique<IrcListView>("8", store, m_nav);
        QCOMPARE(page->linesReady(), !onWorker);
        list.push_back(record(count, onWorker));
        std::reverse(list.begin(), list.end());
        std::stable_sort(list.begin(), list.end(),
                         [](const LogItemPtr& a, const LogItemPtr& b) { return a->clits > b->clits; });
        list.clear();
        // Lines made at once keep texts of their own; a worker's copy keeps
        // the records.
        QCOMPARE(firstAlive.expired(), !onWorker);
        {
            std::lock_guard lock(gateMutex);
            open = true;
        }
        gateOpened.notify_all();

        QTRY_VERIFY(page->linesReady());
        QCOMPARE(page->model()->rowCount(), count);
        for (int row = 0; row < count; ++row)
            QCOMPARE(page->model()->fullText(row).toStdString(), expected[static_cast<std::size_t>(row)]);
        QVERIFY(page->model()->fullText(0).startsWith(QStringLiteral("2024-03-15 10:00:00|")));
        submit(*page, QStringLiteral("r1 "));
        QCOMPARE(page->state().matches(), std::vector<int>{1});
        page.reset();
        pool->waitForDone();
        QVERIFY(firstAlive.expired());
    }

    // A list of more lines than a layout batch is laid out in batches between
    // events; a match far down, reached before the batches are through, is
    // scrolled to all the same, and the list ends up laid out whole. A short
    // list is laid out at once.
    void longListLaidOutInBatches() {
        LaterLinesPage page(m_nav);
        page.resize(800, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        constexpr int kLines = RecordListPage::kLayoutBatch * 5 / 2;
        constexpr int kFar = kLines - 10;
        std::vector<std::string> lines;
        lines.reserve(kLines);
        for (int i = 0; i < kLines; ++i)
            lines.push_back((i == kFar ? "needle " : "hay ") + std::to_string(i));
        page.state().search().setWorkerThreshold(std::size_t(kLines) + 1);  // the search runs at once
        page.setLines(LineSnapshot::ofLines(lines));
        QCOMPARE(page.listView()->layoutMode(), QListView::Batched);
        submit(page, QStringLiteral("needle"));
        QCOMPARE(page.listView()->currentIndex().row(), kFar);
        const QRect shown = page.listView()->visualRect(page.listView()->currentIndex());
        QVERIFY(shown.isValid());
        QVERIFY(page.listView()->viewport()->rect().contains(shown));
        QTRY_VERIFY(page.listView()->visualRect(page.model()->index(kLines - 1)).isValid());

        // Left to its batches, the list is laid out to its last row as well.
        page.setLines(LineSnapshot::ofLines(lines));
        QTRY_VERIFY(page.listView()->visualRect(page.model()->index(kLines - 1)).isValid());
        page.listView()->scrollToBottom();
        QTRY_VERIFY(page.listView()->viewport()->rect().intersects(
            page.listView()->visualRect(page.model()->index(kLines - 1))));

        page.setLines(LineSnapshot::ofLines({"one", "two"}));
        QCOMPARE(page.listView()->layoutMode(), QListView::SinglePass);
    }

    // A long list is searched on a worker: the counter says so meanwhile,
    // the field stays usable and a newer submission wins.
    void longListSearchesOnAWorker() {
        Records many;
        for (int i = 0; i < 60'000; ++i)
            many.add(i % 1000 == 7 ? "needle " + std::to_string(i) : "hay " + std::to_string(i));
        PlanDicObserver store;
        store.planDic["8"]["IRC"] = many.list;
        IrcListView page("8", store, m_nav);
        // The page opens at once; its lines are made on a worker meanwhile.
        QVERIFY(!page.linesReady());
        QCOMPARE(page.model()->rowCount(), 0);
        QVERIFY(!page.searchBar()->isEnabled());
        QVERIFY(page.findChild<QLabel*>("recordListLoading"));
        page.state().search().setWorkerThreshold(1000);
        page.resize(800, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.linesReady());
        QCOMPARE(page.model()->rowCount(), 60'000);
        QVERIFY(page.searchBar()->isEnabled());
        QVERIFY(!page.findChild<QLabel*>("recordListLoading"));
        submit(page, "hay");
        QVERIFY(page.state().isSearching());
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("搜索中…"));
        QVERIFY(page.searchBar()->field()->isEnabled());
        submit(page, "needle");
        QTRY_VERIFY(!page.state().isSearching());
        QCOMPARE(page.state().searchText(), QStringLiteral("needle"));
        QCOMPARE(page.state().matches().size(), std::size_t(60));
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("1/60"));
        QCOMPARE(page.listView()->currentIndex().row(), 7);
    }

    void copying() {
        IrcListView page("1001", m_store, m_nav);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QGuiApplication::clipboard()->clear();
        // A long press copies the line and says so for half a second.
        const QRect row3 = page.listView()->visualRect(page.model()->index(3));
        QTest::mousePress(page.listView()->viewport(), Qt::LeftButton, {}, row3.center());
        QTRY_VERIFY(page.toast()->isVisible());
        QTest::mouseRelease(page.listView()->viewport(), Qt::LeftButton, {}, row3.center());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(m_irc.list[3]->toString()));
        QCOMPARE(page.toast()->text(), QStringLiteral("复制成功"));
        QTRY_VERIFY(!page.toast()->isVisible());
        // A short click copies nothing.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(page.listView()->viewport(), Qt::LeftButton, {}, row3.center());
        QTest::qWait(RecordListPage::kLongPressMs + 100);
        QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
        // Ctrl+C copies the selected lines, whole, in order.
        page.listView()->selectionModel()->select(page.model()->index(5), QItemSelectionModel::Select);
        page.listView()->selectionModel()->select(page.model()->index(1), QItemSelectionModel::Select);
        page.listView()->setFocus();
        QTest::keyClick(page.listView(), Qt::Key_C, Qt::ControlModifier);
        const QString expected = QString::fromStdString(m_irc.list[1]->toString()) + "\n" +
                                 QString::fromStdString(m_irc.list[3]->toString()) + "\n" +
                                 QString::fromStdString(m_irc.list[5]->toString());
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(page.copyAction()->text(), QStringLiteral("复制"));
        QVERIFY(page.listView()->actions().contains(page.copyAction()));
    }

    void accessibleNames() {
        IrcListView page("1001", m_store, m_nav);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        submit(page, "abc");
        QCOMPARE(QAccessible::queryAccessibleInterface(page.previousButton())->text(QAccessible::Name),
                 QStringLiteral("上一个"));
        QCOMPARE(QAccessible::queryAccessibleInterface(page.nextButton())->text(QAccessible::Name),
                 QStringLiteral("下一个"));
        QCOMPARE(QAccessible::queryAccessibleInterface(page.counterLabel())->text(QAccessible::Name),
                 QStringLiteral("1/2"));
        QCOMPARE(QAccessible::queryAccessibleInterface(page.searchBar()->field())->text(QAccessible::Name),
                 QStringLiteral("输入关键字"));
        // Rows expose their line text.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.listView());
        QVERIFY(list && list->childCount() > 0);
        QCOMPARE(list->child(0)->text(QAccessible::Name), QString::fromStdString(m_irc.list[0]->toString()));
        // Keyboard: Tab reaches the arrows, Space presses them.
        page.nextButton()->setFocus();
        QTest::keyClick(page.nextButton(), Qt::Key_Space);
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("2/2"));
    }

    // "只看匹配", ".*" and "Aa" beside the search field.
    void filterRegexAndCase() {
        IrcListView page("1001", m_store, m_nav);
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (QAbstractButton* b :
             {page.filterToggle(), page.regexToggle(), page.caseToggle(), page.exportButton()}) {
            QVERIFY(b && b->isVisible());
            QVERIFY(!QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name).isEmpty());
            QVERIFY(!b->toolTip().isEmpty());
        }
        submit(page, "abc");
        QCOMPARE(page.model()->rowCount(), 12);
        // Only the matching lines; the counter counts them.
        QTest::mouseClick(page.filterToggle(), Qt::LeftButton);
        QCOMPARE(page.model()->rowCount(), 2);
        QCOMPARE(page.model()->lineOfRow(1), 9);
        QCOMPARE(page.counterLabel()->text(), QStringLiteral("1/2"));
        QCOMPARE(page.listView()->currentIndex().row(), 0);
        QTest::mouseClick(page.nextButton(), Qt::LeftButton);
        QCOMPARE(page.listView()->currentIndex().row(), 1);
        QCOMPARE(page.textPane()->toPlainText(), QString::fromStdString(m_irc.list[9]->toString()));
        // Case counts: only line 4's "abc".
        QTest::mouseClick(page.caseToggle(), Qt::LeftButton);
        QCOMPARE(page.state().matches(), std::vector<int>{4});
        QCOMPARE(page.model()->rowCount(), 1);
        // A regular expression; its matches are the red pieces.
        QTest::mouseClick(page.caseToggle(), Qt::LeftButton);
        QTest::mouseClick(page.regexToggle(), Qt::LeftButton);
        submit(page, "message [49] ");
        QCOMPARE(page.state().matches(), (std::vector<int>{4, 9}));
        const auto pieces = highlightPieces(QStringLiteral("x message 4 abc"), page.state().matcher());
        QCOMPARE(pieces.size(), std::size_t(3));
        QCOMPARE(pieces[1].kind, TextPiece::Kind::match);
        // An invalid pattern: red field, the reason in its tooltip, no search.
        submit(page, "message (");
        QVERIFY(!page.searchBar()->error().isEmpty());
        QCOMPARE(page.searchBar()->toolTip(), page.state().patternError());
        QVERIFY(page.state().matches().empty());
        QVERIFY(!page.controlColumn()->isVisible());
        QCOMPARE(page.model()->rowCount(), 12);  // nothing to filter by
        submit(page, "message");
        QVERIFY(page.searchBar()->error().isEmpty());
        // Filter off: every line again.
        QTest::mouseClick(page.filterToggle(), Qt::LeftButton);
        QCOMPARE(page.model()->rowCount(), 12);
        QVERIFY(!page.model()->isFiltered());
    }

    // "导出可见行" writes the listed lines to the chosen file.
    void exportVisibleLines() {
        IrcListView page("1001", m_store, m_nav);
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTemporaryDir dir;
        const QString path = dir.filePath("lines.txt");
        page.setFileChooser([&] { return path; });
        submit(page, "abc");
        QTest::mouseClick(page.filterToggle(), Qt::LeftButton);
        QSignalSpy done(&page, &RecordListPage::exportFinished);
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.front().at(0).toInt(), 2);
        QVERIFY(done.front().at(1).toString().isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QString::fromStdString(m_irc.list[4]->toString() + "\n" + m_irc.list[9]->toString() + "\n"));
        QCOMPARE(page.toast()->text(), QStringLiteral("已导出 2 行"));
        // A folder that cannot be written says so.
        page.setFileChooser([&] { return dir.filePath("no/such/folder/x.txt"); });
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTRY_COMPARE(done.count(), 2);
        QVERIFY(!done.back().at(1).toString().isEmpty());
        QVERIFY(page.toast()->text().startsWith(QStringLiteral("导出失败")));
        // Cancelled: nothing happens.
        page.setFileChooser([] { return QString(); });
        QTest::mouseClick(page.exportButton(), Qt::LeftButton);
        QTest::qWait(100);
        QCOMPARE(done.count(), 2);
    }

    void modelIsSound() {
        RecordLineModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLines(LineSnapshot::ofRecords(m_irc.list));
        model.setSearchText("abc");
        model.setVisibleLines(std::make_shared<const std::vector<int>>(std::vector<int>{1, 5, 7}));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.rowOfLine(5), 1);
        QCOMPARE(model.rowOfLine(6), -1);
        QCOMPARE(model.fullText(2), QString::fromStdString(m_irc.list[7]->toString()));
        model.setVisibleLines(nullptr);
        QCOMPARE(model.rowCount(), 12);
        model.setLines(LineSnapshot::ofLines({}));
        QCOMPARE(model.rowCount(), 0);
    }

    // A line too long for its row shows an excerpt around the first exact
    // occurrence; the whole line stays available.
    void longLineExcerpt() {
        std::string big(100 * 1024, 'x');
        big.replace(90'000, 6, "needle");
        RecordLineModel model;
        model.setLines(LineSnapshot::ofLines({big, "short"}));
        QCOMPARE(model.rowText(0).size(), qsizetype(RecordLineModel::kRowBytes + 1));  // "…" + the start
        model.setSearchText("needle");
        const QString excerpt = model.rowText(0);
        QVERIFY(excerpt.startsWith(QChar(0x2026)));
        QVERIFY(excerpt.contains(QStringLiteral("needle")));
        QCOMPARE(model.fullText(0).size(), qsizetype(big.size()));
        QCOMPARE(model.rowText(1), QStringLiteral("short"));
    }

    // Painting shifts a line whose first occurrence lies beyond the row.
    void paintedPieces_data() {
        QTest::addColumn<int>("matchAt");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shifted");
        QTest::newRow("occurrence in sight") << 5 << 600 << false;
        QTest::newRow("occurrence beyond the row") << 400 << 600 << true;
        QTest::newRow("far beyond") << 5000 << 600 << true;
    }
    void paintedPieces() {
        QFETCH(int, matchAt);
        QFETCH(int, width);
        QFETCH(bool, shifted);
        QString line(matchAt, QLatin1Char('y'));
        line += QStringLiteral("HIT") + QString(300, QLatin1Char('z'));
        const QFontMetrics metrics(pixelFont(14));
        const auto shown =
            RecordLineDelegate::shownPieces(line, LineMatcher(QStringLiteral("HIT")), metrics, width);
        QCOMPARE(shown.first > 0, shifted);
        if (shifted) QCOMPARE(shown.first, matchAt - RecordLineDelegate::kLeadChars);
        bool red = false;
        for (const TextPiece& p : shown.pieces)
            if (p.kind == TextPiece::Kind::match) red = line.mid(p.start, p.length) == QStringLiteral("HIT");
        QVERIFY(red);
    }

    // A cut row keeps the line's time in front: the pieces as painted, with
    // "…" where the line is cut and [..] around red pieces.
    void cutRowsKeepTheirTime_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("painted");  // what the painted row starts with
        const QString time = QStringLiteral("2024-03-15 10:55:01.123");
        const QString far = QString(300, QLatin1Char('y'));
        const QString lead = QString(RecordLineDelegate::kLeadChars, QLatin1Char('y'));
        QTest::newRow("the match fits") << time + "|S|irc|{\"key\":\"HIT\"}"
                                        << "HIT" << 600 << time + "|S|irc|{\"key\":\"[HIT]\"}";
        QTest::newRow("the match at character 300")
            << time + "|S|irc|" + far.left(300 - time.size() - 7) + "HIT tail"
            << "HIT" << 600 << time + QChar(0x2026) + lead + "[HIT] tail";
        QTest::newRow("an empty search") << time + "|S|irc|" + far + "HIT"
                                         << "" << 600 << time + "|S|irc|yyy";
        QTest::newRow("a time shown as raw milliseconds")
            << "17104510456977766|S|irc|" + far + "HIT"
            << "HIT" << 600 << "17104510456977766" + QString(QChar(0x2026)) + lead + "[HIT]";
        QTest::newRow("a match only in another case") << time + "|S|irc|" + far + "HIT"
                                                      << "hit" << 600 << time + "|S|irc|yyy";
        QTest::newRow("too narrow for both: the match wins")
            << time + "|S|irc|" + far + "HIT"
            << "HIT" << 150 << QChar(0x2026) + lead + "[HIT]";
        QTest::newRow("a line without a time") << far + "HIT"
                                               << "HIT" << 600 << QChar(0x2026) + lead + "[HIT]";
        QTest::newRow("the match inside the time")
            << time + "|S|irc|" + far << "10:55" << 600 << "2024-03-15 [10:55]:01.123|S";
    }
    void cutRowsKeepTheirTime() {
        QFETCH(QString, line);
        QFETCH(QString, search);
        QFETCH(int, width);
        QFETCH(QString, painted);
        const QFontMetrics metrics(pixelFont(14));
        const auto shown = RecordLineDelegate::shownPieces(line, LineMatcher(search), metrics, width);
        QString text;
        bool cutShown = shown.first == 0;
        for (const TextPiece& p : shown.pieces) {
            if (!cutShown && p.start >= shown.first) {
                text += QChar(0x2026);
                cutShown = true;
            }
            const QString part = line.mid(p.start, p.length);
            text += p.kind == TextPiece::Kind::match ? "[" + part + "]" : part;
        }
        QVERIFY2(text.startsWith(painted), qPrintable(text.left(painted.size() + 20)));
        // What is painted before the cut fits the row with the occurrence.
        if (shown.lead > 0) {
            QCOMPARE(line.left(shown.lead), painted.left(shown.lead));
            QVERIFY(metrics.horizontalAdvance(painted.left(painted.size()).remove('[').remove(']')) <= width);
        }
    }

    // A long line's excerpt keeps its time in front too.
    void longLineExcerptKeepsItsTime() {
        std::string big = "2024-03-15 10:55:01.123|S|irc|" + std::string(100 * 1024, 'x');
        big.replace(90'000, 6, "needle");
        RecordLineModel model;
        model.setLines(LineSnapshot::ofLines({big}));
        model.setSearchText("needle");
        const QString row = model.rowText(0);
        QVERIFY2(row.startsWith(QStringLiteral("2024-03-15 10:55:01.123|") + QChar(0x2026)),
                 qPrintable(row.left(40)));
        QVERIFY(row.contains(QStringLiteral("needle")));
        // Painted in a row, the cut still leads with the time.
        const auto shown = RecordLineDelegate::shownPieces(row, LineMatcher(QStringLiteral("needle")),
                                                           QFontMetrics(pixelFont(14)), 600);
        QCOMPARE(shown.lead, 23);
        QVERIFY(shown.first > shown.lead);
    }

    // The arrows and the counter are found by walking down from the window,
    // as a screen reader does; the counter tells of each step.
    void matchControlsInTheAccessibleTree() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* page = new IrcListView("1001", m_store, m_nav);
        column->addWidget(page);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        submit(*page, "abc");
        const auto find = [&window](const QString& name) -> QAccessibleInterface* {
            std::vector<QAccessibleInterface*> todo{QAccessible::queryAccessibleInterface(&window)};
            while (!todo.empty()) {
                QAccessibleInterface* iface = todo.back();
                todo.pop_back();
                if (!iface) continue;
                if (iface->text(QAccessible::Name) == name && !iface->state().invisible) return iface;
                for (int i = 0; i < iface->childCount(); ++i) todo.push_back(iface->child(i));
            }
            return nullptr;
        };
        QAccessibleInterface* previous = find(QStringLiteral("上一个"));
        QAccessibleInterface* next = find(QStringLiteral("下一个"));
        QAccessibleInterface* counter = find(QStringLiteral("1/2"));
        QVERIFY(previous && next && counter);
        QCOMPARE(next->role(), QAccessible::Button);
        QCOMPARE(counter->object(), page->counterLabel());
        QVERIFY(next->actionInterface());

        seenAccessibleEvents.clear();
        // As a screen reader's bridge does.
        QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        QAccessible::installUpdateHandler(&recordAccessibleEvent);
        platform->setActive(true);
        next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        platform->setActive(false);
        QAccessible::installUpdateHandler(nullptr);
        QCOMPARE(counter->text(QAccessible::Name), QStringLiteral("2/2"));
        QVERIFY(find(QStringLiteral("2/2")));
        QVERIFY(seenAccessibleEvents.contains(
            qMakePair(static_cast<QObject*>(page->counterLabel()), QAccessible::NameChanged)));
    }

    // Page titles stay centred while there is room, and never run under the
    // search tools or past the back control.
    void titlesBesideTheSearchTools_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("centred");
        QTest::newRow("short name, wide page") << "IRC" << 1600 << true;
        QTest::newRow("short name, narrow page") << "IRC" << 840 << false;
        QTest::newRow("long name, narrow page")
            << QStringLiteral("课堂互动与白板同步的全部业务日志（含重连、切后台与设备变化的记录）") << 840
            << false;
    }
    void titlesBesideTheSearchTools() {
        QFETCH(QString, folder);
        QFETCH(int, width);
        QFETCH(bool, centred);
        MoreFunctionDetailView page(m_irc.list, folder, m_nav);
        page.resize(width, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QLabel* title = page.titleBar()->titleLabel();
        QCOMPARE(title->text(), folder);
        const QRect titleRect = title->geometry();
        const QRect back = page.titleBar()->backButton()->geometry();
        QWidget* tools = page.titleBar()->findChild<QWidget*>(QStringLiteral("searchTools"));
        QVERIFY(tools);
        QVERIFY(titleRect.left() > back.right());
        QVERIFY2(titleRect.right() < tools->geometry().left(),
                 qPrintable(QStringLiteral("title %1..%2, tools from %3")
                                .arg(titleRect.left())
                                .arg(titleRect.right())
                                .arg(tools->geometry().left())));
        QVERIFY(titleRect.width() > 0);
        const int barCentre = page.titleBar()->width() / 2;
        QCOMPARE(qAbs(titleRect.center().x() - barCentre) <= 1, centred);
        const bool cut = title->fontMetrics().horizontalAdvance(folder) > titleRect.width();
        QCOMPARE(title->toolTip(), cut ? folder : QString());
    }

    // Odd records render, search and copy.
    void oddRecords() {
        Records odd;
        odd.add(std::string(5 * 1024 * 1024, 'q') + " tail-needle");
        odd.add(std::string("nul\0inside", 10) + "\x01\x1b[0m control");
        odd.add("bad \xEF\xBF\xBD bytes");
        odd.add("שלום עולם مرحبا needle");
        odd.add("");
        PlanDicObserver store;
        store.planDic["9"]["IRC"] = odd.list;
        IrcListView page("9", store, m_nav);
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!page.grab().isNull());
        submit(page, "needle");
        QCOMPARE(page.state().matches(), (std::vector<int>{0, 3}));
        QVERIFY(!page.grab().isNull());
        // The pane holds a bounded part of the 5 MB line; copying takes it whole.
        QVERIFY(page.textPane()->toPlainText().size() < 300'000);
        page.copyLine(0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(odd.list[0]->toString()));
        submit(page, "\uFFFD");
        QCOMPARE(page.state().matches(), (std::vector<int>{2}));
        // A 10,000-character search and one of spaces only.
        submit(page, QString(10'000, QLatin1Char('q')));
        QCOMPARE(page.state().matches(), (std::vector<int>{0}));
        submit(page, "   ");
        QVERIFY(page.state().matches().empty());
    }

    void folderGrid() {
        PlanDicObserver store;
        Records r;
        r.add("a", "e1", "HTTP请求");
        r.add("b", "e2", "直播控制器生命周期");
        r.add("c", "e3", "HTTP请求");
        r.add("d", "e4", "IRC");
        FolderDic& session = store.planDic["1001"];
        session["HTTP请求"] = {r.list[0], r.list[2]};
        session["直播控制器生命周期"] = {r.list[1]};
        session["IRC"] = {r.list[3]};
        session["空的"];  // an empty folder
        MoreFunctionNavigationView page("1001", store, m_nav, "/log_parse_dv/business_log");
        page.resize(700, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.titleBar()->titleLabel()->text(), QStringLiteral("场次1001业务日志分析"));
        QStringList names;
        for (MoreFunctionItem* tile : page.grid()->tiles()) names << tile->text();
        QCOMPARE(names, (QStringList{"HTTP请求", "直播控制器生命周期", "IRC", "空的"}));
        // Tiles row by row, at most 200 by 130, 10 apart.
        const auto& tiles = page.grid()->tiles();
        QVERIFY(tiles[0]->width() <= 200 && tiles[0]->height() <= 130);
        QCOMPARE(tiles[1]->x() - tiles[0]->geometry().right() - 1, 10);
        QCOMPARE(tiles[1]->y(), tiles[0]->y());
        QCOMPARE(QAccessible::queryAccessibleInterface(tiles[0])->text(QAccessible::Name),
                 QStringLiteral("HTTP请求"));
        // A tile opens exactly its folder's records.
        tiles[0]->setFocus();
        QTest::keyClick(tiles[0], Qt::Key_Return);
        QCOMPARE(m_nav.log, QStringList{"push /log_parse_dv/business_log/detail"});
        auto* detail = qobject_cast<MoreFunctionDetailView*>(m_nav.pages.back().get());
        QVERIFY(detail);
        QCOMPARE(detail->titleBar()->titleLabel()->text(), QStringLiteral("HTTP请求"));
        QCOMPARE(detail->model()->rowCount(), 2);
        QCOMPARE(detail->model()->fullText(1), QString::fromStdString(r.list[2]->toString()));
        QVERIFY(detail->searchBar());
        // The empty folder opens an empty list.
        QTest::mouseClick(tiles[3], Qt::LeftButton);
        auto* empty = qobject_cast<MoreFunctionDetailView*>(m_nav.pages.back().get());
        QVERIFY(empty);
        QCOMPARE(empty->model()->rowCount(), 0);
    }

    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 150 << 1;
        QTest::newRow("exactly two") << 430 << 2;
        QTest::newRow("a little more") << 440 << 3;
        QTest::newRow("wide") << 1000 << 5;
    }
    void gridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(MoreFunctionListView::columns(width), columns);
        const QSize tile = MoreFunctionListView::tileSize(width);
        QVERIFY(tile.width() <= 200 && tile.height() <= 130);
        QVERIFY(columns * tile.width() + (columns + 1) * 10 <= width || columns == 1);
    }

    void otherLogs() {
        PlanDicObserver store;
        {
            OtherLogNavigationView none(store, m_nav, "/log_parse_dv/other_log");
            QCOMPARE(none.titleBar()->titleLabel()->text(), QStringLiteral("其他日志"));
            QVERIFY(none.grid()->tiles().empty());
        }
        Records r;
        r.add("x", "e", "启动");
        r.add("y", "e", "HTTP请求");
        r.add("z", "e", "内存");
        store.planDic["other"]["启动"] = {r.list[0]};
        store.planDic["other"]["HTTP请求"] = {r.list[1]};
        store.planDic["other"]["内存"] = {r.list[2]};
        OtherLogNavigationView page(store, m_nav, "/log_parse_dv/other_log");
        QCOMPARE(page.grid()->tiles().size(), std::size_t(3));
        page.grid()->openFolder(2);
        auto* detail = qobject_cast<MoreFunctionDetailView*>(m_nav.pages.back().get());
        QVERIFY(detail);
        QCOMPARE(detail->model()->rowCount(), 1);
        QCOMPARE(detail->model()->fullText(0), QString::fromStdString(r.list[2]->toString()));
    }

    void deviceList() {
        PlanDicObserver store;
        {
            DeviceListView empty(store, m_nav);
            QCOMPARE(empty.titleBar()->titleLabel()->text(), QStringLiteral("设备列表"));
            QCOMPARE(empty.model()->rowCount(), 0);
            QVERIFY(!empty.searchBar());
        }
        store.deviceInfoArr = {"iPhone 12 (iOS 15.7.9) app版本6.18.0", "iPad Pro (iOS 17.3.1) app版本6.18.2"};
        DeviceListView page(store, m_nav);
        page.resize(700, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.model()->rowCount(), 2);
        QCOMPARE(page.delegate()->font().pixelSize(), 15);
        QVERIFY(page.delegate()->font().bold());
        const QRect row1 = page.listView()->visualRect(page.model()->index(1));
        QTest::mousePress(page.listView()->viewport(), Qt::LeftButton, {}, row1.center());
        QTRY_VERIFY(page.toast()->isVisible());
        QTest::mouseRelease(page.listView()->viewport(), Qt::LeftButton, {}, row1.center());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("iPad Pro (iOS 17.3.1) app版本6.18.2"));
        // The back control pops the page.
        QTest::keyClick(page.titleBar()->backButton(), Qt::Key_Space);
        QVERIFY(m_nav.log.contains("pop"));
    }
};

QTEST_MAIN(RecordListTest)
#include "record_list_test.moc"
