#pragma once

#include <functional>

// Runs a tap action, or says in the debug log that the tap has none.
void runTap(const std::function<void()> &action);
