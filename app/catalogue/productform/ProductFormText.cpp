/*
 * Turns stored prices, quantities, barcodes and dates into the texts of the form's fields, and
 * dates back into the server's form. The number functions parse first and then choose between
 * whole and decimal output, so unreadable text ends in the same result as no value. The two ways
 * to a server date differ on unreadable text: toApiDate hands it back, asOfDateForServer gives an
 * empty text.
 */
#include "catalogue/productform/ProductFormText.h"

#include <QLocale>

#include "core/text/TextHelpers.h"
#include "models/rules/Converters.h"

namespace productform {

namespace {

// "2.50" -> "2.5", "12.00" -> "12".
QString withoutTrailingZeros(QString text) {
    // Without this check the zeros of a whole number would go too, and "120" would become "12".
    if (!text.contains(QLatin1Char('.'))) {
        return text;
    }
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text;
}

bool isWholeValue(const Decimal &value) {
    return value == Decimal::fromWhole(value.truncated());
}

}  // namespace

QString formatPrice(const std::optional<Decimal> &value) {
    if (!value || value->isZero()) {
        return {};
    }
    if (isWholeValue(*value)) {
        return QString::number(value->truncated());
    }
    return value->rounded(2).toString();
}

QString formatPriceText(const std::optional<QString> &text) {
    if (!text) {
        return {};
    }
    // Text that is no number parses to none, which formatPrice turns into an empty field.
    return formatPrice(Decimal::parse(QStringView(*text).trimmed()));
}

QString formatQty(const std::optional<QString> &text) {
    if (!text) {
        return QStringLiteral("0");
    }
    const auto value = Decimal::parse(QStringView(*text).trimmed());
    if (!value) {
        return QStringLiteral("0");
    }
    if (isWholeValue(*value)) {
        return QString::number(value->truncated());
    }
    return withoutTrailingZeros(value->toString());
}

QString cleanBarcodeText(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        return {};
    }
    return trimmed;
}

QString cleanBarcode(const rules::Json &value) {
    if (value.is_null()) {
        return {};
    }
    return cleanBarcodeText(rules::textForm(value));
}

QString decimalOneText(const std::optional<Decimal> &value, const QString &none) {
    if (!value) {
        return none;
    }
    // 18.50 gives "18.5" and stays; 18.00 is cut to "18" and gets its ".0" back.
    const QString text = withoutTrailingZeros(value->toString());
    return text.contains(QLatin1Char('.')) ? text : text + QStringLiteral(".0");
}

QString toApiDate(const QString &text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // The screen's "dd/MM/yyyy", or the dashed form of rows kept from before.
    const QStringList parts =
        trimmed.split(trimmed.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-'));
    if (parts.size() == 3) {
        bool okDay = false;
        bool okMonth = false;
        bool okYear = false;
        const int day = parts[0].trimmed().toInt(&okDay);
        const int month = parts[1].trimmed().toInt(&okMonth);
        const int year = parts[2].trimmed().toInt(&okYear);
        // Lenient: a day or month past its range rolls over, as a lenient reader does.
        if (okDay && okMonth && okYear && parts[2].trimmed().size() == 4) {
            // Counting on from 1 January makes the rollover: 31/02/2024 is one month and 30 days
            // later, 2 March 2024. Month 13 ends up in January of the next year.
            const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
            if (date.isValid()) {
                return date.toString(QStringLiteral("yyyy-MM-dd"));
            }
        }
    }
    // A text already in the form "2024-03-05" also ends here unchanged, because its last part has
    // two digits and not four.
    return text;
}

std::optional<QDate> readAsOfDate(const QString &text) {
    const QString trimmed = text.trimmed();
    // The C locale reads "MMM" as English month names on any system.
    const QLocale c = QLocale::c();
    for (const QString &pattern : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd-MM-yyyy"),
                                   QStringLiteral("dd MMM yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = c.toDate(trimmed, pattern);
        if (date.isValid()) {
            return date;
        }
    }
    return std::nullopt;
}

QString asOfDateForServer(const QString &text) {
    const auto date = readAsOfDate(text);
    return date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString displayDate(const QDate &date) {
    // With a valid date and no valid time, QDateTime takes midnight.
    return getdatebydatetime(QDateTime(date, QTime()));
}

}  // namespace productform
