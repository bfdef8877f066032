#pragma once

namespace runner {

// The process: prepares the platform, opens the main window, runs the event loop.
// Returns 0 after a normal end and 1 when the window or the application cannot start.
int RunnerMain(int argc, char **argv);

}  // namespace runner
