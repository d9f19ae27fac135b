#pragma once

class QStackedWidget;
class QWidget;

namespace pellomar {

// Shows `to` in the stack with the page transition of the desktop: the new
// page fades in over the old one, its opacity following an ease-in curve.
void fadePageTransition(QStackedWidget* stack, QWidget* to, int durationMs = 300);

// The mobile platforms' sideways slide: the new page comes in from the right
// over the old one.
void slidePageTransition(QStackedWidget* stack, QWidget* to, int durationMs = 400);

// The one the themes choose for this platform (fade on the desktop).
void platformPageTransition(QStackedWidget* stack, QWidget* to);

}  // namespace pellomar
