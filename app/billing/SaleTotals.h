#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/GstSlabListModel.h"
#include "models/PaymentMethodModel.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "state/business/AdditionalChargeItem.h"

namespace business {
class BillCartGroup;
}

// The figures of a sale bill being entered: the line amounts, the items subtotal, the
// charges with their tax, the grand total ("Total"), the discount after tax kept as a
// percentage and an amount, the round-off and the net total, and the GST texts of a line.
//
// Item prices are GST-inclusive, so no item tax is ever added; charges are GST-exclusive.
// Everything is an exact Decimal and every money text goes through the bill figures' one
// rounding (two decimals, halves away from zero): the screen, the save and the outputs
// agree to the paisa.
namespace saletotals {

inline const QString kCgstSgst = QStringLiteral("CGST + SGST");
inline const QString kIgst = QStringLiteral("IGST");

// Money text: two decimals, halves away from zero, no grouping (0.125 is "0.13").
QString _fmt(const Decimal &x);

// A row's line amount: the chosen batch lines of a batch row, else price x quantity; a
// quantity that is not a bill quantity counts 0, as in the cart's own subtotal.
Decimal _lineTotalFor(const business::BillCartGroup &cart, const StockListDatum &row);
// The sum of the line amounts of the bill lines among rows.
Decimal _calculateSubtotal(const business::BillCartGroup &cart, const QList<StockRow> &rows);

// The charges' amounts with their GST and cess, and their GST and cess alone.
Decimal chargesTotal(const QList<AdditionalChargeItem> &charges);
Decimal chargesTax(const QList<AdditionalChargeItem> &charges);

// Grand total: the items subtotal (a negative one counts 0) plus every charge's total.
Decimal calculateTaxes(const Decimal &itemsSubtotal, const QList<AdditionalChargeItem> &charges);

// What the net total reads of the footer sections.
struct FinalTotalInputs {
    QString discountAmtText{};  // applies whether or not its section is open
    bool roundOffOn = false;
    bool roundOffAdd = false;  // true adds, false subtracts
    QString roundOffText{};
};
// Net total: grand total less the discount amount, with the round-off when it is on,
// rounded to paise; never below 0.
Decimal _computeFinalTotal(const Decimal &grandTotal, const FinalTotalInputs &inputs);
// The same figure before it is held at 0: negative when the discount or a subtracted
// round-off is larger than the total (the save refuses such a bill).
Decimal netBeforeFloor(const Decimal &grandTotal, const FinalTotalInputs &inputs);

// The discount-after-tax field derived from the other one, on the base G (the grand total
// before that discount). Empty when the typed side is 0; neither side is bounded.
QString discountAmountForPercent(const Decimal &base, const QString &percentText);
QString discountPercentForAmount(const Decimal &base, const QString &amountText);

// Whether a line carries the GST labels: its GST or cess rate is above 0.
bool showsGstLabels(const StockListDatum &row);
// "GST Incl.(18.00%)".
QString gstInclLabel(const Decimal &rate);
// The tax inside one unit's price: "(CGST 9.00%)  ₹9.00 + (SGST 9.00%)  ₹9.00", or
// "IGST 18.00% @ 18.00". Cess is not shown.
QString _buildItemGstLabel(const Decimal &rate, const Decimal &price, const QString &gstMode);

// The three figures below the cart, from one set of inputs.
struct SaleFigures {
    Decimal itemsSubtotal{};
    Decimal chargesTotal{};
    Decimal grandTotal{};
    Decimal netTotal{};
};
SaleFigures saleFigures(const Decimal &itemsSubtotal, const QList<AdditionalChargeItem> &charges,
                        const FinalTotalInputs &inputs);

// The account a new bill starts with: the first named (or tab-labelled) "cash", else the
// first default one, else the first; none for no accounts.
std::optional<PaymentMethodResult> _pickDefaultMethod(const QList<PaymentMethodResult> &accounts);

// Gives each charge read from an edited bill the first slab whose GST rate is within
// 0.001 of the stored rate, and forgets the stored rate. When no slab has it, or there are
// no slabs, the charge keeps the stored rate as its GST rate, without a slab.
void matchPendingGstRates(QList<AdditionalChargeItem> &charges, const QList<Result> &slabs);
// The slab's rates and label on the charge.
void applySlab(AdditionalChargeItem &charge, const Result &slab);

}  // namespace saletotals
