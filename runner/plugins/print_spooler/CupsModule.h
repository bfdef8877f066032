#pragma once

namespace runner {
class PrintSpooler;
}

// The entry point of the CUPS spooler module. The module is loaded on the first print job
// or printer query, so CUPS and the TLS and Kerberos libraries it pulls in stay out of the
// start-up. The caller owns the spooler; server is a host name or a socket path, empty for
// the user's own scheduler.
extern "C" runner::PrintSpooler *tandiro_new_cups_spooler(const char *server);

inline constexpr char kTandiroCupsModule[] = "tandiro_cups";
inline constexpr char kTandiroCupsEntry[] = "tandiro_new_cups_spooler";
