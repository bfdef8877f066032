#include "core/theme/Lighttheme.h"

#include "core/container/AppGlobals.h"

const ThemeData &Lighttheme::lighttheme() {
    static const ThemeData theme = ThemeData::appTheme(appPrimaryColor);
    return theme;
}
