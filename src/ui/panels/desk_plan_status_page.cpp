/*
 * Shows one client app's log state as a page with a headline, one status line per platform and,
 * when there are results, a top bar with platform tabs. The stateless functions turn the request
 * state and the holder's stores into a DeskPlanStatus, and the widget draws that value without
 * further decisions. The page subscribes to the bloc, the holder and the app's two stores, and a
 * notification from one of them leads to rebuild(), which describes the state afresh and replaces
 * the content widget. A theme change takes the same path, because colours are baked into the style
 * sheets at build time.
 */
#include "ui/panels/desk_plan_status_page.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/navigation/desk_app_top_bar.h"
#include "ui/navigation/drag_to_move_area.h"
#include "ui/navigation/shell_support.h"
#include "ui/navigation/window_buttons.h"

namespace pellomar {

PlanDicObserver& DeskPlanStatusPageState::iosStore(LogParsePlanObserver& holder, ClientApp app) {
    return holder.store(app, LogPlatform::iOS);
}

PlanDicObserver& DeskPlanStatusPageState::androidStore(LogParsePlanObserver& holder, ClientApp app) {
    return holder.store(app, LogPlatform::Android);
}

// Walks the keys of planDic and leaves out kOtherPlan, so a store holding nothing but that entry
// counts 0, the same as an empty one.
int DeskPlanStatusPageState::sessionCount(const PlanDicObserver& store) {
    int n = 0;
    for (const auto& [key, folders] : store.planDic) {
        (void)folders;
        if (key != kOtherPlan) ++n;
    }
    return n;
}

namespace {

// Rounds to whole units of 1024 bytes: 1536 bytes gives "2 KB", while 400 bytes gives "0 KB".
QString kib(std::int64_t bytes) {
    return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 0) + QStringLiteral(" KB");
}

}  // namespace

// The order of the tests matters: a store that is parsing says so even if parseStarted is already
// set, so no session count appears while the dictionary may still be filling. tipStatus is
// consulted only when neither flag is set.
QString DeskPlanStatusPageState::platformText(const PlanDicObserver& store) {
    if (store.isParsing) return QStringLiteral("解析中");
    if (store.parseStarted) return QStringLiteral("%1 个课次").arg(sessionCount(store));
    switch (store.tipStatus) {
        case TipStatus::loading:
            // The test keeps the division below from dividing by zero. Multiplying by 100 first
            // keeps the integer percentage from collapsing to 0: 2000 of 3000 gives 200000 / 3000
            // = 66, rounded down.
            if (store.downloadTotal > 0)
                return QStringLiteral("加载中 %1 / %2（%3%）")
                    .arg(kib(store.downloadReceived), kib(store.downloadTotal))
                    .arg(store.downloadReceived * 100 / store.downloadTotal);
            if (store.downloadReceived > 0)
                return QStringLiteral("加载中 %1").arg(kib(store.downloadReceived));
            return QStringLiteral("加载中");
        case TipStatus::results:
            return QStringLiteral("%1 个课次").arg(sessionCount(store));
        case TipStatus::message:
            return QString::fromStdString(store.tipString);
        default:
            return kInputPrompt;
    }
}

// Parsing on either platform outranks the request state, so an error or success is shown only once
// both stores have stopped parsing.
DeskPlanStatus DeskPlanStatusPageState::describe(const UserInputState& state, LogParsePlanObserver& holder,
                                                 ClientApp app) {
    const PlanDicObserver& ios = iosStore(holder, app);
    const PlanDicObserver& android = androidStore(holder, app);
    DeskPlanStatus status;
    status.platformLines = {QStringLiteral("iOS：") + platformText(ios),
                            QStringLiteral("Android：") + platformText(android)};
    const bool isParseLog = ios.isParsing ? true : android.isParsing;
    // Tabs stay empty while either platform parses, even if the other has finished, and iOS always
    // comes before Android.
    if (!isParseLog) {
        if (ios.parseStarted) status.tabs << QStringLiteral("iOS");
        if (android.parseStarted) status.tabs << QStringLiteral("Android");
    }
    if (isParseLog) {
        status.kind = DeskPlanStatus::Kind::loading;
        status.headline = QStringLiteral("解析中");
    } else if (std::holds_alternative<LogParseSuccessState>(state)) {
        if (!status.tabs.isEmpty()) {
            status.kind = DeskPlanStatus::Kind::results;
            status.headline = QStringLiteral("解析完成");
        } else {
            // Success without tabs means neither store has started parsing. The headline then
            // follows the holder's planDicObserver(), which is asked without app or platform,
            // whereas the platform lines still describe this app's own stores.
            const PlanDicObserver& selected = holder.planDicObserver();
            if (selected.tipStatus == TipStatus::loading) {
                status.kind = DeskPlanStatus::Kind::loading;
                status.headline = QStringLiteral("加载中");
            } else if (selected.tipStatus == TipStatus::message) {
                status.kind = DeskPlanStatus::Kind::tip;
                status.headline = QString::fromStdString(selected.tipString);
            } else {
                // kind keeps its default, prompt, here and in the last branch below.
                status.headline = kInputPrompt;
            }
        }
    } else if (const auto* error = std::get_if<LogParseErrorState>(&state)) {
        status.kind = DeskPlanStatus::Kind::tip;
        status.headline = QString::fromStdString(error->message);
    } else {
        status.headline = kInputPrompt;
    }
    return status;
}

DeskPlanStatusPage::DeskPlanStatusPage(UserInputBloc& bloc, ClientApp app, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_app(app) {
    setObjectName(QStringLiteral("deskPlanStatusPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto& holder = bloc.logParsePlanObserver;
    for (Observable* o :
         std::initializer_list<Observable*>{&bloc, &holder, &DeskPlanStatusPageState::iosStore(holder, app),
                                            &DeskPlanStatusPageState::androidStore(holder, app)})
        m_subscriptions.push_back(o->subscribe([this] { rebuild(); }));
    onThemeChanged(this, [this] { rebuild(); });
    // The first build happens here, so the page has content before any notification arrives.
    rebuild();
}

DeskPlanStatusPage::~DeskPlanStatusPage() = default;

// Builds a whole new content widget on each call, even if the new status equals the old one;
// m_rebuilds counts these calls.
void DeskPlanStatusPage::rebuild() {
    ++m_rebuilds;
    m_status = DeskPlanStatusPageState::describe(m_bloc.state(), m_bloc.logParsePlanObserver, m_app);
    if (m_content) {
        layout()->removeWidget(m_content);
        // Deletion waits for the event loop, so a rebuild set off from inside one of the old
        // widgets does not destroy it in the middle of its handler.
        m_content->deleteLater();
    }
    const Theme& theme = ThemeController::instance().theme();
    m_content = new QWidget(this);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_status.kind == DeskPlanStatus::Kind::results) {
        column->addWidget(new DeskAppTopBar(m_status.tabs, nullptr, m_content));
    } else {
        auto* strip = new DragToMoveAreaNoDouble(nullptr, m_content);
        strip->setObjectName(QStringLiteral("tipStrip"));
        strip->setFixedHeight(64);
        // The selector relies on the object name set above and keeps the background from spreading
        // to the window buttons inside the strip.
        strip->setStyleSheet(
            QStringLiteral("#tipStrip { background: %1; }")
                .arg(theme.dark ? QColor::fromRgba(0xFF2C3036).name() : QStringLiteral("white")));
        auto* stripLayout = new QHBoxLayout(strip);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        stripLayout->addStretch(1);
        stripLayout->addWidget(new WindowButtons(strip), 0, Qt::AlignTop);
        column->addWidget(strip);
    }
    // Together with the stretch at the end of the column, this centres the headline and the lines
    // in the space below the bar.
    column->addStretch(1);
    auto* headline = new QLabel(m_status.headline, m_content);
    headline->setObjectName(QStringLiteral("headline"));
    headline->setAlignment(Qt::AlignCenter);
    headline->setWordWrap(true);
    headline->setStyleSheet(
        QStringLiteral("font-weight: 700; font-size: 14px; color: %1;").arg(theme.primaryColor.name()));
    column->addWidget(headline);
    if (m_status.kind == DeskPlanStatus::Kind::loading) {
        auto* busy = new QProgressBar(m_content);
        // An empty range puts QProgressBar in its busy mode, which shows movement without a
        // percentage.
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(160);
        column->addWidget(busy, 0, Qt::AlignHCenter);
    }
    auto* lines = new QLabel(m_status.platformLines.join(QLatin1Char('\n')), m_content);
    lines->setObjectName(QStringLiteral("platformLines"));
    lines->setAlignment(Qt::AlignCenter);
    lines->setStyleSheet(QStringLiteral("color: gray; font-size: 12px; margin-top: 12px;"));
    column->addWidget(lines);
    column->addStretch(1);
    // The cast holds because the constructor installs a QVBoxLayout on the page.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content);
}

}  // namespace pellomar
