/*
 * Turns linear progress into eased progress with stateless functions. The named Bézier curves all
 * go through cubic, which first searches for the curve parameter whose x equals t and then
 * evaluates y there; elasticOut and bounceOut are closed formulas. easing wraps one of these
 * functions for Qt's animations.
 */
#include "core/theme/Curves.h"

#include <cmath>
#include <numbers>

namespace Curves {

namespace {
// The end points 0 and 1 need no arguments: the term for 0 vanishes and the one for 1 leaves m
// cubed.
qreal bezier(qreal a, qreal b, qreal m) {
    return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
}
}  // namespace

qreal cubic(qreal x1, qreal y1, qreal x2, qreal y2, qreal t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    // x(m) is monotonic for control x values in [0, 1]: find m by bisection.
    qreal lo = 0;
    qreal hi = 1;
    qreal mid = 0.5;
    for (int i = 0; i < 60; ++i) {
        mid = (lo + hi) / 2;
        const qreal x = bezier(x1, x2, mid);
        if (std::abs(x - t) < 1e-7) {
            break;
        }
        if (x < t) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return bezier(y1, y2, mid);
}

qreal easeOutBack(qreal t) {
    return cubic(0.175, 0.885, 0.32, 1.275, t);
}

qreal easeInOut(qreal t) {
    return cubic(0.42, 0, 0.58, 1, t);
}

qreal easeInOutSine(qreal t) {
    return cubic(0.445, 0.05, 0.55, 0.95, t);
}

qreal elasticOut(qreal t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    constexpr qreal period = 0.4;
    // A quarter period puts the sine at -1 for t = 0, so the curve starts at 0. Near t = 1 the
    // formula gives about 1.001, hence the exact return above.
    constexpr qreal shift = period / 4;
    return std::pow(2.0, -10 * t) * std::sin((t - shift) * (2 * std::numbers::pi) / period) + 1;
}

qreal bounceOut(qreal t) {
    if (t <= 0) {
        return 0;
    }
    if (t >= 1) {
        return 1;
    }
    if (t < 1 / 2.75) {
        return 7.5625 * t * t;
    }
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

qreal interval(qreal t, qreal from, qreal to) {
    // Equal bounds divide by zero: t on the bound gives NaN and so 0, a later t gives infinity and
    // so 1.
    const qreal p = (t - from) / (to - from);
    if (std::isnan(p) || p <= 0) {
        return 0;
    }
    return p >= 1 ? 1 : p;
}

QEasingCurve easing(qreal (*curve)(qreal)) {
    QEasingCurve easing;
    easing.setCustomType(curve);
    return easing;
}

}  // namespace Curves
