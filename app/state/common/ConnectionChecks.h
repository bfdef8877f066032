#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "core/async/Completion.h"
#include "core/connectivity/NetworkChangeMonitor.h"

class HostResolver;

namespace common {

class CommonServices;

// Whether the internet can be reached (the probe host's name resolves), and the
// no-internet sheet that waits for it when a screen needs it.
class ConnectionChecks final {
    Q_DISABLE_COPY_MOVE(ConnectionChecks)

public:
    explicit ConnectionChecks(CommonServices &services);
    ~ConnectionChecks();

    void setHostResolver(std::unique_ptr<HostResolver> resolver);
    void setNetworkChangeMonitor(NetworkChangeMonitor *monitor) { m_networkChanges = monitor; }

    void listenForConnectivityChanges();
    void CheckUserConnection(QObject *context, Completion<bool> done);
    // done(true) once the internet can be reached, at once or after a Retry on the
    // no-internet sheet shown over context; done(false) when the sheet was closed
    // without one, could not be shown, or context went away meanwhile. done is not
    // guarded by context: the caller decides that.
    void runWhenOnline(QObject *context, Completion<bool> done);

private:
    void checkConnection(Completion<bool> done);
    void offerRetry(QObject *context, Completion<bool> done);
    HostResolver &resolver();

    CommonServices &m_services;
    std::unique_ptr<HostResolver> m_resolver;
    QPointer<NetworkChangeMonitor> m_networkChanges;
};

}  // namespace common
