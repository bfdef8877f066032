/*
 * Holds the editor's rules as free functions without stored state: the cycle of text styles, the
 * palette, the look of a text, and the limits on moving, pinching and drawing. Callers pass in the
 * current values and store what comes back, except for the stroke functions, which change the
 * caller's list. A stroke has to be begun before it can be extended.
 */
#include "media/editor/EditorRules.h"

#include <cmath>

QString labelOf(TextFontStyle style) {
    switch (style) {
        case TextFontStyle::normal:
            return QStringLiteral("Aa");
        case TextFontStyle::bold:
            return QStringLiteral("AA");
        case TextFontStyle::serif:
            return QStringLiteral("Sr");
        case TextFontStyle::mono:
            return QStringLiteral("Mo");
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new style is not handled here.
    return {};
}

TextFontStyle nextStyle(TextFontStyle style) {
    switch (style) {
        case TextFontStyle::normal:
            return TextFontStyle::bold;
        case TextFontStyle::bold:
            return TextFontStyle::serif;
        case TextFontStyle::serif:
            return TextFontStyle::mono;
        case TextFontStyle::mono:
            return TextFontStyle::normal;
    }
    return TextFontStyle::normal;
}

// The array is built on the first call and lives until the program ends, so the returned reference
// stays valid. QColor ignores the missing alpha byte of a QRgb and makes the colours opaque.
const std::array<QColor, 10> &EditorPalette::colors() {
    static const std::array<QColor, 10> palette{QColor(QRgb(0xFFFFFF)), QColor(QRgb(0x000000)),
                                                QColor(QRgb(0xFF5252)), QColor(QRgb(0xFF9800)),
                                                QColor(QRgb(0xFFEB3B)), QColor(QRgb(0x4CAF50)),
                                                QColor(QRgb(0x00BCD4)), QColor(QRgb(0x2196F3)),
                                                QColor(QRgb(0xE040FB)), QColor(QRgb(0xFF4081))};
    return palette;
}

QColor EditorPalette::highlight() {
    return QColor(QRgb(0x64FFDA));
}

namespace EditorRules {

namespace {
// One sRGB channel to linear light, as WCAG defines it.
qreal linear(qreal channel) {
    // The low branch is a straight line near black, where the power curve does not apply; channels
    // run from 0 to 1.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
}  // namespace

QColor _contrastOf(const QColor &color) {
    // Green weighs most and blue least. Pure red gives 0.2126 and so white ink, while the
    // palette's yellow gives about 0.81 and so black ink.
    const qreal luminance = 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
                            0.0722 * linear(color.blueF());
    return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor textColor(const TextItem &item) {
    return item.hasBackground ? _contrastOf(item.color) : item.color;
}

QFont textFont(const TextItem &item) {
    QFont font;
    switch (item.fontStyle) {
        case TextFontStyle::normal:
            font.setWeight(QFont::Medium);
            break;
        case TextFontStyle::bold:
            font.setWeight(QFont::Black);
            break;
        case TextFontStyle::serif:
            font.setFamilies({QStringLiteral("serif")});
            font.setStyleHint(QFont::Serif);
            font.setWeight(QFont::DemiBold);
            break;
        case TextFontStyle::mono:
            font.setFamilies({QStringLiteral("monospace")});
            font.setStyleHint(QFont::Monospace);
            font.setWeight(QFont::DemiBold);
            break;
    }
    // QFont needs a pixel size above 0, hence the floor of 1. A size of 28 at scale 1.5 gives 42.
    font.setPixelSize(qMax(1, int(std::lround(item.fontSize * item.scale))));
    return font;
}

QPointF clampTextPosition(const QPointF &position, const QSizeF &canvas) {
    // On a canvas of 400 × 300 the corner may reach 376, 276. The inner qMax keeps the upper bound
    // from falling below 0 on a canvas smaller than 24.
    return {qBound(0.0, position.x(), qMax(0.0, canvas.width() - 24)),
            qBound(0.0, position.y(), qMax(0.0, canvas.height() - 24))};
}

qreal pinchTextScale(qreal scale, qreal gestureScale) {
    // A gesture of exactly 1 returns the scale untouched, without applying the limits.
    if (gestureScale == 1.0) {
        return scale;
    }
    // The gesture is damped to a twentieth: scale 2 with gesture 3 becomes 2 × 1.1 = 2.2.
    return qBound(0.4, scale * (1 + 0.05 * (gestureScale - 1)), 6.0);
}

void beginStroke(QList<Stroke> &strokes, const QPointF &at, const QColor &color, qreal width) {
    strokes.append({color, width, {at}});
}

void extendStroke(QList<Stroke> &strokes, const QPointF &at, const QSizeF &canvas) {
    // A move without a begun stroke is ignored, as last() needs a list that is not empty.
    if (strokes.isEmpty()) {
        return;
    }
    strokes.last().points.append(
        {qBound(0.0, at.x(), canvas.width()), qBound(0.0, at.y(), canvas.height())});
}

}  // namespace EditorRules
