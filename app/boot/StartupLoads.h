#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/container/ProviderContainer.h"

class PermissionProvider;
class SocketIoClient;

// The server loads a signed-in start goes on without: the module catalogue and this
// device's rights. A load that fails (server down, or an error answer) is tried again
// each time the realtime connection joins, until it comes in; the user is told once
// per outage, not once per attempt.
class StartupLoads final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupLoads)
public:
    // Held by the provider container, like the state it fills.
    static StartupLoads &instance();

    // Loads both now, and again on every later join of socket while one is missing.
    // deviceId: this device's id, or the empty text.
    void start(PermissionProvider *rights, SocketIoClient *socket, const QString &deviceId);

    // Still missing: not loaded yet, or the last attempt failed.
    bool catalogueDue() const { return m_catalogue.due; }
    bool rightsDue() const { return m_rights.due; }
    bool loading() const { return m_catalogue.running || m_rights.running; }

    static QString failureNotice();

private:
    struct Load {
        bool due = false;
        bool running = false;
    };

    StartupLoads() = default;
    static const Provider<StartupLoads> s_provider;
    void runDue();
    void ended(Load &load, bool ok);

    QPointer<PermissionProvider> m_provider;
    QPointer<SocketIoClient> m_socket;
    quint64 m_joinListener = 0;
    QString m_deviceId;
    Load m_catalogue;
    Load m_rights;
    bool m_told = false;
};
