/*
 * Builds a receipt from files named on the command line and sends it to a printer over TCP. run
 * checks the target, reads the bill and the optional settings, accounts and switches, has
 * InvoiceReceipt build the bytes and passes them to send. The outcome goes to the finished
 * callback as 0 or 1 with a message. Bad arguments are reported before run returns; building and
 * sending need a running event loop.
 */
#include "billview/receipt/ReceiptDebugSend.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include "billview/receipt/InvoiceReceipt.h"
#include "models/rules/ReadReply.h"

namespace {

// The value of "--name=value", or none.
std::optional<QString> debugSendOption(const QStringList &arguments, const QString &name) {
    // The equals sign is part of the match, so a bare "--name" is not found, while "--name=" gives
    // an empty value. The first match wins.
    const QString prefix = name + QLatin1Char('=');
    for (const QString &argument : arguments) {
        if (argument.startsWith(prefix)) {
            return argument.mid(prefix.size());
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> debugSendReadFile(const QString &path) {
    QFile file(path);
    // None means the file could not be opened. An empty file gives empty bytes and is left to the
    // parser to judge.
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

}  // namespace

bool ReceiptDebugSend::wanted(const QStringList &arguments) {
    return debugSendOption(arguments, commandLineSwitch()).has_value();
}

void ReceiptDebugSend::run(const QStringList &arguments,
                           std::function<void(int, const QString &)> finished) {
    const auto fail = [finished](const QString &why) { finished(1, why); };
    const QString target = debugSendOption(arguments, commandLineSwitch()).value_or(QString());
    // Splitting at the last colon lets the host contain colons itself. "printer:9100" gives host
    // "printer" and port 9100.
    const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    // colon > 0 turns away both a missing colon (-1) and an empty host (0). With the range test
    // below, the later cast to quint16 loses nothing.
    const uint port = colon > 0 ? target.mid(colon + 1).toUInt(&portOk) : 0;
    if (!portOk || port == 0 || port > 65535) {
        fail(QStringLiteral("--send-receipt takes HOST:PORT, not \"%1\"").arg(target));
        return;
    }
    const QString host = target.left(colon);

    const QString billPath =
        debugSendOption(arguments, QStringLiteral("--receipt-bill")).value_or(QString());
    const std::optional<QByteArray> billBytes = debugSendReadFile(billPath);
    if (!billBytes) {
        fail(QStringLiteral("no bill reply file at \"%1\" (--receipt-bill)").arg(billPath));
        return;
    }
    auto reply = rules::readReply<BillDetailsModel>(*billBytes);
    // A reply can parse and still hold no bill, so both are tested before value() is used further.
    if (!reply || !BillFigures::billOf(reply.value())) {
        fail(QStringLiteral("\"%1\" holds no bill").arg(billPath));
        return;
    }

    InvoiceReceipt::Sources sources;
    // Without the option the paper is "3 inch", not the saved preference; an empty value after the
    // equals sign does fall back to the preference. The image base and fetcher stay unset, so the
    // logo comes over the network as usual.
    sources.paperSize = debugSendOption(arguments, QStringLiteral("--receipt-paper"))
                            .value_or(QStringLiteral("3 inch"));
    if (auto path = debugSendOption(arguments, QStringLiteral("--receipt-settings"))) {
        auto bytes = debugSendReadFile(*path);
        // An unreadable file is turned into a failed read result, so the single test below covers
        // both a missing file and unusable content.
        auto settings = bytes ? rules::readReply<InvoiceSettingModel>(*bytes)
                              : rules::ReadResult<InvoiceSettingModel>(rules::ReadError(QString()));
        if (!settings) {
            fail(QStringLiteral("\"%1\" holds no invoice settings").arg(*path));
            return;
        }
        sources.settings.invoiceSettings = settings->data;
    }
    if (auto path = debugSendOption(arguments, QStringLiteral("--receipt-accounts"))) {
        auto bytes = debugSendReadFile(*path);
        auto accounts = bytes ? rules::readReply<PaymentMethodModel>(*bytes)
                              : rules::ReadResult<PaymentMethodModel>(rules::ReadError(QString()));
        if (!accounts) {
            fail(QStringLiteral("\"%1\" holds no payment accounts").arg(*path));
            return;
        }
        sources.settings.paymentAccounts = accounts->data;
    }
    QList<qint64> on;
    const QString switches =
        debugSendOption(arguments, QStringLiteral("--receipt-switches")).value_or(QString());
    for (const QString &id : switches.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // "12, 40" switches on ids 12 and 40. A part that is not a number becomes 0.
        on.append(id.trimmed().toLongLong());
    }
    // The list is copied into the lambda because it is still consulted after run has returned. Ids
    // not listed are off, whatever the second argument says.
    sources.settings.isPermissionIdOn = [on](qint64 id, bool) { return on.contains(id); };

    InvoiceReceipt::_buildInvoiceBytes(
        reply.value(), sources, [host, port, finished](const InvoiceReceipt::Result &built) {
            // Empty bytes are turned away here, so send has at least one byte to write and count.
            if (!built.ok || built.bytes.isEmpty()) {
                finished(1, QStringLiteral("no receipt: ") + built.error);
                return;
            }
            const qsizetype size = built.bytes.size();
            send(built.bytes, host, quint16(port), [host, port, size, finished](bool sent) {
                finished(
                    sent ? 0 : 1,
                    sent ? QStringLiteral("sent %1 bytes to %2:%3").arg(size).arg(host).arg(port)
                         : QStringLiteral("could not send to %1:%2").arg(host).arg(port));
            });
        });
}

void ReceiptDebugSend::send(const QByteArray &bytes, const QString &host, quint16 port,
                            Completion<bool> done, int timeoutMs) {
    auto *socket = new QTcpSocket();
    auto *timer = new QTimer(socket);
    // Shared pointers, because each connection below holds its own copy of the lambdas and all of
    // them must see the same flag and count.
    auto answered = std::make_shared<bool>(false);
    auto written = std::make_shared<qint64>(0);
    const qint64 total = bytes.size();
    // Sent means every byte left; a printer may close the line as soon as it has them.
    const auto finish = [socket, answered, written, total, done]() {
        // Timeout, error and disconnect can all end up here, and abort() below may emit
        // disconnected while this call is still running. The flag is set before abort() so that
        // done runs only once.
        if (*answered) {
            return;
        }
        *answered = true;
        socket->abort();
        socket->deleteLater();
        // The count decides, not the signal that led here. With 5000 bytes to send, an error after
        // 5000 written still reports true, a timeout after 3000 reports false.
        done(*written == total);
    };
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, finish);
    QObject::connect(socket, &QTcpSocket::connected, socket,
                     [socket, bytes] { socket->write(bytes); });
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, written](qint64 count) {
        *written += count;
        // The line is closed only once the buffer is empty; the resulting disconnected signal then
        // leads to finish.
        if (socket->bytesToWrite() == 0) {
            socket->disconnectFromHost();
        }
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, finish);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [finish](QAbstractSocket::SocketError) { finish(); });
    // One timer covers connecting and writing together. Everything is connected before
    // connectToHost, so no signal is missed.
    timer->start(timeoutMs);
    socket->connectToHost(host, port);
}
