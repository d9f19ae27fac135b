#pragma once

// The heartbeat analysis page of one session: title bar "心跳分析" with the
// back control, five filter buttons with their counts, the timeline strip of
// the session's reports, the painted list of the filter's slots and, under
// it, a selectable pane with the selected row's whole text. Pushed by a session card after it has put the
// session's heartbeat list and counters into the store.

#include <QList>
#include <QPushButton>
#include <QRect>
#include <QRectF>
#include <QWidget>
#include <array>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "ui/navigation/navigator.h"
#include "ui/views/heart_list_view_state.h"

class QAction;
class QListView;
class QPlainTextEdit;
class QSplitter;

namespace pellomar {

class AccessibleControl;
class HeartListDelegate;
class HeartListModel;
class PageTitleBar;

// A filter of the page: a push button that screen readers see as a radio
// button named by its visible text ("全部 55"), checked when it is the
// selected filter. Each one takes Tab focus (no button group, which would
// keep Tab on the checked one); Space, Enter and Return press it; the outline
// shows keyboard focus.
class HeartFilterButton : public QPushButton {
    Q_OBJECT

  public:
    explicit HeartFilterButton(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AccessibleControl* m_accessible;
    bool m_selected = false;
};

// The timeline strip over the heartbeat list; it paints what its
// HeartTimelineState says. Hovering names the report (or the silence) under
// the pointer; a click on a report, or Enter / Return / Space on the one the
// keyboard is on, asks the page to show it in the list (reportActivated).
// Left / Right move the keyboard between reports, Home / End to the first and
// the last; a mark above the report shows where it is. For screen readers it
// is a list named "心跳时间线" whose description sums the session up, with
// one item per report.
class HeartTimelineStrip : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kHeight = 54;
    static constexpr int kMarginX = 12;
    static constexpr int kTickWidth = 5;  // the widest; dense reports get narrower ticks
    static constexpr int kTickHeight = 14;

    explicit HeartTimelineStrip(HeartTimelineState state, QWidget* parent = nullptr);

    const HeartTimelineState& state() const { return m_state; }
    // Where the reports go: ticks are placed from left() over width(), in
    // the strip's coordinates.
    QRectF track() const;
    // The centre of a report's tick.
    QPointF tickCentre(int tick) const;
    // What hovering at `pos` shows: the report there (a failure where one
    // shares a pixel column with successes), else the silence there; empty
    // elsewhere.
    QString toolTipAt(const QPoint& pos) const;
    // Puts the keyboard on `tick` and asks the page to show it.
    void activate(int tick);
    // Puts the mark on the report at `record` in the snapshot, when it is
    // one, without asking anything of the page: the list's current row
    // shows where it lies in the session.
    void followRecord(int record);

    QSize sizeHint() const override;

  signals:
    void reportActivated(int tick);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QRect tickRect(int tick) const;
    void currentMoved();
    // The merged marks' runs as rectangles by role (success, failure) and
    // form, made once per width.
    struct MarkRects {
        std::array<QList<QRect>, 2> filled;
        std::array<QList<QRect>, 2> hollow;
    };
    const MarkRects& markRects() const;

    HeartTimelineState m_state;
    AccessibleControl* m_accessible = nullptr;
    mutable MarkRects m_markRects;
    mutable QRectF m_marksTrack;
};

class HeartListView : public QWidget {
    Q_OBJECT

  public:
    // The store's heartArr and counters are read here, once: the page shows
    // them as they were when it opened. `platform` is "iOS" or "Android".
    HeartListView(PlanDicObserver& store, QString platform, Navigator& navigator, QWidget* parent = nullptr);
    ~HeartListView() override;

    const HeartListViewState& state() const { return m_state; }
    // What pressing filter `index` does.
    void selectFilter(int index);
    // The selected rows' whole texts, in list order, to the clipboard.
    void copySelection() const;
    QString selectedText() const;

    PageTitleBar* titleBar() const { return m_titleBar; }
    HeartFilterButton* filterButton(int index) const;
    HeartTimelineStrip* timeline() const { return m_timeline; }
    // What activating a report of the timeline does: selects its row and
    // scrolls the list to it. When the filter leaves the report out, the
    // listed row nearest to it in time is selected instead (the filter stays
    // as it is); with nothing listed nothing happens.
    void showReport(int tick);
    QListView* listView() const { return m_list; }
    HeartListModel* model() const { return m_model; }
    QPlainTextEdit* textPane() const { return m_pane; }
    QAction* copyAction() const { return m_copy; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void showRows();
    void showCurrentRow();
    void applyTheme();

    HeartListViewState m_state;
    PageTitleBar* m_titleBar = nullptr;
    std::array<HeartFilterButton*, HeartListViewState::kFilterCount> m_filters{};
    HeartTimelineStrip* m_timeline = nullptr;
    QSplitter* m_splitter = nullptr;
    QListView* m_list = nullptr;
    HeartListModel* m_model = nullptr;
    HeartListDelegate* m_delegate = nullptr;
    QPlainTextEdit* m_pane = nullptr;
    QAction* m_copy = nullptr;
};

}  // namespace pellomar
