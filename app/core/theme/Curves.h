#pragma once

#include <QEasingCurve>
#include <QtGlobal>

// The easing curves the animations of the app use, as functions of linear progress
// t in [0, 1]. Every curve maps 0 to 0 and 1 to exactly 1, so an animation always
// settles on its final value.
namespace Curves {

// A cubic Bézier from (0, 0) to (1, 1) with the control points (x1, y1), (x2, y2);
// y may leave [0, 1] (overshoot).
qreal cubic(qreal x1, qreal y1, qreal x2, qreal y2, qreal t);

qreal easeOutBack(qreal t);    // cubic 0.175, 0.885, 0.32, 1.275; passes 1 before settling
qreal easeInOut(qreal t);      // cubic 0.42, 0, 0.58, 1
qreal easeInOutSine(qreal t);  // cubic 0.445, 0.05, 0.55, 0.95
qreal elasticOut(qreal t);     // elastic with period 0.4
qreal bounceOut(qreal t);

// Clamps (t - from) / (to - from) to [0, 1]; a progress that is not a number gives 0.
qreal interval(qreal t, qreal from, qreal to);

// One of the functions above as an easing curve for QVariantAnimation.
QEasingCurve easing(qreal (*curve)(qreal));

}  // namespace Curves
