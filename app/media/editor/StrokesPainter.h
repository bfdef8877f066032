#pragma once

#include <QList>

#include "media/editor/EditorTypes.h"

class QPainter;

namespace StrokesPainter {
// Each stroke in order with round caps and joins: a path through its points, or a dot of its
// width for a single point.
void paint(QPainter &painter, const QList<Stroke> &strokes);
void paintStroke(QPainter &painter, const Stroke &stroke);
}  // namespace StrokesPainter
