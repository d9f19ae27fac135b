#pragma once

#include <QGraphicsEffect>
#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace pellomar {

class AccessibleControl;

// The kinds of press feedback; `scale` is the one there is.
enum class FeedMode { scale };

// Draws its widget scaled about the centre (the press feedback's shrink).
class ScaleEffect : public QGraphicsEffect {
    Q_OBJECT

  public:
    using QGraphicsEffect::QGraphicsEffect;
    qreal scale() const { return m_scale; }
    void setScale(qreal scale);

  protected:
    void draw(QPainter* painter) override;

  private:
    qreal m_scale = 1;
};

// Wraps one child and gives it a press feedback: a tap anywhere on it runs
// the press action at once and shrinks the child to `scale` over the half
// duration, then back over the same time. The controller's value v goes
// 0 -> 1 -> 0; the child is drawn at (scale - 1) * v + 1.
//
// It is a button for the keyboard and assistive technology: reached with
// Tab, pressed (with the same feedback) by Space / Enter / Return and by the
// accessible press action, outlined in the primary colour while the keyboard
// is on it. The owner gives it its name with setAccessibleName (and a
// tooltip where the child is an icon).
class FeedbackWidget : public QWidget {
    Q_OBJECT

  public:
    FeedbackWidget(QWidget* child, qreal scale, int halfDurationMs, std::function<void()> onPress,
                   QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    FeedMode mode() const { return FeedMode::scale; }
    qreal scaleFactor() const { return m_scale; }
    int halfDurationMs() const { return m_halfDurationMs; }
    // Takes effect on the next press.
    void setHalfDurationMs(int ms) { m_halfDurationMs = ms; }
    void setOnPress(std::function<void()> onPress) { m_onPress = std::move(onPress); }

    // The controller's value (0 at rest, 1 at full press) and the drawn scale.
    qreal value() const { return m_value; }
    qreal currentScale() const { return (m_scale - 1) * m_value + 1; }
    bool isReversing() const { return m_reversing; }
    // The running animation (tests drive its time instead of waiting).
    QVariantAnimation* controller() const { return m_controller; }

    // What a tap does: run forward from the current value, and the action now.
    void press();

    AccessibleControl* accessibleControl() const { return m_accessible; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void setValue(qreal v);
    void onControllerFinished();

    QWidget* m_child;
    qreal m_scale;
    int m_halfDurationMs;
    std::function<void()> m_onPress;
    QVariantAnimation* m_controller;
    ScaleEffect* m_effect;
    AccessibleControl* m_accessible;
    qreal m_value = 0;
    bool m_reversing = false;
    bool m_pressedInside = false;
};

}  // namespace pellomar
