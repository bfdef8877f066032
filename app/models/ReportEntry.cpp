/*
 * Turns one JSON bill row into a ReportEntry and formats its date, time and payment status for
 * display. Reading goes key by key through small static conversions that fall back to an empty
 * text, none or 0, so one bad value leaves the rest of the row usable. Amounts and the product
 * count also pass through an audit that sees the raw value beside the converted one. The date and
 * time stay as sent in the row and are parsed only when a label is asked for.
 */
#include "ReportEntry.h"

#include <QRegularExpression>

#include "rules/Audit.h"

namespace {

using namespace rules;

// Thousands (1,250,000) or Indian (12,50,000) grouping in the whole part of a number; the
// commas are dropped. Anything else is left for the number reader to judge.
QString withoutGrouping(const QString &text) {
    // The last group must have exactly three digits and the middle ones two or three: "12,50,000"
    // matches, while "1,25" does not and keeps its comma. Being static, the pattern is built once.
    static const QRegularExpression grouped(
        QStringLiteral("^\\s*[+-]?\\d{1,3}(,\\d{2,3})*,\\d{3}(\\.\\d*)?\\s*$"));
    if (!text.contains(QLatin1Char(',')) || !grouped.match(text).hasMatch()) {
        return text;
    }
    QString plain = text;
    plain.remove(QLatin1Char(','));
    return plain;
}

// Two is a minimum width: 7 gives "07", while 2024 stays "2024".
QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString toString(ReportEntryKind kind) {
    switch (kind) {
        case ReportEntryKind::sale:
            return QStringLiteral("ReportEntryKind.sale");
        case ReportEntryKind::saleReturn:
            return QStringLiteral("ReportEntryKind.saleReturn");
        case ReportEntryKind::purchase:
            return QStringLiteral("ReportEntryKind.purchase");
        case ReportEntryKind::purchaseReturn:
            return QStringLiteral("ReportEntryKind.purchaseReturn");
    }
    // Reached only by a value outside the named kinds. Without a default case, compilers can warn
    // when a new kind is not handled.
    return {};
}

QString ReportEntry::_toS(const Json &value) {
    return value.is_null() ? QString() : textForm(value);
}

std::optional<QString> ReportEntry::_toSN(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = textForm(value);
    if (text.isEmpty() || text == QLatin1String("null")) {
        return std::nullopt;
    }
    return text;
}

Decimal ReportEntry::_toD(const Json &value) {
    if (value.is_number()) {
        return decimalOfNumber(value).value_or(Decimal());
    }
    // Null is turned into "0" so that it takes the same path as a text.
    const QString text = value.is_null() ? QStringLiteral("0") : textForm(value);
    const auto parsed = Decimal::parse(QStringView(withoutGrouping(text)));
    return parsed ? parsed->withForm(Decimal::Form::Fraction) : Decimal();
}

// Unlike _toD, this does not drop grouping commas before the text is parsed.
qint64 ReportEntry::_toI(const Json &value) {
    if (value.is_number()) {
        const auto number = decimalOfNumber(value);
        return number ? wholeOfDecimal(*number).value_or(0) : 0;
    }
    const QString text = value.is_null() ? QStringLiteral("0") : textForm(value);
    return parseWholeText(text).value_or(0);
}

QString ReportEntry::_time12(const QString &time) {
    const QStringList parts = time.split(QLatin1Char(':'));
    if (parts.size() < 2) {
        return time;
    }
    const qint64 hour = parseWholeText(parts[0]).value_or(0);
    // The remainder of a negative number is negative in C++, so 12 is added before the second
    // remainder: -1 gives 11, 14 gives 2. Hours 0 and 12 both give 0, which the next step shows as
    // 12.
    qint64 twelve = ((hour % 12) + 12) % 12;
    if (twelve == 0) {
        twelve = 12;
    }
    // AM or PM comes from the original hour, since twelve no longer tells 2 from 14. Only parts[1]
    // is used, so seconds are dropped.
    return twoDigits(twelve) + QLatin1Char(':') + parts[1] +
           (hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

namespace {
// A key read by its conversion, and audited as the schema's keys are.
template <class T>
T readAudited(const Json &json, std::string_view key, T (*convert)(const Json &)) {
    // T follows from the conversion passed in: Decimal for _toD, qint64 for _toI. The step is a
    // named local, so it exists through both the conversion and the check.
    const Json &value = valueAt(json, key);
    const rules::audit::Step step(key);
    T out = convert(value);
    rules::audit::check(value, out);
    return out;
}
}  // namespace

ReportEntry ReportEntry::fromJson(const Json &json) {
    ReportEntry entry;
    entry.order_id = _toS(valueAt(json, "order_id"));
    entry.customer_name = _toS(valueAt(json, "customer_name"));
    entry.contact_number = _toSN(valueAt(json, "contact_number"));
    entry.invoice_date = _toS(valueAt(json, "invoice_date"));
    entry.invoice_time = _toS(valueAt(json, "invoice_time"));
    entry.total_amount = readAudited(json, "total_amount", &_toD);
    entry.paid_amount = readAudited(json, "paid_amount", &_toD);
    entry.refund_amount = readAudited(json, "refund_amount", &_toD);
    entry.due_amount = readAudited(json, "due_amount", &_toD);
    entry.payment_status = _toS(valueAt(json, "payment_status"));
    entry.total_products = readAudited(json, "total_products", &_toI);
    entry.return_reason = _toS(valueAt(json, "return_reason"));
    entry.status = _toS(valueAt(json, "status"));
    return entry;
}

QString ReportEntry::dateLabel() const {
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QString label = invoice_date;
    if (const auto date = DateTime::parse(invoice_date)) {
        const QDate day = date->date();
        // QDate counts months from 1 and the array from 0, so April (4) reads index 3.
        label = twoDigits(day.day()) + QLatin1Char(' ') + QLatin1String(kMonths[day.month() - 1]) +
                QLatin1Char(' ') + QString::number(day.year());
    }
    if (!invoice_time.isEmpty()) {
        label += QStringLiteral(" \u2022 ") + _time12(invoice_time);
    }
    return label;
}

bool ReportEntry::isPaid() const {
    return payment_status.toLower() == QLatin1String("paid");
}
