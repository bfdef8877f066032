#include "core/theme/Lighttheme.h"

#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"

namespace {
// Built on first use, with the primary colour of that moment.
const Provider<ThemeData> lightTheme{
    "lighttheme", [] { return new ThemeData(ThemeData::appTheme(appPrimaryColor)); }};
}  // namespace

const ThemeData &Lighttheme::lighttheme() {
    return *appContainer().read(lightTheme);
}
