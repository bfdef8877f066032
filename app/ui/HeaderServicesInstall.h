#pragma once

#include <functional>

class QWidget;

// Fills the header bars' services with the panel stack and the layout breakpoints.
// The business list's state and the exit sheet come from their own subsystems, which
// pass them in here once they exist.
void installHeaderServices(std::function<bool()> businessListEmpty = {},
                           std::function<void(QWidget *context)> showExitSheet = {});
