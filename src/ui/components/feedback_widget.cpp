/*
 * Wraps a child in a button that shrinks it and lets it grow back. Mouse taps and the accessible
 * action both call press(), which starts the forward run and then the owner's action. Each
 * animation step goes through setValue() to the effect that redraws the child; when a run ends,
 * onControllerFinished() uses m_reversing to tell whether to start the way back or come to rest.
 */
#include "ui/components/feedback_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "ui/components/accessible_control.h"

namespace pellomar {

void ScaleEffect::setScale(qreal scale) {
    if (qFuzzyCompare(scale, m_scale)) return;
    m_scale = scale;
    update();
}

void ScaleEffect::draw(QPainter* painter) {
    if (qFuzzyCompare(m_scale, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QRectF target(offset, pixmap.deviceIndependentSize());
    const QPointF centre = boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates)).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the centre to the origin, scales, and moves it back. At scale 0.9 a child 100 wide is
    // drawn from 5 to 95.
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(target.topLeft(), pixmap);
    painter->restore();
}

FeedbackWidget::FeedbackWidget(QWidget* child, qreal scale, int halfDurationMs, std::function<void()> onPress,
                               QWidget* parent)
    : QWidget(parent),
      m_child(child),
      m_scale(scale),
      m_halfDurationMs(halfDurationMs),
      m_onPress(std::move(onPress)),
      m_controller(new QVariantAnimation(this)),
      m_effect(new ScaleEffect(this)),
      m_accessible(makeAccessibleButton(this, QString(), [this] { press(); })) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Taps anywhere on the area are ours, whatever the child holds.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A widget holds one effect and deletes the old one when another is set, so nothing else may
    // set one on the child: m_effect would dangle.
    child->setGraphicsEffect(m_effect);
    setCursor(Qt::PointingHandCursor);

    m_controller->setEasingCurve(QEasingCurve::Linear);
    connect(m_controller, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setValue(v.toReal()); });
    connect(m_controller, &QVariantAnimation::finished, this, &FeedbackWidget::onControllerFinished);
}

void FeedbackWidget::setValue(qreal v) {
    m_value = v;
    m_effect->setScale(currentScale());
}

void FeedbackWidget::press() {
    // Forward from wherever the controller stands (also mid-reverse), over
    // the part of the half duration that is left.
    m_controller->stop();
    m_reversing = false;
    const qreal from = m_value;
    m_controller->setStartValue(from);
    m_controller->setEndValue(1.0);
    // With a half duration of 100 and a value of 0.4, the run takes 60 ms, which keeps the speed
    // constant; at 1.0 it takes 0.
    m_controller->setDuration(std::max(0, static_cast<int>(std::lround(m_halfDurationMs * (1.0 - from)))));
    m_controller->start();
    // Called last, so the action finds the animation already started.
    if (m_onPress) m_onPress();
}

void FeedbackWidget::onControllerFinished() {
    if (m_reversing) {
        m_reversing = false;
        setValue(0);
        return;
    }
    // Pins the exact end value before the way back starts from 1.0.
    setValue(1);
    m_reversing = true;
    m_controller->setStartValue(1.0);
    m_controller->setEndValue(0.0);
    m_controller->setDuration(m_halfDurationMs);
    m_controller->start();
}

void FeedbackWidget::paintEvent(QPaintEvent*) {
    // Under the child, which leaves its edge free.
    if (!showsFocus(this)) return;
    QPainter painter(this);
    paintFocusOutline(painter, rect(), 6);
}

void FeedbackWidget::mousePressEvent(QMouseEvent* event) {
    // QWidget passes a double click's second press here too, so quick taps each count.
    m_pressedInside = event->button() == Qt::LeftButton;
    event->accept();
}

void FeedbackWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap =
        m_pressedInside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressedInside = false;
    event->accept();
    if (tap) press();
}

}  // namespace pellomar
