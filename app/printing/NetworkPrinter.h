#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "core/async/Completion.h"

// Raw TCP to a network printer. Each send opens and closes its own connection.
class NetworkPrinter {
public:
    static constexpr quint16 kDefaultPort = 9100;
    // The port every network printer listens on; tests point it at a listener of theirs.
    static quint16 port();
    static void setPort(quint16 port);

    // True when a connection opens within 5 s; it is dropped at once, nothing written.
    static void checkReachable(const QString &ip, Completion<bool> done);
    // Connects within 5 s, writes and flushes every byte, waits 800 ms and closes.
    // Answers none, or "Could not reach printer at <ip>. <reason>".
    static void send(const QByteArray &bytes, const QString &ip,
                     Completion<std::optional<QString>> done);
};
