#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "core/async/Completion.h"
#include "core/async/TimerSource.h"

class NetworkChangeMonitor;

// Watches the network printer of the older single-printer keys: every 6 s and on each
// network change it tries the printer port for 2 s and keeps `connected` (and the
// printer's name as it was when it last came up). One instance for the process,
// started once by the start-up sequence; the watch lasts as long as the process.
class WifiPrinterAutoConnect final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WifiPrinterAutoConnect)
public:
    static constexpr int kPeriodMs = 6000;
    static constexpr int kProbeTimeoutMs = 2000;

    // What the watch runs on; tests bring a manual clock and a monitor they feed.
    struct Environment {
        TimerSource *timers = nullptr;            // the event loop's timers when null
        NetworkChangeMonitor *monitor = nullptr;  // the system's monitor when null
    };

    explicit WifiPrinterAutoConnect(Environment environment, QObject *parent = nullptr);
    ~WifiPrinterAutoConnect() override;

    static WifiPrinterAutoConnect *instance();
    // The process's watcher: starts it; later calls do nothing.
    static void start();
    static bool started();

    // Starts this watcher: the subscription, the period and one check at once.
    void startWatching();
    bool isStarted() const { return m_started; }

    bool connected() const { return m_connected; }
    const std::optional<QString> &printerName() const { return m_printerName; }
    bool isChecking() const { return m_checking; }

    // One check; returns at once (done runs straight away) while one is running.
    void _checkNow(Completion<> done = {});
    // True when the printer port of ip opens within 2 s.
    void _probe(const QString &ip, Completion<bool> done);

Q_SIGNALS:
    void connectedChanged(bool connected);
    void printerNameChanged();

private:
    void scheduleTick();
    void finishCheck(bool reachable, const std::optional<QString> &name);

    std::unique_ptr<TimerSource> m_ownTimers;
    TimerSource *m_timers;
    NetworkChangeMonitor *m_monitor;
    bool m_started = false;
    bool m_checking = false;
    bool m_connected = false;
    std::optional<QString> m_printerName;
};
