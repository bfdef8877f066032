/*
 * Formats stored bill values as the short texts the thermal receipts print. Dates and times go
 * through the C locale, so month names and AM/PM stay English whatever the system language is.
 * Missing input is answered with a dash or an empty text rather than a failure.
 */
#include "billview/receipt/ReceiptTexts.h"

#include <QLocale>
#include <QStringList>
#include <QTime>

#include "models/rules/Json.h"

namespace receipt {

QString timeOfDay(const QString &stored) {
    const QStringList parts = stored.split(QLatin1Char(':'));
    if (parts.size() < 2) {
        return QString();
    }
    // A part that is no number counts as 0, so "9:xx" gives "09:00 AM", while "25:10" makes no
    // valid time and comes back unchanged.
    const auto number = [](const QString &part) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        return ok ? value : 0;
    };
    const QTime time(number(parts[0]), number(parts[1]), parts.size() > 2 ? number(parts[2]) : 0);
    if (!time.isValid()) {
        return stored;
    }
    return QLocale::c().toString(time, QStringLiteral("hh:mm AP"));
}

QString batchDate(const std::optional<DateTime> &date) {
    if (!date || !date->isValid()) {
        return QStringLiteral("-");
    }
    return QLocale::c().toString(date->date(), QStringLiteral("dd MMM yyyy"));
}

QString batchLine(const InvoiceBatch &batch, bool trimNumber) {
    const QString number =
        trimNumber ? text(batch.batch_number).trimmed() : text(batch.batch_number);
    return QStringLiteral(" Batch: ") + (number.isEmpty() ? QStringLiteral("-") : number) +
           QStringLiteral("  MFG:") + batchDate(batch.mfg_date) + QStringLiteral(" EXP:") +
           batchDate(batch.expiry_date);
}

std::optional<QString> businessPhone(const std::optional<QString> &contactDetails) {
    const QString details = text(contactDetails).trimmed();
    if (details.isEmpty()) {
        return QString();
    }
    // Undecodable text returns nullopt, on which writeBusinessLines drops the phone line; decoded
    // JSON without a phone returns an empty string, which still prints the label.
    const std::optional<rules::Json> json = rules::decode(details.toUtf8());
    if (!json) {
        return std::nullopt;
    }
    if (!json->is_array() || json->empty() || !json->front().is_object()) {
        return QString();
    }
    const auto phone = json->front().find("phone");
    return phone == json->front().end() ? QString() : BillFigures::jsonText(*phone);
}

QString roundOffAmount(const QString &stored) {
    QString amount = stored;
    const qsizetype minus = amount.indexOf(QLatin1Char('-'));
    if (minus >= 0) {
        amount.remove(minus, 1);
    }
    return amount;
}

}  // namespace receipt
