/*
 * Converts a saved printer to and from JSON and derives its id, subtitle and icon. fromJson()
 * takes all or nothing: small readers report whether a key held an acceptable value, and one
 * refusal drops the record. toJson() writes missing optional values as null, which the same
 * readers accept. The ids from idFor() are what the store matches records by, so a change of their
 * format would cut existing records off from new ones.
 */
#include "printing/SavedPrinter.h"

namespace {

using PrinterJson = nlohmann::ordered_json;

// toStdString() gives UTF-8, the encoding the JSON library expects of its strings.
PrinterJson printerTextOrNull(const std::optional<QString> &value) {
    return value ? PrinterJson(value->toStdString()) : PrinterJson(nullptr);
}

PrinterJson printerWholeOrNull(const std::optional<qint64> &value) {
    return value ? PrinterJson(*value) : PrinterJson(nullptr);
}

// A required text: present and a string.
bool readPrinterText(const PrinterJson &json, const char *key, QString &out) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
        return false;
    }
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// An optional text: absent, null or a string.
bool readPrinterOptionalText(const PrinterJson &json, const char *key,
                             std::optional<QString> &out) {
    // Absent and null both clear out and count as success; false is kept for a value of the wrong
    // kind.
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        out.reset();
        return true;
    }
    if (!it->is_string()) {
        return false;
    }
    out = QString::fromStdString(it->get<std::string>());
    return true;
}

// An optional integer: absent, null or a whole JSON number (1.0 is not one).
bool readPrinterOptionalWhole(const PrinterJson &json, const char *key,
                              std::optional<qint64> &out) {
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        out.reset();
        return true;
    }
    // Tested first because is_number_integer() is also true for unsigned values. The parser stores
    // non-negative numbers as unsigned, so 9223372036854775807 still fits, 9223372036854775808 is
    // refused, and -1 takes the signed path below.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max())) {
            return false;
        }
        out = qint64(value);
        return true;
    }
    if (!it->is_number_integer()) {
        return false;
    }
    out = it->get<qint64>();
    return true;
}

// An empty string counts as no value, the same as an unset one.
bool hasText(const std::optional<QString> &value) {
    return value && !value->isEmpty();
}

}  // namespace

PrinterJson SavedPrinter::toJson() const {
    // ordered_json keeps keys as inserted, so the order of these assignments is the order in the
    // stored text.
    PrinterJson json = PrinterJson::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["type"] = type.toStdString();
    json["mac"] = printerTextOrNull(mac);
    json["ip"] = printerTextOrNull(ip);
    json["vendorId"] = printerWholeOrNull(vendorId);
    json["productId"] = printerWholeOrNull(productId);
    json["sysName"] = printerTextOrNull(sysName);
    json["paperSize"] = paperSize.toStdString();
    return json;
}

std::optional<SavedPrinter> SavedPrinter::fromJson(const PrinterJson &json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    SavedPrinter p;
    std::optional<QString> paper;
    // Stops at the first key that fails; the partly filled record is then discarded.
    if (!readPrinterText(json, "id", p.id) || !readPrinterText(json, "name", p.name) ||
        !readPrinterText(json, "type", p.type) || !readPrinterOptionalText(json, "mac", p.mac) ||
        !readPrinterOptionalText(json, "ip", p.ip) ||
        !readPrinterOptionalWhole(json, "vendorId", p.vendorId) ||
        !readPrinterOptionalWhole(json, "productId", p.productId) ||
        !readPrinterOptionalText(json, "sysName", p.sysName) ||
        !readPrinterOptionalText(json, "paperSize", paper)) {
        return std::nullopt;
    }
    // Absent or null gives the default size, while an empty string is kept as it is.
    p.paperSize = paper.value_or(defaultPaperSize());
    return p;
}

// The id stays the same, so role assignments and the active id still find the renamed printer.
SavedPrinter SavedPrinter::copyWith(const QString &newName) const {
    SavedPrinter copy = *this;
    copy.name = newName;
    return copy;
}

QString SavedPrinter::idFor(const QString &type, const std::optional<QString> &ip,
                            const std::optional<QString> &mac,
                            const std::optional<QString> &sysName) {
    // USB ids use the system name alone: "Front" gives "usb:win:Front". Without a name the id is
    // one fixed text, shared by such printers.
    if (type == QLatin1String("usb")) {
        return hasText(sysName) ? QStringLiteral("usb:win:") + *sysName
                                : QStringLiteral("usb:null:null");
    }
    QString address = QStringLiteral("null");
    // The Bluetooth address wins over the IP whatever the type is. With type "wifi", an IP of X
    // and no mac give "wifi:X"; with neither the result is "wifi:null".
    if (hasText(mac)) {
        address = *mac;
    } else if (hasText(ip)) {
        address = *ip;
    }
    return type + QLatin1Char(':') + address;
}

// The keys go into the preference keys of the role assignments, and removing a printer walks this
// list to clear them. A role left out here would not be cleared then.
const QList<PrinterRole> &printerRoleLabels() {
    static const QList<PrinterRole> roles{
        {QStringLiteral("kot"), QStringLiteral("KOT")},
        {QStringLiteral("invoice"), QStringLiteral("Invoice")},
        {QStringLiteral("counter"), QStringLiteral("Counter")},
        {QStringLiteral("label"), QStringLiteral("Barcode Label")},
    };
    return roles;
}

QString printerSubtitle(const SavedPrinter &printer) {
    if (printer.type == QLatin1String("bluetooth")) {
        return printer.mac.value_or(QString());
    }
    if (printer.type == QLatin1String("usb")) {
        if (hasText(printer.sysName)) {
            return *printer.sysName;
        }
        // Used when there is no system name: vendor 12 without a product id shows as "USB •
        // 12:null".
        const auto idText = [](const std::optional<qint64> &v) {
            return v ? QString::number(*v) : QStringLiteral("null");
        };
        return QStringLiteral("USB • ") + idText(printer.vendorId) + QLatin1Char(':') +
               idText(printer.productId);
    }
    // Types other than bluetooth and usb end here, unknown ones too, and show the IP or nothing.
    return printer.ip.value_or(QString());
}

PrinterIcon printerIcon(const SavedPrinter &printer) {
    if (printer.type == QLatin1String("bluetooth")) {
        return PrinterIcon::Bluetooth;
    }
    if (printer.type == QLatin1String("usb")) {
        return PrinterIcon::Usb;
    }
    // The fallback for unknown types as well, in line with the IP shown by printerSubtitle().
    return PrinterIcon::Wifi;
}

QString rolePickerTitle(const QString &label) {
    return QStringLiteral("Select ") + label + QStringLiteral(" Printer");
}
