/*
 * Keeps a connected flag for one network printer by probing its port, on a repeating timer and on
 * network changes. Both triggers lead to _checkNow, which reads the printer's settings afresh,
 * lets one probe run at a time and hands the result to finishCheck. Signals go out only when a
 * value changes.
 */
#include "printing/WifiPrinterAutoConnect.h"

#include <QPointer>

#include "core/connectivity/NetworkChangeMonitor.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "printing/NetworkPrinter.h"
#include "printing/PrinterProbe.h"

namespace {

const Provider<WifiPrinterAutoConnect> wifiPrinterWatcher{
    "wifiPrinterAutoConnect", [] { return new WifiPrinterAutoConnect({}); }};

}  // namespace

WifiPrinterAutoConnect::WifiPrinterAutoConnect(Environment environment, QObject *parent)
    : QObject(parent), m_timers(environment.timers), m_monitor(environment.monitor) {
    // m_timers may point into m_ownTimers, so the owned source has to stay alive as long as this
    // object uses the pointer.
    if (m_timers == nullptr) {
        m_ownTimers = TimerSource::makeSystem();
        m_timers = m_ownTimers.get();
    }
}

WifiPrinterAutoConnect::~WifiPrinterAutoConnect() = default;

WifiPrinterAutoConnect *WifiPrinterAutoConnect::instance() {
    return appContainer().read(wifiPrinterWatcher);
}

void WifiPrinterAutoConnect::start() {
    instance()->startWatching();
}

bool WifiPrinterAutoConnect::started() {
    return instance()->isStarted();
}

void WifiPrinterAutoConnect::startWatching() {
    // A second pass would add another connection and another chain of ticks, doubling the checks.
    if (m_started) {
        return;
    }
    m_started = true;
    NetworkChangeMonitor *monitor = m_monitor ? m_monitor : NetworkChangeMonitor::system();
    // The monitor drops an event equal to the one before it.
    connect(monitor, &NetworkChangeMonitor::networkChanged, this, [this] { _checkNow(); });
    scheduleTick();
    _checkNow();
}

void WifiPrinterAutoConnect::scheduleTick() {
    const QPointer<WifiPrinterAutoConnect> self(this);
    // The next tick is scheduled before the check, so the chain goes on whatever the check finds.
    // Once the watcher is destroyed the QPointer reads null and the chain ends.
    m_timers->schedule(std::chrono::milliseconds(kPeriodMs), [self] {
        if (self) {
            self->scheduleTick();
            self->_checkNow();
        }
    });
}

void WifiPrinterAutoConnect::_checkNow(Completion<> done) {
    // A trigger that comes during a probe is dropped, not queued; a later tick looks again.
    if (m_checking) {
        done();
        return;
    }
    m_checking = true;
    const QString type =
        PrefStore::getString(QStringLiteral("saved_printer_type")).value_or(QString());
    const QString ip = PrefStore::getString(QStringLiteral("saved_printer_ip")).value_or(QString());
    const std::optional<QString> name = PrefStore::getString(QStringLiteral("saved_printer_name"));
    if (type != QLatin1String("wifi") || ip.isEmpty()) {
        // No probe follows here, so finishCheck will not run: the busy mark and the connected flag
        // have to be reset on this path.
        m_checking = false;
        if (m_connected) {
            m_connected = false;
            Q_EMIT connectedChanged(false);
        }
        done();
        return;
    }
    const QPointer<WifiPrinterAutoConnect> self(this);
    // The name is the one read along with the address, even if the settings change during the
    // probe. done runs even when the watcher is gone, so a caller is not left waiting.
    _probe(ip, [self, name, done](bool reachable) {
        if (self) {
            self->finishCheck(reachable, name);
        }
        done();
    });
}

void WifiPrinterAutoConnect::finishCheck(bool reachable, const std::optional<QString> &name) {
    // Cleared before the signals, so a slot that calls _checkNow starts a new check instead of
    // being turned away.
    m_checking = false;
    if (reachable && !m_connected) {
        // The name is set before connectedChanged(true), so its slots read the matching one. It
        // stays as it is while the printer remains up and after it is lost.
        if (m_printerName != name) {
            m_printerName = name;
            Q_EMIT printerNameChanged();
        }
        m_connected = true;
        Q_EMIT connectedChanged(true);
    } else if (!reachable && m_connected) {
        m_connected = false;
        Q_EMIT connectedChanged(false);
    }
}

void WifiPrinterAutoConnect::_probe(const QString &ip, Completion<bool> done) {
    PrinterProbe::open(ip, NetworkPrinter::port(), std::chrono::milliseconds(kProbeTimeoutMs),
                       *m_timers, std::move(done));
}
