/*
 * Talks to the system's print spooler over one method channel and turns its replies into plain
 * values: a device list, or a yes or no. listDevices asks for the installed names and isPresentFor
 * searches that list, while both print calls end in rawPrintThroughSpooler. No state is kept
 * between calls, and a failure reaches the caller only as an empty list or false.
 */
#include "printing/UsbPrinterHelper.h"

#include <QLoggingCategory>

#include "core/shell/NativeChannels.h"
#include "engine/ChannelNames.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcUsbPrinter, "tandiro.printing.spooler")

namespace {

engine::MethodChannel spoolerChannel() {
    return NativeChannels::channel(QLatin1String(engine::channels::kPrintSpooler));
}

void rawPrintThroughSpooler(const QString &sysName, const QByteArray &bytes,
                            const Completion<bool> &done) {
    engine::Json args = engine::Json::object();
    args["printer"] = sysName.toStdString();
    args["document"] = UsbPrinterHelper::documentName().toStdString();
    // JSON strings hold text, and printer data can contain bytes that are not valid UTF-8, so the
    // document travels as Base64: 3 bytes become 4 characters.
    args["data"] = bytes.toBase64().toStdString();
    NativeChannels::invoke(
        spoolerChannel(), nullptr, QStringLiteral("rawPrint"), args,
        [done](const engine::MethodResponse &response) {
            if (!response.ok()) {
                qCDebug(lcUsbPrinter).noquote()
                    << "raw print:" << NativeChannels::describe(response);
            }
            // Only a reply of boolean true counts as printed. The type test must come before
            // get<bool>(), which throws on another type such as null.
            done(response.ok() && response.value.is_boolean() && response.value.get<bool>());
        });
}

}  // namespace

void UsbPrinterHelper::listDevices(Completion<QList<UsbDevice>> done) {
    NativeChannels::invoke(
        spoolerChannel(), nullptr, QStringLiteral("listPrinters"), nullptr,
        [done](const engine::MethodResponse &response) {
            QList<UsbDevice> devices;
            if (!response.ok() || !response.value.is_array()) {
                qCDebug(lcUsbPrinter).noquote()
                    << "installed printers:" << NativeChannels::describe(response);
                done(devices);
                return;
            }
            for (const engine::Json &entry : response.value) {
                if (!entry.is_string()) {
                    // One entry that is no string discards the names already read too, so a caller
                    // gets the whole list or an empty one.
                    done({});
                    return;
                }
                const QString name = QString::fromStdString(entry.get<std::string>());
                devices.append({name, std::nullopt, std::nullopt, name});
            }
            done(devices);
        });
}

void UsbPrinterHelper::isPresentFor(const SavedPrinter &printer, Completion<bool> done) {
    listDevices([printer, done](const QList<UsbDevice> &devices) {
        for (const UsbDevice &device : devices) {
            // A system name, when the record has one, decides alone; the two ids are compared only
            // without it.
            const bool same = printer.sysName ? device.sysName == *printer.sysName
                                              : device.vendorId == printer.vendorId &&
                                                    device.productId == printer.productId;
            if (same) {
                done(true);
                return;
            }
        }
        done(false);
    });
}

void UsbPrinterHelper::printBytes(const SavedPrinter &printer, const QByteArray &bytes,
                                  Completion<bool> done) {
    // The spooler request names its printer by system name, so without one nothing is sent and
    // done gets false before this method returns.
    if (!printer.sysName || printer.sysName->isEmpty()) {
        done(false);
        return;
    }
    rawPrintThroughSpooler(*printer.sysName, bytes, done);
}

void UsbPrinterHelper::printBytesRaw(const QByteArray &bytes, std::optional<qint64> vendorId,
                                     std::optional<qint64> productId,
                                     const std::optional<QString> &sysName, Completion<bool> done) {
    SavedPrinter adhoc;
    // Id, name and type only fill the record: printBytes reads nothing but sysName, and its check
    // for a missing name covers this path too.
    adhoc.id = QStringLiteral("usb-adhoc");
    adhoc.name = QStringLiteral("USB");
    adhoc.type = QStringLiteral("usb");
    adhoc.vendorId = vendorId;
    adhoc.productId = productId;
    adhoc.sysName = sysName;
    printBytes(adhoc, bytes, std::move(done));
}
