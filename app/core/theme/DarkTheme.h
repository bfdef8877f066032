#pragma once

#include "core/theme/ThemeData.h"

// The dark app theme, made on first use (its status bar keeps the primary colour of
// that moment).
class DarkTheme final {
public:
    static const ThemeData &darktheme();
};
