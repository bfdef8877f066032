/*
 * Gives TextElement one fixed style whose colour depends on appIsDark.
 */
#include "components/PopinsTextThin.h"

#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"

namespace {

TextStyle thinStyle() {
    TextStyle style;
    style.font = AppFonts::font(QString(), 14, 400);
    style.color = HexColor(appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#8E8E93"));
    return style;
}

}  // namespace

PopinsTextThin::PopinsTextThin(const QString &text, QWidget *parent)
    : TextElement(text, thinStyle(), parent) {
    // The function is handed over rather than its result, so each call reads appIsDark afresh.
    followTheme(thinStyle);
}
