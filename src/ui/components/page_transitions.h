#pragma once

class QStackedWidget;
class QWidget;

namespace pellomar {

// Page transitions of the shell's page stack. While a transition runs, a
// still image of the page being left lies under the incoming page. The
// transition belongs to the stack, not to either page: it ends (and drops
// the still with its pixmap) when its animation finishes, when the next
// transition starts on the same stack, or when the incoming page goes away,
// whichever comes first. So interrupted navigations leave nothing behind.

// The desktop's transition: the new page fades in over the old one, its
// opacity following an ease-in curve.
void fadePageTransition(QStackedWidget* stack, QWidget* to, int durationMs = 300);

// The mobile platforms' sideways slide: the new page comes in from the right
// over the old one.
void slidePageTransition(QStackedWidget* stack, QWidget* to, int durationMs = 400);

// The one the themes choose for this platform (fade on the desktop).
void platformPageTransition(QStackedWidget* stack, QWidget* to);

// Ends the stack's running transition at once, if any: the incoming page is
// shown as it will stay and the still is deleted.
void finishPageTransition(QStackedWidget* stack);

// How many stills exist right now, in all stacks (tests, leak checks).
int livePageTransitionStills();

}  // namespace pellomar
