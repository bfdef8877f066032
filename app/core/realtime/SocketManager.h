#pragma once

#include <QtGlobal>

#include <memory>

#include "core/container/ProviderContainer.h"
#include "core/realtime/SocketIoOptions.h"

class SocketIoClient;

// Owns the app's one realtime connection and hands the same one to every feature.
// The connection is made on first use, at the server origin, and starts connecting at
// once. The manager is one of the provider container's objects and closes the
// connection when the container is torn down. Every connect and reconnect authenticates
// with the current socketAuthToken; setAuthToken makes a live connection take a new
// one at once.
class SocketManager final {
    Q_DISABLE_COPY_MOVE(SocketManager)
public:
    // The process-wide manager, made on first use.
    static SocketManager &instance();
    ~SocketManager();

    // The connection, made first when there is none yet.
    SocketIoClient *socket();

    // Stores the token in socketAuthToken. When it differs from the one there and the
    // connection is in use (joined or on its way), the connection joins again with it
    // right away rather than at its next loss; emits still waiting for a join are
    // dropped, since they were made under the other token. One the server refused
    // tries again with the new token at once. A connection closed on purpose, or not
    // made yet, takes the token at its next connect. True when the token changed.
    bool setAuthToken(const QString &token);

    // Waits and time-outs for the connection, taken when it is made (the token is
    // always socketAuthToken). For tests and the start-up sequence.
    static void setOptions(const SocketIoOptions &options);
    const SocketIoOptions &options() const { return m_options; }

private:
    SocketManager() = default;
    SocketIoClient *_createSocket();

    static const Provider<SocketManager> _instance;
    SocketIoOptions m_options;
    std::unique_ptr<SocketIoClient> m_socket;
};
