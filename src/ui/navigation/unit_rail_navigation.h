#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/navigation/routes.h"

class QVBoxLayout;

namespace pellomar {

// How far each entry of the rail is selected (0 to 1), and what changes when
// the entries or the active entry change.
class UnitRailNavigationState {
  public:
    struct Change {
        // All controllers were recreated (values set at once).
        bool recreated = false;
        // Otherwise: the entry running back to 0 and the one running to 1.
        std::optional<int> from;
        std::optional<int> to;
    };
    static constexpr int kDurationMs = 200;
    static constexpr double kWidthFrom = 0.82, kWidthTo = 0.95;
    static constexpr double kIconFrom = 18, kIconTo = 20;
    static constexpr double kFullWidth = 130, kHeight = 42;

    // On set-up and whenever the number of entries changes, every value is
    // recreated and the active entry (the first when none is active) is at 1;
    // when only the active entry changes, the old one runs to 0 and the new
    // one to 1.
    Change update(int count, std::optional<int> active);

    std::vector<double> initialValues;
    std::optional<int> active() const { return m_active; }

    static double widthAt(double v) { return kFullWidth * (kWidthFrom + (kWidthTo - kWidthFrom) * v); }
    static double iconSizeAt(double v) { return kIconFrom + (kIconTo - kIconFrom) * v; }

  private:
    int m_count = -1;
    std::optional<int> m_active;
};

// One drawn entry: a primary-coloured box with square left and rounded right
// corners, the icon and the label. A button named by its label: Tab reaches
// it, Space / Enter / Return and the accessible press action run it like a
// tap, and a ring inside the box shows the keyboard focus.
class UnitRailMenu : public QWidget {
    Q_OBJECT
  public:
    UnitRailMenu(MenuMeta meta, std::function<void()> onTap, QWidget* parent = nullptr);

    const MenuMeta& meta() const { return m_meta; }
    double value() const { return m_value; }
    void setValue(double v);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QVariantAnimation& controller() { return m_controller; }
    // The box drawn for the current value.
    QRectF boxRect() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    MenuMeta m_meta;
    std::function<void()> m_onTap;
    double m_value = 0;
    bool m_selected = false;
    QVariantAnimation m_controller;
};

// The entries of the rail with their selection animation.
class UnitRailNavigation : public QWidget {
    Q_OBJECT
  public:
    using OnAction = std::function<void(ActionType)>;
    explicit UnitRailNavigation(OnAction onAction, QWidget* parent = nullptr);

    void setEntries(const std::vector<MenuMeta>& menus, std::optional<int> active);
    const std::vector<UnitRailMenu*>& entries() const { return m_entries; }
    const UnitRailNavigationState& state() const { return m_state; }

  private:
    void placeInTabOrder();

    OnAction m_onAction;
    UnitRailNavigationState m_state;
    std::vector<UnitRailMenu*> m_entries;
    std::vector<MenuMeta> m_menus;
    QVBoxLayout* m_layout;
};

}  // namespace pellomar
