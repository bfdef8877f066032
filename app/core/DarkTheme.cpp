/*
 * Builds the theme on the first call, from the primary colour of that moment, and keeps it.
 */
#include "core/DarkTheme.h"

#include "core/AppGlobals.h"

const ThemeData &DarkTheme::darktheme() {
    static const ThemeData theme = ThemeData::appTheme(appPrimaryColor);
    return theme;
}
