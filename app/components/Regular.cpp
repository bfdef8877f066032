/*
 * Builds the text style from optional settings, filling in a default for each one left out. The
 * constructor uses styleOf for the first look and again as the theme's restyling function.
 */
#include "components/Regular.h"

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"

TextStyle Regular::styleOf(qreal size, const Params &p) {
    const QString colour = !p.color.isEmpty() ? p.color
                           : appIsDark        ? QStringLiteral("#FFFFFF")
                                              : QStringLiteral("#000000");
    const QString family = p.fontFamily.isEmpty() ? QStringLiteral("Manrope") : p.fontFamily;
    TextStyle style;
    // Presence is what counts, so a spacing of 0 is still passed on explicitly.
    style.font = p.letterSpacing ? AppFonts::font(family, size, p.fontWeight, *p.letterSpacing)
                                 : AppFonts::font(family, size, p.fontWeight);
    style.color = colorWithOpacity(colour, p.opacity);
    style.alignment = p.start.value_or(false) ? Qt::AlignLeft : Qt::AlignHCenter;
    style.lines = p.lines;
    return style;
}

Regular::Regular(const QString &text, qreal size, const Params &params, QWidget *parent)
    : TextElement(text, styleOf(size, params), parent) {
    // A colour given by the caller is the same in both palettes, so only the default black or
    // white has to follow the theme.
    if (params.color.isEmpty()) {
        followTheme([size, params] { return styleOf(size, params); });
    }
}
