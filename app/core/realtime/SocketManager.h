#pragma once

#include <QtGlobal>

#include "core/realtime/SocketIoOptions.h"

class SocketIoClient;

// Owns the app's one realtime connection and hands the same one to every feature.
// The connection is made on first use, at the server origin, and starts connecting at
// once; it lives until the process ends. Every connect and reconnect authenticates
// with the current socketAuthToken, so a sign-in later in the run is picked up.
class SocketManager final {
    Q_DISABLE_COPY_MOVE(SocketManager)
public:
    // The process-wide manager, made on first use.
    static SocketManager &instance();

    // The connection, made first when there is none yet.
    SocketIoClient *socket();

    // Waits and time-outs for the connection, taken when it is made (the token is
    // always socketAuthToken). For tests and the start-up sequence.
    static void setOptions(const SocketIoOptions &options);

private:
    SocketManager() = default;
    SocketIoClient *_createSocket();

    static SocketManager *_instance;
    SocketIoClient *m_socket = nullptr;  // never deleted: lives as long as the process
};
