/*
 * Turns raw ledger, defaulter, bill and payment JSON into figures, texts and colours ready to
 * show. Lookups go through ledgerMember, which answers null for whatever is not there, so partial
 * data ends as zeros, blank texts or no badge. readLedger fills LedgerFigures, and netDueOf
 * reduces its netDue to a direction, a translation key and an unsigned amount. sectionBillTypes
 * and bucketOf share the type codes "1" to "4". The functions keep no state between calls.
 */
#include "dues/rules/LedgerRules.h"

#include <QDate>
#include <QDateTime>

#include "core/text/ShopClock.h"
#include "dues/rules/DuesText.h"
#include "models/rules/Converters.h"

namespace duesledger {

namespace {

// Returns a reference to one shared null when the object is not an object or lacks the key, so
// lookups can be chained without checks. A found member is a reference into the object, which must
// outlive it.
const Json &ledgerMember(const Json &object, const char *key) {
    static const Json none;
    if (!object.is_object()) {
        return none;
    }
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

QString ledgerText(const Json &object, const char *key) {
    const Json &value = ledgerMember(object, key);
    return value.is_null() ? QString() : rules::textForm(value);
}

}  // namespace

LedgerFigures readLedger(const Json &ledger) {
    using duestext::asReceived;
    using duestext::toDouble;
    LedgerFigures f;
    f.saleAmount = toDouble(ledgerMember(ledger, "total_sale_amount"));
    f.saleDue = toDouble(ledgerMember(ledger, "total_sale_due"));
    f.saleReturnAmount = toDouble(ledgerMember(ledger, "total_sale_return_amount"));
    f.saleReturnDue = toDouble(ledgerMember(ledger, "total_sale_return_due"));
    f.purchaseAmount = toDouble(ledgerMember(ledger, "total_purchase_amount"));
    f.purchaseDue = toDouble(ledgerMember(ledger, "total_purchase_due"));
    f.purchaseReturnAmount = toDouble(ledgerMember(ledger, "total_purchase_return_amount"));
    f.purchaseReturnDue = toDouble(ledgerMember(ledger, "total_purchase_return_due"));
    f.saleCount = toDouble(ledgerMember(ledger, "sale_invoice_count"));
    f.purchaseCount = toDouble(ledgerMember(ledger, "purchase_invoice_count"));
    f.dueBillCount = toDouble(ledgerMember(ledger, "total_due_bill_count"));
    // The counts are read a second time as text, so a card can print them exactly as sent while
    // the doubles serve for arithmetic.
    f.saleCountText = asReceived(ledgerMember(ledger, "sale_invoice_count"));
    f.saleReturnCountText = asReceived(ledgerMember(ledger, "sale_return_count"));
    f.purchaseCountText = asReceived(ledgerMember(ledger, "purchase_invoice_count"));
    f.purchaseReturnCountText = asReceived(ledgerMember(ledger, "purchase_return_count"));
    return f;
}

// Each due becomes a Decimal before any subtraction, and one that has no Decimal form counts as 0.
// Sale due 500 with return due 100, and purchase due 250 with return due 50, give 400 - 200 = 200,
// which the party pays.
Decimal LedgerFigures::netDue() const {
    const auto exact = [](double value) { return Decimal::fromDouble(value).value_or(Decimal()); };
    return (exact(saleDue) - exact(saleReturnDue)) -
           (exact(purchaseDue) - exact(purchaseReturnDue));
}

NetDue netDueOf(const LedgerFigures &figures) {
    // Rounding comes before the sign test, so a net of 0.004 is settled instead of showing a
    // direction beside an amount of 0.00.
    const Decimal net = figures.netDue().rounded(2);
    NetDue due;
    if (net.isZero()) {
        due.directionKey = QStringLiteral("due");
    } else if (net.isNegative()) {
        due.direction = NetDue::Direction::businessPays;
        due.directionKey = QStringLiteral("netdue_pay");
    } else {
        due.direction = NetDue::Direction::partyPays;
        due.directionKey = QStringLiteral("netdue_receive");
    }
    const Decimal size = net.isNegative() ? -net : net;
    due.amount = QStringLiteral("\u20B9") + size.rounded(2).toString();
    return due;
}

QString rupeeText(double value) {
    return QStringLiteral("\u20B9") + duestext::rupees2(value);
}

QString sectionBillTypes(int sectionIndex) {
    if (sectionIndex >= 0 && sectionIndex <= 3) {
        // Section 0 gives "1" and section 3 gives "4", the same codes bucketOf maps to cache
        // lists.
        return QString::number(sectionIndex + 1);
    }
    // Invoices only: a return note's due runs the other way and is settled from its own
    // section, never summed with the bills the party is to pay.
    return QStringLiteral("1,3");
}

QString bucketOf(const QString &listType) {
    if (listType == QLatin1String("1")) {
        return QStringLiteral("sale");
    }
    if (listType == QLatin1String("2")) {
        return QStringLiteral("sale_return");
    }
    if (listType == QLatin1String("3")) {
        return QStringLiteral("purchase");
    }
    // "4" lands here, and so does an empty or unknown code.
    return QStringLiteral("purchase_return");
}

DefaulterBadge defaulterBadge(const Json &defaulterMap, const QString &phone, bool dark) {
    // An unknown phone gives null here, and both flags below then read as null too, so the badge
    // stays hidden.
    const Json &entry = ledgerMember(defaulterMap, phone.toStdString().c_str());
    const Json &self = ledgerMember(entry, "self");
    const Json &market = ledgerMember(entry, "market");
    // Only a JSON true counts; a 1 or the text "true" does not raise the badge.
    const bool isSelf = self.is_boolean() && self.get<bool>();
    const bool isMarket = market.is_boolean() && market.get<bool>();
    DefaulterBadge badge;
    badge.shown = isSelf || isMarket;
    if (!badge.shown) {
        return badge;
    }
    // When both flags are set the party's own one decides the text, and in the light theme the
    // colours as well.
    badge.textKey = isSelf ? QStringLiteral("defaulter") : QStringLiteral("market_warning");
    if (dark) {
        badge.textColour = QStringLiteral("#FFFFFF");
        badge.background = QStringLiteral("#0B141B");
    } else if (isSelf) {
        badge.textColour = QStringLiteral("#FF0000");
        badge.background = QStringLiteral("#FFF0F0");
    } else {
        badge.textColour = QStringLiteral("#FF8D28");
        badge.background = QStringLiteral("#FFF1C2");
    }
    return badge;
}

bool cardShowsPay(const Json &bill) {
    const QString status = ledgerText(bill, "payment_status");
    const bool open = status == QLatin1String("partial") || status == QLatin1String("due");
    // An absent need_settlement reads as empty text, which is not "2", so such a bill offers no
    // Pay.
    const bool noSettlement = ledgerText(bill, "need_settlement") == QLatin1String("2");
    const bool noExtra = ledgerMember(bill, "extra_data").is_null();
    return open && noSettlement && noExtra;
}

QString shownDate(const QString &text) {
    if (text.isEmpty()) {
        return text;
    }
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid()) {
        const QDateTime time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        if (time.isValid()) {
            date = ShopClock::inShopTime(time).date();
        }
    }
    // Text that gives no valid date comes back exactly as it arrived, spaces included, so the user
    // still sees what was sent.
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : text;
}

PaymentRow paymentRow(const Json &payment) {
    PaymentRow row;
    const Json &type = ledgerMember(payment, "transaction_type");
    // Only an absent type or exactly "credit" is received; any other value, "debit" for one, shows
    // as paid. This one flag then drives the title, the sign and the colour, so they cannot
    // disagree.
    row.received = type.is_null() || rules::textForm(type) == QLatin1String("credit");
    const QString mode = ledgerText(payment, "payment_mode");
    row.title = mode + (row.received ? QStringLiteral(" Received") : QStringLiteral(" Paid"));
    row.amount = (row.received ? QStringLiteral("+\u20B9") : QStringLiteral("-\u20B9")) +
                 duestext::rupees2(duestext::toDouble(ledgerMember(payment, "amount")));
    row.colour = row.received ? QStringLiteral("#16A34A") : QStringLiteral("#FF0000");
    row.date = shownDate(ledgerText(payment, "payment_date"));
    row.orderId = ledgerText(payment, "order_id");
    row.remark = ledgerText(payment, "remark").trimmed();
    row.utr = ledgerText(payment, "utr");
    return row;
}

}  // namespace duesledger
