/*
 * Builds its theme once, on first use; later calls return that same object.
 */
#include "core/Lighttheme.h"

#include "core/AppGlobals.h"

const ThemeData &Lighttheme::lighttheme() {
    static const ThemeData theme = ThemeData::appTheme(appPrimaryColor);
    return theme;
}
