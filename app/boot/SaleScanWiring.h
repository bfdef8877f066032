#pragma once

// Gives the sale editor's code scanning the home shell's camera view, the scan sound of
// the media module, the vibration pulse and the realtime link's user.
void installSaleScanWiring();
