#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "catalogue/productform/ServiceAdd.h"
#include "models/rules/Json.h"
#include "state/business/ProductEntryRows.h"

// The product save's checks and its request fields, from the form's draft and the
// business state's lists. Pure functions, so the checks and every field can be tested
// without a screen.
namespace productsave {

struct SaveInputs {
    ProductFormDraft draft;
    QList<PackagingVariant> levels;
    QList<BatchEntry> batches;
    QList<ImeiEntry> serials;
    bool stockTracked = false;
    bool foodTypeAllowed = false;
    std::optional<qint64> menuLabelId;
    std::optional<QString> storedQty;  // the edited row's qty_on_hand
};

// The checks after the form's validators, in order; the first failing one's message.
std::optional<QString> firstFailure(const SaveInputs &in);

// The request fields of a new item or an edited row, lists included, in the server's order.
rules::Json fieldMap(const SaveInputs &in);

// The item's quantity: the batches' received total, else the packaging total of a
// stock-tracked item, else 0.
Decimal itemQuantity(const SaveInputs &in);
// The pre-tax price of the base level: its price / (1 + GST / 100), two decimals.
QString preTaxPriceText(const QString &salePrice, const QString &gstPercent);

// The lists inside the request.
rules::Json unitsList(const QList<PackagingVariant> &levels);
rules::Json unitPricingList(const QList<PackagingVariant> &levels, const QString &baseMrp);
// Blank rows are left out: a serial without a number is no serial.
rules::Json serialList(const QList<ImeiEntry> &rows);
rules::Json batchUnitPricing(const BatchEntry &row);
rules::Json batchesList(const QList<BatchEntry> &rows);

// The batch page's body for a stock item's batches (PATCH product/stock/meta).
rules::Json stockItemBatchBody(const StockListDatum &stock, const QList<BatchEntry> &rows);

}  // namespace productsave
