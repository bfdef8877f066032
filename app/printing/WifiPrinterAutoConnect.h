#pragma once

// Keeps the saved network printer reachable. For now start only reads the saved
// printer and logs it; the periodic probe comes with the printers.
class WifiPrinterAutoConnect {
public:
    // Returns at once; later calls do nothing.
    static void start();
    static bool started();
};
