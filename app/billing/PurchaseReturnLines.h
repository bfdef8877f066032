#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

#include "models/BillDetailsModel.h"
#include "models/BillInvoiceListModel.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "state/business/AdditionalChargeItem.h"

// The lines of a debit note (a purchase return, bill type 4): what goes back to the supplier
// against one purchase bill, valued at the bill's rate before GST. Pure logic: the editor
// owns the list and redraws after every change.

// One batch of a returned line. Quantities are exact: a batch bought by the kilogram keeps
// its fraction, as the cart does.
struct PurchaseReturnBatchLine {
    std::optional<qint64> batchId{};
    std::optional<QString> batchNumber{};
    std::optional<QString> unit{};  // the batch's short unit name, else its unit name
    Decimal price{};                // rate before GST
    Decimal purchasedQty{};         // on the loaded bill; above 0
    Decimal returnQty{};            // starts at purchasedQty, may go down to 0
};

// One serial unit of a returned line.
struct PurchaseReturnImeiLine {
    std::optional<qint64> imeiId{};
    QString imeiNumber{};  // never empty
    bool selected = true;
};

// One returned product.
struct PurchaseReturnLineItem {
    std::optional<qint64> stockId{};
    QString productName{};
    Decimal rate{};    // before GST
    Decimal gstPct{};  // carried to the save only
    qint64 purchasedQty = 0;
    qint64 returnQty = 0;  // plain lines only
    std::optional<QString> trackingType{};
    QList<PurchaseReturnBatchLine> batchLines{};
    QList<PurchaseReturnImeiLine> imeiLines{};

    bool isBatchTracked() const {
        return trackingType == QLatin1String("batch") && !batchLines.isEmpty();
    }
    bool isImeiTracked() const {
        return trackingType == QLatin1String("imei_serial") && !imeiLines.isEmpty();
    }
};

namespace purchasereturn {

inline const QString kMorePlain = QStringLiteral("Cannot return more than purchased quantity");
inline const QString kMoreBatch =
    QStringLiteral("Cannot return more than purchased batch quantity");

// The tracking type of each stock row by its stock id (else product id); the first row of
// an id wins. Built once per bill, so building the lines looks nothing up linearly.
using TrackingIndex = QHash<qint64, std::optional<QString>>;
TrackingIndex trackingIndexOf(const QList<StockRow> &stockList);

PurchaseReturnLineItem _lineFromBillItem(const BillItem &item, const TrackingIndex &tracking);
QList<PurchaseReturnLineItem> linesFromBillItems(const QList<BillItem> &items,
                                                 const QList<StockRow> &stockList);

// A batch quantity from a bill: a number or a decimal text ("3", "3.0", "2.5"), rounded to
// the cart's three decimals; none when absent.
std::optional<Decimal> batchQuantityOf(const std::optional<Decimal> &batchQty);

Decimal effectiveReturnQty(const PurchaseReturnLineItem &line);
Decimal lineTotal(const PurchaseReturnLineItem &line);

// The steps; each answers the message to show when the step is refused.
std::optional<QString> stepPlain(PurchaseReturnLineItem &line, bool up);
std::optional<QString> stepBatch(PurchaseReturnBatchLine &batch, bool up);

Decimal _subtotal(const QList<PurchaseReturnLineItem> &lines);
Decimal _additionalChargesTotal(const QList<AdditionalChargeItem> &charges);

// The products array of the save, one entry per line (also lines returning nothing).
QList<rules::Json> _returnProductsForApi(const QList<PurchaseReturnLineItem> &lines);

// The rows of the bill list the original-bill picker offers for a supplier: purchase bills
// (type 3) only, never a debit note, whose order id or party name holds the search text
// (trimmed, any case), in list order.
QList<InvoiceBill> pickerRows(const QList<InvoiceBill> &bills, qint64 supplierId,
                              const QString &search);

}  // namespace purchasereturn
