/*
 * Builds the realtime client lazily and ties it to the token through a callback instead of a
 * stored copy. setAuthToken() writes the shared variable socketAuthToken and, for a client in use
 * or refused, takes it down and up again; the client's auth callback then reads that same
 * variable. The client gets its options once, in _createSocket(), so setOptions() has to run
 * before the first socket() call to affect it.
 */
#include "core/realtime/SocketManager.h"

#include <QLoggingCategory>

#include "core/container/AppGlobals.h"
#include "core/gateway/Urls.h"
#include "core/realtime/SocketIoClient.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcSocketManager, "tandiro.socket.manager")

const Provider<SocketManager> SocketManager::_instance{"socketManager",
                                                       [] { return new SocketManager(); }};

SocketManager &SocketManager::instance() {
    return *appContainer().read(_instance);
}

SocketManager::~SocketManager() = default;

void SocketManager::setOptions(const SocketIoOptions &options) {
    instance().m_options = options;
}

SocketIoClient *SocketManager::socket() {
    if (!m_socket) {
        m_socket.reset(_createSocket());
    }
    return m_socket.get();
}

bool SocketManager::setAuthToken(const QString &token) {
    if (token == socketAuthToken) {
        return false;
    }
    // Written before the reconnect below, because the auth callback reads this variable; the other
    // order could join with the old token.
    socketAuthToken = token;
    if (m_socket != nullptr && (m_socket->active() || m_socket->refused())) {
        // The server reads the token only when a connection joins.
        qCDebug(lcSocketManager) << "token changed: joining again";
        m_socket->disconnect();
        m_socket->connect();
    }
    return true;
}

SocketIoClient *SocketManager::_createSocket() {
    // A copy, so the callback set on it does not show up in options().
    SocketIoOptions options = m_options;
    // Read at every connect, not once: the token captured at creation would stay
    // empty for a run that started signed out.
    options.auth = [] { return nlohmann::ordered_json{{"token", socketAuthToken.toStdString()}}; };
    auto *client = new SocketIoClient(Urls::baseurl(), std::move(options));
    client->on(QStringLiteral("connect"), [](const nlohmann::ordered_json &, const SocketAck &) {
        qCDebug(lcSocketManager) << "realtime connection joined";
    });
    client->on(
        QStringLiteral("disconnect"), [](const nlohmann::ordered_json &args, const SocketAck &) {
            qCDebug(lcSocketManager)
                << "realtime connection ended:"
                << (args.empty() || !args[0].is_string() ? "" : args[0].get<std::string>().c_str());
        });
    client->connect();
    return client;
}
