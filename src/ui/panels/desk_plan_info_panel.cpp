/*
 * Shows one of three pages, loading, a message or the results, chosen from the request state and
 * the plan stores. Notifications reach onNotified, which asks decide() for a fresh view and either
 * rewrites the loading lines or lets rebuild() replace the whole page. A results page has a tab
 * per platform with a log; list() creates each session list when first needed, and the actions
 * given to it push detail pages on the navigator. Pointers into the page are reset together at
 * each rebuild, and m_rebuilds tells delayed work whether its page is still the current one.
 */
#include "ui/panels/desk_plan_info_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "ui/components/theme_divider.h"
#include "ui/navigation/desk_app_top_bar.h"
#include "ui/navigation/drag_to_move_area.h"
#include "ui/navigation/routes.h"
#include "ui/navigation/shell_support.h"
#include "ui/navigation/window_buttons.h"
#include "ui/theme/fonts.h"
#include "ui/views/device_list_view.h"
#include "ui/views/diagnosis_page.h"
#include "ui/views/heart_list_view.h"
#include "ui/views/interact_list_view.h"
#include "ui/views/interact_list_view_state.h"
#include "ui/views/irc_list_view.h"
#include "ui/views/more_function_views.h"

namespace pellomar {

namespace {

// Counts 1024 * 1024 bytes as one MB and keeps one decimal below 10, so small downloads visibly
// move: 1572864 bytes give "1.5", 52428800 give "50".
QString megabytes(std::int64_t bytes) {
    const double mb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    return QString::number(mb, 'f', mb < 10 ? 1 : 0);
}

// The loading indicator: an arc in the primary colour turning once a second.
class CircularProgress : public QWidget {
  public:
    explicit CircularProgress(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("circularProgress"));
        setFixedSize(40, 40);
        setAccessibleName(QStringLiteral("加载中"));
        m_turn = new QVariantAnimation(this);
        m_turn->setStartValue(0.0);
        m_turn->setEndValue(360.0);
        m_turn->setDuration(1000);
        // Loops until stopped; the show and hide events start and stop it, so a hidden indicator
        // causes no repaints.
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

  protected:
    void showEvent(QShowEvent*) override { m_turn->start(); }
    void hideEvent(QHideEvent*) override { m_turn->stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(ThemeController::instance().theme().primaryColor, 4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // QPainter counts arcs in sixteenths of a degree, anticlockwise when positive. Negating
        // the start makes the arc turn clockwise: a quarter of the way through the second, 90
        // degrees become -1440. The span stays at 270 degrees, three quarters of the circle.
        const int start = static_cast<int>(m_turn->currentValue().toReal() * 16);
        p.drawArc(QRectF(rect()).adjusted(4, 4, -4, -4), -start, 270 * 16);
    }

  private:
    QVariantAnimation* m_turn;
};

// The strip over a message: drags the window, window buttons at its end.
class TipStrip : public DragToMoveAreaNoDouble {
  public:
    explicit TipStrip(QWidget* parent = nullptr) : DragToMoveAreaNoDouble(nullptr, parent) {
        setObjectName(QStringLiteral("tipStrip"));
        setFixedHeight(64);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        row->addWidget(new WindowButtons(this), 0, Qt::AlignTop);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ThemeController::instance().theme().barBackground);
    }
};

}  // namespace

// ---- DeskPlanInfoPaneState ----

DeskPlanInfoPaneState::DeskPlanInfoPaneState(LogParsePlanObserver& holder, ClientApp app)
    : m_holder(holder), m_app(app) {}

// Empty while a log is being parsed, so a platform that is already done doesn't show up before the
// other. iOS comes before Android, and this order is also the index order of the pages and lists.
QStringList DeskPlanInfoPaneState::tabs() const {
    QStringList tabs;
    if (isParseLog()) return tabs;
    if (haveIOSLog()) tabs << QStringLiteral("iOS");
    if (haveAndroidLog()) tabs << QStringLiteral("Android");
    return tabs;
}

// The order of the checks matters: parsing outranks every request state, and results outrank the
// selected store's message. Branches that set only tipText leave kind at its default.
DeskPlanInfoPaneView DeskPlanInfoPaneState::decide(const UserInputState& state) const {
    DeskPlanInfoPaneView view;
    if (isParseLog()) {
        view.kind = DeskPlanInfoPaneView::Kind::loading;
        return view;
    }
    if (std::holds_alternative<LogParseSuccessState>(state)) {
        view.tabs = tabs();
        if (!view.tabs.isEmpty()) {
            view.kind = DeskPlanInfoPaneView::Kind::results;
            return view;
        }
        // The request succeeded but neither platform has a log to show, so the selected store
        // explains why: still loading, a message of its own, or else the input prompt.
        const PlanDicObserver& selected = m_holder.planDicObserver();
        if (selected.tipStatus == TipStatus::loading) {
            view.kind = DeskPlanInfoPaneView::Kind::loading;
        } else if (selected.tipStatus == TipStatus::message) {
            view.tipText = QString::fromStdString(selected.tipString);
        } else {
            view.tipText = kInputPrompt;
        }
        return view;
    }
    if (const auto* error = std::get_if<LogParseErrorState>(&state)) {
        view.tipText = QString::fromStdString(error->message);
        return view;
    }
    view.tipText = kInputPrompt;
    return view;
}

// An empty string means the platform has nothing to report and gets no line. Parsing takes
// precedence over download figures.
QString DeskPlanInfoPaneState::loadingLine(const QString& platform, const PlanDicObserver& store) {
    if (store.isParsing) return platform + QStringLiteral(": 解析中");
    if (store.tipStatus != TipStatus::loading || store.downloadReceived <= 0) return {};
    // The total can be unknown, in which case only the received amount is shown. With 3 MB of 12
    // MB received the line reads "iOS: 3.0 / 12 MB (25 %)"; multiplying by 100 before dividing
    // keeps whole-number division from giving 0.
    if (store.downloadTotal > 0)
        return QStringLiteral("%1: %2 / %3 MB (%4 %)")
            .arg(platform, megabytes(store.downloadReceived), megabytes(store.downloadTotal))
            .arg(store.downloadReceived * 100 / store.downloadTotal);
    return QStringLiteral("%1: %2 MB").arg(platform, megabytes(store.downloadReceived));
}

QStringList DeskPlanInfoPaneState::loadingLines() const {
    QStringList lines;
    for (const auto& [name, store] :
         {std::pair<QString, const PlanDicObserver*>{QStringLiteral("iOS"), &iosStore()},
          std::pair<QString, const PlanDicObserver*>{QStringLiteral("Android"), &androidStore()}}) {
        const QString line = loadingLine(name, *store);
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

// ---- DeskPlanInfoPanel ----

DeskPlanInfoPanel::DeskPlanInfoPanel(UserInputBloc& bloc, Navigator& navigator, PlanListServices services,
                                     ClientApp app, QWidget* parent)
    : QWidget(parent),
      m_bloc(bloc),
      m_navigator(navigator),
      m_services(std::move(services)),
      m_state(bloc.logParsePlanObserver, app) {
    setObjectName(QStringLiteral("deskPlanInfoPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The request state and the holder decide what is shown; the two stores
    // also bring download progress, which only updates the loading lines.
    m_subscriptions.push_back(bloc.subscribe([this] { onNotified(); }));
    m_subscriptions.push_back(bloc.logParsePlanObserver.subscribe([this] { onNotified(); }));
    m_subscriptions.push_back(m_state.iosStore().subscribe([this] { onNotified(); }));
    m_subscriptions.push_back(m_state.androidStore().subscribe([this] { onNotified(); }));
    onThemeChanged(this, [this] { applyTheme(); });
    // The first page is built directly, without waiting for a notification.
    rebuild(m_state.decide(m_bloc.state()));
}

DeskPlanInfoPanel::~DeskPlanInfoPanel() = default;

// Download progress can notify often, so the page is rebuilt only if the view or the content
// revisions differ. The revisions are needed because new data can arrive under the same tabs,
// which leaves the view equal.
void DeskPlanInfoPanel::onNotified() {
    DeskPlanInfoPaneView view = m_state.decide(m_bloc.state());
    if (m_built && view == m_view && m_state.contentRevisions() == m_revisions) {
        // Progress only.
        if (m_loadingLines) m_loadingLines->setText(m_state.loadingLines().join(QLatin1Char('\n')));
        return;
    }
    rebuild(std::move(view));
}

void DeskPlanInfoPanel::rebuild(DeskPlanInfoPaneView view) {
    // Raised before the new page is built, so timers queued for the old page no longer match and
    // the new page's timer captures the new number.
    ++m_rebuilds;
    // The tab index and tab names must be read before m_pages and m_view are overwritten below.
    const int currentTab = m_pages ? m_pages->currentIndex() : 0;
    const QStringList previousTabs = m_view.tabs;
    m_view = std::move(view);
    m_revisions = m_state.contentRevisions();
    m_built = true;
    // These point into the page about to be deleted. The build functions set only those their own
    // page has, and the others stay null or empty, which is what the checks elsewhere rely on.
    m_topBar = nullptr;
    m_pages = nullptr;
    m_lists.clear();
    m_tipLabel = nullptr;
    m_loadingLines = nullptr;
    QWidget* next = nullptr;
    switch (m_view.kind) {
        case DeskPlanInfoPaneView::Kind::loading:
            next = buildLoading();
            break;
        case DeskPlanInfoPaneView::Kind::tip:
            next = buildTipView(m_view.tipText);
            break;
        case DeskPlanInfoPaneView::Kind::results:
            // The chosen tab survives only if the tab list is unchanged. With iOS and Android
            // before and after, index 1 stays on Android; if only Android is left, index 1 would
            // point past the end, so it starts at 0.
            next = buildSuccess(previousTabs == m_view.tabs ? currentTab : 0);
            break;
    }
    layout()->addWidget(next);
    // Deletion is deferred because the notification behind this rebuild may have started in a
    // widget of the old page. Hiding it at once keeps both pages from being visible together.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = next;
    // buildSuccess creates the list for this tab but doesn't bring its page to the front;
    // switchTab does that and moves the top bar's selection along.
    if (m_pages && previousTabs == m_view.tabs && currentTab < m_pages->count()) switchTab(currentTab);
    // The labels were just created and have no theme colours yet.
    applyTheme();
}

QWidget* DeskPlanInfoPanel::buildLoading() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("panelLoading"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TipStrip(page));
    column->addStretch(1);
    column->addWidget(new CircularProgress(page), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // Starts with the progress known now; later notifications change this label's text in place
    // through m_loadingLines.
    m_loadingLines = new QLabel(m_state.loadingLines().join(QLatin1Char('\n')), page);
    m_loadingLines->setObjectName(QStringLiteral("panelLoadingLines"));
    m_loadingLines->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_loadingLines->setFont(pixelFont(13));
    column->addWidget(m_loadingLines);
    column->addStretch(1);
    return page;
}

QWidget* DeskPlanInfoPanel::buildTipView(const QString& text) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("panelTip"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TipStrip(page));
    m_tipLabel = new QLabel(text, page);
    m_tipLabel->setObjectName(QStringLiteral("panelTipText"));
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->setWordWrap(true);
    // Lets the user select and copy the message.
    m_tipLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_tipLabel->setFont(pixelFont(14, true));
    column->addWidget(m_tipLabel, 1);
    return page;
}

QWidget* DeskPlanInfoPanel::buildSuccess(int firstTab) {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("panelResults"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // m_pages is still null while the bar is constructed, so switchTab ignores a selection
    // reported that early.
    m_topBar = new DeskAppTopBar(
        m_view.tabs, [this](int i) { switchTab(i); }, page);
    column->addWidget(m_topBar);
    column->addWidget(new ThemeDivider(page));
    m_pages = new QStackedWidget(page);
    m_pages->setObjectName(QStringLiteral("panelPageView"));
    // Each tab's page holds its session list. Only the first shown tab's list
    // is built now; the others follow in a later turn of the event loop (or
    // at once when their tab is chosen), so applying a day's results never
    // holds the window for both lists in one go.
    for (int i = 0; i < m_view.tabs.size(); ++i) {
        auto* holder = new QWidget(m_pages);
        holder->setObjectName(QStringLiteral("panelTabPage"));
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        m_pages->addWidget(holder);
        // An empty slot keeps m_lists in step with tabs and pages, so one index serves all three;
        // list() fills it later.
        m_lists.push_back(nullptr);
    }
    column->addWidget(m_pages, 1);
    if (m_lists.empty()) return page;
    firstTab = std::clamp(firstTab, 0, static_cast<int>(m_lists.size()) - 1);
    list(firstTab);
    if (m_lists.size() > 1) {
        const int generation = m_rebuilds;
        // With the panel as context object, Qt drops the call if the panel is destroyed first. The
        // generation covers the other case, a rebuild in between.
        QTimer::singleShot(0, this, [this, generation] { finishLists(generation); });
    }
    return page;
}

void DeskPlanInfoPanel::finishLists(int generation) {
    // A newer build replaced these pages: nothing to finish.
    if (generation != m_rebuilds) return;
    // Lists already created by choosing their tab are skipped. With two tabs the first run builds
    // the missing list and the second finds no empty slot, which ends the chain.
    for (int i = 0; i < static_cast<int>(m_lists.size()); ++i) {
        if (m_lists[static_cast<std::size_t>(i)]) continue;
        list(i);
        // One list per turn; the next one in the turn after.
        QTimer::singleShot(0, this, [this, generation] { finishLists(generation); });
        return;
    }
}

// Creates the list on first use and returns the same one afterwards; null if there is no results
// page or the index is out of range. The slot is a reference, so assigning to it fills m_lists
// itself.
PlanListView* DeskPlanInfoPanel::list(int index) {
    if (!m_pages || index < 0 || index >= static_cast<int>(m_lists.size())) return nullptr;
    PlanListView*& slot = m_lists[static_cast<std::size_t>(index)];
    if (slot) return slot;
    const QString& tab = m_view.tabs[index];
    // The tab's name picks the store, so it must match the text tabs() gives; any name other than
    // "iOS" means the Android store.
    PlanDicObserver& store = tab == QStringLiteral("iOS") ? m_state.iosStore() : m_state.androidStore();
    QWidget* holder = m_pages->widget(index);
    slot = new PlanListView(store, tab, actionsFor(store, tab), m_services, holder);
    holder->layout()->addWidget(slot);
    return slot;
}

void DeskPlanInfoPanel::switchTab(int index) {
    if (!m_pages || index < 0 || index >= m_pages->count() || m_switching) return;
    // The top bar calls back here when it selects a tab.
    m_switching = true;
    // The list is created before its page comes to the front, so the tab doesn't appear empty
    // first.
    list(index);
    m_pages->setCurrentIndex(index);
    if (m_topBar) m_topBar->selectTab(index);
    m_switching = false;
}

// Puts the app's own route in front of the page name: for ClientApp::SL, "irc_list" becomes the
// route of slApp followed by "/irc_list". Any app other than DV and SL uses the bkApp route.
QString DeskPlanInfoPanel::pagePath(const char* page) const {
    return routeOf(m_state.app() == ClientApp::DV   ? ActionType::dvApp
                   : m_state.app() == ClientApp::SL ? ActionType::slApp
                                                    : ActionType::bkApp) +
           QLatin1Char('/') + QLatin1String(page);
}

// Binds the actions to the store of the list's own platform, not the selected one, so details
// opened from the Android tab read Android data. The store is held by pointer and has to outlive
// the list.
PlanListActions DeskPlanInfoPanel::actionsFor(PlanDicObserver& store, const QString& platform) {
    PlanListActions actions;
    Navigator* nav = &m_navigator;
    PlanDicObserver* target = &store;
    // The interaction list has no back control: it is left through the rail
    // (or Esc).
    actions.openInteractList = [this, nav](std::vector<LogParseIrcEntity> list, std::string planId) {
        // Has to be a statement of its own before the push: the list is moved from there, and the
        // order in which arguments are evaluated is not fixed.
        auto interData = getInterData(list);
        nav->pushPage(pagePath("interact_list"),
                      new InteractListView(std::move(list), std::move(interData), std::move(planId)));
    };
    actions.openBusinessLog = [this, nav, target](std::string planId) {
        const QString path = pagePath("business_log");
        nav->pushPage(path, new MoreFunctionNavigationView(planId, *target, *nav, path));
    };
    actions.openIrcList = [this, nav, target](std::string planId) {
        nav->pushPage(pagePath("irc_list"), new IrcListView(planId, *target, *nav));
    };
    actions.openOtherLog = [this, nav, target] {
        const QString path = pagePath("other_log");
        nav->pushPage(path, new OtherLogNavigationView(*target, *nav, path));
    };
    // platform is captured by value, because the parameter refers to an element of m_view.tabs,
    // which the next rebuild replaces.
    actions.openHeartList = [this, nav, target, platform] {
        nav->pushPage(pagePath("heart_list"), new HeartListView(*target, platform, *nav));
    };
    actions.openDeviceList = [this, nav, target] {
        nav->pushPage(pagePath("device_list"), new DeviceListView(*target, *nav));
    };
    actions.openDiagnosis = [this, nav, target, platform](std::string planId) {
        const QString path = pagePath("diagnosis");
        nav->pushPage(path,
                      new DiagnosisPage(*target, planId, m_state.app(), logPlatformOf(platform), *nav, path));
    };
    return actions;
}

// Runs on theme changes and after each rebuild. Which labels exist depends on the page shown,
// hence the null checks.
void DeskPlanInfoPanel::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    if (m_tipLabel) {
        QPalette p = m_tipLabel->palette();
        p.setColor(QPalette::WindowText, theme.primaryColor);
        m_tipLabel->setPalette(p);
    }
    if (m_loadingLines) {
        QPalette p = m_loadingLines->palette();
        p.setColor(QPalette::WindowText, theme.listTextColor);
        m_loadingLines->setPalette(p);
    }
    update();
}

}  // namespace pellomar
