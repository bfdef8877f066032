#pragma once

#include <QPalette>
#include <QString>

// Puts a theme on the running application at once: the dark flag and the accent, then
// the theme notice, to which the kit's widgets and open screens restyle. The application
// palette stays as it started: screens that keep a light surface in both themes write
// on it in the default ink; parts drawn on the theme's surfaces take its palette
// (ThemePalette).
namespace LiveTheme {

// The palette of a theme for parts built of plain widgets: the application's own for
// light, the dark surfaces and white ink for dark.
QPalette paletteFor(bool dark);
void apply(bool dark, const QString &primaryColor);

}  // namespace LiveTheme
