/*
 * Turns report data into the texts, colours and bar shares that the report screen shows. Loosely
 * typed JSON goes through small readers first: one yields display text, one treats null like a
 * missing key, and one parses amounts into decimals. The category row is built on these, while the
 * pills and shares work on typed models. The functions keep no changing state, so they may be
 * called in any order.
 */
#include "reports/rules/ReportFigures.h"

#include <algorithm>

#include "models/rules/InrFormat.h"

namespace reportfigures {

namespace {

// Text is taken out directly because dump() would put quotes around it. Numbers go through Decimal
// and come out in its notation; whatever else remains, such as true or a list, is shown as its
// JSON text.
QString figureText(const rules::Json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_null()) {
        return {};
    }
    if (value.is_number()) {
        if (auto number = Decimal::parse(value.dump())) {
            return number->toString();
        }
    }
    return QString::fromStdString(value.dump());
}

// A key holding null counts as absent, so callers can move on to their next key. The pointer leads
// into the map itself and is valid only while that map lives unchanged.
const rules::Json *figureKey(const rules::Json &map, const char *key) {
    const auto it = map.find(key);
    return it == map.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

// The records are static, so the returned reference stays valid after the call. A page type
// without its own case gets the neutral "Report" record, which has no entry kind, bill type, chips
// or summary.
const ReportKindInfo &kindInfo(PageType type) {
    static const ReportKindInfo sale{QStringLiteral("Sales Analytics & Report"),
                                     QStringLiteral("Sale Period"),
                                     ReportEntryKind::sale,
                                     QStringLiteral("1"),
                                     {},
                                     false,
                                     true};
    static const ReportKindInfo purchase{QStringLiteral("Purchase Report"),
                                         QStringLiteral("Purchase Period"),
                                         ReportEntryKind::purchase,
                                         QStringLiteral("3"),
                                         {},
                                         false,
                                         true};
    static const ReportKindInfo saleReturn{
        QStringLiteral("Sale Return Report"),
        QStringLiteral("Sale Return Period"),
        ReportEntryKind::saleReturn,
        QStringLiteral("2"),
        {QStringLiteral("All Returns"), QStringLiteral("Today"), QStringLiteral("Cash Refunds"),
         QStringLiteral("Credit Notes"), QStringLiteral("Debit Notes")},
        true,
        true};
    static const ReportKindInfo purchaseReturn{
        QStringLiteral("Purchase Return Report"),
        QStringLiteral("Purchase Return Period"),
        ReportEntryKind::purchaseReturn,
        QStringLiteral("4"),
        {QStringLiteral("All Returns"), QStringLiteral("Today"), QStringLiteral("Vendor Credit"),
         QStringLiteral("Cash Received"), QStringLiteral("Debit Notes")},
        true,
        true};
    static const ReportKindInfo expense{
        QStringLiteral("Expense Report"),
        QStringLiteral("Report Period"),
        std::nullopt,
        QString(),
        {QStringLiteral("All Expenses"), QStringLiteral("Today"), QStringLiteral("Bills"),
         QStringLiteral("Salaries"), QStringLiteral("Tea/Coffee")},
        false,
        false};
    static const ReportKindInfo other{QStringLiteral("Report"),
                                      QStringLiteral("Report Period"),
                                      std::nullopt,
                                      QString(),
                                      {},
                                      false,
                                      false};
    switch (type) {
        case PageType::SaleReport:
            return sale;
        case PageType::PurchaseReport:
            return purchase;
        case PageType::SaleReturnReport:
            return saleReturn;
        case PageType::PurchaseReturnReport:
            return purchaseReturn;
        case PageType::ExpenseReport:
            return expense;
        default:
            break;
    }
    return other;
}

std::optional<Decimal> _num(const rules::Json &value) {
    if (value.is_number()) {
        // Parsing the JSON text rather than a double keeps a value such as 0.1 from picking up
        // binary digits.
        return Decimal::parse(value.dump());
    }
    if (!value.is_string()) {
        return std::nullopt;
    }
    QString text = QString::fromStdString(value.get<std::string>());
    // Separators and the rupee sign go before trimming, so "₹ 1,250.50" first becomes " 1250.50"
    // and then parses as 1250.50.
    text.remove(QLatin1Char(',')).remove(QChar(0x20B9));
    return Decimal::parse(QStringView(text).trimmed());
}

int percentShown(const std::optional<Decimal> &percentage) {
    if (!percentage) {
        return 0;
    }
    // Clamping first keeps the result within 0 to 100 and the cast to int in range: 120 gives 100,
    // -3 gives 0 and 45.5 gives 46.
    const Decimal clamped = std::clamp(*percentage, Decimal(), Decimal::fromWhole(100));
    return int(clamped.rounded(0).truncated());
}

double _pctToFraction(const std::optional<Decimal> &percentage) {
    if (!percentage) {
        return 0;
    }
    // Not rounded, unlike the number beside the bar: 33.4 fills 0.334 of it while percentShown
    // gives 33.
    return std::clamp(percentage->toDouble() / 100.0, 0.0, 1.0);
}

QList<double> shiftFractions(const QList<PaymentShiftBreakdown> &shifts) {
    // Starting at 1 rules out a division by zero when the amounts are zero or absent. Amounts of
    // 200, 50 and none give 1.0, 0.25 and 0; a lone 0.5 gives 0.5, not a full bar.
    Decimal largest = Decimal::fromWhole(1);
    for (const PaymentShiftBreakdown &shift : shifts) {
        largest = std::max(largest, shift.amount.value_or(Decimal()));
    }
    QList<double> fractions;
    fractions.reserve(shifts.size());
    for (const PaymentShiftBreakdown &shift : shifts) {
        // The result has one entry per shift in the same order, so it can be read by index beside
        // the list. A negative amount is held at 0.
        fractions << std::clamp(shift.amount.value_or(Decimal()).toDouble() / largest.toDouble(),
                                0.0, 1.0);
    }
    return fractions;
}

CategoryRow categoryRow(const rules::Json &element) {
    CategoryRow row;
    // An element that is no object, such as a bare "Snacks", becomes the name and leaves the other
    // texts empty.
    if (!element.is_object()) {
        row.name = figureText(element);
        return row;
    }
    if (const rules::Json *name = figureKey(element, "category_name")) {
        row.name = figureText(*name);
    } else if (const rules::Json *plain = figureKey(element, "name")) {
        row.name = figureText(*plain);
    } else {
        row.name = QStringLiteral("Category");
    }
    const rules::Json *count = figureKey(element, "items_sold");
    if (count == nullptr) {
        count = figureKey(element, "qty_sold");
    }
    if (count != nullptr) {
        row.sub = figureText(*count) + QStringLiteral(" Items sold");
    }
    // The second key is tried only when the first is absent or null. An amount that is present but
    // unreadable does not fall back to "total_amount"; it reaches the formatter as no value.
    const rules::Json *amount = figureKey(element, "amount");
    if (amount == nullptr) {
        amount = figureKey(element, "total_amount");
    }
    if (amount != nullptr) {
        row.amount = rules::inr(_num(*amount));
    }
    if (const rules::Json *share = figureKey(element, "percentage")) {
        row.note = figureText(*share) + QStringLiteral("% of total");
    }
    return row;
}

Pill vendorPill(const TopVendor &vendor) {
    Pill pill;
    // A status that was sent wins over the due amount, so the amount decides only without one. No
    // due amount, or one of zero or less, reads as "Fully Paid".
    if (vendor.payment_status) {
        pill.text = *vendor.payment_status;
    } else if (vendor.due_amount && *vendor.due_amount > Decimal()) {
        pill.text = QStringLiteral("Due ") + rules::inr(vendor.due_amount);
    } else {
        pill.text = QStringLiteral("Fully Paid");
    }
    // Judged on the finished text, so a sent "FULLY PAID" and the fallback above both turn green,
    // while "Due" with an amount stays orange.
    pill.green = pill.text.contains(QLatin1String("fully"), Qt::CaseInsensitive);
    return pill;
}

// A bill's state as the server codes it ("1", "2", "3"), named; any other text as sent.
QString billStateName(const QString &status) {
    const QString code = status.trimmed();
    if (code == QLatin1String("1")) {
        return QStringLiteral("Published");
    }
    if (code == QLatin1String("2")) {
        return QStringLiteral("Draft");
    }
    if (code == QLatin1String("3")) {
        return QStringLiteral("Cancelled");
    }
    // Returned as it came, not the trimmed copy that served for the comparison.
    return status;
}

Pill entryPill(const ReportEntry &entry) {
    Pill pill;
    // The entry's own status comes first, with code "2" shown as "Draft"; the payment status
    // stands in only when it is empty. The colour is worked out separately, so a published bill
    // can be green or orange depending on isPaid().
    pill.text = entry.status.isEmpty() ? entry.payment_status : billStateName(entry.status);
    pill.green =
        entry.isPaid() || entry.status.compare(QLatin1String("refunded"), Qt::CaseInsensitive) == 0;
    return pill;
}

QString countText(const std::optional<Decimal> &count) {
    return count ? count->toString() : QStringLiteral("0");
}

}  // namespace reportfigures
