/*
 * Runs two server loads, the module catalogue and the device's rights, and repeats whichever is
 * still missing when the socket reports a connect. start() marks both as due, and runDue() sends
 * those that are due and not already under way. Each answer comes back through ended(), which
 * updates the flags that the next runDue() reads.
 */
#include "boot/StartupLoads.h"

#include <QLoggingCategory>

#include "core/base/Notices.h"
#include "core/realtime/SocketIoClient.h"
#include "state/PermissionProvider.h"

Q_DECLARE_LOGGING_CATEGORY(lcStartup)

const Provider<StartupLoads> StartupLoads::s_provider{"startupLoads",
                                                      [] { return new StartupLoads(); }};

StartupLoads &StartupLoads::instance() {
    return *appContainer().read(s_provider);
}

QString StartupLoads::failureNotice() {
    return QStringLiteral(
        "Could not load this device's modules and rights. They load again once the "
        "connection is back.");
}

void StartupLoads::start(PermissionProvider *rights, SocketIoClient *socket,
                         const QString &deviceId) {
    m_provider = rights;
    m_deviceId = deviceId;
    // The listener is replaced only when the socket changes, so calling start() again with the
    // same one does not register a second listener.
    if (socket != m_socket) {
        if (m_socket) {
            m_socket->off(m_joinListener);
        }
        m_socket = socket;
        if (m_socket) {
            // A join is the first sign that the server can be reached again.
            m_joinListener = m_socket->on(
                QStringLiteral("connect"), this,
                [this](const nlohmann::ordered_json &, const SocketAck &) { runDue(); });
        }
    }
    m_catalogue.due = true;
    m_rights.due = true;
    runDue();
}

void StartupLoads::runDue() {
    PermissionProvider *rights = m_provider;
    // Without a provider both loads stay due, so a later start() or join can still send them.
    if (rights == nullptr) {
        return;
    }
    if (m_catalogue.due && !m_catalogue.running) {
        // Set before the request, so a join that arrives while it is open does not send it twice.
        m_catalogue.running = true;
        rights->ensureModuleCatalogLoaded(
            this, [this, rights] { ended(m_catalogue, rights->moduleCatalogLoadOk()); });
    }
    if (m_rights.due && !m_rights.running) {
        m_rights.running = true;
        rights->getSinglepermission(m_deviceId, true, this,
                                    [this](bool ok) { ended(m_rights, ok); });
    }
}

void StartupLoads::ended(Load &load, bool ok) {
    load.running = false;
    load.due = !ok;
    if (!ok) {
        qCDebug(lcStartup) << "a start-up load failed; trying again at the next join";
        if (!m_told) {
            m_told = true;
            showWarning(failureNotice());
        }
        return;
    }
    // One success is not enough: if both failed and only the rights came in, the catalogue is
    // still due and its next failure stays silent.
    if (!m_catalogue.due && !m_rights.due) {
        m_told = false;  // a later outage is news again
    }
}
