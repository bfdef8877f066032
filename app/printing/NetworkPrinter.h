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
    // Answers none, or "Could not reach printer at <ip>. <reason>". A printer that stops
    // taking bytes for the write stall (15 s) ends the send as a failure.
    static void send(const QByteArray &bytes, const QString &ip,
                     Completion<std::optional<QString>> done);

    // The waits of one send, for callers with timing of their own.
    struct Timing {
        int connectMs = 5000;
        int afterFlushMs = 800;
        int writeMs = kDefaultWriteStallMs;
        // writeMs bounds the whole write from the connection on, not each pause in it.
        bool writeFromConnect = false;
    };
    static void send(const QByteArray &bytes, const QString &ip, const Timing &timing,
                     Completion<std::optional<QString>> done);
    static constexpr int kDefaultWriteStallMs = 15000;
    // How long a write may go without progress; tests shorten it.
    static int writeStallMs();
    static void setWriteStallMs(int ms);
};
