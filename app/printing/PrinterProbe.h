#pragma once

#include <QString>

#include <chrono>

#include "core/async/Completion.h"

class TimerSource;

// Opens a TCP connection to a printer port and drops it at once: nothing is written.
// Every probe and raw send of the printing layer asks permits() first. The tests' runs
// turn the loopback guard on (TANDIRO_PRINTERS_LOOPBACK_ONLY=1 in their environment), so
// nothing run from a test reaches past this machine, whatever address it is handed; the
// app users run never has it on, whatever the build options.
class PrinterProbe {
public:
    // False for an address the guard refuses (anything outside 127.0.0.0/8 and ::1) while
    // it is on; true otherwise.
    static bool permits(const QString &ip);
    // The guard: read from the environment at first use, unless a test set it.
    static bool loopbackOnly();
    static void setLoopbackOnly(bool on);
    // How many targets the guard has turned away in this process.
    static int refusals();

    // True when the connection opens within the time-out; a refused target, an error or
    // the time-out answer false. The time-out runs on `timers`.
    static void open(const QString &ip, quint16 port, std::chrono::milliseconds timeout,
                     TimerSource &timers, Completion<bool> done);
};
