/*
 * Finds network printers by trying the printer port on each host of a target list. scan() gets the
 * machine's address from the environment, has it turned into that list and starts one probe per
 * host; a shared countdown tells when the last one has answered. The environment and the system
 * timers live together in the application container, so setEnvironment() affects the scans started
 * after it.
 */
#include "printing/PrinterDiscovery.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <memory>

#include "core/async/TimerSource.h"
#include "core/container/ProviderContainer.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterProbe.h"

namespace {

struct DiscoverySetup {
    PrinterDiscovery::Environment environment = PrinterDiscovery::systemEnvironment();
    // Used when the environment names no timers; kept here because the probes still need it after
    // scan() has returned.
    std::unique_ptr<TimerSource> systemTimers = TimerSource::makeSystem();
};

const Provider<DiscoverySetup> discoverySetup{"printerDiscoverySetup"};

std::optional<QString> firstIpv4Of(QNetworkInterface::InterfaceType type) {
    const auto wanted = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        // Comparing against the whole mask demands both flags, so an interface that is up but not
        // running is skipped.
        if ((nic.flags() & wanted) != wanted || (nic.flags() & QNetworkInterface::IsLoopBack) ||
            nic.type() != type) {
            continue;
        }
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                return entry.ip().toString();
            }
        }
    }
    return std::nullopt;
}

}  // namespace

WifiDevice WifiDevice::found(const QString &ip, int port) {
    return {QStringLiteral("Network Printer (") + ip + QStringLiteral(")"), ip, port};
}

PrinterDiscovery::Environment PrinterDiscovery::systemEnvironment() {
    return {&PrinterDiscovery::systemWifiAddress, &PrinterDiscovery::hostsOfSubnet, nullptr};
}

void PrinterDiscovery::setEnvironment(Environment environment) {
    Environment &held = appContainer().read(discoverySetup)->environment;
    const Environment system = systemEnvironment();
    held.ownAddress = environment.ownAddress ? environment.ownAddress : system.ownAddress;
    held.targets = environment.targets ? environment.targets : system.targets;
    // Copied even when null, since null selects the system timers. The pointer is not owned: its
    // target must outlast the scans using it.
    held.timers = environment.timers;
}

std::optional<QString> PrinterDiscovery::systemWifiAddress() {
    // A shop PC on a cable shares the printers' network just as well.
    if (auto wifi = firstIpv4Of(QNetworkInterface::Wifi)) {
        return wifi;
    }
    return firstIpv4Of(QNetworkInterface::Ethernet);
}

std::optional<QStringList> PrinterDiscovery::hostsOfSubnet(const QString &own) {
    const QStringList parts = own.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    const QString prefix = parts.mid(0, 3).join(QLatin1Char('.'));
    QStringList hosts;
    hosts.reserve(254);
    for (int host = 1; host <= 254; ++host) {
        hosts.append(prefix + QLatin1Char('.') + QString::number(host));
    }
    return hosts;
}

void PrinterDiscovery::scan(std::function<void(const WifiDevice &)> onFound,
                            Completion<ScanEnd> done) {
    DiscoverySetup *setup = appContainer().read(discoverySetup);
    const Environment &environment = setup->environment;
    const std::optional<QString> own = environment.ownAddress();
    if (!own || own->isEmpty()) {
        done({QStringLiteral("Not connected to WiFi."), 0});
        return;
    }
    const std::optional<QStringList> targets = environment.targets(*own);
    // An empty list has to end here: with no probe to count down, done would never be called.
    if (!targets || targets->isEmpty()) {
        done({std::nullopt, 0});
        return;
    }
    TimerSource &timers = environment.timers ? *environment.timers : *setup->systemTimers;
    const quint16 port = NetworkPrinter::port();
    // Holds the full count before the first probe starts, so a probe answering at once cannot end
    // the scan early. The callbacks share it, and 254 hosts take it from 254 to 0.
    auto left = std::make_shared<int>(static_cast<int>(targets->size()));
    const int probed = *left;
    for (const QString &ip : *targets) {
        PrinterProbe::open(ip, port, std::chrono::milliseconds(kProbeTimeoutMs), timers,
                           [ip, port, left, probed, onFound, done](bool reachable) {
                               // Reported before the countdown, so a printer found by the last
                               // probe is still heard before done.
                               if (reachable && onFound) {
                                   onFound(WifiDevice::found(ip, port));
                               }
                               if (--*left == 0) {
                                   done({std::nullopt, probed});
                               }
                           });
    }
}
