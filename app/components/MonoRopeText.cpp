/*
 * Turns a size and the optional params into a TextStyle for TextElement, which receives the text
 * and the style.
 */
#include "components/MonoRopeText.h"

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"

namespace {

TextStyle monoRopeStyle(qreal size, const MonoRopeTextParams &p) {
    TextStyle style;
    style.font = AppFonts::font(QStringLiteral("Manrope"), size, p.fontWeight);
    // A given colour wins over the palette; without one the text is white on dark and black on
    // light.
    style.color = HexColor(!p.color.isEmpty() ? p.color
                           : appIsDark        ? QStringLiteral("#FFFFFF")
                                              : QStringLiteral("#000000"));
    style.alignment = p.start ? Qt::AlignLeft : Qt::AlignHCenter;
    style.lines = p.lines;
    return style;
}

}  // namespace

MonoRopeText::MonoRopeText(const QString &text, qreal size, const Params &params, QWidget *parent)
    : TextElement(text, monoRopeStyle(size, params), parent) {
    // Only text without its own colour follows the theme. The callback copies size and params
    // because it runs after the constructor's references have ended.
    if (params.color.isEmpty()) {
        followTheme([size, params] { return monoRopeStyle(size, params); });
    }
}
