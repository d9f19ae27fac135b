#pragma once

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "ui/navigation/drag_to_move_area.h"

class QScrollArea;

namespace pellomar {

class AccessibleControl;
class WindowButtons;

// Geometry of the top bar's tabs: one tab per title, 6 units of space on each
// side of its label, laid out from the start; under the selected one a
// rounded underline 3 units thick.
struct DeskAppTopBarState {
    static constexpr qreal kBarHeight = 64;
    static constexpr qreal kTabHeight = 46;
    static constexpr qreal kLabelPadding = 6;
    static constexpr qreal kUnderlineWidth = 3;
    static constexpr int kMaxTabBarWidth = 380;

    QStringList titles;
    int index = 0;  // tabController: starts at the first tab

    // The label font (size 14; the selected one bold).
    static QFont labelFont(const QFont& base, bool selected);
    std::vector<QRectF> tabRects(const QFont& base) const;
    // The underline under the selected tab, or a null line without tabs.
    QLineF underline(const QFont& base) const;
    // The tab under a point of the tab strip, or -1.
    int tabAt(const QPointF& point, const QFont& base) const;
};

// The strip of tabs, drawn by hand so the underline follows the shared
// indicator geometry. For the keyboard it is one Tab stop: Left / Right (Home
// / End) move between the tabs, Space / Enter / Return select the one the
// keyboard is on, which is outlined. Assistive technology sees a tab list
// with one tab per title, each with a press action.
class DeskTabStrip : public QWidget {
    Q_OBJECT
  public:
    DeskTabStrip(DeskAppTopBarState& state, std::function<void(int)> onSelect, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The tab the keyboard is on.
    int currentTab() const { return m_current; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    void select(int index);
    void moveCurrent(int index);

    DeskAppTopBarState& m_state;
    std::function<void(int)> m_onSelect;
    int m_current = 0;
    AccessibleControl* m_accessible;
};

// The panels' top bar: the platform tabs on the left (within 380 units,
// scrollable) and the window buttons on the right. Dragging it moves the
// window.
class DeskAppTopBar : public DragToMoveAreaNoDouble {
    Q_OBJECT
  public:
    DeskAppTopBar(QStringList titles, std::function<void(int)> onTabSelected, QWidget* parent = nullptr);

    const DeskAppTopBarState& state() const { return m_state; }
    DeskTabStrip* tabStrip() const { return m_strip; }
    // Selects tab i as a tap does.
    void selectTab(int index);

  private:
    void applyTheme();

    DeskAppTopBarState m_state;
    std::function<void(int)> m_onTabSelected;
    DeskTabStrip* m_strip;
    QScrollArea* m_scroll;
    WindowButtons* m_buttons;
};

// A flat title bar with a back button on the left and the title centred.
class UnitAppbar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 56;
    UnitAppbar(const QString& title, std::function<void()> onBack, QWidget* parent = nullptr);
    QString title() const { return m_title; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString m_title;
};

}  // namespace pellomar
