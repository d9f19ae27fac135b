#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "logparse/entity/log_parse_irc_entity.h"
#include "logparse/entity/plan_dic_observer.h"
#include "logparse/manager/log_export.h"
#include "ui/views/plan_list_view_state.h"

class QAbstractButton;
class QLabel;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace pellomar {

struct Theme;

// What a session list hands over to its panel: each opens a page over it.
struct PlanListActions {
    std::function<void(std::vector<LogParseIrcEntity> list, std::string planId)> openInteractList;
    std::function<void(std::string planId)> openBusinessLog;
    std::function<void(std::string planId)> openIrcList;
    std::function<void()> openOtherLog;
    std::function<void()> openHeartList;
    std::function<void()> openDeviceList;
    std::function<void(std::string planId)> openDiagnosis;
};

// What the list needs of the machine: where exports go, the three outside
// sites (scheme and host) and the system's URL opener.
struct PlanListServices {
    ExportPlatform* exportPlatform = nullptr;
    QString monitorSite;
    QString logSearchSite;
    QString reportSite;
    // Opens an address in the default browser; false when it cannot.
    std::function<bool(const QUrl&)> openUrl;
};

// The thin bar of a session's class time at the foot of its card's text,
// with the session's playback interactions as marks in their kind's colour
// and the class's start and end times at its ends. It paints what its
// ClassTimeBarState says (made once, with the card). It is no widget and no
// layout of its own: the card's text keeps room for it under its lines and
// the card paints it there, since a widget or a nested layout more per card
// made every layout pass and the list's style sheet cost a fifth more over
// hundreds of cards. It takes no focus; the card shows its tooltips and
// carries its summary in its accessible description. Positions are in the
// card's coordinates.
class ClassTimeBar {
  public:
    static constexpr int kHeight = 20;
    static constexpr int kGap = 8;  // between the text and the bar
    static constexpr int kTrackHeight = 6;
    static constexpr int kMarkWidth = 4;
    static constexpr int kMarkHeight = 14;
    static constexpr int kLabelPixelSize = 12;

    explicit ClassTimeBar(ClassTimeBarState state) : m_state(std::move(state)) {}
    const ClassTimeBarState& state() const { return m_state; }
    QRect geometry() const { return m_rect; }
    void setGeometry(const QRect& rect) { m_rect = rect; }
    // Where the class time runs: marks sit from left() over width().
    QRectF track() const;
    // What hovering at `pos` shows: the marks there, empty elsewhere.
    QString toolTipAt(const QPoint& pos) const;
    void paint(QPainter& painter, const Theme& theme) const;
    // The start and end times are measured again (a new font family).
    void fontChanged() { m_labelWidth = -1; }

  private:
    // The room of the start and end times, measured once per font.
    int labelWidth() const;

    ClassTimeBarState m_state;
    QRect m_rect;
    mutable int m_labelWidth = -1;
};

// One session's card: its text (selectable) with the class-time bar under
// it when the session has a class time, the diagnosis line under them in a
// label of its own (not part of the selectable text), and a column of
// buttons at the right edge. A tap on the card outside its buttons groups
// the session's interactions (getPlanListDetail).
class PlanListCell : public QFrame {
    Q_OBJECT
  public:
    using ButtonAction = std::function<void(PlanCellButton)>;
    PlanListCell(PlanDicObserver& store, std::string planId, LogPlatform platform, ButtonAction onButton,
                 QWidget* parent = nullptr);

    const std::string& planId() const { return m_planId; }
    QLabel* textLabel() const { return m_text; }
    // The diagnosis line and its label.
    const DiagnosisLine& diagnosisLine() const { return m_diagnosis; }
    QLabel* diagnosisLabel() const { return m_diagnosisLabel; }
    // The class-time bar, or null for a session without a class time.
    const ClassTimeBar* classTimeBar() const { return m_bar.get(); }
    // The button, or null when the session does not show it.
    QAbstractButton* button(PlanCellButton which) const;
    std::vector<PlanCellButton> shownButtons() const;
    void applyTheme();

  protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void tapped();
    // The bar's place: the foot of the text's rectangle.
    void placeClassTimeBar();

    PlanDicObserver& m_store;
    std::string m_planId;
    QLabel* m_text;
    DiagnosisLine m_diagnosis;
    QLabel* m_diagnosisLabel = nullptr;
    std::unique_ptr<ClassTimeBar> m_bar;
    std::map<PlanCellButton, QAbstractButton*> m_buttons;
};

// The export display over the session list: the running export's message
// with a busy bar, then the outcome with its mark. It is a message on a
// surface of its own (the theme's overlaySurfaceColor, rounded, with the
// cards' light shadow), so it stands apart from the card under it, and it
// takes the size of its contents whenever they change (texts, font),
// centred over its parent. It paints its shadow itself: pages may carry a
// graphics effect (page transitions), and an effect inside another one is
// left blank.
class ExportOverlay : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kRadius = 10;
    static constexpr int kMinimumWidth = 200;  // of the surface

    explicit ExportOverlay(QWidget* parent);

    QLabel* textLabel() const { return m_text; }
    // Shows `text` with the busy bar while `busy`, else with the mark of
    // success or of failure, and takes the size it needs.
    void showState(const QString& text, bool busy, bool failed);
    // The surface, within the room kept for the shadow.
    QRect surface() const;
    void applyTheme(const Theme& theme);

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Its contents' size, centred over the parent.
    void place();

    QWidget* m_busy = nullptr;
    QLabel* m_mark = nullptr;
    QLabel* m_text = nullptr;
};

// A platform's session list (one page of a client-app panel): the top bar
// with the store-wide views and the exports, then one card per session in
// the order the sessions were met in the log. getHeartCount runs for every
// session before the first card is shown; the cards themselves are made in
// batches, so a day with hundreds of sessions never holds the window.
class PlanListView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFirstBatch = 4;
    static constexpr int kBatch = 4;

    PlanListView(PlanDicObserver& store, QString platform, PlanListActions actions, PlanListServices services,
                 QWidget* parent = nullptr);
    ~PlanListView() override;

    const QString& platform() const { return m_platform; }
    const PlanListViewState& state() const { return m_state; }
    PlanListContent content() const { return m_content; }
    // The top bar's buttons (null when hidden).
    QAbstractButton* otherLogButton() const { return m_otherLog; }
    QAbstractButton* deviceListButton() const { return m_deviceList; }
    QAbstractButton* appLogButton() const { return m_appLog; }
    QAbstractButton* rtcLogButton() const { return m_rtcLog; }
    // The text shown instead of the list ("加载中...", the message, "暂无场次数据").
    QLabel* centreText() const { return m_centreText; }
    QLabel* overlayLabel() const { return m_overlay->textLabel(); }
    ExportOverlay* exportOverlay() const { return m_overlay; }
    const std::vector<PlanListCell*>& cards() const { return m_cards; }
    // Sessions whose cards are still to be made.
    int pendingCards() const { return static_cast<int>(m_sessionIds.size() - m_cards.size()); }
    // Makes every remaining card now (tests, screenshots).
    void buildAllCards();

    // Opens an outside page, or writes "Could not launch " + address.
    void launchURL(const QString& address);
    // The two exports.
    void exportAppLog();
    void exportRtcLog();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void buildSessionPage();
    void buildNextBatch(int count);
    void onCardButton(const std::string& planId, PlanCellButton button);
    // Shows the export running; returns the outcome's report.
    std::function<void(bool)> startExport();
    void showExportState();
    void applyStyleSheet();
    void applyTheme();

    PlanDicObserver& m_store;
    QString m_platform;
    PlanListActions m_actions;
    PlanListServices m_services;
    PlanListViewState m_state;
    PlanListContent m_content = PlanListContent::nothing;
    std::vector<std::string> m_sessionIds;
    std::vector<PlanListCell*> m_cards;
    QAbstractButton* m_otherLog = nullptr;
    QAbstractButton* m_deviceList = nullptr;
    QAbstractButton* m_appLog = nullptr;
    QAbstractButton* m_rtcLog = nullptr;
    QLabel* m_exportLabel = nullptr;
    QLabel* m_centreText = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    ExportOverlay* m_overlay = nullptr;
    // Ends the export callbacks' hold on this list when it goes.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace pellomar
