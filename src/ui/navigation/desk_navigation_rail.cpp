/*
 * Builds the navigation rail and connects it to its logic in DeskNavigationRailState. Store
 * notifications go to that state first, and the entries are redrawn only if it reports changed
 * content; a change of the router's location redraws them too, to move the highlight. Clicks take
 * the opposite path: an entry or the settings icon passes its action to the state, which
 * navigates. The local logs icon bypasses the state and runs an action set from outside.
 */
#include "ui/navigation/desk_navigation_rail.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/navigation/painted_icons.h"
#include "ui/navigation/router.h"
#include "ui/navigation/theme_model_switch_icon.h"
#include "ui/navigation/unit_rail_navigation.h"
#include "ui/navigation/user_input_view.h"

namespace pellomar {

namespace {

// The object name is what the rail's style sheet matches to colour the line, so renaming it here
// means changing applyTheme() as well.
QFrame* makeDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("railDivider"));
    line->setFixedHeight(1);
    return line;
}

// An icon of the rail's bottom row, in the primary colour.
class RailIcon : public QWidget {
  public:
    explicit RailIcon(PaintedIcon icon, QWidget* parent = nullptr) : QWidget(parent), m_icon(icon) {
        setFixedSize(24, 56);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The icon is 24 high in a widget 56 high, so it starts at (56 - 24) / 2 = 16. The colour
        // is read at each paint, so a repaint is enough to pick up a new theme.
        paintIcon(p, m_icon, QRectF(0, 16, 24, 24), ThemeController::instance().theme().primaryColor);
    }

  private:
    PaintedIcon m_icon;
};

}  // namespace

// The state gets the router as its navigator. The stores and the router are held by reference and
// must outlive the rail.
DeskNavigationRail::DeskNavigationRail(UserInputBloc& userInputBloc, AppConfigBloc& configBloc,
                                       Router& router, DeskNavigationRailState::Scheduler scheduler,
                                       QWidget* parent)
    : DragToMoveAreaNoDouble(nullptr, parent),
      m_state(userInputBloc.logParsePlanObserver, router, std::move(scheduler)),
      m_router(router),
      m_holder(userInputBloc.logParsePlanObserver) {
    setObjectName(QStringLiteral("deskNavigationRail"));
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 0);
    layout->setSpacing(10);

    m_form = new UserInputView(userInputBloc, this);
    layout->addWidget(m_form);
    auto* topDivider = makeDivider(this);
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(20, 0, 20, 0);
    topRow->addWidget(topDivider);
    layout->addLayout(topRow);

    m_navigation = new UnitRailNavigation([this](ActionType type) { m_state.onAction(type); }, this);
    // The entries and the empty stretch below them share the spare height 5 to 1, which keeps the
    // bottom row at the lower edge.
    layout->addWidget(m_navigation, 5);
    layout->addStretch(1);

    auto* bottomDivider = makeDivider(this);
    auto* bottomDividerRow = new QHBoxLayout;
    bottomDividerRow->setContentsMargins(20, 0, 20, 0);
    bottomDividerRow->addWidget(bottomDivider);
    layout->addLayout(bottomDividerRow);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(12);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    // The lambda reads the action at the moment of the click, so it may be set or replaced after
    // construction. Until one is set, a click does nothing.
    m_openLocalLogs = new FeedbackWidget(
        new RailIcon(PaintedIcon::folderOpen), 0.9, 150,
        [this] {
            if (m_openLocalLogsAction) m_openLocalLogsAction();
        },
        this);
    m_openLocalLogs->setObjectName(QStringLiteral("openLocalLogsIcon"));
    m_openLocalLogs->setAccessibleName(QStringLiteral("打开本地日志"));
    m_openLocalLogs->setToolTip(QStringLiteral("打开本地日志（Ctrl+O，也可把日志文件拖进窗口）"));
    bottom->addWidget(m_openLocalLogs);
    m_settings = new FeedbackWidget(
        new RailIcon(PaintedIcon::gear), 0.9, 150, [this] { m_state.onAction(ActionType::settings); }, this);
    m_settings->setObjectName(QStringLiteral("settingsIcon"));
    m_settings->setAccessibleName(QStringLiteral("设置"));
    m_settings->setToolTip(QStringLiteral("设置"));
    bottom->addWidget(m_settings);
    m_themeSwitch = new ThemeModelSwitchIcon(configBloc, this);
    bottom->addWidget(m_themeSwitch);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    // Download progress notifies the stores ten times a second; only content
    // changes rebuild the entries and move to the first app's panel.
    for (PlanDicObserver* store : m_holder.allStores())
        m_subscriptions.push_back(store->subscribe([this] {
            if (m_state.onStoreNotified()) redraw();
        }));
    // Needed beside the store subscription: a navigation changes which entry is active without
    // touching any store, including the delayed move that follows a content change.
    connect(&m_router, &Router::locationChanged, this, [this] { redraw(); });

    onThemeChanged(this, [this] { applyTheme(); });
    applyTheme();
    // The state has already built its entries in its constructor, so this first call shows them
    // without waiting for a notification.
    redraw();
}

DeskNavigationRail::~DeskNavigationRail() = default;

// Passes on the entries together with the active index, which is computed anew from the current
// location on every call. The index is empty when no entry matches, as can happen on a page
// outside the rail's entries.
void DeskNavigationRail::redraw() {
    m_navigation->setEntries(m_state.deskNavBarMenus, m_state.activeIndex());
    update();
}

void DeskNavigationRail::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    const QColor background = theme.barBackground;
    setStyleSheet(
        QStringLiteral(
            "#deskNavigationRail { background: %1; } #railDivider { background: %2; border: none; }")
            .arg(background.name(), theme.dividerColor.name()));
    update();
}

void DeskNavigationRail::paintEvent(QPaintEvent* event) {
    // The base class paints first so that the shadow lies on top of the background.
    DragToMoveAreaNoDouble::paintEvent(event);
    // The soft shadow along the right edge, painted: a graphics effect on the
    // rail would stop the press feedback of the settings icon (itself an
    // effect) from being drawn.
    QPainter painter(this);
    QColor edge = ThemeController::instance().theme().dividerColor;
    painter.fillRect(QRectF(width() - 1, 0, 1, height()), edge);
    // The outermost pixel column has the full divider colour and the one inside it half the
    // opacity: an alpha of 1.0 becomes 0.5.
    edge.setAlphaF(edge.alphaF() * 0.5);
    painter.fillRect(QRectF(width() - 2, 0, 1, height()), edge);
}

}  // namespace pellomar
