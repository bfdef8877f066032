#pragma once

#include "core/theme/ThemeData.h"

// The light app theme, made on first use (its status bar keeps the primary colour of
// that moment).
class Lighttheme final {
public:
    static const ThemeData &lighttheme();
};
