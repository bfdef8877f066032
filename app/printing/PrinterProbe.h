#pragma once

#include <QString>

#include <chrono>

#include "core/async/Completion.h"

class TimerSource;

// Opens a TCP connection to a printer port and drops it at once: nothing is written.
// Every probe and raw send of the printing layer asks permits() first. A build with
// tests compiles in the loopback guard, so nothing run from a test reaches past this
// machine, whatever address it is handed.
class PrinterProbe {
public:
    // False for an address the guard refuses (the test build: anything outside
    // 127.0.0.0/8 and ::1); true everywhere in a build without tests.
    static bool permits(const QString &ip);
    static bool loopbackGuardCompiledIn();
    // How many targets the guard has turned away in this process.
    static int refusals();

    // True when the connection opens within the time-out; a refused target, an error or
    // the time-out answer false. The time-out runs on `timers`.
    static void open(const QString &ip, quint16 port, std::chrono::milliseconds timeout,
                     TimerSource &timers, Completion<bool> done);
};
