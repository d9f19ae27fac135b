#pragma once

#include <QEasingCurve>

namespace pellomar {

// Interpolator: a quintic ease-out, f(t) = (t - 1)^5 + 1 on [0, 1]; fast at
// the start, f(0) = 0 and f(1) = 1. The splash title rides on it.
double interpolatorValue(double t);
QEasingCurve interpolatorCurve();

}  // namespace pellomar
