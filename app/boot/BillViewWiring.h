#pragma once

// Puts the bill view where the bill save and the dashboard's bill cards open it, with the
// dashboard as the page its back button leads to on a wide window. Run by the root step.
void installBillViewScreens();
