#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "models/BillDetailsModel.h"
#include "models/BillInvoiceListModel.h"
#include "models/PartyListModel.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"

// One serial unit of a return line.
struct ReturnImeiLine {
    std::optional<qint64> imeiId{};
    QString imeiNumber{};  // never empty
    bool selected = true;
};

// One batch of a return line: what the sold bill held of it and how much of it comes back.
struct ReturnBatchLine {
    std::optional<qint64> batchId{};
    std::optional<QString> batchNumber{};
    std::optional<QString> unit{};
    Decimal price{};  // before GST
    qint64 billedQty = 1;
    qint64 returnQty = 1;  // 0 to billedQty
};

// One line of a sale return, made from an item of the bill being returned. Its quantities
// can only go down from what that bill held.
struct ReturnLineItem {
    std::optional<qint64> stockId{};
    QString productName{};
    Decimal rate{};  // before GST
    Decimal gstPct{};
    qint64 billedQty = 1;
    qint64 returnQty = 1;  // plain lines: 1 to billedQty
    std::optional<QString> trackingType{};
    QList<ReturnBatchLine> batchLines{};
    QList<ReturnImeiLine> imeiLines{};

    static ReturnLineItem fromBillItem(const BillItem &item,
                                       const std::optional<QString> &trackingType,
                                       std::optional<qint64> returnQty = std::nullopt);

    bool isBatchTracked() const;
    bool isImeiTracked() const;  // only when not batch-tracked
    bool isPlain() const { return !isBatchTracked() && !isImeiTracked(); }
    qint64 selectedImeiCount() const;
    qint64 effectiveReturnQty() const;
    // The amount returned, GST added on top of the rate.
    Decimal lineTotal() const;
    // The rate (or a batch's price) with GST, as shown per unit.
    Decimal withGst(const Decimal &price) const;
};

namespace salereturn {

// Money text: two decimals, halves away from zero.
QString money(const Decimal &x);
// A bill quantity as a whole number, halves away from zero; none counts 1.
qint64 billedQuantity(const std::optional<Decimal> &qty);
// The same without the raise to 1: the item sheet shows 0.4 as 0.
qint64 sheetQuantity(const std::optional<Decimal> &qty);

// Tracking types of the business state's stock rows by stock id (product id without one),
// the first row of an id winning. Built once per use, so lines look up in constant time.
using TrackingIndex = QHash<qint64, std::optional<QString>>;
TrackingIndex trackingIndex(const QList<StockRow> &stock);
// The sub-category ids the same way, for the item sheet's chips.
using CategoryIndex = QHash<qint64, std::optional<qint64>>;
CategoryIndex categoryIndex(const QList<StockRow> &stock);

// The stepper rules: the new quantity, or the message that refuses the step.
struct StepResult {
    qint64 quantity = 0;
    std::optional<QString> refusal{};
};
StepResult stepPlain(qint64 current, qint64 billed, int step);  // 1..billed
StepResult stepBatch(qint64 current, qint64 billed, int step);  // 0..billed
StepResult stepSheet(qint64 current, qint64 billed, int step);  // the item sheet's stepper

// A returned line replaces the line of the same stock id, else is appended.
void mergeLines(QList<ReturnLineItem> &lines, const QList<ReturnLineItem> &returned);

Decimal subtotal(const QList<ReturnLineItem> &lines);
// A returned part's share of a figure of the whole bill: whole x part / base at paise; the
// whole figure when the part is the whole bill or more, or there is no base.
Decimal shareOf(const Decimal &whole, const Decimal &part, const Decimal &base);

struct ReturnFigureInputs {
    Decimal subtotal{};
    Decimal discount{};  // the applied discount after tax
    Decimal charges{};
    bool roundOffOn = false;
    bool roundOffAdd = false;
    QString roundOffText{};
};
// "Total": S - D + charges, neither limited nor rounded off.
Decimal shownTotal(const ReturnFigureInputs &in);
// "Net Total": S - D held between 0 and S, plus charges, with the round-off while its card
// is open, to paise.
Decimal grandTotal(const ReturnFigureInputs &in);

// The products list of the bill save, one map per line in order (none dropped).
QList<rules::Json> returnProductsForApi(const QList<ReturnLineItem> &lines);

// The bill picker: a sale bill without a return, of the bill party (walk-in: of no party),
// whose order id or party name holds the search.
bool isWalkInParty(const std::optional<PartyListDatum> &party);
bool billPickable(const InvoiceBill &bill, const std::optional<PartyListDatum> &party,
                  const QString &search);
QString billPickerTitle(const InvoiceBill &bill);
// The item sheet's search on the product name.
bool itemMatches(const BillItem &item, const QString &search);

}  // namespace salereturn
