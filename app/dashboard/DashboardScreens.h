#pragma once

// Registers the point-of-sale screens other modules open: the dashboard (the home shell's
// root, the point-of-sale entry, the bill view's way back) and the new-sale host, and the
// host's pop action. Called once at start-up.
void registerDashboardScreens();
