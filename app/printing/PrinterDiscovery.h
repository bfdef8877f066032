#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/async/Completion.h"

class TimerSource;

// One network printer a scan found.
struct WifiDevice {
    QString name;
    QString ip;
    int port = 9100;

    static WifiDevice found(const QString &ip, int port);  // "Network Printer (<ip>)"
    bool operator==(const WifiDevice &) const = default;
};

// Finds network printers without a discovery protocol: every host 1 to 254 of the
// machine's own /24 is tried on the printer port at the same time, each for 600 ms.
// The port is the network printers' one (NetworkPrinter::port()).
class PrinterDiscovery {
public:
    static constexpr int kProbeTimeoutMs = 600;

    // Where a scan looks. Tests force the own address onto loopback and move the clock.
    struct Environment {
        // The machine's Wi-Fi IPv4 address; none when it has none.
        std::function<std::optional<QString>()> ownAddress;
        // The hosts to probe for an own address; none when it is no dotted IPv4 address.
        std::function<std::optional<QStringList>(const QString &own)> targets;
        // Runs the probes' time-outs; the event loop's timers when null.
        TimerSource *timers = nullptr;
    };
    static Environment systemEnvironment();
    // Replaces what the scans of this process use (an empty function keeps the
    // system's one).
    static void setEnvironment(Environment environment);

    // The first IPv4 address of a running Wi-Fi interface, else of a running wired one.
    static std::optional<QString> systemWifiAddress();
    // Hosts 1 to 254 of the address's /24, the address itself included; none unless the
    // address has exactly four dot-separated parts.
    static std::optional<QStringList> hostsOfSubnet(const QString &own);

    struct ScanEnd {
        std::optional<QString> message;  // "Not connected to WiFi."
        int probed = 0;
    };
    // Starts every probe at once; onFound hears each printer as it answers, done once
    // every probe has finished.
    static void scan(std::function<void(const WifiDevice &)> onFound, Completion<ScanEnd> done);
};
