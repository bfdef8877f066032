#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <array>

// What a drag on the current picture does: nothing (pages swipe, texts move) or draw.
enum class EditorTool { none, draw };

enum class TextFontStyle { normal, bold, serif, mono };

// The label of a style on its button: "Aa", "AA", "Sr", "Mo".
QString labelOf(TextFontStyle style);
TextFontStyle nextStyle(TextFontStyle style);

// One freehand line, in canvas units (the picture as laid out on screen).
struct Stroke {
    QColor color;
    qreal width = 7;
    QList<QPointF> points;
};

// One text over a picture; position is its top-left corner in canvas units.
struct TextItem {
    QString text;
    QColor color = Qt::white;
    TextFontStyle fontStyle = TextFontStyle::normal;
    qreal fontSize = 28;
    QPointF position;
    bool hasBackground = false;
    qreal scale = 1;
};

namespace EditorPalette {
// White, black, red accent, orange, yellow, green, cyan, blue, purple accent, pink accent.
const std::array<QColor, 10> &colors();
// The highlight of chosen controls (teal accent).
QColor highlight();
// Stroke widths at positions 0, 1 and 2.
constexpr std::array<qreal, 3> strokeWidths{3, 7, 14};
}  // namespace EditorPalette
