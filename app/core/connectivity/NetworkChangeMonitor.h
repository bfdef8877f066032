#pragma once

#include <QObject>

#include <optional>
#include <utility>

#include "core/container/ProviderContainer.h"

// The platform's network changes as one signal. An event equal to the one before it
// is dropped. Where no network-information backend loads, it stays silent.
class NetworkChangeMonitor final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NetworkChangeMonitor)

public:
    // A monitor fed only through report (tests).
    explicit NetworkChangeMonitor(QObject *parent = nullptr);

    // The process's monitor on the system's backend, made on first use and held by
    // the provider container.
    static NetworkChangeMonitor *system();

    bool hasBackend() const { return m_hasBackend; }

    // One event: the reachability and the transport medium the platform reports.
    void report(int reachability, int medium);
    // The reachability of the last event (QNetworkInformation::Reachability); none yet.
    std::optional<int> reachability() const {
        return m_last ? std::optional<int>(m_last->first) : std::nullopt;
    }

Q_SIGNALS:
    void networkChanged();

private:
    void attachBackend();
    static const Provider<NetworkChangeMonitor> s_system;

    bool m_hasBackend = false;
    std::optional<std::pair<int, int>> m_last;
};
