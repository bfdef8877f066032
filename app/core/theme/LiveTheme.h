#pragma once

#include <QPalette>
#include <QString>

// Puts a theme on the running application at once: the dark flag and the accent, then
// the theme notice, to which the kit's widgets and open screens restyle. The application
// palette stays as it started: screens that keep a light surface in both themes write
// on it in the default ink; parts drawn on the theme's surfaces take its palette
// (ThemePalette).
namespace LiveTheme {

// The accent while dark. Black, as the choosers once set it, vanished on the dark
// surfaces (1.3:1) wherever the accent is drawn: filled buttons, icons, chart bars. This
// blue reads at 3:1 or better on every dark surface (#000000, #0B141B, #1D262C, #26323A)
// and carries white or black ink at 3:1 or better, so what is drawn in the accent or
// written on it reads in both themes.
inline constexpr char kDarkPrimary[] = "#4A7BD9";

// The palette of a theme for parts built of plain widgets: the application's own for
// light, the dark surfaces and white ink for dark.
QPalette paletteFor(bool dark);
void apply(bool dark, const QString &primaryColor);

}  // namespace LiveTheme
