/*
 * Draws freehand strokes in list order, so later ones cover earlier ones. Coordinates are passed
 * on unchanged, which leaves any scaling to the caller's painter.
 */
#include "media/editor/StrokesPainter.h"

#include <QPainter>
#include <QPainterPath>

void StrokesPainter::paintStroke(QPainter &painter, const Stroke &stroke) {
    if (stroke.points.isEmpty()) {
        return;
    }
    // Pen, brush and render hint are restored afterwards, so one stroke does not affect what the
    // caller draws next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A path with a start and no line would draw nothing, so a single point becomes a filled
    // circle.
    if (stroke.points.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(stroke.color);
        painter.drawEllipse(stroke.points.first(), stroke.width / 2, stroke.width / 2);
    } else {
        QPainterPath path(stroke.points.first());
        for (qsizetype i = 1; i < stroke.points.size(); ++i) {
            path.lineTo(stroke.points.at(i));
        }
        painter.setPen(
            QPen(stroke.color, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}

void StrokesPainter::paint(QPainter &painter, const QList<Stroke> &strokes) {
    for (const Stroke &stroke : strokes) {
        paintStroke(painter, stroke);
    }
}
