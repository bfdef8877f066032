#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include "core/async/Completion.h"

class TimerSource;

// Sends finished bytes (receipts, tickets, labels) to a printer by its type and answers
// none or the error text to show. Nothing is shown here; the callers do that.
using PrintError = std::optional<QString>;

// "wifi": raw TCP; "usb": the system spooler by its system name; anything else:
// Bluetooth to the address.
void sendBytesToPrinter(const QByteArray &bytes, const std::optional<QString> &ip,
                        const std::optional<QString> &mac, const QString &type,
                        const std::optional<QString> &sysName, Completion<PrintError> done);
void sendOverWifi(const QByteArray &bytes, const std::optional<QString> &ip,
                  Completion<PrintError> done);
// Disconnects whatever printer is connected, connects to this one within 10 s and
// writes; the link stays open for the next send to close.
void sendOverBluetooth(const QByteArray &bytes, const std::optional<QString> &mac,
                       Completion<PrintError> done);

// The clock of the Bluetooth send's waits; tests move it by hand.
void setPrinterSenderTimersForTests(std::unique_ptr<TimerSource> timers);
