#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

// One saved printer of the registry. Immutable by use: changes go through the store,
// which writes whole records.
struct SavedPrinter {
    QString id;
    QString name;
    QString type;  // "bluetooth", "wifi", "usb"; readers also know "regular"
    std::optional<QString> mac;
    std::optional<QString> ip;
    std::optional<qint64> vendorId;
    std::optional<qint64> productId;
    std::optional<QString> sysName;
    QString paperSize = defaultPaperSize();

    static QString defaultPaperSize() { return QStringLiteral("3 inch"); }

    // The nine keys in their order; empty optional fields as null.
    nlohmann::ordered_json toJson() const;
    // Strict: a field of the wrong kind fails the whole read. Other keys are ignored.
    static std::optional<SavedPrinter> fromJson(const nlohmann::ordered_json &json);
    SavedPrinter copyWith(const QString &newName) const;

    // The registry id of a printer reached this way. An empty address counts as none,
    // so a network printer never ends up as "wifi:".
    static QString idFor(const QString &type, const std::optional<QString> &ip,
                         const std::optional<QString> &mac, const std::optional<QString> &sysName);

    bool operator==(const SavedPrinter &) const = default;
};

// A printing role and the name the settings screen shows for it.
struct PrinterRole {
    QString key;
    QString displayName;
};

// Every walk over the roles goes in this order.
const QList<PrinterRole> &printerRoleLabels();

// Second line and icon kind of a printer tile in the role picker.
QString printerSubtitle(const SavedPrinter &printer);
enum class PrinterIcon { Bluetooth, Usb, Wifi };
PrinterIcon printerIcon(const SavedPrinter &printer);
// "Select KOT Printer".
QString rolePickerTitle(const QString &label);
