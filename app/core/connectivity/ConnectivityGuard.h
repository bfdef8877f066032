#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

#include "core/async/TimerSource.h"

class HostResolver;
class NetworkChangeMonitor;

// Watches for the whole run whether the internet can be reached: a name look-up
// every 5 s and on each network change. Two failed probes in a row put the
// no-internet sheet over the window; the next good probe takes it away. A sheet the
// user closed stays closed until the internet has been reached once.
class ConnectivityGuard final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConnectivityGuard)

public:
    static constexpr std::chrono::milliseconds kProbeInterval{5000};
    static constexpr std::chrono::milliseconds kLookupLimit{4000};

    // How the sheet reaches the screen; the widgets layer installs it. open shows
    // the sheet with Retry wired to retry and returns it, or null when there is no
    // window to show it over yet; closed must run once whenever the sheet has
    // closed, whoever closed it. close takes a sheet away that open returned,
    // leaving anything above it alone.
    struct Sheet {
        std::function<QObject *(std::function<void()> retry, std::function<void()> closed)> open;
        std::function<void(QObject *sheet)> close;
    };

    // networkChanges may be null: then only the timer drives the probes.
    ConnectivityGuard(QString probeHost, std::unique_ptr<HostResolver> resolver,
                      std::unique_ptr<TimerSource> timers, NetworkChangeMonitor *networkChanges,
                      QObject *parent = nullptr);
    ~ConnectivityGuard() override;

    // The process's watchdog: the system resolver, timers and network changes,
    // looking up ProbeHost::name().
    static ConnectivityGuard &instance();

    void setSheet(Sheet sheet);

    // Starts the probes; later calls do nothing.
    void start();
    // One probe, then the sheet follows its result. Skipped while a probe runs.
    void check();

    QString probeHost() const { return m_probeHost; }
    bool started() const { return m_started; }
    bool checking() const { return m_checking; }
    bool sheetVisible() const { return m_sheetVisible; }
    bool dismissedByUser() const { return m_dismissedByUser; }
    int failCount() const { return m_failCount; }
    quint64 sheetGeneration() const { return m_sheetGeneration; }
    QObject *sheetRoute() const { return m_sheetRoute; }

Q_SIGNALS:
    void changed();

private:
    void scheduleTick();
    void finishProbe(quint64 probe, bool reached);
    void showSheet();
    void hideSheet();
    void sheetClosed(quint64 token);

    QString m_probeHost;
    std::unique_ptr<HostResolver> m_resolver;
    std::unique_ptr<TimerSource> m_timers;
    QPointer<NetworkChangeMonitor> m_networkChanges;
    Sheet m_sheet;

    bool m_started = false;
    bool m_checking = false;
    bool m_sheetVisible = false;
    bool m_dismissedByUser = false;
    int m_failCount = 0;
    quint64 m_sheetGeneration = 0;
    QPointer<QObject> m_sheetRoute;

    quint64 m_probeSerial = 0;  // tells the answer of the current probe from late ones
    int m_lookupId = -1;
    TimerSource::Handle m_deadline = 0;
};
