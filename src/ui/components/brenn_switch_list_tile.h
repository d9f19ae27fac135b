#pragma once

#include <QColor>
#include <QWidget>
#include <functional>

class QLabel;

namespace pellomar {

class AccessibleControl;

enum class ListTileControlAffinity { leading, trailing, platform };

// An iOS-style on/off switch, drawn at 0.8 of its usual 51 × 31. It shows the
// value it is given; a click asks for the other value through onToggle.
class BrennSwitch : public QWidget {
    Q_OBJECT

  public:
    explicit BrennSwitch(QWidget* parent = nullptr);
    bool value() const { return m_value; }
    void setValue(bool value);
    void setActiveColor(QColor color);
    void setOnToggle(std::function<void(bool)> onToggle) { m_onToggle = std::move(onToggle); }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool m_value = false;
    QColor m_activeColor = QColor::fromRgba(0xFF34C759);
    std::function<void(bool)> m_onToggle;
};

// A list entry with a title, a subtitle and a switch showing `value`.
// Toggling the switch runs the change action with the new value; a tap
// anywhere else on the entry runs it with the negated current value. The
// owner sets the value it ends up with (the entry does not change it itself).
// For the keyboard and screen readers the entry is one check box named by
// the title, described by the subtitle, checked with the value: Tab reaches
// it (outlined then), Space / Enter / Return and the accessible press and
// toggle actions work like a tap.
class BrennSwitchListTile : public QWidget {
    Q_OBJECT

  public:
    BrennSwitchListTile(const QString& title, const QString& subtitle, bool value,
                        std::function<void(bool)> onChanged,
                        ListTileControlAffinity controlAffinity = ListTileControlAffinity::platform,
                        QWidget* parent = nullptr);

    bool value() const;
    void setValue(bool value);
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    void setOnChanged(std::function<void(bool)> onChanged) { m_onChanged = std::move(onChanged); }
    // The switch's colour when on (the theme's secondary colour).
    void setSelectedColor(QColor color);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    BrennSwitch* switchControl() const { return m_switch; }
    ListTileControlAffinity controlAffinity() const { return m_affinity; }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void changed(bool value);

    QLabel* m_title;
    QLabel* m_subtitle;
    BrennSwitch* m_switch;
    ListTileControlAffinity m_affinity;
    std::function<void(bool)> m_onChanged;
    AccessibleControl* m_accessible;
};

}  // namespace pellomar
