#include "core/theme/DarkTheme.h"

#include "core/container/AppGlobals.h"

const ThemeData &DarkTheme::darktheme() {
    static const ThemeData theme = ThemeData::appTheme(appPrimaryColor);
    return theme;
}
