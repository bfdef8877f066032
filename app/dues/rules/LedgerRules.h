#pragma once

#include <QString>

#include "models/rules/Decimal.h"
#include "models/rules/JsonInstances.h"

// What the party dues ledger, its bill lists and its payment history read from the
// business state's caches, without drawing anything.
namespace duesledger {

using Json = nlohmann::ordered_json;

// The ledger object's figures: decimals read leniently, the counts also kept as sent.
struct LedgerFigures {
    double saleAmount = 0;
    double saleDue = 0;
    double saleReturnAmount = 0;
    double saleReturnDue = 0;
    double purchaseAmount = 0;
    double purchaseDue = 0;
    double purchaseReturnAmount = 0;
    double purchaseReturnDue = 0;
    double saleCount = 0;
    double purchaseCount = 0;
    double dueBillCount = 0;
    QString saleCountText = QStringLiteral("0");  // as received
    QString saleReturnCountText = QStringLiteral("0");
    QString purchaseCountText = QStringLiteral("0");
    QString purchaseReturnCountText = QStringLiteral("0");

    // What the party owes (its sales' dues less its sale returns') less what the business
    // owes it (its purchases' dues less their returns'): above 0 the party is to pay.
    Decimal netDue() const;
};
LedgerFigures readLedger(const Json &ledger);

// Which way the net due runs, and its size.
struct NetDue {
    enum class Direction { settled, partyPays, businessPays };
    Direction direction = Direction::settled;
    QString amount;        // "₹" and two decimals, never signed
    QString directionKey;  // translation key: "due", "netdue_receive" or "netdue_pay"
};
NetDue netDueOf(const LedgerFigures &figures);

// "₹" and two decimals, a minus sign after the rupee sign when negative.
QString rupeeText(double value);

// The bill types the collect sheet offers from a section: "1" to "4", else the invoices
// "1,3".
QString sectionBillTypes(int sectionIndex);

// The cache bucket a list type reads: "sale", "sale_return", "purchase", else
// "purchase_return".
QString bucketOf(const QString &listType);

// The party card's warning badge.
struct DefaulterBadge {
    bool shown = false;
    QString textKey;  // "defaulter" or "market_warning"
    QString textColour;
    QString background;
};
DefaulterBadge defaulterBadge(const Json &defaulterMap, const QString &phone, bool dark);

// A bill card offers Pay only for a partial or due bill that needs no settlement and
// carries no extra data (null counts as none).
bool cardShowsPay(const Json &bill);

// A date text as dd/MM/yyyy when it reads as a date or date-time (one ending in "Z" in the
// local date), else the text as it stands.
QString shownDate(const QString &text);

// One row of the payment history.
struct PaymentRow {
    bool received = true;  // credit, also when the type is absent
    QString title;         // "<mode> Received" / "<mode> Paid"
    QString amount;        // "+₹50.00" / "-₹500.00"
    QString colour;        // green for received, red for paid
    QString date;
    QString orderId;
    QString remark;  // trimmed; the third line only when not empty
    QString utr;
};
PaymentRow paymentRow(const Json &payment);

}  // namespace duesledger
