#include "core/theme/DarkTheme.h"

#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"

namespace {
// Built on first use, with the primary colour of that moment.
const Provider<ThemeData> darkTheme{
    "darktheme", [] { return new ThemeData(ThemeData::appTheme(appPrimaryColor)); }};
}  // namespace

const ThemeData &DarkTheme::darktheme() {
    return *appContainer().read(darkTheme);
}
