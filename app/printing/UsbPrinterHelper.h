#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "printing/SavedPrinter.h"

// A printer installed in the operating system, as device lists offer it. The system
// gives no USB ids, so they stay empty.
struct UsbDevice {
    QString name;
    std::optional<qint64> vendorId;
    std::optional<qint64> productId;
    QString sysName;

    // The same id the registry gives a saved printer of this system name.
    QString id() const { return QStringLiteral("usb:win:") + sysName; }
    bool operator==(const UsbDevice &) const = default;
};

// The printers installed in the operating system ("usb" printers throughout the app),
// reached through the runner's print spooler over its channel: the list, a presence
// check and raw documents named "Tandiro Receipt".
class UsbPrinterHelper {
public:
    static QString documentName() { return QStringLiteral("Tandiro Receipt"); }

    // In the order the system gives; empty on any error.
    static void listDevices(Completion<QList<UsbDevice>> done);
    static void isPresentFor(const SavedPrinter &printer, Completion<bool> done);
    // True when every byte reached the spooler.
    static void printBytes(const SavedPrinter &printer, const QByteArray &bytes,
                           Completion<bool> done);
    static void printBytesRaw(const QByteArray &bytes, std::optional<qint64> vendorId,
                              std::optional<qint64> productId,
                              const std::optional<QString> &sysName, Completion<bool> done);
};
