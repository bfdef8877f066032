#pragma once

#include <QFont>
#include <QSizeF>

#include "media/editor/EditorTypes.h"

namespace EditorRules {

// Black on a light colour (relative luminance above 0.5), white otherwise.
QColor _contrastOf(const QColor &color);
// The text's ink: the contrast of its box colour when boxed, else its own colour.
QColor textColor(const TextItem &item);
// Its face at fontSize × scale.
QFont textFont(const TextItem &item);

// The top-left corner kept 24 units inside the right and bottom edges, and not above or left
// of the picture.
QPointF clampTextPosition(const QPointF &position, const QSizeF &canvas);
// A pinch update of a text: scale × (1 + 0.05 × (gesture − 1)), kept within 0.4 to 6.0.
qreal pinchTextScale(qreal scale, qreal gestureScale);

// A drag on the picture: its start becomes a stroke of one point (not clamped); every later
// point is kept on the picture.
void beginStroke(QList<Stroke> &strokes, const QPointF &at, const QColor &color, qreal width);
void extendStroke(QList<Stroke> &strokes, const QPointF &at, const QSizeF &canvas);

}  // namespace EditorRules
