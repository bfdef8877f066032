/*
 * Takes a typed code through the same steps as a scan: trim it, match it against the stock list,
 * apply the match by the purchase or sale rule, then show any resulting message.
 */
#include "billing/BillCodeEntry.h"

#include <QPointer>
#include <QWidget>

#include "billing/CodeScanRules.h"
#include "billing/PurchaseBillHooks.h"
#include "billing/PurchaseScanRules.h"
#include "billing/SaleBillHooks.h"
#include "billing/SaleCodeScan.h"
#include "state/AddBusinesProvider.h"
#include "ui/Util.h"

namespace codescan {

bool addTypedCode(AddBusinesProvider &business, QWidget *context, const QString &code) {
    const QString typed = code.trimmed();
    if (typed.isEmpty()) {
        return false;
    }
    // Mode 3 is the purchase cart; every other mode follows the sale rule.
    const bool purchase = business.billMode() == 3;
    const ScanMatch match = purchase ? purchaseScanMatch(business.stockList(), typed)
                                     : saleScanMatch(business.stockList(), typed);
    // A row that could not be read stops a camera scan too.
    if (match.action == ScanAction::noMatch || match.error) {
        Util::showSnackBar(context, kNoItemWithCode);
        return false;
    }
    QString message;
    if (purchase) {
        // The sheet callbacks hold a guarded pointer, which turns null if the widget is destroyed,
        // so a late call does nothing. A hook that was not filled in is passed over as well.
        const QPointer<QWidget> guard(context);
        PurchaseScanSheets sheets;
        sheets.openSerial = [guard](const StockRow &row) {
            if (guard && purchaseBillHooks().openSerialSheet) {
                purchaseBillHooks().openSerialSheet(guard, row);
            }
        };
        sheets.openBatch = [guard](const StockRow &row) {
            if (guard && purchaseBillHooks().openBatchSheet) {
                purchaseBillHooks().openBatchSheet(guard, row);
            }
        };
        message = applyPurchaseScan(business, typed, sheets);
    } else {
        // The sale rule receives the match found above, while the purchase rule is given the typed
        // code and the sheets.
        message = applySaleScan(business, context, match, typed);
    }
    if (!message.isEmpty()) {
        Util::showSnackBar(context, message);
    }
    // A missingId match goes through the apply step too, yet it answers false like a code that
    // matched nothing.
    return match.action != ScanAction::missingId;
}

}  // namespace codescan
