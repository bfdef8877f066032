#pragma once

#include <QRectF>

#include "media/editor/EditorTypes.h"

class QPainter;

// A text over a picture, laid out the same on screen and when burnt in: centred lines at
// most (canvas width − x) wide, its top-left corner at its position.
namespace TextPainter {
// The laid-out text, in canvas units, at the item's position.
QRectF textRect(const TextItem &item, qreal canvasWidth);
// What it covers: the text, with its box's 10 × 4 of inner space when boxed.
QRectF boxRect(const TextItem &item, qreal canvasWidth);
// The box (when boxed, corners of radius 8) and the text, in canvas units.
void paint(QPainter &painter, const TextItem &item, qreal canvasWidth);
}  // namespace TextPainter
