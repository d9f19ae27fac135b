// The interaction list and its detail: the category buttons and their counts,
// the cell each event gets, the event-name filter of the detail, the models
// under QAbstractItemModelTester, the page driven by taps, keys and through
// QAccessible, and screenshots of both themes written to the build tree.

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <deque>
#include <limits>
#include <memory>

#include "app/settings/app_config.h"
#include "logparse/entity/interact_data_manager.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"
#include "ui/views/interact_chip_button.h"
#include "ui/views/interact_detail_view.h"
#include "ui/views/interact_event_model.h"
#include "ui/views/interact_event_name_strip.h"
#include "ui/views/interact_list_view.h"
#include "ui/views/interact_list_view_state.h"
#include "ui/views/interact_record_model.h"
#include "ui/views/interact_row_list_view.h"

using namespace pellomar;

// Checks how a session's interaction events become category buttons, list cells and a detail of
// log records, first on the plain state objects, then on the Qt models, then on a shown page.
// Hand-made events go through getInterData and a list state into the event model. The records of
// an event come from the map of the InteractDataManager singleton, looked up by interaction ID.
// That map and the theme controller are shared by the whole process, so both are set anew before
// each test and data row. Events are named by their position in the event list, which differs from
// their row as soon as a category hides some or "未知" is skipped.
Q_DECLARE_METATYPE(pellomar::LogParseIrcEntity)
Q_DECLARE_METATYPE(std::vector<pellomar::LogParseIrcEntity>)
Q_DECLARE_METATYPE(std::vector<std::size_t>)
Q_DECLARE_METATYPE(std::vector<QString>)
Q_DECLARE_METATYPE(std::vector<bool>)

namespace {

using EventList = std::vector<LogParseIrcEntity>;
using Indices = std::vector<std::size_t>;

// The defaults describe an event with no ID, no end time and no mode, so a row only spells out
// what it tests. isRob defaults to true, hence a "红包" built without it counts as the speed kind.
LogParseIrcEntity irc(std::string folder, std::string id = "", std::string start = "00:00:10",
                      std::string end = "", bool isRob = true, std::string mode = "") {
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // reordering there has to be repeated here.
    return LogParseIrcEntity{.folderName = std::move(folder),
                             .interactId = std::move(id),
                             .startTimeString = std::move(start),
                             .endTimeString = std::move(end),
                             .modeString = std::move(mode),
                             .isRob = isRob};
}

// Texts the hand-made records point into (records hold views).
std::deque<std::string>& textStore() {
    // A deque leaves its elements where they are when it grows at the end, so the views handed out
    // by keep() stay valid. In a vector, growth would move the strings, and views of short ones
    // stored inside the string object would dangle. Nothing is removed before the program ends, so
    // records may outlive the test that made them.
    static std::deque<std::string> store;
    return store;
}
// Takes ownership of the text and returns a view of the stored copy, which makes it fine to pass
// temporaries such as a concatenated string.
std::string_view keep(std::string text) {
    return textStore().emplace_back(std::move(text));
}

// The default time is 1709636400000 ms after the epoch, which is 2024-03-05 11:00:00 UTC. The
// expected lines show it as 19:00:00, eight hours ahead. All records built without a time share
// it, so only their order and text tell them apart.
LogItemPtr record(std::string eventId, std::string attachment, std::int64_t clits = 1709636400000) {
    return makeLogItem(
        {.eventId = keep(std::move(eventId)), .attachment = keep(std::move(attachment)), .clits = clits});
}

// Returns a reference to the live map, not a copy: what a test writes here is what the page and
// interactRecordsSnapshot look up.
OrderedMap<LogItemArr>& interactDataDic() {
    return InteractDataManager::_singleton().interactDataDic;
}

// One session: the cell kinds, "未知", a red packet, a class-mode switch, an
// event without an interaction ID and one whose ID has no records.
EventList sessionEvents() {
    // The positions matter, as tests refer to them by number: 0 courseware, 1 and 5 votes, 2
    // unknown, 3 red packet, 4 switch, 6 treasure box. New events belong at the end, and the
    // expected counts and index lists then need updating too.
    return {
        irc("未来课件", "101", "00:01:00", "00:03:00"),
        irc("投票", "102", "00:04:00", "00:05:00"),
        irc("未知", "", "00:05:30"),
        irc("红包", "103", "00:06:00", "", false),
        irc("切流", "", "00:07:00", "", true, "in-class"),
        irc("投票", "", "00:08:00"),
        irc("宝箱", "999", "00:09:00"),
    };
}

// The records of interaction 101 (events: publish, answer, submit, submit,
// close) and 103.
void fillInteractData() {
    // Clearing first leaves exactly the two IDs below. ID 999 of the treasure box and 102 of the
    // first vote are left out, so both have no records.
    interactDataDic().clear();
    // "submit" occurs twice in a row, at 2 and 3, which lets tests tell filtering by name from
    // picking a single record.
    interactDataDic()["101"] = {record("publish", "interactId:101 opened"), record("answer", "A"),
                                record("submit", "first"), record("submit", "second"),
                                record("close", "done")};
    interactDataDic()["103"] = {record("redPacketShow", "show"), record("redPacketOpen", "open")};
}

std::vector<QString> labels(const std::vector<InteractCategory>& categories) {
    std::vector<QString> out;
    for (const InteractCategory& c : categories) out.push_back(QString::fromStdString(c.label()));
    return out;
}

// Reads back which event each row stands for. For the full session this gives 0, 1, 3, 4, 5, 6:
// row 2 holds event 3, because "未知" at 2 has no row.
Indices eventsShown(const InteractEventListModel& model) {
    Indices out;
    for (int r = 0; r < model.rowCount(); ++r)
        out.push_back(
            static_cast<std::size_t>(model.index(r).data(InteractEventListModel::EventIndexRole).toInt()));
    return out;
}

// data() without a role asks for the display role, so these are the whole lines and not the
// shortened text that is painted.
QStringList recordLines(const InteractRecordListModel& model) {
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r) out << model.index(r).data().toString();
    return out;
}

// Taps the list row showing events()[eventIndex].
void tapEventRow(InteractListView& page, std::size_t eventIndex) {
    // rowOfEvent gives -1 for an event the current category hides. The QVERIFY below then returns
    // from this helper only: the test is marked as failed, yet the caller carries on with its next
    // line.
    const int row = page.eventModel()->rowOfEvent(eventIndex);
    QVERIFY(row >= 0);
    const QModelIndex index = page.eventModel()->index(row);
    // visualRect is relative to the viewport, so a row scrolled out of view would put the click
    // outside it. Scrolling has to come before the rectangle is read.
    page.eventList()->scrollTo(index);
    QTest::mouseClick(page.eventList()->viewport(), Qt::LeftButton, {},
                      page.eventList()->visualRect(index).center());
}

// Scrolls first, because the button's rectangle depends on the scroll position. The rectangle is
// in the strip's coordinates while the click goes to its viewport, hence the mapping. The index
// counts event names only and leaves out "全部", which is a separate button.
void tapStripButton(InteractEventNameStrip* strip, int index) {
    strip->scrollToButton(index);
    const QPoint centre = strip->viewport()->mapFrom(strip, strip->buttonRect(index).center());
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, centre);
}

// Computes the colour seen when a translucent colour is painted on an opaque one, channel by
// channel. With alpha 26, a red of 33 over 255 gives 33 * 26/255 + 255 * 229/255, about 232.
QColor blend(const QColor& over, int alpha, const QColor& under) {
    const double a = alpha / 255.0;
    return QColor::fromRgbF(over.redF() * a + under.redF() * (1 - a),
                            over.greenF() * a + under.greenF() * (1 - a),
                            over.blueF() * a + under.blueF() * (1 - a));
}

// Compares each channel by itself and ignores alpha. The default slack of 6 absorbs rounding in
// blending and painting; 100 against 106 passes, 100 against 107 does not.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Includes alpha in the text, so a failure message also reveals a transparent pixel, which near()
// would not notice.
QString describe(const QColor& c) {
    return c.name(QColor::HexArgb);
}

}  // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. initTestCase runs once at the
// start, while init and cleanup surround each of those runs.
class InteractViewsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void categoriesCountEveryEventAndSkipUnknown_data();
    void categoriesCountEveryEventAndSkipUnknown();
    void groupingKeepsListOrder();
    void categoryShowsItsEvents_data();
    void categoryShowsItsEvents();
    void cellKindAndTextPerEvent_data();
    void cellKindAndTextPerEvent();
    void onlyEventCellsSelect();
    void detailFilterAndHeader_data();
    void detailFilterAndHeader();
    void recordsAreASnapshot();

    void eventModelUnderTester();
    void recordModelUnderTester();

    void emptyListShowsOnlyNoData();
    void categoryButtonsFilterTheList();
    void tappingAnEventOpensTheDetailAndBackClosesIt();
    void headerFilterStaysWhenAnotherEventIsTapped();
    void detailOfEmptyAndUnknownIds();
    void accessibleNamesRolesAndKeys();
    void copyAndFullTextOfHugeRecords();
    void followsThemeChange();
    void lowContrastCategoriesGetARim_data();
    void lowContrastCategoriesGetARim();

    void screenshots_data();
    void screenshots();

  private:
    // Also checks that the switch arrived at the controller, so a test that goes on to compare
    // colours does not blame the wrong part.
    void setDark(bool dark);
    // Kept as a member because the controller is attached to it once and follows its changes
    // through all tests. It must therefore live as long as the test object and not just for one
    // test.
    std::unique_ptr<AppConfigBloc> m_config;
};

void InteractViewsTest::initTestCase() {
    loadApplicationFonts();
    m_config = std::make_unique<AppConfigBloc>();
    // With no cross-fade a theme change takes effect at once. Otherwise setDark's check and the
    // pixel comparisons could meet a colour halfway between the themes.
    ThemeController::instance().setCrossFadeDurationMs(0);
    ThemeController::instance().attach(*m_config);
}

// Runs before every data row as well. Going back to light matters because some tests end in the
// dark theme, and refilling the map undoes replacements such as the one made for "101".
void InteractViewsTest::init() {
    setDark(false);
    fillInteractData();
}

// Runs after a failed test too, so extra keys such as the empty ID or the 100 KB one do not reach
// the next test.
void InteractViewsTest::cleanup() {
    interactDataDic().clear();
}

void InteractViewsTest::setDark(bool dark) {
    m_config->changeThemeMode(dark ? ThemeModeSetting::dark : ThemeModeSetting::light);
    QCOMPARE(ThemeController::instance().isDark(), dark);
}

// ---- InteractListViewState ----

void InteractViewsTest::categoriesCountEveryEventAndSkipUnknown_data() {
    // A column type must be known to Qt's meta-type system, which is why the vectors and the event
    // struct are declared at the top of the file.
    QTest::addColumn<EventList>("events");
    QTest::addColumn<std::vector<QString>>("expected");
    // "全部" counts all seven events including "未知", while the other buttons add up to 1 + 2 + 1 + 1
    // + 1 = 6. The difference is the unknown event, which gets no button.
    QTest::newRow("session") << sessionEvents() << std::vector<QString>{"全部(7)", "未来课件(1)", "投票(2)",
                                                                        "红包(1)", "切流(1)",     "宝箱(1)"};
    // "卡牌" comes first although "投票" has as many events: neither count nor alphabet sorts the
    // buttons. The repeated events raise the counts without adding buttons.
    QTest::newRow("first appearance decides the order")
        << EventList{irc("卡牌"), irc("投票"), irc("卡牌"), irc("闪光时刻"), irc("投票")}
        << std::vector<QString>{"全部(5)", "卡牌(2)", "投票(2)", "闪光时刻(1)"};
    // The total still says 2, even though no event would have a cell in the list.
    QTest::newRow("only unknown events")
        << EventList{irc("未知"), irc("未知")} << std::vector<QString>{"全部(2)"};
    QTest::newRow("no events") << EventList{} << std::vector<QString>{"全部(0)"};
}

void InteractViewsTest::categoriesCountEveryEventAndSkipUnknown() {
    QFETCH(EventList, events);
    QFETCH(std::vector<QString>, expected);
    // The state receives both the flat list and its grouping. The list gives the order and the
    // total, the grouping may add categories, as groupingKeepsListOrder shows.
    const InteractListViewState state(events, getInterData(events), "plan-1");
    QCOMPARE(labels(state.categories()), expected);
    // A new state starts on "全部" with no event selected. isEmpty follows the event list, so two
    // unknown events still count as a non-empty session.
    QCOMPARE(state.selectedCategory(), std::string("全部"));
    QVERIFY(!state.selectedEvent());
    QCOMPARE(state.heading(), std::string("场次plan-1"));
    QCOMPARE(state.isEmpty(), events.empty());
}

// Four events fall into three groups, "投票", "红包" and "未知". Unlike the buttons, the grouping keeps
// the unknown ones. Inside a group the order of the list is kept, so ID 1 comes before 3.
void InteractViewsTest::groupingKeepsListOrder() {
    const EventList events = {irc("投票", "1"), irc("红包", "2"), irc("投票", "3"), irc("未知", "4")};
    const auto grouped = getInterData(events);
    QCOMPARE(grouped.size(), std::size_t(3));
    QCOMPARE(grouped.at("投票").size(), std::size_t(2));
    QCOMPARE(grouped.at("投票")[0].interactId, std::string("1"));
    QCOMPARE(grouped.at("投票")[1].interactId, std::string("3"));
    QCOMPARE(grouped.at("未知")[0].interactId, std::string("4"));
    // A map with a category the list lacks still gets a button, after those of
    // the list.
    auto extra = grouped;
    extra["卡牌"] = {irc("卡牌")};
    const InteractListViewState state(events, extra, "p");
    // "全部" stays at 4 although the map now holds five events, since the total is taken from the
    // list and not from the groups.
    QCOMPARE(labels(state.categories()), (std::vector<QString>{"全部(4)", "投票(2)", "红包(1)", "卡牌(1)"}));
}

// The expected numbers are positions in the event list, not rows. A string literal in a row
// becomes a QString, which fits the QString column.
void InteractViewsTest::categoryShowsItsEvents_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<Indices>("expected");
    // "未知" (2) never takes a slot.
    QTest::newRow("all") << "全部" << Indices{0, 1, 3, 4, 5, 6};
    QTest::newRow("vote") << "投票" << Indices{1, 5};
    QTest::newRow("switch") << "切流" << Indices{4};
    QTest::newRow("red packet") << "红包" << Indices{3};
    // "未知" can be selected without an error and shows nothing, although the session has one such
    // event. A category with no events behaves the same way.
    QTest::newRow("unknown") << "未知" << Indices{};
    QTest::newRow("absent") << "卡牌" << Indices{};
}

void InteractViewsTest::categoryShowsItsEvents() {
    QFETCH(QString, category);
    QFETCH(Indices, expected);
    const EventList events = sessionEvents();
    InteractListViewState state(events, getInterData(events), "p");
    state.selectCategory(category.toStdString());
    QCOMPARE(state.visibleEvents(), expected);
}

// The cell kind travels as an int, so the enum needs no meta-type declaration. Heights are those
// of the cell alone: 100 with an end line, 40 without one, 0 where there is no cell.
void InteractViewsTest::cellKindAndTextPerEvent_data() {
    QTest::addColumn<LogParseIrcEntity>("event");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<int>("height");
    const int beginAndEnd = static_cast<int>(InteractCellKind::beginAndEnd);
    const int beginAndDetail = static_cast<int>(InteractCellKind::beginAndDetail);
    const int begin = static_cast<int>(InteractCellKind::begin);
    QTest::newRow("courseware") << irc("未来课件", "11", "00:01:00", "00:02:00") << beginAndEnd
                                << "00:01:00 未来课件  互动id11"
                                << "00:02:00" << 100;
    // An event that has not ended keeps its height of 100 with an empty last line: the height
    // depends on the kind and not on whether an end time is there.
    QTest::newRow("speaking together, not ended")
        << irc("同时发言", "12", "00:03:00") << beginAndEnd << "00:03:00 同时发言  互动id12"
        << "" << 100;
    QTest::newRow("any other category")
        << irc("投票", "13", "01:00:00", "01:00:30") << beginAndEnd << "01:00:00 投票  互动id13"
        << "01:00:30" << 100;
    // The kind is chosen by the exact category name. "抢红包" contains "红包" but falls to the general
    // case, with height 100 and its name unchanged.
    QTest::newRow("a kind only containing 红包")
        << irc("抢红包", "14", "00:00:01") << beginAndEnd << "00:00:01 抢红包  互动id14"
        << "" << 100;
    // isRob decides the wording for a red packet: true gives "手速红包", false gives "普通红包". The
    // treasure box below also has isRob false and keeps its own name, so the flag counts for "红包"
    // alone.
    QTest::newRow("speed red packet")
        << irc("红包", "15", "00:05:00", "", true) << beginAndDetail << "00:05:00 手速红包  互动id15"
        << "" << 40;
    QTest::newRow("plain red packet")
        << irc("红包", "16", "00:05:00", "", false) << beginAndDetail << "00:05:00 普通红包  互动id16"
        << "" << 40;
    QTest::newRow("treasure box") << irc("宝箱", "17", "00:06:00", "", false) << beginAndDetail
                                  << "00:06:00 宝箱  互动id17"
                                  << "" << 40;
    QTest::newRow("card") << irc("卡牌", "18", "00:07:00") << beginAndDetail << "00:07:00 卡牌  互动id18"
                          << "" << 40;
    // A switch shows its target instead of the category name and carries no interaction ID. Only
    // the mode "in-class" is shown to lead to "切到主讲"; "tutor" and an empty mode both read "切到辅导".
    QTest::newRow("switch to the lecturer")
        << irc("切流", "", "00:08:00", "", true, "in-class") << begin << "00:08:00 切到主讲"
        << "" << 40;
    QTest::newRow("switch to tutoring")
        << irc("切流", "", "00:09:00", "", true, "tutor") << begin << "00:09:00 切到辅导"
        << "" << 40;
    QTest::newRow("switch without a mode") << irc("切流", "", "00:09:30") << begin << "00:09:30 切到辅导"
                                           << "" << 40;
    // The event has an ID and a start time, yet both lines stay empty, so the category alone rules
    // the cell out.
    QTest::newRow("unknown") << irc("未知", "19") << static_cast<int>(InteractCellKind::none) << ""
                             << "" << 0;
}

void InteractViewsTest::cellKindAndTextPerEvent() {
    QFETCH(LogParseIrcEntity, event);
    QFETCH(int, kind);
    QFETCH(QString, firstLine);
    QFETCH(QString, lastLine);
    QFETCH(int, height);
    const InteractCell cell = interactCell(event);
    QCOMPARE(static_cast<int>(cell.kind), kind);
    QCOMPARE(QString::fromStdString(cell.firstLine), firstLine);
    QCOMPARE(QString::fromStdString(cell.lastLine), lastLine);
    QCOMPARE(interactCellHeight(cell.kind), height);
    // The model hands the painter the same texts and the category colour.
    const EventList events = {event};
    InteractListViewState state(events, getInterData(events), "p");
    InteractEventListModel model;
    model.reload(state);
    // An event without a cell gets no row at all, as opposed to a row of height 0. The test has to
    // stop there, because index 0 would be invalid.
    QCOMPARE(model.rowCount(), kind == static_cast<int>(InteractCellKind::none) ? 0 : 1);
    if (model.rowCount() == 0) return;
    const QModelIndex index = model.index(0);
    QCOMPARE(index.data(InteractEventListModel::FirstLineRole).toString(), firstLine);
    QCOMPARE(index.data(InteractEventListModel::LastLineRole).toString(), lastLine);
    QCOMPARE(index.data(InteractEventListModel::CategoryColorRole).value<QColor>(),
             QColor::fromRgba(LogParseIrcEntity::getInterColor(event.folderName)));
    InteractEventDelegate delegate;
    // The gap between cells is part of the row's size hint. A 100-unit cell thus takes 100 +
    // kCellGap, which the click positions and the second row's top rely on.
    QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), index).height(),
             height + InteractEventDelegate::kCellGap);
}

// selectEvent reports by its result whether the event may open a detail. A switch, an unknown
// event and a position past the end (7 here, the list's size) are refused.
void InteractViewsTest::onlyEventCellsSelect() {
    const EventList events = sessionEvents();
    InteractListViewState state(events, getInterData(events), "p");
    QVERIFY(!state.selectEvent(4));  // a begin cell ("切流")
    QVERIFY(!state.selectEvent(2));  // "未知" has no cell
    QVERIFY(!state.selectEvent(events.size()));
    QVERIFY(!state.selectedEvent());
    QVERIFY(state.selectEvent(3));  // begin-and-detail
    QCOMPARE(state.selectedEvent()->interactId, std::string("103"));
    QVERIFY(state.selectEvent(0));  // begin-and-end
    QCOMPARE(state.selectedEvent()->interactId, std::string("101"));
    // A refused selection leaves the previous one in place: after trying 4, event 0 is still
    // selected. Callers need not save and restore it.
    QVERIFY(!state.selectEvent(4));
    QCOMPARE(state.selectedEventIndex(), std::optional<std::size_t>(0));
    // Another category keeps the selection (the detail stays open).
    state.selectCategory("红包");
    // Event 0 is courseware and hidden under "红包", so a selected event need not be visible. Only
    // clearSelectedEvent drops it here.
    QCOMPARE(state.selectedEventIndex(), std::optional<std::size_t>(0));
    state.clearSelectedEvent();
    QVERIFY(!state.selectedEvent());
}

// ---- InteractDetailViewState, InteractDetailHeaderViewState ----

void InteractViewsTest::detailFilterAndHeader_data() {
    // The two lists count differently: "expected" holds record positions, "highlighted" has "全部"
    // in front. Record 2 therefore belongs to entry 3.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Indices>("expected");
    QTest::addColumn<std::vector<bool>>("highlighted");  // "全部" and the five record buttons
    QTest::newRow("all") << "全部" << Indices{0, 1, 2, 3, 4}
                         << std::vector<bool>{true, false, false, false, false, false};
    // The filter works by name, so choosing one "submit" shows records 2 and 3 and lights both
    // buttons, entries 3 and 4.
    QTest::newRow("third record's name")
        << "submit" << Indices{2, 3} << std::vector<bool>{false, false, false, true, true, false};
    QTest::newRow("first") << "publish" << Indices{0}
                           << std::vector<bool>{false, true, false, false, false, false};
    // This is the state left when a filter stays on while an event without that name is shown: no
    // records, and not even "全部" is lit.
    QTest::newRow("a name no record has")
        << "gone" << Indices{} << std::vector<bool>{false, false, false, false, false, false};
}

void InteractViewsTest::detailFilterAndHeader() {
    QFETCH(QString, name);
    QFETCH(Indices, expected);
    QFETCH(std::vector<bool>, highlighted);
    const LogItemArr records = interactRecordsSnapshot("101");
    const std::vector<std::string> buttons = InteractDetailHeaderViewState::buttonLabels(records);
    // There is one button per record, in record order and with repeats kept. Buttons and records
    // can thus be matched by position, shifted by one for "全部".
    QCOMPARE(buttons, (std::vector<std::string>{"全部", "publish", "answer", "submit", "submit", "close"}));

    // The filter and the highlight live in two separate objects that know nothing of each other
    // here. Whoever changes one has to change the other, which the page tests check after each
    // press.
    InteractDetailViewState detail;
    QCOMPARE(detail.selectedEventName(), std::string("全部"));
    detail.selectEventName(name.toStdString());
    QCOMPARE(detail.visibleRecords(records), expected);

    InteractDetailHeaderViewState header;
    QCOMPARE(header.selected(), std::string("全部"));
    header.select(name.toStdString());
    std::vector<bool> lit;
    for (const std::string& label : buttons) lit.push_back(header.isSelected(label));
    QCOMPARE(lit, highlighted);
}

void InteractViewsTest::recordsAreASnapshot() {
    // The returned list holds its own pointers to the records, so reassigning the map's entry
    // affects neither its length nor the records in it.
    LogItemArr records = interactRecordsSnapshot("101");
    QCOMPARE(records.size(), std::size_t(5));
    // A later grouping replaces the map's list; the snapshot keeps its records.
    interactDataDic()["101"] = {record("other", "x")};
    QCOMPARE(records.size(), std::size_t(5));
    QCOMPARE(std::string(records[0]->attachment()), std::string("interactId:101 opened"));
    // A new call reads the map again and sees the single replacement record. Only the list taken
    // earlier is frozen.
    QCOMPARE(interactRecordsSnapshot("101").size(), std::size_t(1));
    // An empty ID and an ID the map lacks both give an empty list instead of an error.
    QVERIFY(interactRecordsSnapshot("").empty());
    QVERIFY(interactRecordsSnapshot("404").empty());
    // A record filed under the empty ID is not an interaction of an event
    // without ID.
    interactDataDic()[""] = {record("x", "before the first interaction")};
    // The map has a record under the empty key at this point, so the result shows that the empty
    // ID is turned away before or regardless of the lookup.
    QVERIFY(interactRecordsSnapshot("").empty());

    // 11:00:00 UTC is written as 19:00:00, and time 0 below as 08:00:00, the same eight hours
    // ahead. Expected texts in this file must all use that offset.
    QCOMPARE(interactRecordLine(*records[1]), std::string("2024-03-05 19:00:00 : A"));
    QCOMPARE(interactRecordLine(*record("e", "epoch", 0)), std::string("1970-01-01 08:00:00 : epoch"));
    // Beyond what the calendar holds: the number, not a failure.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    // The largest 64-bit value lies far past any year the calendar code can print, so the line
    // falls back to the raw count of milliseconds: "9223372036854775807 : far".
    QCOMPARE(interactRecordLine(*record("e", "far", huge)), std::to_string(huge) + " : far");
}

// ---- models ----

void InteractViewsTest::eventModelUnderTester() {
    const EventList events = sessionEvents();
    InteractListViewState state(events, getInterData(events), "p");
    InteractEventListModel model;
    // The tester listens to the model's signals and reports broken row or index rules as test
    // failures. It has to exist before the first reload to watch the rows appear, and being
    // declared after the model it is destroyed before it.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    model.reload(state);
    QCOMPARE(eventsShown(model), (Indices{0, 1, 3, 4, 5, 6}));
    // The display text joins first and last line with a newline. The red packet in row 2 has no
    // last line, and its text ends without one.
    QCOMPARE(model.index(0).data().toString(), QStringLiteral("00:01:00 未来课件  互动id101\n00:03:00"));
    QCOMPARE(model.index(2).data(Qt::AccessibleTextRole).toString(),
             QStringLiteral("00:06:00 普通红包  互动id103"));
    QCOMPARE(model.index(2).data(InteractEventListModel::CellKindRole).toInt(),
             static_cast<int>(InteractCellKind::beginAndDetail));
    state.selectCategory("投票");
    // The model does not watch the state: changing the category alone leaves the old rows, and
    // only reload brings in the new ones.
    model.reload(state);
    QCOMPARE(eventsShown(model), (Indices{1, 5}));
    QVERIFY(!model.index(0).data(InteractEventListModel::SelectedEventRole).toBool());
    // Takes a position in the event list, not a row. Event 5 sits in row 1 under "投票", so that row
    // reports itself as selected.
    model.setSelectedEvent(5);
    QVERIFY(model.index(1).data(InteractEventListModel::SelectedEventRole).toBool());
    // Selecting a hidden event takes the mark off row 1 and puts it on no other row. rowOfEvent
    // answers -1 for it, the value callers must test for.
    model.setSelectedEvent(0);  // selected but not shown under "投票"
    QVERIFY(!model.index(1).data(InteractEventListModel::SelectedEventRole).toBool());
    QCOMPARE(model.rowOfEvent(0), -1);
    state.selectCategory("全部");
    model.reload(state);
    QCOMPARE(model.rowCount(), 6);
}

void InteractViewsTest::recordModelUnderTester() {
    InteractRecordListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const LogItemArr records = interactRecordsSnapshot("101");
    // The records and the positions to show are passed separately, so the filter's result can be
    // handed over as it is, without copying matching records into a new list.
    model.setRecords(records, {0, 1, 2, 3, 4});
    QCOMPARE(recordLines(model), (QStringList{"2024-03-05 19:00:00 : interactId:101 opened",
                                              "2024-03-05 19:00:00 : A", "2024-03-05 19:00:00 : first",
                                              "2024-03-05 19:00:00 : second", "2024-03-05 19:00:00 : done"}));
    QCOMPARE(model.index(2).data(InteractRecordListModel::EventIdRole).toString(), QStringLiteral("submit"));
    QCOMPARE(model.index(2).data(kInteractCopyTextRole).toString(),
             QStringLiteral("2024-03-05 19:00:00 : first"));
    // Five records are there, so 99 is dropped and two rows remain. Row 1 is then record 3,
    // "second", and asking for row 2 gives a null record.
    model.setRecords(records, {2, 3, 99});  // an index past the records is ignored
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.record(1)->attachment(), std::string_view("second"));
    QVERIFY(!model.record(2));
    model.setRecords({}, {});
    QCOMPARE(model.rowCount(), 0);
}

// ---- the page ----

void InteractViewsTest::emptyListShowsOnlyNoData() {
    // With no events the page builds neither heading, buttons nor list, and their accessors give
    // null or an empty list. Code that uses them has to allow for that.
    InteractListView page({}, {}, "plan-9");
    page.resize(600, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The label is found by its object name, so renaming that object breaks this lookup although
    // nothing changes on screen.
    auto* text = page.findChild<QLabel*>(QStringLiteral("interactEmptyText"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("暂无数据"));
    QVERIFY(text->isVisible());
    QVERIFY(!page.heading());
    QVERIFY(page.categoryButtons().isEmpty());
    QVERIFY(page.findChildren<QPushButton*>().isEmpty());
    QVERIFY(!page.eventList());
    // A centred text: its middle is the page's.
    QVERIFY(std::abs(text->geometry().center().y() - page.rect().center().y()) <= 2);
    // Calls the page's tap handler directly, as there is no list to click. The position 0 is
    // already past the end of an empty event list.
    page.tapEvent(0);  // nothing to tap, nothing breaks
    QVERIFY(!page.detailView());
}

void InteractViewsTest::categoryButtonsFilterTheList() {
    const EventList events = sessionEvents();
    InteractListView page(events, getInterData(events), "plan-1");
    page.resize(700, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.heading()->text(), QStringLiteral("场次plan-1"));
    QStringList texts;
    for (InteractChipButton* b : page.categoryButtons()) texts << b->text();
    QCOMPARE(texts, (QStringList{"全部(7)", "未来课件(1)", "投票(2)", "红包(1)", "切流(1)", "宝箱(1)"}));
    const Theme& theme = ThemeController::instance().theme();
    // Lists the buttons painted as selected. One that has neither of the two category colours is
    // added with a "?" in front, so a stray colour fails the comparison instead of passing as
    // unselected.
    auto selectedButtons = [&] {
        QStringList on;
        for (InteractChipButton* b : page.categoryButtons()) {
            if (b->background() == theme.interactCategorySelected)
                on << b->text();
            else if (b->background() != theme.interactCategoryUnselected)
                on << QStringLiteral("?") + b->text();
        }
        return on;
    };
    QCOMPARE(selectedButtons(), QStringList{"全部(7)"});
    QCOMPARE(eventsShown(*page.eventModel()), (Indices{0, 1, 3, 4, 5, 6}));

    // Button 2 is "投票", counting "全部" as 0. The click goes through the real widget, and the state,
    // the model and the button colours have to follow together.
    QTest::mouseClick(page.categoryButtons()[2], Qt::LeftButton);
    QCOMPARE(page.state().selectedCategory(), std::string("投票"));
    QCOMPARE(eventsShown(*page.eventModel()), (Indices{1, 5}));
    QCOMPARE(selectedButtons(), QStringList{"投票(2)"});
    // The rows really are where the list paints them: one 100-unit cell after
    // the other.
    const QRect second = page.eventList()->visualRect(page.eventModel()->index(1));
    QCOMPARE(second.top(), 100 + InteractEventDelegate::kCellGap);

    // From one filter straight to another: the rows are picked from all events again and not from
    // those still shown, so event 4 appears although "投票" had hidden it.
    QTest::mouseClick(page.categoryButtons()[4], Qt::LeftButton);
    QCOMPARE(eventsShown(*page.eventModel()), (Indices{4}));
    QTest::mouseClick(page.categoryButtons()[0], Qt::LeftButton);
    QCOMPARE(eventsShown(*page.eventModel()), (Indices{0, 1, 3, 4, 5, 6}));
    QCOMPARE(selectedButtons(), QStringList{"全部(7)"});
}

void InteractViewsTest::tappingAnEventOpensTheDetailAndBackClosesIt() {
    const EventList events = sessionEvents();
    InteractListView page(events, getInterData(events), "plan-1");
    page.resize(700, 690);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!page.detailView());

    tapEventRow(page, 4);  // "切流": a begin cell ignores taps
    QVERIFY(!page.detailView());
    QVERIFY(!page.state().selectedEvent());

    tapEventRow(page, 0);
    InteractDetailView* detail = page.detailView();
    QVERIFY(detail);
    // QTRY_VERIFY keeps processing events until the condition holds or its timeout passes, so the
    // test does not depend on the detail being visible the moment it is created.
    QTRY_VERIFY(detail->isVisible());
    QCOMPARE(page.state().selectedEventIndex(), std::optional<std::size_t>(0));
    QVERIFY(page.eventModel()->index(0).data(InteractEventListModel::SelectedEventRole).toBool());
    QCOMPARE(recordLines(*detail->recordModel()).size(), 5);
    // What the detail shows was taken when it opened: a later grouping that
    // replaces the map's list changes nothing on screen.
    interactDataDic()["101"] = {record("other", "replaced")};
    QCOMPARE(detail->records().size(), std::size_t(5));
    QCOMPARE(detail->recordModel()->rowCount(), 5);
    QVERIFY(detail->header()->allButton()->isVisible());
    // The strip counts the five records only; "全部" is checked apart because it is a button of the
    // header itself.
    QCOMPARE(detail->header()->eventNames()->count(), 5);
    // Under the list.
    QVERIFY(detail->mapTo(&page, QPoint(0, 0)).y() >=
            page.eventList()->mapTo(&page, QPoint(0, 0)).y() + page.eventList()->height());

    tapEventRow(page, 3);  // the red packet: the same detail, other records
    // The page keeps one detail view and gives it new records. Pointers to it remain good while
    // events are switched, and a filter chosen in it can carry over.
    QCOMPARE(page.detailView(), detail);
    QCOMPARE(recordLines(*detail->recordModel()),
             (QStringList{"2024-03-05 19:00:00 : show", "2024-03-05 19:00:00 : open"}));

    // The page forgets the detail and the selection at once, while the widget object may go away
    // later. QTRY_VERIFY runs the event loop until the QPointer reads null, and from then on the
    // plain pointer must not be used.
    QTest::mouseClick(detail->backButton(), Qt::LeftButton);
    QVERIFY(!page.detailView());
    QVERIFY(!page.state().selectedEvent());
    // Row 2 shows event 3, the one opened last, so this checks that closing also takes the mark
    // off the row.
    QVERIFY(!page.eventModel()->index(2).data(InteractEventListModel::SelectedEventRole).toBool());
    QPointer<InteractDetailView> gone(detail);
    QTRY_VERIFY(!gone);

    // Opening again starts the detail afresh.
    tapEventRow(page, 0);
    QVERIFY(page.detailView());
    // A closed detail takes its filter with it. Compare the next test, where the filter survives
    // because the detail stays open.
    QCOMPARE(page.detailView()->state().selectedEventName(), std::string("全部"));
}

void InteractViewsTest::headerFilterStaysWhenAnotherEventIsTapped() {
    const EventList events = sessionEvents();
    InteractListView page(events, getInterData(events), "plan-1");
    page.resize(700, 690);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    tapEventRow(page, 0);
    InteractDetailView* detail = page.detailView();
    QVERIFY(detail);
    InteractEventNameStrip* strip = detail->header()->eventNames();
    QTRY_VERIFY(strip->isVisible());

    // The strip leaves out "全部", so index 2 is the record at position 2. The same name is entry 3
    // in buttonLabels.
    tapStripButton(strip, 2);  // the third record: "submit"
    QCOMPARE(detail->state().selectedEventName(), std::string("submit"));
    QCOMPARE(detail->header()->state().selected(), std::string("submit"));
    QCOMPARE(recordLines(*detail->recordModel()),
             (QStringList{"2024-03-05 19:00:00 : first", "2024-03-05 19:00:00 : second"}));
    // Both "submit" buttons light up, nothing else.
    std::vector<bool> lit;
    for (int i = 0; i < strip->count(); ++i) lit.push_back(strip->isHighlighted(i));
    QCOMPARE(lit, (std::vector<bool>{false, false, true, true, false}));
    const Theme& theme = ThemeController::instance().theme();
    QCOMPARE(detail->header()->allButton()->background(), theme.interactHeaderUnselected);
    // The painted button has the highlight colour.
    const QImage image = strip->grab().toImage();
    // The sample lies 3 pixels inside the left edge at half height, where it meets the button's
    // fill and not the letters of its label.
    const QRect third = strip->buttonRect(2);
    QVERIFY2(near(image.pixelColor(third.left() + 3, third.center().y()), theme.interactHeaderSelected),
             qPrintable(describe(image.pixelColor(third.left() + 3, third.center().y()))));
    QVERIFY(near(image.pixelColor(strip->buttonRect(1).left() + 3, third.center().y()),
                 theme.interactHeaderUnselected));

    // Another event: the filter and the highlight stay.
    tapEventRow(page, 3);
    QCOMPARE(detail->state().selectedEventName(), std::string("submit"));
    QCOMPARE(detail->header()->state().selected(), std::string("submit"));
    // The red packet's records are named "redPacketShow" and "redPacketOpen", so the kept filter
    // "submit" matches none. The strip still offers both names, and going back to event 0 brings
    // its two matches again.
    QCOMPARE(detail->recordModel()->rowCount(), 0);
    QCOMPARE(strip->count(), 2);
    tapEventRow(page, 0);
    QCOMPARE(detail->recordModel()->rowCount(), 2);

    // "全部" lifts the filter: all five records return and the button takes over the highlight that
    // the two "submit" buttons had.
    QTest::mouseClick(detail->header()->allButton(), Qt::LeftButton);
    QCOMPARE(detail->state().selectedEventName(), std::string("全部"));
    QCOMPARE(detail->recordModel()->rowCount(), 5);
    QCOMPARE(detail->header()->allButton()->background(), theme.interactHeaderSelected);
}

void InteractViewsTest::detailOfEmptyAndUnknownIds() {
    const EventList events = sessionEvents();
    InteractListView page(events, getInterData(events), "plan-1");
    page.resize(700, 690);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // An event without an ID can still be opened. The detail then shows a notice in place of the
    // header, and "返回" stays within reach.
    tapEventRow(page, 5);  // "投票" without an interaction ID
    InteractDetailView* detail = page.detailView();
    QVERIFY(detail);
    QVERIFY(detail->showsEmptyId());
    QTRY_VERIFY(detail->emptyIdLabel()->isVisible());
    QCOMPARE(detail->emptyIdLabel()->text(), QStringLiteral("互动id为空 无法匹配数据"));
    QCOMPARE(detail->emptyIdLabel()->font().pixelSize(), 24);
    QVERIFY(!detail->header()->isVisible());
    QVERIFY(detail->backButton()->isVisible());
    QCOMPARE(detail->backButton()->text(), QStringLiteral("返回"));

    // An ID that matches nothing is a different case from an empty one: the header is there with
    // "全部" alone, the list is empty and the notice is gone. The same detail view has to switch
    // from one to the other.
    tapEventRow(page, 6);  // "宝箱" 999: no records
    QVERIFY(!detail->showsEmptyId());
    QTRY_VERIFY(detail->header()->isVisible());
    QVERIFY(!detail->emptyIdLabel()->isVisible());
    QVERIFY(detail->header()->allButton()->isVisible());
    QCOMPARE(detail->header()->eventNames()->count(), 0);
    QCOMPARE(detail->recordModel()->rowCount(), 0);
    QTest::mouseClick(detail->backButton(), Qt::LeftButton);
    QVERIFY(!page.detailView());
}

void InteractViewsTest::accessibleNamesRolesAndKeys() {
    const EventList events = sessionEvents();
    InteractListView page(events, getInterData(events), "plan-1");
    page.resize(700, 690);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Keyboard focus only works in the active window, so the test has to wait for activation
    // before it sends keys or compares the focus widget.
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));

    // Category buttons: buttons named by their text.
    for (InteractChipButton* button : page.categoryButtons()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), button->text());
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
    }
    // Space and Enter press a category button.
    InteractChipButton* vote = page.categoryButtons()[2];
    // Focus is set to the button itself, so the key press goes the way it would for a user who
    // arrived by Tab.
    vote->setFocus(Qt::TabFocusReason);
    QTest::keyClick(vote, Qt::Key_Space);
    QCOMPARE(page.state().selectedCategory(), std::string("投票"));
    InteractChipButton* all = page.categoryButtons()[0];
    all->setFocus(Qt::TabFocusReason);
    QTest::keyClick(all, Qt::Key_Return);
    QCOMPARE(page.state().selectedCategory(), std::string("全部"));

    // The event list: a list whose rows carry their text.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.eventList());
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("互动列表"));
    // Seven events less the unknown one make six rows.
    QVERIFY(list->childCount() >= 6);
    QAccessibleInterface* firstRow = list->child(0);
    QVERIFY(firstRow);
    QCOMPARE(firstRow->role(), QAccessible::ListItem);
    QVERIFY2(firstRow->text(QAccessible::Name).startsWith(QStringLiteral("00:01:00 未来课件  互动id101")),
             qPrintable(firstRow->text(QAccessible::Name)));

    // Tab reaches the list; Enter and Space open the current event.
    all->setFocus(Qt::TabFocusReason);
    // Each Tab is sent to whichever widget has the focus at that moment. The limit of 12 turns a
    // broken tab order into a failed comparison below instead of an endless loop.
    for (int i = 0; i < 12 && QApplication::focusWidget() != page.eventList(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page.eventList());
    // Moves the keyboard position to event 3; the key sent next is what opens it. Space then does
    // the same for event 0 while a detail is already open.
    page.eventList()->setCurrentIndex(page.eventModel()->index(page.eventModel()->rowOfEvent(3)));
    QTest::keyClick(page.eventList(), Qt::Key_Return);
    QCOMPARE(page.state().selectedEventIndex(), std::optional<std::size_t>(3));
    page.eventList()->setCurrentIndex(page.eventModel()->index(page.eventModel()->rowOfEvent(0)));
    QTest::keyClick(page.eventList(), Qt::Key_Space);
    QCOMPARE(page.state().selectedEventIndex(), std::optional<std::size_t>(0));
    InteractDetailView* detail = page.detailView();
    QVERIFY(detail);
    QTRY_VERIFY(detail->isVisible());

    // The header's event names: a list of buttons with press actions.
    InteractEventNameStrip* strip = detail->header()->eventNames();
    QAccessibleInterface* names = QAccessible::queryAccessibleInterface(strip);
    QVERIFY(names);
    QCOMPARE(names->role(), QAccessible::List);
    QCOMPARE(names->text(QAccessible::Name), QStringLiteral("事件名"));
    // The strip offers its buttons as accessible children, one per event name, so a screen reader
    // can reach and press them one by one.
    QCOMPARE(names->childCount(), 5);
    QAccessibleInterface* third = names->child(2);
    QCOMPARE(third->role(), QAccessible::Button);
    QCOMPARE(third->text(QAccessible::Name), QStringLiteral("submit"));
    QVERIFY(third->actionInterface());
    // Pressing through the accessibility interface takes the same path as a tap: it changes the
    // filter. Children 2 and 3 share the name "submit", so child 3 reports itself as selected too.
    third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(detail->state().selectedEventName(), std::string("submit"));
    QVERIFY(names->child(3)->state().selected);
    QVERIFY(!names->child(0)->state().selected);
    // Keys: Tab onto the strip, Home, Right, Space presses "answer".
    detail->header()->allButton()->setFocus(Qt::TabFocusReason);
    // One Tab takes the focus from "全部" to the strip as a whole. Inside it the arrow keys move:
    // Home goes to 0, Right to 1, and only Space applies "answer" as the filter.
    QTest::keyClick(detail->header()->allButton(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), strip);
    QTest::keyClick(strip, Qt::Key_Home);
    QTest::keyClick(strip, Qt::Key_Right);
    QCOMPARE(strip->currentIndex(), 1);
    QTest::keyClick(strip, Qt::Key_Space);
    QCOMPARE(detail->state().selectedEventName(), std::string("answer"));
    // "全部" and "返回" are buttons named by their text.
    for (InteractChipButton* button : {detail->header()->allButton(), detail->backButton()}) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), button->text());
    }
    QAccessibleInterface* records = QAccessible::queryAccessibleInterface(detail->recordList());
    QCOMPARE(records->role(), QAccessible::List);
    QCOMPARE(records->text(QAccessible::Name), QStringLiteral("互动日志"));
    // The filter is still "answer" from the key press above, so the only row left, and thus child
    // 0, is record 1 with the text "A".
    QCOMPARE(records->child(0)->text(QAccessible::Name), QStringLiteral("2024-03-05 19:00:00 : A"));
    QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(detail->textPane());
    // The pane is read-only, yet a plain text edit keeps the editable text role.
    QCOMPARE(pane->role(), QAccessible::EditableText);
    QCOMPARE(pane->text(QAccessible::Name), QStringLiteral("日志全文"));

    // Tab goes on from the strip through the records and the pane to "返回";
    // Return there closes the detail and the keyboard lands on the events.
    strip->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited;
    // Collects each widget the focus lands on, so the order may hold further stops as long as the
    // record list and the pane are among them. At most 6 steps are taken, so a tab order that
    // misses "返回" ends the loop.
    for (int i = 0; i < 6 && QApplication::focusWidget() != detail->backButton(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QVERIFY(visited.contains(detail->recordList()));
    QVERIFY(visited.contains(detail->textPane()));
    QCOMPARE(QApplication::focusWidget(), detail->backButton());
    QTest::keyClick(detail->backButton(), Qt::Key_Return);
    QVERIFY(!page.detailView());
    // The button that had the focus goes away with the detail. Handing the focus to the event list
    // lets keyboard users go on from there.
    QCOMPARE(QApplication::focusWidget(), page.eventList());
}

void InteractViewsTest::copyAndFullTextOfHugeRecords() {
    const std::string huge(100 * 1024, 'x');
    const std::string hugeId = "id" + std::string(100 * 1024, '7');
    // Three records for three troubles: a very long text, a text with a line break, and a very
    // long event name, which strains the strip instead of the list.
    interactDataDic()[hugeId] = {record("big", "start " + huge + " end"), record("small", "line\nbreak"),
                                 record(std::string(100 * 1024, 'e'), "long event name")};
    const EventList events = {irc("投票", hugeId, "00:00:01", "00:00:02"), irc("未来课件", "101")};
    // The session ID is 100 KB as well, so heading, list, strip and records all meet oversized
    // text on the same page.
    InteractListView page(events, getInterData(events), std::string(100 * 1024, 'p'));
    page.resize(700, 690);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // A 100 KB session ID wraps inside the page instead of widening it.
    QCOMPARE(page.width(), 700);

    tapEventRow(page, 0);
    InteractDetailView* detail = page.detailView();
    QVERIFY(detail);
    QCOMPARE(detail->recordModel()->rowCount(), 3);
    // Rows paint a cut one-line text; the whole line is the row's text.
    const QModelIndex big = detail->recordModel()->index(0);
    const QString whole = big.data().toString();
    // The time and separator "2024-03-05 19:00:00 : " take 22 characters, "start " 6 and " end" 4,
    // so the whole line has 22 + 6 + 102400 + 4 = 102432.
    QCOMPARE(whole.size(), qsizetype(22 + 6 + huge.size() + 4));
    QVERIFY(whole.endsWith(QStringLiteral("x end")));
    // Painted text is limited so that drawing a row does not have to lay out 100 KB. The full text
    // stays available under the display role, and line breaks are taken out of the painted text
    // only.
    QVERIFY(big.data(InteractRecordListModel::PaintedTextRole).toString().size() < 3000);
    QVERIFY(!detail->recordModel()
                 ->index(1)
                 .data(InteractRecordListModel::PaintedTextRole)
                 .toString()
                 .contains(QLatin1Char('\n')));
    QVERIFY(page.eventModel()->index(0).data(InteractEventListModel::FirstLineRole).toString().size() < 3000);
    // The copied text has 17 characters up to "互动id", then the ID with 102402, a newline and
    // "00:00:02" with 8, in all 102428. The painted first line is cut, the copy is not.
    QCOMPARE(page.eventModel()->index(0).data(kInteractCopyTextRole).toString().size(),
             qsizetype(QStringLiteral("00:00:01 投票  互动id").size() + hugeId.size() + 1 + 8));
    // The event-name button of a 100 KB name stays a button's width.
    QVERIFY(detail->header()->eventNames()->buttonRect(2).width() <=
            InteractEventNameStrip::kMaxLabelWidth + 40);
    // Painting the page with all of it finishes.
    QVERIFY(!page.grab().isNull());

    // A tap on a row shows its whole text in the pane, selectable.
    InteractRowListView* list = detail->recordList();
    // The click both selects row 0 and fills the pane. The copy below builds on that selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(big).center());
    QCOMPARE(detail->textPane()->toPlainText(), whole);
    QVERIFY(detail->textPane()->isReadOnly());
    QVERIFY(detail->textPane()->textInteractionFlags() & Qt::TextSelectableByMouse);

    // Ctrl+C copies the selected rows whole, in row order.
    QApplication::clipboard()->clear();
    // The Select flag adds row 1 and keeps row 0 selected. The rows are joined by a newline, and
    // the second keeps its own break, so the clipboard has three lines for two records.
    list->selectionModel()->select(detail->recordModel()->index(1), QItemSelectionModel::Select);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             whole + QStringLiteral("\n2024-03-05 19:00:00 : line\nbreak"));

    // So does "复制" of the context menu.
    QApplication::clipboard()->clear();
    QStringList menuTexts;
    // The menu runs its own event loop and blocks sendEvent below until it closes. The timer is
    // therefore set beforehand: it fires inside that loop, notes the entries, triggers "复制" and
    // closes the menu.
    QTimer::singleShot(0, this, [&menuTexts] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the handler leaves the list of texts empty, and the comparison with the
        // single entry "复制" fails.
        if (!menu) return;
        for (QAction* action : menu->actions()) {
            menuTexts << action->text();
            if (action->text() == QStringLiteral("复制")) action->trigger();
        }
        menu->close();
    });
    // Built as a keyboard request and sent to the list itself. Both the local and the global
    // position are given, the latter mapped from the viewport, since visualRect is relative to it.
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, list->visualRect(big).center(),
                                list->viewport()->mapToGlobal(list->visualRect(big).center()));
    QApplication::sendEvent(list, &menuEvent);
    // Holds because sendEvent returns only after the menu has closed, so the timer's handler has
    // already run.
    QCOMPARE(menuTexts, QStringList{QStringLiteral("复制")});
    QCOMPARE(QApplication::clipboard()->text(),
             whole + QStringLiteral("\n2024-03-05 19:00:00 : line\nbreak"));
}

void InteractViewsTest::followsThemeChange() {
    const EventList events = sessionEvents();
    InteractListView page(events, getInterData(events), "plan-1");
    page.resize(700, 690);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    tapEventRow(page, 0);
    InteractDetailView* detail = page.detailView();
    QVERIFY(detail);
    // A copy and not a reference, because the light colours are compared again after the
    // controller has moved on to the dark theme.
    const Theme light = ThemeController::instance().theme();
    QCOMPARE(page.palette().color(QPalette::Window), light.pageBackground);
    QCOMPARE(detail->textPane()->palette().color(QPalette::Base), light.listTileColor);

    // The page and its detail are open during the switch, so this tests widgets that recolour
    // themselves and not ones built in the new theme.
    setDark(true);
    const Theme dark = ThemeController::instance().theme();
    QVERIFY(dark.pageBackground != light.pageBackground);
    QCOMPARE(page.palette().color(QPalette::Window), dark.pageBackground);
    QCOMPARE(page.heading()->palette().color(QPalette::WindowText), dark.listTextColor);
    QCOMPARE(detail->textPane()->palette().color(QPalette::Base), dark.listTileColor);
    QCOMPARE(detail->textPane()->palette().color(QPalette::Text), dark.listTextColor);
    QCOMPARE(detail->recordList()->palette().color(QPalette::Base), dark.listTileColor);
    // The category and event colours are the same in both themes.
    QCOMPARE(page.categoryButtons()[0]->background(), QColor::fromRgba(0xFFA5D6A7));
    // Button 1 is unselected, button 0 is selected, and the header's "全部" is lit because the
    // detail has just been opened. The fixed numbers make a changed shared colour fail here, even
    // if both themes change alike.
    QCOMPARE(page.categoryButtons()[1]->background(), QColor::fromRgba(0xFFEEEEEE));
    QCOMPARE(detail->backButton()->background(), QColor::fromRgba(0xFF2196F3));
    QCOMPARE(detail->header()->allButton()->background(), QColor::fromRgba(0xFF4CAF50));
    QCOMPARE(light.interactCategorySelected, dark.interactCategorySelected);
    QCOMPARE(light.interactHeaderUnselected, dark.interactHeaderUnselected);
}

// Whether a rim is needed depends on the category colour and the page together: yellow needs one
// on the light page and not on the dark one, black the other way round.
void InteractViewsTest::lowContrastCategoriesGetARim_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("rim");
    QTest::newRow("yellow on the light page") << false << "投票" << true;
    QTest::newRow("blue on the light page") << false << "未来课件" << false;
    QTest::newRow("red on the light page") << false << "红包" << false;
    QTest::newRow("orange on the light page") << false << "切流" << false;
    QTest::newRow("yellow on the dark page") << true << "投票" << false;
    QTest::newRow("black on the dark page") << true << "其他" << true;
    QTest::newRow("black on the light page") << false << "其他" << false;
}

void InteractViewsTest::lowContrastCategoriesGetARim() {
    QFETCH(bool, dark);
    QFETCH(QString, category);
    QFETCH(bool, rim);
    setDark(dark);
    const Theme& theme = ThemeController::instance().theme();
    const QColor color = QColor::fromRgba(LogParseIrcEntity::getInterColor(category.toStdString()));
    // An invalid colour means that no rim is to be drawn. Callers must ask isValid() before
    // painting with it.
    const QColor halo = InteractEventDelegate::textHalo(color, theme);
    // The check that follows compares rgb() values, which leave alpha out, so how faint the rim is
    // may change without failing the test.
    QCOMPARE(halo.isValid(), rim);
    // The rim is the page's text colour, faint; the text keeps its colour.
    if (rim) QCOMPARE(halo.rgb(), theme.listTextColor.rgb());
}

// ---- screenshots ----

void InteractViewsTest::screenshots_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Runs once per theme and writes three pictures each time: the list, the list with the detail, and
// the detail with its empty-ID notice. The checks between them measure the same grabbed images or
// the live layout.
void InteractViewsTest::screenshots() {
    QFETCH(bool, dark);
    setDark(dark);
    const Theme& theme = ThemeController::instance().theme();
    EventList events = sessionEvents();
    // Enough events to scroll, and a long ID.
    events.push_back(irc("同时发言", "104", "00:10:00", "00:12:30"));
    events.push_back(irc("卡牌", "105", "00:13:00"));
    events.push_back(irc("红包", "106", "00:14:00", "", true));
    // The ID has 204 characters, too long for one line of the 720-wide page, so the picture shows
    // how a cell deals with it.
    events.push_back(irc("闪光时刻", "107-" + std::string(200, '9'), "00:15:00", "00:16:00"));
    events.push_back(irc("切流", "", "00:17:00", "", true, "tutor"));
    // Adds a sixth record to "101" with a long event name and a long text. This must happen before
    // the event is tapped, since the detail takes its records when it opens.
    interactDataDic()["101"].push_back(record("irc_future_courseware_close", std::string(2000, 'z')));
    InteractListView page(events, getInterData(events), "1234567890");
    page.resize(720, 690);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // The folder comes as a string literal from the build. QImage::save does not create folders,
    // so it has to exist already, or the save checks fail.
    const QDir out(QStringLiteral(PELLOMAR_UI_TEST_OUTPUT));

    QImage list = page.grab().toImage();
    QVERIFY(list.save(out.filePath(QStringLiteral("interact-list-%1.png").arg(suffix))));
    // The page background, the selected category button and a cell's tint.
    const QPoint backgroundAt(page.width() - 5, page.heading()->geometry().center().y());
    QVERIFY2(near(list.pixelColor(backgroundAt), theme.pageBackground),
             qPrintable(describe(list.pixelColor(backgroundAt))));
    InteractChipButton* all = page.categoryButtons()[0];
    // Four pixels inside the left edge at half height, so the sample hits the button's fill beside
    // its text.
    const QPoint allAt = all->mapTo(&page, QPoint(4, all->height() / 2));
    QVERIFY2(near(list.pixelColor(allAt), theme.interactCategorySelected),
             qPrintable(describe(list.pixelColor(allAt))));
    const QRect firstCell = page.eventList()->visualRect(page.eventModel()->index(0));
    // Row rectangles are relative to the list's viewport and have to be mapped to the page, since
    // the whole page was grabbed. The point lies 6 pixels inside the cell and 50 down, half of its
    // 100 units.
    const QPoint tintAt = page.eventList()->viewport()->mapTo(
        &page, QPoint(firstCell.left() + InteractEventDelegate::kHorizontalMargin + 6, firstCell.top() + 50));
    // The colour is written out and not asked from getInterColor, so a change of the courseware
    // colour shows up here.
    const QColor courseware = QColor::fromRgba(0xFF2196F3);
    // A cell's background is its category colour at alpha 26, about a tenth, over the page. The
    // expected value is mixed from the two so that it holds in both themes.
    QVERIFY2(near(list.pixelColor(tintAt), blend(courseware, 26, theme.pageBackground)),
             qPrintable(describe(list.pixelColor(tintAt))));
    // The dashed line is drawn in the category colour.
    const QRect dashes = InteractEventDelegate::dashedLineRect(
        InteractEventDelegate::cellRect(firstCell, InteractCellKind::beginAndEnd));
    const QPoint dashAt = page.eventList()->viewport()->mapTo(&page, dashes.topLeft() + QPoint(0, 5));
    // The slack is 40 instead of 6 here, so a pixel of the thin line that is partly mixed with the
    // tint behind it still passes.
    QVERIFY2(near(list.pixelColor(dashAt), courseware, 40), qPrintable(describe(list.pixelColor(dashAt))));

    // Category buttons show their whole text.
    for (InteractChipButton* button : page.categoryButtons()) {
        // The room for text is the width less the padding on both sides. elidedText returns its
        // input unchanged if it fits, so equality means that nothing is cut.
        const int room = button->width() - 2 * button->horizontalPadding();
        QCOMPARE(button->fontMetrics().elidedText(button->text(), Qt::ElideRight, room), button->text());
    }

    tapEventRow(page, 0);
    QVERIFY(page.detailView());
    QTRY_VERIFY(page.detailView()->isVisible());
    InteractDetailView* detail = page.detailView();
    // Filters by "submit" before the picture is taken, so it shows lit and unlit buttons and a
    // list of two records.
    tapStripButton(detail->header()->eventNames(), 2);
    detail->recordList()->setCurrentIndex(detail->recordModel()->index(0));
    QImage withDetail = page.grab().toImage();
    QVERIFY(withDetail.save(out.filePath(QStringLiteral("interact-detail-%1.png").arg(suffix))));
    // Nothing of the detail is cut off: header, list, pane and "返回" lie
    // inside the page, one under the other.
    auto top = [&](QWidget* w) { return w->mapTo(&page, QPoint(0, 0)).y(); };
    QVERIFY(top(detail->header()) + detail->header()->height() <= top(detail->recordList()));
    QVERIFY(top(detail->recordList()) + detail->recordList()->height() <= top(detail->textPane()));
    QVERIFY(top(detail->textPane()) + detail->textPane()->height() <= top(detail->backButton()));
    QVERIFY(top(detail->backButton()) + detail->backButton()->height() <= page.height());
    // The height of the page is shared by both lists, the pane and the button. At 690 the record
    // list must still have room for two full rows.
    QVERIFY(detail->recordList()->height() >= 2 * InteractRecordDelegate::kRowHeight);
    QCOMPARE(detail->backButton()->background(), theme.interactBackButton);

    // The same detail alone, for a look at its empty-ID notice.
    tapEventRow(page, 5);
    // Event 5 has no interaction ID, so the detail that is already open changes over to the
    // notice.
    QVERIFY(page.detailView()->showsEmptyId());
    QImage emptyId = page.grab().toImage();
    QVERIFY(emptyId.save(out.filePath(QStringLiteral("interact-empty-id-%1.png").arg(suffix))));
}

// Creates the QApplication that widgets, clipboard and fonts need, then runs the slots of the
// class. The generated moc file is included below because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(InteractViewsTest)
#include "interact_views_test.moc"
