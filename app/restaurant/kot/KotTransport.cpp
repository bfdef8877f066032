/*
 * Delivers finished ticket bytes to a printer and reports through a completion, with no value
 * meaning printed. sendTicket first asks refusal whether the saved printer can be used at all,
 * then hands the bytes to the USB helper or to sendOverWifi. The network path runs through
 * attempt, which schedules itself again after a failure until its count is used up.
 */
#include "restaurant/kot/KotTransport.h"

#include <QTimer>

#include <memory>

#include "printing/NetworkPrinter.h"
#include "printing/UsbPrinterHelper.h"

namespace kot {

namespace {

constexpr int kKotAttempts = 2;
constexpr int kKotBetweenAttemptsMs = 800;

NetworkPrinter::Timing kotTiming() {
    NetworkPrinter::Timing timing;
    timing.connectMs = 5000;
    timing.afterFlushMs = 600;
    timing.writeMs = 5000;
    timing.writeFromConnect = true;
    return timing;
}

QString wifiFailure(const QString &ip) {
    return QStringLiteral("Could not connect to the WiFi printer (") + ip +
           QStringLiteral(
               "). Make sure it is on and on the same WiFi, or tap \"Change "
               "Printer\" to scan again.");
}

// left counts this attempt too. Starting from 2, the first failure waits 800 ms and calls again
// with 1, and a second failure ends with the WiFi message in place of the socket's own error. When
// neither attempt connects, that takes up to about 10.8 s.
void attempt(const QByteArray &bytes, const QString &ip, int left,
             Completion<std::optional<QString>> done) {
    NetworkPrinter::send(
        bytes, ip, kotTiming(),
        Completion<std::optional<QString>>([bytes, ip, left, done](const auto &error) {
            if (!error) {
                done(std::nullopt);
                return;
            }
            if (left <= 1) {
                done(wifiFailure(ip));
                return;
            }
            // The bytes, address and completion are captured by value, since this call has
            // returned long before the timer fires.
            QTimer::singleShot(kKotBetweenAttemptsMs,
                               [bytes, ip, left, done] { attempt(bytes, ip, left - 1, done); });
        }));
}

}  // namespace

std::optional<QString> refusal(const SavedPrinter &printer) {
    if (printer.type == QLatin1String("bluetooth")) {
        return QStringLiteral("Bluetooth printers are not supported on desktop. Use WiFi or USB.");
    }
    if (printer.type == QLatin1String("wifi") && printer.ip.value_or(QString()).isEmpty()) {
        return QStringLiteral("WiFi printer IP not found. Reconnect it.");
    }
    if (printer.type != QLatin1String("wifi") && printer.type != QLatin1String("usb")) {
        return QStringLiteral("Unknown printer type: ") + printer.type;
    }
    return std::nullopt;
}

void sendTicket(const QByteArray &bytes, const SavedPrinter &printer,
                Completion<std::optional<QString>> done) {
    // A refusal answers done before sendTicket returns, so callers must be ready for the answer
    // during the call.
    if (const std::optional<QString> refused = refusal(printer)) {
        done(refused);
        return;
    }
    if (printer.type == QLatin1String("usb")) {
        // Either a vendor id or a system name is enough to go on; the product id is passed along
        // unchecked.
        if (!printer.vendorId && printer.sysName.value_or(QString()).isEmpty()) {
            done(QStringLiteral("USB printer details not found. Reconnect it."));
            return;
        }
        UsbPrinterHelper::printBytesRaw(
            bytes, printer.vendorId, printer.productId, printer.sysName,
            Completion<bool>([done](bool ok) {
                done(ok ? std::nullopt
                        : std::optional<QString>(QStringLiteral(
                              "Could not print via USB. Check the cable/OTG adapter and that the "
                              "printer is on.")));
            }));
        return;
    }
    // What remains here is "wifi" with a non-empty address, since refusal has turned away the
    // rest.
    sendOverWifi(bytes, printer.ip.value_or(QString()), std::move(done));
}

void sendOverWifi(const QByteArray &bytes, const QString &ip,
                  Completion<std::optional<QString>> done) {
    attempt(bytes, ip, kKotAttempts, std::move(done));
}

}  // namespace kot
