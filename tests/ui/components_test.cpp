// The shared controls: easing curve, press feedback, switch entry, tab
// underline, dashed line, circle and page transitions. Animations are driven
// by setting their time, never by waiting.

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTest>
#include <QVariantAnimation>

#include "ui/components/brenn_switch_list_tile.h"
#include "ui/components/circle.h"
#include "ui/components/dashed_line_painter.h"
#include "ui/components/feedback_widget.h"
#include "ui/components/interpolator.h"
#include "ui/components/page_title_bar.h"
#include "ui/components/page_transitions.h"
#include "ui/components/round_rect_tab_indicator.h"

using namespace pellomar;

class ComponentsTest : public QObject {
    Q_OBJECT

  private slots:
    // The expected values follow 1 - (1 - t)^5: fast at first, then slowing down. A quarter of the
    // time already gives 1 - 0.2373, about 0.763.
    void interpolator_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("half") << 0.5 << 0.96875;
        QTest::newRow("quarter") << 0.25 << 1.0 - 0.75 * 0.75 * 0.75 * 0.75 * 0.75;
        QTest::newRow("end") << 1.0 << 1.0;
    }
    void interpolator() {
        QFETCH(double, t);
        QFETCH(double, expected);
        // The plain function and the QEasingCurve built on it must agree, since animations use the
        // curve and other code may call the function.
        QCOMPARE(interpolatorValue(t), expected);
        QCOMPARE(interpolatorCurve().valueForProgress(t), expected);
    }

    // A dash of 10 and a gap of 2 make a step of 12. Dashes start at multiples of 12 as long as
    // the start lies below the height.
    void dashedSegments_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<double>>("starts");
        QTest::newRow("40") << 40.0 << QList<double>{0, 12, 24, 36};
        // The next start would be exactly 36, and the limit is exclusive, so three dashes remain.
        QTest::newRow("36 stops before 36") << 36.0 << QList<double>{0, 12, 24};
        QTest::newRow("1") << 1.0 << QList<double>{0};
        QTest::newRow("0 draws nothing") << 0.0 << QList<double>{};
    }
    void dashedSegments() {
        QFETCH(double, height);
        QFETCH(QList<double>, starts);
        const std::vector<QLineF> segments = dashedLineSegments(height);
        // Compared first because a mismatch ends the test here, which keeps the loop from reading
        // past the shorter list.
        QCOMPARE(segments.size(), std::size_t(starts.size()));
        for (std::size_t i = 0; i < segments.size(); ++i) {
            QCOMPARE(segments[i].p1(), QPointF(0, starts[int(i)]));
            QCOMPARE(segments[i].p2(), QPointF(0, starts[int(i)] + 10));
        }
        // The last dash is not shortened: it starts at 36 and ends at 46, 6 beyond the height.
        // Clipping is left to whoever paints.
        if (height == 40.0) QCOMPARE(segments.back().y2(), 46.0);
    }

    void dashedLinePaintsItsColourAlongTheLeftEdge() {
        QImage image(4, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DashedLinePainter(Qt::red).paint(painter, image.size());
        // The painter has to be finished before the image is read.
        painter.end();
        // Dash 0..10, gap 10..12, dash 12..22.
        QCOMPARE(image.pixelColor(0, 5), QColor(Qt::red));
        QCOMPARE(image.pixelColor(0, 11), QColor(Qt::white));
        QCOMPARE(image.pixelColor(0, 15), QColor(Qt::red));
        // The same height as the first red sample, but at the far side: the line must stay near
        // the left edge.
        QCOMPARE(image.pixelColor(3, 5), QColor(Qt::white));
    }

    // The insets come off the tab first, then half the line's thickness on the sides and at the
    // bottom, so that the stroke stays inside.
    void underline_data() {
        QTest::addColumn<QRectF>("tab");
        QTest::addColumn<QMarginsF>("insets");
        QTest::addColumn<double>("width");
        QTest::addColumn<QLineF>("line");
        QTest::newRow("no insets, 3 thick")
            << QRectF(0, 0, 100, 40) << QMarginsF() << 3.0 << QLineF(1.5, 38.5, 98.5, 38.5);
        // Left is 10 + 6 + 1 = 17, right is 90 - 6 - 1 = 83, and the height of the line is 46 - 1
        // = 45.
        QTest::newRow("side insets") << QRectF(10, 0, 80, 46) << QMarginsF(6, 0, 6, 0) << 2.0
                                     << QLineF(17, 45, 83, 45);
        // The bottom inset lifts the line: 30 - 4 = 26, less half of the thickness 4, gives 24.
        QTest::newRow("bottom inset")
            << QRectF(0, 0, 50, 30) << QMarginsF(0, 0, 0, 4) << 4.0 << QLineF(2, 24, 48, 24);
    }
    void underline() {
        QFETCH(QRectF, tab);
        QFETCH(QMarginsF, insets);
        QFETCH(double, width);
        QFETCH(QLineF, line);
        // The free function and the indicator class have to give the same line, so the geometry is
        // checked through both.
        QCOMPARE(roundRectUnderline(tab, insets, width), line);
        const RoundRectTabIndicator indicator({Qt::blue, width}, insets);
        QCOMPARE(indicator.underline(tab), line);
        // This rectangle has just the insets taken off, not the half thickness.
        QCOMPARE(indicator.indicatorRect(tab), tab.marginsRemoved(insets));
    }

    // Width, colour channels and insets are each blended on their own. Halfway, the width is (2 +
    // 4) / 2 = 3 and the right inset 20 / 2 = 10.
    void underlinesBlendLinearly() {
        const RoundRectTabIndicator a({QColor(0, 0, 0), 2}, QMarginsF(0, 0, 0, 0));
        const RoundRectTabIndicator b({QColor(200, 100, 50), 4}, QMarginsF(10, 0, 20, 2));
        const RoundRectTabIndicator mid = RoundRectTabIndicator::lerp(a, b, 0.5);
        QCOMPARE(mid.borderSide().width, 3.0);
        QCOMPARE(mid.borderSide().color, QColor(100, 50, 25));
        QCOMPARE(mid.insets(), QMarginsF(5, 0, 10, 1));
        // The ends must be exact, so a finished blend equals its target and leaves no rounding
        // remainder.
        QVERIFY(RoundRectTabIndicator::lerp(a, b, 0) == a);
        QVERIFY(RoundRectTabIndicator::lerp(a, b, 1) == b);
    }

    void underlinePaintsWithRoundEnds() {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // With a thickness of 4 the line runs from x = 2 to x = 38 at y = 20 - 2 = 18.
        RoundRectTabIndicator({Qt::black, 4}, QMarginsF()).paint(painter, QRectF(0, 0, 40, 20));
        painter.end();
        QCOMPARE(image.pixelColor(20, 18), QColor(Qt::black));  // on the line (y = 18)
        QCOMPARE(image.pixelColor(20, 10), QColor(Qt::white));
        // Asks just for "not pure white", since the edge of a round cap may be partly covered and
        // its exact shade is not fixed.
        QCOMPARE(image.pixelColor(1, 18).red() < 255, true);  // a round cap reaches past the end at x = 2
    }

    void feedbackRunsTheActionOnTheTapItself() {
        int presses = 0;
        auto* label = new QLabel("tile");
        FeedbackWidget w(label, 0.95, 200, [&] { ++presses; });
        w.resize(100, 50);
        w.show();
        QCOMPARE(w.cursor().shape(), Qt::PointingHandCursor);
        // The child lets mouse events through; otherwise it could take the tap and the wrapper
        // would not see it.
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        // A click on the child's area is the wrapper's tap.
        QTest::mouseClick(&w, Qt::LeftButton, {}, label->geometry().center());
        QCOMPARE(presses, 1);  // at once, not after the animation
        QCOMPARE(w.controller()->state(), QAbstractAnimation::Running);
        // The animation has started but its time has not moved on yet, so the action cannot have
        // waited for it.
        QCOMPARE(w.value(), 0.0);
    }

    void feedbackShrinksThenGrowsBack() {
        // Passes an empty action: a press must still animate when there is nothing to run.
        FeedbackWidget w(new QLabel("tile"), 0.9, 150, {});
        w.press();
        QVariantAnimation* c = w.controller();
        QCOMPARE(c->duration(), 150);
        c->setCurrentTime(75);
        QCOMPARE(w.value(), 0.5);
        // The scale goes from 1 down to the given 0.9 with the value: 1 - 0.1 × 0.5 = 0.95.
        QCOMPARE(w.currentScale(), 0.95);
        c->setCurrentTime(150);  // full press: runs back over the same time
        QVERIFY(w.isReversing());
        QCOMPARE(c->state(), QAbstractAnimation::Running);
        QCOMPARE(c->duration(), 150);
        // The same number as before, but now it is the end of the way back. The one animation
        // object serves both directions and starts again from time 0 when it turns.
        c->setCurrentTime(150);
        QVERIFY(!w.isReversing());
        QCOMPARE(w.value(), 0.0);
        QCOMPARE(w.currentScale(), 1.0);
        QCOMPARE(c->state(), QAbstractAnimation::Stopped);
    }

    // A press during the way back neither waits nor jumps to the start. The action runs again and
    // the shrinking continues from the current value.
    void secondPressWhileReversingRunsForwardFromThere() {
        int presses = 0;
        FeedbackWidget w(new QLabel("tile"), 0.95, 200, [&] { ++presses; });
        w.press();
        w.controller()->setCurrentTime(200);
        // The first call reached the end and turned the animation round, so this one is 100 of 200
        // ms on the way back, at value 0.5.
        w.controller()->setCurrentTime(100);  // reversing, halfway back
        QCOMPARE(w.value(), 0.5);
        w.press();
        QCOMPARE(presses, 2);
        QVERIFY(!w.isReversing());
        QCOMPARE(w.value(), 0.5);
        // Half the way is left, so half of the 200 ms is used and the speed stays the same.
        QCOMPARE(w.controller()->duration(), 100);  // the rest of the way to 1
        w.controller()->setCurrentTime(50);
        // Half of the remaining 100 ms covers half of the remaining 0.5: 0.5 + 0.25 = 0.75.
        QCOMPARE(w.value(), 0.75);
    }

    void feedbackDurationChangeTakesEffectOnTheNextPress() {
        FeedbackWidget w(new QLabel("tile"), 0.95, 200, {});
        w.press();
        w.setHalfDurationMs(80);
        // A running animation keeps its duration; changing it midway would make the value jump.
        QCOMPARE(w.controller()->duration(), 200);
        // Two calls, one for each direction: the first ends the shrinking, the second the growing
        // back.
        w.controller()->setCurrentTime(200);
        w.controller()->setCurrentTime(200);
        w.press();
        QCOMPARE(w.controller()->duration(), 80);
    }

    void feedbackIgnoresADragThatEndsOutside() {
        int presses = 0;
        FeedbackWidget w(new QLabel("tile"), 0.95, 200, [&] { ++presses; });
        w.resize(100, 50);
        w.show();
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 10));
        // The widget is 100 wide, so x = 150 lies outside. Moving off before letting go is the way
        // to cancel a tap.
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(150, 10));
        QCOMPARE(presses, 0);
    }

    // Where the user taps -> the value the change action gets.
    void switchTile_data() {
        QTest::addColumn<bool>("value");
        QTest::addColumn<bool>("onSwitch");
        QTest::addColumn<bool>("expected");
        QTest::newRow("switch, off") << false << true << true;
        QTest::newRow("switch, on") << true << true << false;
        QTest::newRow("entry, off") << false << false << true;
        QTest::newRow("entry, on") << true << false << false;
    }
    void switchTile() {
        QFETCH(bool, value);
        QFETCH(bool, onSwitch);
        QFETCH(bool, expected);
        // Collects each call instead of the last value, so a tap that reached both the switch and
        // the entry around it would show as two entries.
        QList<bool> calls;
        BrennSwitchListTile tile("跟随系统", "subtitle", value, [&](bool v) { calls << v; });
        tile.resize(400, 60);
        tile.show();
        // The controls get their final places once the window is laid out and shown; the click
        // positions below depend on it.
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        if (onSwitch)
            QTest::mouseClick(tile.switchControl(), Qt::LeftButton, {},
                              tile.switchControl()->rect().center());
        else
            QTest::mouseClick(tile.titleLabel(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(calls, QList<bool>{expected});
        // The owner decides the value.
        QCOMPARE(tile.value(), value);
        // Plays the owner's part: the tile reports the wish, the owner sets the value, and the
        // tile passes it on to its switch.
        tile.setValue(expected);
        QCOMPARE(tile.switchControl()->value(), expected);
    }

    void switchPlacement_data() {
        QTest::addColumn<int>("affinity");
        QTest::addColumn<bool>("switchFirst");
        // The enum values travel as int so that the data table needs no extra type registration;
        // the test casts them back.
        QTest::newRow("leading") << int(ListTileControlAffinity::leading) << true;
        QTest::newRow("trailing") << int(ListTileControlAffinity::trailing) << false;
        // The platform choice behaves like trailing here.
        QTest::newRow("platform") << int(ListTileControlAffinity::platform) << false;
    }
    void switchPlacement() {
        QFETCH(int, affinity);
        QFETCH(bool, switchFirst);
        BrennSwitchListTile tile("t", "s", false, {}, static_cast<ListTileControlAffinity>(affinity));
        tile.resize(400, 60);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        const bool first = tile.switchControl()->geometry().left() < tile.titleLabel()->geometry().left();
        QCOMPARE(first, switchFirst);
        // 0.8 of the usual 51 × 31 switch.
        QCOMPARE(tile.switchControl()->size(), QSize(41, 25));
    }

    // The title of a page: centred on the bar while the room beside the
    // controls holds it there, else moved left up to the back control, and
    // cut when even that is too narrow.
    void titlePlace_data() {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("barWidth");
        // Left and right are the edges of the free span between the controls, both measured from
        // the left end of the bar.
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("elided");
        // (800 - 100) / 2 = 350, and the text ends at 450, well before 750.
        QTest::newRow("room: centred") << 100 << 800 << 50 << 750 << 350 << 100 << false;
        // Centred it would run from 300 to 500 and cross the controls at 400, so it moves left
        // until it ends there: 400 - 200 = 200.
        QTest::newRow("controls on the right: moved left") << 200 << 800 << 50 << 400 << 200 << 200 << false;
        QTest::newRow("just fits beside the back control") << 350 << 800 << 50 << 400 << 50 << 350 << false;
        // The span is 400 - 50 = 350, less than the 500 needed, so the title gets the whole span
        // and is cut.
        QTest::newRow("too wide: cut at the controls") << 500 << 800 << 50 << 400 << 50 << 350 << true;
        // The centred text ends exactly at 450, where the controls begin. Touching is allowed, so
        // it does not move.
        QTest::newRow("centred touches the controls") << 100 << 800 << 50 << 450 << 350 << 100 << false;
        // The controls overlap and the span would be -10. The width is held at 0, as a negative
        // one would be no use to a layout.
        QTest::newRow("no room at all") << 100 << 800 << 300 << 290 << 300 << 0 << true;
    }
    void titlePlace() {
        QFETCH(int, textWidth);
        QFETCH(int, barWidth);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(bool, elided);
        const PageTitleBar::TitlePlace place = PageTitleBar::placeTitle(textWidth, barWidth, left, right);
        QCOMPARE(place.x, x);
        QCOMPARE(place.width, width);
        QCOMPARE(place.elided, elided);
    }

    void circleIsASquareOfTwiceTheRadius() {
        Circle circle(Qt::white, 7);
        QCOMPARE(circle.size(), QSize(14, 14));
        const QImage image = circle.grab().toImage();
        // Compares the colour without relying on the grabbed image's format, at a point close to
        // the centre, where the edge does not matter.
        QCOMPARE(image.pixelColor(6, 6).rgb(), QColor(Qt::white).rgb());
    }

    void transitions_data() {
        QTest::addColumn<bool>("fade");
        QTest::newRow("fade") << true;
        QTest::newRow("slide") << false;
    }
    void transitions() {
        QFETCH(bool, fade);
        QStackedWidget stack;
        auto* a = new QLabel("a");
        auto* b = new QLabel("b");
        // The stack becomes the owner of its pages, so they are not deleted here.
        stack.addWidget(a);
        stack.addWidget(b);
        stack.resize(200, 100);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        if (fade)
            fadePageTransition(&stack, b);
        else
            slidePageTransition(&stack, b);
        // The new page is current at once. The animation works on top of that, with a still of the
        // old page kept as a child of the stack.
        QCOMPARE(stack.currentWidget(), b);
        QVERIFY(stack.findChild<QLabel*>("pageTransitionStill"));
        auto* anim = stack.findChild<QVariantAnimation*>(fade ? "pageFade" : "pageSlide");
        QVERIFY(anim);
        // Setting the time drives the animation to its middle without waiting.
        anim->setCurrentTime(anim->duration() / 2);
        if (fade) {
            QCOMPARE(anim->currentValue().toReal() < 0.5, true);  // ease-in: slow start
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(b->graphicsEffect());
            QVERIFY(effect);
            QCOMPARE(effect->opacity(), anim->currentValue().toReal());
        } else {
            // Halfway through, the incoming page is still to the right of its final place.
            QVERIFY(b->x() > 0);
        }
        anim->setCurrentTime(anim->duration());
        // The still must be gone as soon as the last step is done. A deferred deletion would leave
        // it findable here, as no event loop runs in between.
        QVERIFY(!stack.findChild<QLabel*>("pageTransitionStill"));
        QCOMPARE(livePageTransitionStills(), 0);
        QCOMPARE(b->pos(), QPoint(0, 0));
        // The opacity effect has to be taken off again, or the page would go on being painted
        // through it.
        QVERIFY(!b->graphicsEffect());
    }

    // Navigations that follow each other faster than the fade: every
    // interruption must take its still (and pixmap) with it, whether the
    // next transition starts on top or the incoming page is deleted.
    void interruptedTransitionsLeaveNoStill_data() {
        QTest::addColumn<bool>("fade");
        QTest::addColumn<bool>("deleteIncoming");
        QTest::newRow("fade, next transition") << true << false;
        QTest::newRow("fade, incoming page deleted") << true << true;
        QTest::newRow("slide, next transition") << false << false;
        QTest::newRow("slide, incoming page deleted") << false << true;
    }
    void interruptedTransitionsLeaveNoStill() {
        QFETCH(bool, fade);
        QFETCH(bool, deleteIncoming);
        auto transition = [fade](QStackedWidget* s, QWidget* to) {
            if (fade)
                fadePageTransition(s, to);
            else
                slidePageTransition(s, to);
        };
        QStackedWidget stack;
        auto* a = new QLabel("a");
        stack.addWidget(a);
        stack.resize(200, 100);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QWidget* previous = a;
        // From the second round on, each transition starts while the one before is still running,
        // as no animation time is set.
        for (int i = 0; i < 5; ++i) {
            auto* next = new QLabel(QString::number(i));
            stack.addWidget(next);
            transition(&stack, next);
            // Exactly one still: the new transition has removed the one it interrupted. Counting
            // in the loop catches a leak that the check at the end might miss.
            QCOMPARE(livePageTransitionStills(), 1);
            // The page left goes at once, as the router drops it.
            stack.removeWidget(previous);
            delete previous;
            previous = next;
        }
        if (deleteIncoming) {
            auto* replacement = new QLabel("r");
            stack.addWidget(replacement);
            // Another page becomes current before the incoming one is deleted, in the middle of
            // its transition.
            stack.setCurrentWidget(replacement);
            delete previous;
        } else {
            // Ends the running transition at once, and the page has to be left as after a normal
            // end: without an effect and in its place.
            finishPageTransition(&stack);
            QVERIFY(!previous->graphicsEffect());
            QCOMPARE(previous->pos(), QPoint(0, 0));
        }
        // This count does not depend on the stack's children, so it also catches a still that was
        // detached but not destroyed.
        QCOMPARE(livePageTransitionStills(), 0);
        QVERIFY(!stack.findChild<QLabel*>("pageTransitionStill"));
    }

    void transitionToTheShownPageJustShowsIt() {
        QStackedWidget stack;
        auto* a = new QLabel("a");
        stack.addWidget(a);
        stack.show();
        // Source and target are the same page. There is nothing to animate, and a still of the
        // page would just cover it.
        fadePageTransition(&stack, a);
        QCOMPARE(stack.currentWidget(), a);
        QVERIFY(!stack.findChild<QLabel*>("pageTransitionStill"));
    }
};

// Widgets need a full application object, which this main function creates; the core-only variant
// would not do.
QTEST_MAIN(ComponentsTest)
#include "components_test.moc"
