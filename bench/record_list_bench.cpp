// The IRC list of a session with 1,000,000 records: opening the page (line
// snapshot, model, first paint), searching a word that about 1 % of the
// lines hold, repainting a full viewport, and the memory the page adds.
// Runs on the offscreen display platform unless QT_QPA_PLATFORM says
// otherwise. Counters: "lines", "textMB" (the one-line texts as UTF-8),
// "pageMB" (what the snapshot holds), "utf16MB" (the same texts as
// QStrings), "matches", "longestStallMs" (the longest the event loop waited
// while a search ran); openPage's counters are described there.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListView>
#include <QTimer>
#include <memory>
#include <string>

#include "app/search/line_search.h"
#include "app/search/line_snapshot.h"
#include "offscreen_bench.h"
#include "ui/navigation/navigator.h"
#include "ui/views/irc_list_view.h"
#include "ui/views/record_line_model.h"

namespace {

using namespace pellomar;

constexpr int kRecords = 1'000'000;
constexpr std::int64_t kT0 = 1710500400000;

// A day's IRC folder as a decode leaves it: records whose texts are views
// into one shared text.
struct Folder {
    std::string text;
    RecordTags tags;
    std::vector<LogItemEntity> items;
    LogItemArr list;
};

std::shared_ptr<Folder> makeFolder() {
    auto f = std::make_shared<Folder>();
    const char* chats[] = {"老师好", "这道题选B", "听不清", "OK", "好的老师", "GOOD JOB", "卡了", "666"};
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    spans.reserve(kRecords);
    f->text.reserve(std::size_t(kRecords) * 90);
    for (int i = 0; i < kRecords; ++i) {
        const std::size_t start = f->text.size();
        if (i % 100 == 37)
            f->text += i % 500 == 37 ? R"({"cmd":"sys","msg":"RECONNECT after timeout"})"
                                     : R"({"cmd":"sys","msg":"reconnect after timeout"})";
        else
            f->text += std::string(R"({"cmd":"chat","from":"s_)") + std::to_string(10000 + i % 40) +
                       R"(","msg":")" + chats[i % 8] + R"(","seq":)" + std::to_string(i) + "}";
        spans.emplace_back(start, f->text.size() - start);
    }
    static const std::string eventId = "irc_message_receive",
                             sessionId = "7E741895-F0B7-4930-9EE9-FA83F31552FE", device = "iPhone 12";
    f->tags = {.eventId = eventId, .sessionId = sessionId, .folderName = "IRC", .deviceType = device};
    f->items.reserve(kRecords);
    f->list.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        const LogItemEntity& e = f->items.emplace_back(
            LogItemFields{
                .attachment = std::string_view(f->text).substr(spans[static_cast<std::size_t>(i)].first,
                                                               spans[static_cast<std::size_t>(i)].second),
                .clits = kT0 + i * 7LL},
            &f->tags, nullptr);
        f->list.emplace_back(f, &e);
    }
    return f;
}

PlanDicObserver& store() {
    static PlanDicObserver* s = [] {
        auto* st = new PlanDicObserver;  // lives to the end of the run
        st->planDic["1001"]["IRC"] = makeFolder()->list;
        return st;
    }();
    return *s;
}

const LogItemArr& records() {
    return sessionFolder(store(), "1001", "IRC");
}

void setMemoryCounters(benchmark::State& state, const LineSnapshot& lines) {
    std::size_t utf16 = 0;
    for (std::size_t i = 0; i < lines.size(); i += 97) {
        const std::string_view l = lines.line(i);
        utf16 +=
            static_cast<std::size_t>(QString::fromUtf8(l.data(), static_cast<qsizetype>(l.size())).size()) *
            2;
    }
    utf16 = utf16 * lines.size() / ((lines.size() + 96) / 97);
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["textMB"] = static_cast<double>(lines.bytes()) / 1e6;
    state.counters["pageMB"] = static_cast<double>(lines.bytes() + (lines.size() + 1) * sizeof(std::size_t) +
                                                   lines.unicodeFoldingLines().size() * sizeof(std::size_t)) /
                               1e6;
    state.counters["utf16MB"] = static_cast<double>(utf16) / 1e6;
}

// The one-line texts of the folder, as the page takes them: in range(0)
// parts side by side (the page uses as many as the machine has cores).
void snapshot(benchmark::State& state) {
    const LogItemArr& list = records();
    const int threads = static_cast<int>(state.range(0));
    LineSnapshotPtr lines;
    for (auto _ : state) {
        lines = LineSnapshot::ofRecords(list, threads);
        benchmark::DoNotOptimize(lines->size());
    }
    setMemoryCounters(state, *lines);
}

// Quits an event loop at the list's first paint once the page has its
// lines.
class PaintWatch : public QObject {
  public:
    PaintWatch(IrcListView& page, QEventLoop& loop) : m_page(page), m_loop(loop) {
        page.listView()->viewport()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Quitting here ends the loop once this paint is done.
        if (event->type() == QEvent::Paint && m_page.linesReady()) m_loop.quit();
        return false;
    }

  private:
    IrcListView& m_page;
    QEventLoop& m_loop;
};

// The page opens and fills, in the window's event loop: its lines made on a
// worker, the model, the list's layout and the first paint of its lines.
// "openStallMs": the longest the window's thread could not answer meanwhile:
// the page's construction and show, and the longest gap between the ticks of
// a timer due every millisecond (a step that holds the thread delays the
// next tick); "constructMs": the construction and show alone;
// "afterLinesMs": the longest such gap once the lines have arrived (the
// model, the list's layout and the first paint of the lines).
void openPage(benchmark::State& state) {
    bench::NullNavigator navigator;
    PlanDicObserver& s = store();
    double longestStall = 0;
    double longestConstruct = 0, afterLines = 0;
    for (auto _ : state) {
        QElapsedTimer stall;
        stall.start();
        IrcListView page("1001", s, navigator);
        page.resize(1000, 700);
        page.show();
        const double construct = stall.nsecsElapsed() / 1e6;
        longestConstruct = std::max(longestConstruct, construct);
        longestStall = std::max(longestStall, construct);
        QEventLoop loop;
        PaintWatch watch(page, loop);
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, stall.nsecsElapsed() / 1e6);
            if (page.linesReady()) afterLines = std::max(afterLines, stall.nsecsElapsed() / 1e6);
            stall.start();
        });
        stall.start();
        tick.start();
        loop.exec();
        longestStall = std::max(longestStall, stall.nsecsElapsed() / 1e6);
        afterLines = std::max(afterLines, stall.nsecsElapsed() / 1e6);
        if (!page.linesReady() || page.model()->rowCount() != kRecords) state.SkipWithError("not listed");
    }
    state.counters["openStallMs"] = longestStall;
    state.counters["constructMs"] = longestConstruct;
    state.counters["afterLinesMs"] = afterLines;
}

// Counting the lines with "reconnect" (any case): all matches, so the count
// and the first match, on the threads the page uses.
void searchOnePercent(benchmark::State& state) {
    const LineSnapshotPtr lines = LineSnapshot::ofRecords(records());
    const int threads = static_cast<int>(state.range(0));
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<int> matches =
            findMatchingLines(*lines, SearchNeedle("reconnect"), nullptr, threads);
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}

// The same with a simple regular expression.
void regexOnePercent(benchmark::State& state) {
    const LineSnapshotPtr lines = LineSnapshot::ofRecords(records());
    const int threads = static_cast<int>(state.range(0));
    const LineMatcher matcher(QStringLiteral("reconn?ect after \\w+"), {.regex = true});
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<int> matches = findMatchingLines(*lines, matcher, nullptr, threads);
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}

// "只看匹配" on the open page: a submission until the list shows only the
// matching lines (plain text, or the regular expression with range(0) = 1).
void filterOnPage(benchmark::State& state) {
    bench::NullNavigator navigator;
    IrcListView page("1001", store(), navigator);
    page.resize(1000, 700);
    page.show();
    while (!page.linesReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.regexToggle()->setChecked(state.range(0) == 1);
    page.filterToggle()->setChecked(true);
    int round = 0;
    for (auto _ : state) {
        const bool regex = state.range(0) == 1;
        page.state().submit(
            ++round % 2
                ? (regex ? QStringLiteral("reconn?ect after \\w+") : QStringLiteral("reconnect"))
                : (regex ? QStringLiteral("reconnect (after|before)") : QStringLiteral("Reconnect after")));
        while (page.state().isSearching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page.model()->rowCount());
    }
    if (!page.model()->isFiltered()) state.SkipWithError("the list is not filtered");
    state.counters["shownLines"] = page.model()->rowCount();
}

// A submission on the open page until its counter shows "1/n" and the list
// has moved to the first match; the event loop keeps running meanwhile.
void searchOnPage(benchmark::State& state) {
    bench::NullNavigator navigator;
    IrcListView page("1001", store(), navigator);
    page.resize(1000, 700);
    page.show();
    while (!page.linesReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    double longestStall = 0;
    int round = 0;
    for (auto _ : state) {
        // Alternate texts, so each submission searches.
        page.state().submit(++round % 2 ? QStringLiteral("reconnect") : QStringLiteral("Reconnect after"));
        QElapsedTimer stall;
        while (page.state().isSearching()) {
            stall.start();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            longestStall = std::max(longestStall, stall.nsecsElapsed() / 1e6);
        }
        benchmark::DoNotOptimize(page.state().currentLine());
    }
    if (page.state().matches().empty()) state.SkipWithError("no match");
    state.counters["matches"] = static_cast<double>(page.state().matches().size());
    state.counters["longestStallMs"] = longestStall;
}

// Repainting a full viewport of the list, with red pieces.
void repaintViewport(benchmark::State& state) {
    bench::NullNavigator navigator;
    IrcListView page("1001", store(), navigator);
    page.resize(1000, 900);
    page.show();
    while (!page.linesReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.state().submit(QStringLiteral("cmd"));
    while (page.state().isSearching()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.listView()->scrollTo(page.model()->index(500'000));
    QCoreApplication::processEvents();
    QWidget* viewport = page.listView()->viewport();
    for (auto _ : state) {
        viewport->repaint();
    }
    state.counters["viewportRows"] =
        static_cast<double>(viewport->height()) / page.listView()->sizeHintForRow(0);
}

BENCHMARK(snapshot)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(openPage)->Unit(benchmark::kMillisecond);
BENCHMARK(searchOnePercent)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(searchOnPage)->Unit(benchmark::kMillisecond);
BENCHMARK(regexOnePercent)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(filterOnPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintViewport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return pellomar::bench::runOffscreenBenchmarks(argc, argv);
}
