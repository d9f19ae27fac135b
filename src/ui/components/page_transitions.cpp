#include "ui/components/page_transitions.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>

#include "ui/theme/theme.h"

namespace pellomar {

namespace {

// A still of the page being left, kept under the incoming one while it
// arrives (a stack shows only one page at a time).
QLabel* coverWithOldPage(QStackedWidget* stack, QWidget* to) {
    QWidget* from = stack->currentWidget();
    if (!from || from == to || !stack->isVisible() || stack->size().isEmpty()) return nullptr;
    auto* still = new QLabel(stack);
    still->setObjectName(QStringLiteral("pageTransitionStill"));
    still->setAttribute(Qt::WA_TransparentForMouseEvents);
    still->setPixmap(from->grab());
    still->setGeometry(from->geometry());
    return still;
}

QEasingCurve easeIn() {
    // The usual ease-in: cubic Bézier (0.42, 0) (1, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

void fadePageTransition(QStackedWidget* stack, QWidget* to, int durationMs) {
    QLabel* still = coverWithOldPage(stack, to);
    stack->setCurrentWidget(to);
    if (!still || durationMs <= 0) {
        delete still;
        return;
    }
    still->show();
    to->raise();
    auto* effect = new QGraphicsOpacityEffect(to);
    effect->setOpacity(0);
    to->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", to);
    fade->setObjectName(QStringLiteral("pageFade"));
    fade->setDuration(durationMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(easeIn());
    QObject::connect(fade, &QPropertyAnimation::finished, to, [to, still] {
        to->setGraphicsEffect(nullptr);  // deletes the effect
        still->deleteLater();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void slidePageTransition(QStackedWidget* stack, QWidget* to, int durationMs) {
    QLabel* still = coverWithOldPage(stack, to);
    stack->setCurrentWidget(to);
    if (!still || durationMs <= 0) {
        delete still;
        return;
    }
    still->show();
    to->raise();
    const QPoint home = to->pos();
    auto* slide = new QPropertyAnimation(to, "pos", to);
    slide->setObjectName(QStringLiteral("pageSlide"));
    slide->setDuration(durationMs);
    slide->setStartValue(home + QPoint(stack->width(), 0));
    slide->setEndValue(home);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(slide, &QPropertyAnimation::finished, to, [to, home, still] {
        to->move(home);
        still->deleteLater();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void platformPageTransition(QStackedWidget* stack, QWidget* to) {
    if (ThemeController::instance().theme().pageTransition == PageTransitionKind::slide)
        slidePageTransition(stack, to);
    else
        fadePageTransition(stack, to);
}

}  // namespace pellomar
