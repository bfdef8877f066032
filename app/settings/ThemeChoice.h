#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"

// The application's theme: follow the system (0), light (1) or dark (2), stored as
// isDarkTheme (absent, false, true) and applied to the running application at once.
namespace ThemeChoice {

// The accent the application starts with (appPrimaryColor's first value).
inline constexpr char kDefaultPrimaryColor[] = "#0A5AD4";

struct Outcome {
    bool dark = false;
    QString primary;             // the accent colour
    std::optional<bool> stored;  // isDarkTheme; none removes it
};

// What a choice gives. Leaving the dark theme brings the stored accent back, else the
// application's default one (never the dark theme's black).
Outcome outcomeFor(int value, bool systemDark, const std::optional<QString> &storedColour);
// The stored choice: 0 without isDarkTheme, 1 for false, 2 for true.
int storedValue();
// Sets the dark flag, the accent and the settings provider's theme, and stores the choice.
void apply(const Outcome &outcome);
// Asks the runner whether the system looks dark; false when it cannot tell.
void systemIsDark(QObject *context, Completion<bool> done);
// Applies a choice; following the system asks it first.
void choose(int value, QObject *context = nullptr, Completion<> done = {});
// At start: applies the stored choice, and from then on follows the system's changes
// while the choice is to follow it.
void applyAtStartup();

}  // namespace ThemeChoice
