/*
 * Turns size, colour and optional settings into a TextStyle, for the first look and for theme
 * changes.
 */
#include "components/PoppinsText.h"

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"

namespace {

TextStyle poppinsStyle(qreal size, const QString &color, const PoppinsTextParams &p) {
    TextStyle style;
    style.font = AppFonts::font(QStringLiteral("Poppins"), size, p.fontWeight);
    style.color = colorWithOpacity(appIsDark ? QStringLiteral("#FFFFFF") : color, p.opacity);
    // Tests whether start holds a value, not which one: start = false also aligns left.
    style.alignment = p.start ? Qt::AlignLeft : Qt::AlignHCenter;
    style.lines = p.lines;
    return style;
}

}  // namespace

PoppinsText::PoppinsText(const QString &text, qreal size, const QString &color,
                         const Params &params, QWidget *parent)
    : TextElement(text, poppinsStyle(size, color, params), parent) {
    // Captured by copy, because the constructor's references may be gone by the next theme change.
    followTheme([size, color, params] { return poppinsStyle(size, color, params); });
}
