/*
 * Sends finished print bytes over one of three transports and answers an empty PrintError on
 * success or a text on failure. sendBytesToPrinter() chooses by type; Wi-Fi and USB hand the bytes
 * to their helpers, while Bluetooth runs a chain of callbacks: check that the radio is on,
 * disconnect, wait, connect under a limit, wait, write. Those waits share one TimerSource kept in
 * the app container.
 */
#include "printing/PrinterSender.h"

#include <chrono>
#include <exception>
#include <memory>

#include "core/async/TimerSource.h"
#include "core/container/ProviderContainer.h"
#include "printing/BluetoothPrinterLink.h"
#include "printing/NetworkPrinter.h"
#include "printing/UsbPrinterHelper.h"

namespace {

using namespace std::chrono_literals;

// A Bluetooth send that succeeds spends 300 + 500 = 800 ms on the fixed waits, on top of the time
// the connection takes.
constexpr auto kBluetoothAfterDisconnect = 300ms;
constexpr auto kBluetoothConnectLimit = 10s;
constexpr auto kBluetoothBeforeWrite = 500ms;

const Provider<std::unique_ptr<TimerSource>> printerSenderTimers{
    "printerSenderTimers",
    [] { return new std::unique_ptr<TimerSource>(TimerSource::makeSystem()); }};

// The container holds a pointer to the unique_ptr, hence the two dereferences. The clock is looked
// up at each use, so a replaced one serves the next wait.
TimerSource &senderTimers() {
    return **appContainer().read(printerSenderTimers);
}

bool hasPrinterText(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

void writeOverBluetooth(const QByteArray &bytes, const Completion<PrintError> &done) {
    senderTimers().schedule(kBluetoothBeforeWrite, [bytes, done] {
        BluetoothPrinterLink::instance().writeBytes(bytes, [done](bool written) {
            done(written ? PrintError()
                         : PrintError(QStringLiteral("Could not send data to printer.")));
        });
    });
}

void connectOverBluetooth(const QByteArray &bytes, const QString &mac,
                          const Completion<PrintError> &done) {
    // The first of the connect and the limit answers; the other finds it settled.
    auto settled = std::make_shared<bool>(false);
    // Started before connect(), so the handle exists even if the link answers at once. It covers
    // connecting only; the wait before the write and the write itself come after it is cancelled.
    const auto limit = senderTimers().schedule(kBluetoothConnectLimit, [settled, done] {
        if (!*settled) {
            *settled = true;
            done(QStringLiteral("Printer did not connect. Is it on and nearby?"));
        }
    });
    BluetoothPrinterLink::instance().connect(mac, [settled, limit, bytes, done](bool connected) {
        // A connection that opens after the limit has answered writes nothing, so the user is not
        // told of a failure and then handed a printout.
        if (*settled) {
            return;
        }
        *settled = true;
        senderTimers().cancel(limit);
        if (!connected) {
            done(QStringLiteral("Printer did not connect. Is it on and nearby?"));
            return;
        }
        writeOverBluetooth(bytes, done);
    });
}

}  // namespace

void sendOverWifi(const QByteArray &bytes, const std::optional<QString> &ip,
                  Completion<PrintError> done) {
    if (!hasPrinterText(ip)) {
        done(QStringLiteral("Printer WiFi IP not set"));
        return;
    }
    NetworkPrinter::send(bytes, *ip, std::move(done));
}

void sendOverBluetooth(const QByteArray &bytes, const std::optional<QString> &mac,
                       Completion<PrintError> done) {
    if (!hasPrinterText(mac)) {
        done(QStringLiteral("Printer Bluetooth address not set"));
        return;
    }
    // Copied because the callbacks run after the caller's reference may be gone.
    const QString address = *mac;
    BluetoothPrinterLink::instance().isOn([bytes, address, done](bool on) {
        if (!on) {
            done(QStringLiteral("Bluetooth is off. Turn it on and try again."));
            return;
        }
        BluetoothPrinterLink::instance().disconnect([bytes, address, done] {
            senderTimers().schedule(kBluetoothAfterDisconnect, [bytes, address, done] {
                connectOverBluetooth(bytes, address, done);
            });
        });
    });
}

void sendBytesToPrinter(const QByteArray &bytes, const std::optional<QString> &ip,
                        const std::optional<QString> &mac, const QString &type,
                        const std::optional<QString> &sysName, Completion<PrintError> done) {
    try {
        if (type == QLatin1String("wifi")) {
            // Passed as a copy, not moved, so that the catch below can still answer with it.
            sendOverWifi(bytes, ip, done);
        } else if (type == QLatin1String("usb")) {
            if (!hasPrinterText(sysName)) {
                done(QStringLiteral("USB printer details not found. Reconnect it."));
                return;
            }
            UsbPrinterHelper::printBytesRaw(bytes, {}, {}, sysName, [done](bool printed) {
                done(printed ? PrintError()
                             : PrintError(QStringLiteral(
                                   "Could not print via USB. Check the cable/OTG adapter and that "
                                   "the printer is on.")));
            });
        } else {
            sendOverBluetooth(bytes, mac, done);
        }
    } catch (const std::exception &e) {
        // Reached only by what is thrown before this function returns; callbacks that run later
        // are outside the try.
        done(QStringLiteral("Print error: ") + QString::fromUtf8(e.what()));
    }
}

// Assigning destroys the previous clock. A handle belongs to the clock that made it, so swap
// between sends, not during one.
void setPrinterSenderTimersForTests(std::unique_ptr<TimerSource> timers) {
    *appContainer().read(printerSenderTimers) = std::move(timers);
}
