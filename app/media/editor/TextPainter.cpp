/*
 * Measures a text and paints it with the same font, flags and width, so the measured rectangle
 * matches the drawn lines.
 */
#include "media/editor/TextPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "media/editor/EditorRules.h"

namespace TextPainter {

namespace {
// Used for both measuring and drawing; if the two differed, lines could break elsewhere than
// measured.
constexpr int kFlags = Qt::AlignHCenter | Qt::TextWordWrap;
}

QRectF textRect(const TextItem &item, qreal canvasWidth) {
    // A text at x 300 on a canvas 400 wide wraps at 100; the floor of 1 keeps the width positive
    // at the right edge.
    const qreal maxWidth = qMax(1.0, canvasWidth - item.position.x());
    const QFontMetricsF metrics(EditorRules::textFont(item));
    // The great height leaves the number of lines unlimited. Only the size is used, since centring
    // shifts the measured origin.
    const QRectF laidOut = metrics.boundingRect(QRectF(0, 0, maxWidth, 1e6), kFlags, item.text);
    return {item.position, laidOut.size()};
}

QRectF boxRect(const TextItem &item, qreal canvasWidth) {
    const QRectF text = textRect(item, canvasWidth);
    return item.hasBackground ? text.adjusted(-10, -4, 10, 4) : text;
}

void paint(QPainter &painter, const TextItem &item, qreal canvasWidth) {
    const QRectF text = textRect(item, canvasWidth);
    if (item.hasBackground) {
        QPainterPath box;
        box.addRoundedRect(text.adjusted(-10, -4, 10, 4), 8, 8);
        painter.fillPath(box, item.color);
    }
    painter.setFont(EditorRules::textFont(item));
    painter.setPen(EditorRules::textColor(item));
    painter.drawText(text, kFlags, item.text);
}

}  // namespace TextPainter
