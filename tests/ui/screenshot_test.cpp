// Renders the window in the light and the dark theme to PNG files in the
// build tree, kept as CI artefacts for a look by eye: after start-up, and
// every result page on the sample user's day (loading, sessions of both
// platforms, heartbeat analysis, interactions with a detail, a message). Not
// compared pixel by pixel.

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QTest>

#include "app/logparse/bloc/user_input_bloc.h"
#include "app/logparse/repository/user_log_parse_repository.h"
#include "logparse/manager/log_plan_manager.h"
#include "logparse/manager/register_log_manager.h"
#include "started_window.h"
#include "ui/components/desk_content_search_bar.h"
#include "ui/components/page_transitions.h"
#include "ui/panels/desk_plan_info_panel.h"
#include "ui/shell/quorvane.h"
#include "ui/views/device_list_view.h"
#include "ui/views/heart_list_view.h"
#include "ui/views/interact_detail_view.h"
#include "ui/views/interact_event_model.h"
#include "ui/views/interact_list_view.h"
#include "ui/views/interact_row_list_view.h"
#include "ui/views/irc_list_view.h"
#include "ui/views/more_function_views.h"
#include "ui/views/record_line_model.h"

using namespace pellomar;

namespace {

// Requests go nowhere: the test fills the stores itself.
class IdleRepository : public UserLogParseRepository {
  public:
    using UserLogParseRepository::UserLogParseRepository;
    void getLogData(LogParsePlanObserver&, const std::string&, const std::string&) override {}
};

SharedText sampleText(const QString& name) {
    QFile file(QStringLiteral(PELLOMAR_SAMPLES) + QStringLiteral("/20231234/20240315/") + name);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray bytes = file.readAll();
    return makeSharedText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// How many colours a picture uses, sampled on a grid: a page that failed to
// paint is one or two flat colours.
int colourCount(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

// The real window in a theme, started up to the first client-app panel, with
// the sample user (and day) typed in. Requests go nowhere.
struct StartedWindow : test::StartedWindow<IdleRepository> {
    StartedWindow(bool dark, Quorvane::Options options)
        : test::StartedWindow<IdleRepository>(std::move(options), dark) {}
};

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT
  private slots:
    void frameAfterStartUp_data();
    void frameAfterStartUp();
    void resultPagesOnSampleDay_data();
    void resultPagesOnSampleDay();
};

void ScreenshotTest::frameAfterStartUp_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void ScreenshotTest::frameAfterStartUp() {
    QFETCH(bool, dark);
    StartedWindow window(dark, {.userId = QStringLiteral("20231234")});
    QVERIFY(window.start());
    Quorvane& root = *window.root;

    const QImage image = root.grab().toImage();
    QCOMPARE(image.size() / image.devicePixelRatio(), QSize(920, 690));
    const QString path = QDir(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT))
                             .filePath(QStringLiteral("frame-%1.png").arg(dark ? "dark" : "light"));
    QVERIFY(image.save(path));
    // The rail's background tells the themes apart.
    const QColor rail = image.pixelColor(60, 300);
    QCOMPARE(rail.lightness() < 128, dark);
    // The settings gear is actually drawn (effects nested in effects once
    // left it blank): some of its pixels carry the primary colour.
    auto* gear = root.findChild<QWidget*>(QStringLiteral("settingsIcon"));
    QVERIFY(gear);
    const QRect area(gear->mapTo(&root, QPoint(0, 0)), gear->size());
    const QColor primary = ThemeController::instance().theme().primaryColor;
    int primaryPixels = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - primary.red()) < 40 && std::abs(c.green() - primary.green()) < 40 &&
                std::abs(c.blue() - primary.blue()) < 40)
                ++primaryPixels;
        }
    QVERIFY2(primaryPixels > 20, qPrintable(QString::number(primaryPixels)));
}

void ScreenshotTest::resultPagesOnSampleDay_data() {
    frameAfterStartUp_data();
}

void ScreenshotTest::resultPagesOnSampleDay() {
    QFETCH(bool, dark);
    RegisterLogManager::registerManager().registerAll();
    StartedWindow window(dark, {.userId = QStringLiteral("20231234"), .date = QStringLiteral("20240315")});
    QVERIFY(window.start());
    Quorvane& root = *window.root;
    LogParsePlanObserver& holder = window.holder;
    UserInputBloc& userInputBloc = window.userInputBloc;
    // The rail may route to the panel again after a store changed, which
    // makes a new panel: always look up the one shown.
    auto shownPanel = [&]() -> DeskPlanInfoPanel* {
        for (auto* p : root.findChildren<DeskPlanInfoPanel*>())
            if (p->isVisible()) return p;
        return nullptr;
    };
    DeskPlanInfoPanel* panel = shownPanel();
    QVERIFY(panel);

    const QDir out(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT));
    const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
    auto settle = [&] {
        QTRY_COMPARE(livePageTransitionStills(), 0);
        QCoreApplication::processEvents();
    };
    // Saves the window and checks that `page` is shown and painted.
    auto shoot = [&](const QString& name, QWidget* page) {
        settle();
        QVERIFY2(page && page->isVisible(), qPrintable(name));
        const QImage image = root.grab().toImage();
        QVERIFY(image.save(out.filePath(QStringLiteral("page-%1-%2.png").arg(name, theme))));
        const QImage pageImage = page->grab().toImage();
        QVERIFY2(colourCount(pageImage) > 8, qPrintable(name));
        // The page fills the room beside the rail.
        const QRect shown(page->mapTo(&root, QPoint(0, 0)), page->size());
        QVERIFY2(root.rect().contains(shown) && shown.width() > root.width() / 2 &&
                     shown.height() > root.height() / 2,
                 qPrintable(name));
    };

    // Pressed: both platforms loading.
    userInputBloc.add(InputParsePressEvent{"20231234", "20240315"});
    for (PlanDicObserver* store : holder.allStores()) store->showObserverLoading();
    holder.planDicObserverIOS.downloadReceived = 12 << 20;
    holder.planDicObserverIOS.downloadTotal = 300 << 20;
    holder.planDicObserverAndriod.downloadReceived = 5 << 20;
    for (PlanDicObserver* store : holder.allStores()) store->notifyListeners();
    settle();
    panel = shownPanel();
    QVERIFY(panel);
    QCOMPARE(panel->view().kind, DeskPlanInfoPaneView::Kind::loading);
    QCOMPARE(panel->loadingLinesLabel()->text(), QStringLiteral("iOS: 12 / 300 MB (4 %)\nAndroid: 5.0 MB"));
    shoot(QStringLiteral("loading"), panel);

    // The sample day decoded into the stores, as a request leaves them.
    const SharedText ios = sampleText(QStringLiteral("dataios_20231234_20240315_ios.txt"));
    const SharedText android = sampleText(QStringLiteral("dataandroid_20231234_20240315_android.txt"));
    QVERIFY(ios && android);
    decodePlatformInto(LogPlatform::iOS, ios, "20231234", holder.planDicObserverIOS,
                       holder.planDicObserverIOSSl, holder.planDicObserverIOSBk);
    decodePlatformInto(LogPlatform::Android, android, "20231234", holder.planDicObserverAndriod,
                       holder.planDicObserverAndriodSl, holder.planDicObserverAndriodBk);
    for (PlanDicObserver* store : holder.allStores()) store->notifyListeners();
    settle();
    panel = shownPanel();
    QVERIFY(panel);
    QCOMPARE(panel->view().kind, DeskPlanInfoPaneView::Kind::results);
    QCOMPARE(panel->view().tabs, (QStringList{"iOS", "Android"}));
    PlanListView* iosList = panel->lists().at(0);
    QVERIFY(!iosList->cards().empty());
    shoot(QStringLiteral("sessions-ios"), iosList);
    panel->switchTab(1);
    PlanListView* androidList = panel->lists().at(1);
    QVERIFY(!androidList->cards().empty());
    shoot(QStringLiteral("sessions-android"), androidList);
    panel->switchTab(0);
    settle();

    // Heartbeat analysis of the first iOS session.
    iosList->cards().front()->button(PlanCellButton::heartAnalysis)->click();
    settle();
    auto* heart = root.findChild<HeartListView*>();
    QVERIFY(heart);
    shoot(QStringLiteral("heartbeat"), heart);
    QTest::keyClick(heart, Qt::Key_Escape);
    settle();
    QTRY_VERIFY(!root.findChild<HeartListView*>());

    // The IRC log of the first iOS session, searched.
    PlanListCell* first = iosList->cards().front();
    QVERIFY(first->button(PlanCellButton::ircLog));
    first->button(PlanCellButton::ircLog)->click();
    settle();
    auto* irc = root.findChild<IrcListView*>();
    QVERIFY(irc);
    QVERIFY(irc->model()->rowCount() > 0);
    irc->searchBar()->field()->setText(QStringLiteral("irc"));
    QTest::keyClick(irc->searchBar()->field(), Qt::Key_Return);
    QTRY_VERIFY(!irc->state().isSearching());
    QVERIFY(!irc->state().matches().empty());
    shoot(QStringLiteral("irc-list"), irc);
    QTest::keyClick(irc->listView(), Qt::Key_Escape);
    settle();
    QTRY_VERIFY(!root.findChild<IrcListView*>());

    // Its business logs: the folder grid, then the first folder.
    first->button(PlanCellButton::businessLog)->click();
    settle();
    auto* business = root.findChild<MoreFunctionNavigationView*>();
    QVERIFY(business);
    QVERIFY(business->grid()->tiles().size() > 1);
    shoot(QStringLiteral("business-log"), business);
    business->grid()->tiles().front()->click();
    settle();
    auto* folder = root.findChild<MoreFunctionDetailView*>();
    QVERIFY(folder);
    folder->listView()->setCurrentIndex(folder->model()->index(0));
    shoot(QStringLiteral("business-detail"), folder);
    QTest::keyClick(folder->listView(), Qt::Key_Escape);
    settle();
    QTest::keyClick(business, Qt::Key_Escape);
    settle();
    QTRY_VERIFY(!root.findChild<MoreFunctionNavigationView*>());

    // Other logs and the device list.
    iosList->otherLogButton()->click();
    settle();
    auto* other = root.findChild<OtherLogNavigationView*>();
    QVERIFY(other);
    QVERIFY(!other->grid()->tiles().empty());
    shoot(QStringLiteral("other-logs"), other);
    QTest::keyClick(other, Qt::Key_Escape);
    settle();
    iosList->deviceListButton()->click();
    settle();
    auto* devices = root.findChild<DeviceListView*>();
    QVERIFY(devices);
    QVERIFY(devices->model()->rowCount() > 0);
    shoot(QStringLiteral("device-list"), devices);
    QTest::keyClick(devices, Qt::Key_Escape);
    settle();
    QTRY_VERIFY(!root.findChild<DeviceListView*>());

    // Interactions of the first session with a playback timeline.
    iosList->buildAllCards();
    QAbstractButton* playback = nullptr;
    for (PlanListCell* card : iosList->cards())
        if ((playback = card->button(PlanCellButton::playback))) break;
    QVERIFY2(playback, "no session of the sample day has a playback timeline");
    playback->click();
    settle();
    auto* interactions = root.findChild<InteractListView*>();
    QVERIFY(interactions);
    shoot(QStringLiteral("interactions"), interactions);
    // The first event that opens a detail.
    for (int row = 0; row < interactions->eventModel()->rowCount() && !interactions->detailView(); ++row) {
        const QModelIndex index = interactions->eventModel()->index(row);
        interactions->eventList()->scrollTo(index);
        QTest::mouseClick(interactions->eventList()->viewport(), Qt::LeftButton, {},
                          interactions->eventList()->visualRect(index).center());
    }
    QVERIFY(interactions->detailView());
    QTRY_VERIFY(interactions->detailView()->isVisible());
    shoot(QStringLiteral("interaction-detail"), interactions);
    QTest::keyClick(interactions, Qt::Key_Escape);
    settle();
    QTRY_VERIFY(!root.findChild<InteractListView*>());

    // A refused press: the message.
    userInputBloc.add(InputParseErrorEvent{"用户ID和日期不能为空"});
    settle();
    panel = shownPanel();
    QVERIFY(panel);
    QCOMPARE(panel->view().kind, DeskPlanInfoPaneView::Kind::tip);
    shoot(QStringLiteral("message"), panel);
}

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
