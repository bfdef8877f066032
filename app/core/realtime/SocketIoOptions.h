#pragma once

#include <QString>

#include "models/rules/JsonInstances.h"

#include <functional>

// Settings of a realtime connection. The defaults are the usual ones for this kind of
// client; tests shorten the waits.
struct SocketIoOptions {
    QString path = QStringLiteral("/socket.io/");

    // Reconnection after a loss, without a limit on the number of attempts: the first
    // wait, its ceiling, and how far each wait may stray either way (0 to 1).
    int reconnectionDelay = 1000;
    int reconnectionDelayMax = 5000;
    double randomizationFactor = 0.5;

    // How long one attempt may take, from opening the websocket to the server's
    // answer to joining.
    int timeout = 20000;

    // How long an emit waits for its acknowledgement, from the emit on (queued time
    // included); then it ends as a failure and is no longer sent. 0 or less: no limit.
    int ackTimeout = 20000;

    // The authentication object, asked for at every connect and reconnect so that it
    // is always current. Empty: no authentication object is sent.
    std::function<nlohmann::ordered_json()> auth;

    // A value in [0, 1) for the spread of the waits; empty: the system's generator.
    std::function<double()> random;
};
