/*
 * Computes a quintic ease-out and wraps it as a Qt easing curve.
 */
#include "ui/components/interpolator.h"

namespace pellomar {

double interpolatorValue(double t) {
    const double u = t - 1.0;
    return u * u * u * u * u + 1.0;
}

namespace {
// Matches the qreal function pointer that setCustomType() takes, even where qreal is float.
qreal interpolatorStep(qreal t) {
    return interpolatorValue(t);
}
}  // namespace

QEasingCurve interpolatorCurve() {
    QEasingCurve curve;
    curve.setCustomType(&interpolatorStep);
    return curve;
}

}  // namespace pellomar
