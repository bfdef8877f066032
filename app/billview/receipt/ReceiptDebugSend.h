#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/async/Completion.h"

// A debug route for printer work: builds the receipt of a bill reply saved in a file and
// sends it to a raw TCP printer address, with no screen in between.
//
//   Tandiro --send-receipt=HOST:PORT --receipt-bill=FILE [--receipt-paper=58mm]
//           [--receipt-settings=FILE] [--receipt-accounts=FILE] [--receipt-switches=9,11]
//
// FILE holds a reply as the server sends it (the bill, the invoice settings, the payment
// accounts); the switches listed are on, the others off.
class ReceiptDebugSend {
public:
    static QString commandLineSwitch() { return QStringLiteral("--send-receipt"); }
    static bool wanted(const QStringList &arguments);

    // Builds and sends; `finished` gets the process's exit code (0 sent, 1 not) and a line
    // saying what happened.
    static void run(const QStringList &arguments,
                    std::function<void(int exitCode, const QString &report)> finished);

    // Writes all the bytes to host:port and closes; false when the connection or the write
    // failed or took longer than the time-out.
    static void send(const QByteArray &bytes, const QString &host, quint16 port,
                     Completion<bool> done, int timeoutMs = 5000);
};
