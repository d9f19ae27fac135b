#include "ui/components/page_transitions.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVariantAnimation>
#include <functional>

#include "ui/theme/theme.h"

namespace pellomar {

namespace {

const char* const kTransitionName = "pageTransition";
int g_liveStills = 0;

// A still of the page being left, kept under the incoming one while it
// arrives (a stack shows only one page at a time).
class TransitionStill : public QLabel {
  public:
    explicit TransitionStill(QWidget* parent) : QLabel(parent) { ++g_liveStills; }
    ~TransitionStill() override { --g_liveStills; }
};

// One running transition. A child of the stack, so it outlives the pages it
// moves between; owns its still and its animation.
class PageTransition : public QObject {
  public:
    // `step` moves the incoming page to the animation's value; `settle`
    // leaves it as it will stay. Neither is called once the page is gone.
    PageTransition(QStackedWidget* stack, QWidget* to, TransitionStill* still, int durationMs,
                   std::function<void(QWidget*, qreal)> step, std::function<void(QWidget*)> settle,
                   const QEasingCurve& curve, const QString& animationName)
        : QObject(stack), m_to(to), m_still(still), m_step(std::move(step)), m_settle(std::move(settle)) {
        setObjectName(QString::fromLatin1(kTransitionName));
        m_animation = new QVariantAnimation(this);
        m_animation->setObjectName(animationName);
        m_animation->setDuration(durationMs);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setEasingCurve(curve);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            if (m_to) m_step(m_to, v.toReal());
        });
        connect(m_animation, &QVariantAnimation::finished, this, [this] { finish(); });
        // The next navigation may delete the incoming page before the end.
        connect(to, &QObject::destroyed, this, [this] {
            m_to = nullptr;
            finish();
        });
        m_step(to, 0.0);
    }
    ~PageTransition() override { delete m_still.data(); }

    void start() { m_animation->start(); }

    // Idempotent: stops the animation, settles the page, drops the still now.
    void finish() {
        if (m_finished) return;
        m_finished = true;
        m_animation->stop();
        if (m_to) m_settle(m_to);
        delete m_still.data();
        // Stays the stack's child until deleted, so it never outlives it.
        deleteLater();
    }
    bool finished() const { return m_finished; }

  private:
    QPointer<QWidget> m_to;
    QPointer<TransitionStill> m_still;
    QVariantAnimation* m_animation = nullptr;
    std::function<void(QWidget*, qreal)> m_step;
    std::function<void(QWidget*)> m_settle;
    bool m_finished = false;
};

TransitionStill* coverWithOldPage(QStackedWidget* stack, QWidget* to) {
    QWidget* from = stack->currentWidget();
    if (!from || from == to || !stack->isVisible() || stack->size().isEmpty()) return nullptr;
    auto* still = new TransitionStill(stack);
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

void run(QStackedWidget* stack, QWidget* to, int durationMs, std::function<void(QWidget*, qreal)> step,
         std::function<void(QWidget*)> settle, const QEasingCurve& curve, const QString& animationName) {
    // A transition still running is cut short first, so the still taken
    // below shows the settled page, and the earlier still goes away.
    finishPageTransition(stack);
    TransitionStill* still = coverWithOldPage(stack, to);
    stack->setCurrentWidget(to);
    if (!still || durationMs <= 0) {
        delete still;
        return;
    }
    still->show();
    to->raise();
    auto* transition = new PageTransition(stack, to, still, durationMs, std::move(step), std::move(settle),
                                          curve, animationName);
    transition->start();
}

}  // namespace

void finishPageTransition(QStackedWidget* stack) {
    if (!stack) return;
    const auto running =
        stack->findChildren<QObject*>(QString::fromLatin1(kTransitionName), Qt::FindDirectChildrenOnly);
    for (QObject* o : running)
        if (auto* t = dynamic_cast<PageTransition*>(o); t && !t->finished()) t->finish();
}

int livePageTransitionStills() {
    return g_liveStills;
}

void fadePageTransition(QStackedWidget* stack, QWidget* to, int durationMs) {
    run(
        stack, to, durationMs,
        [](QWidget* page, qreal v) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(page);
                page->setGraphicsEffect(effect);
            }
            effect->setOpacity(v);
        },
        [](QWidget* page) { page->setGraphicsEffect(nullptr); }, easeIn(), QStringLiteral("pageFade"));
}

void slidePageTransition(QStackedWidget* stack, QWidget* to, int durationMs) {
    const QPoint home = to->pos();
    const int width = stack->width();
    run(
        stack, to, durationMs,
        [home, width](QWidget* page, qreal v) { page->move(home + QPoint(qRound((1 - v) * width), 0)); },
        [home](QWidget* page) { page->move(home); }, QEasingCurve::OutCubic, QStringLiteral("pageSlide"));
}

void platformPageTransition(QStackedWidget* stack, QWidget* to) {
    if (ThemeController::instance().theme().pageTransition == PageTransitionKind::slide)
        slidePageTransition(stack, to);
    else
        fadePageTransition(stack, to);
}

}  // namespace pellomar
