/*
 * Saves a debit note by taking a snapshot of the editor and the business state, checking it and
 * passing a request on. _saveDebitNote fills DebitNoteValues; firstRefusal then gives either a
 * message, which ends the save, or nothing, and debitNoteRequest builds what InvoiceAdd receives.
 * Checks and request both work from the snapshot, so the net total that was checked is the one
 * sent. The time of saving comes from a replaceable clock shared by the whole process.
 */
#include "billing/PurchaseReturnSave.h"

#include "billing/PurchaseReturnCreateBill.h"
#include "billing/ReturnAndPurchaseRequest.h"
#include "billing/SaleBillSave.h"
#include "components/TextEditingController.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

namespace purchasereturnsave {

// The order decides which message appears: a note with neither lines nor supplier is told about
// the lines first.
std::optional<QString> firstRefusal(const DebitNoteValues &values) {
    if (values.lines.isEmpty()) {
        return QStringLiteral("Please fetch and add items to return");
    }
    if (!values.hasSupplier) {
        return QStringLiteral("Please select a Supplier");
    }
    // The sale bill's check and message: such a note would go out with no total at all.
    return salesave::figuresRefusal(values.netTotal, Decimal(), values.netTotal, true);
}

business::InvoiceAddRequest debitNoteRequest(const DebitNoteValues &v) {
    business::InvoiceAddRequest r =
        billrequest::common({.billType = QStringLiteral("4"),
                             .businessId = v.businessId,
                             .discount = v.discount,
                             .netTotal = v.netTotal,
                             .roundOffOn = v.roundOffOn,
                             .roundOffPlus = v.roundOffAdd,
                             .roundOffText = v.roundOffText,
                             .date = v.returnDate,
                             .savedAt = v.savedAt,
                             .note = v.note,
                             .orderId = v.orderId,
                             .partyId = v.supplierId,
                             .mode = QStringLiteral("cash"),
                             .panelNav = v.panelNav,
                             .businessGstin = v.taxParties.businessGstin,
                             .partyGstin = v.taxParties.partyGstin});
    // The common request is given no lines, so the products are set on its result.
    r.productsOverride = purchasereturn::_returnProductsForApi(v.lines);
    // firstRefusal does not ask for a purchase bill, so this may be empty.
    r.ref_bill_id = v.purchaseBillId;
    return r;
}

}  // namespace purchasereturnsave

namespace {

PurchaseReturnSaveSeams defaultPurchaseReturnSaveSeams() {
    PurchaseReturnSaveSeams seams;
    // The lambda reads the time at each call, not when the seams are built.
    seams.clock = [] { return QTime::currentTime(); };
    return seams;
}

}  // namespace

// Returns a reference to one static object, so a replaced clock stays in force until
// resetPurchaseReturnSaveSeams assigns the default over it.
PurchaseReturnSaveSeams &purchaseReturnSaveSeams() {
    static PurchaseReturnSaveSeams seams = defaultPurchaseReturnSaveSeams();
    return seams;
}

void resetPurchaseReturnSaveSeams() {
    purchaseReturnSaveSeams() = defaultPurchaseReturnSaveSeams();
}

void _saveDebitNote(PurchaseReturnCreateBill &editor) {
    AddBusinesProvider &business = editor.footerBusiness();
    const PurchaseReturnEditorState &s = editor.state();
    purchasereturnsave::DebitNoteValues v;
    v.lines = s.lines;
    const std::optional<PartyListDatum> &party = business.selectedParty();
    v.hasSupplier = party.has_value();
    v.supplierId = party ? party->id : std::nullopt;
    // The discount needs the base before it is taken off, since a typed percentage is a share of
    // that base.
    v.discount = editor._discountAmount(editor._baseBeforeDiscount());
    v.netTotal = editor._grandTotal();
    v.roundOffOn = s.roundOffOn;
    v.roundOffAdd = s.roundOffAdd;
    v.roundOffText = editor.roundOffField()->text();
    // Only the day is taken from the editor; the time of day comes from the clock, so a note dated
    // last week carries that date with the present time.
    v.returnDate = s.returnDate.date();
    v.savedAt = purchaseReturnSaveSeams().clock();
    v.note = editor.noteField()->text();
    v.orderId = editor.orderId();
    const std::optional<MybusinessDatum> &current = business.selectedBusiness();
    // An empty text stands for no selected business, or one without an id.
    v.businessId = current && current->id ? QString::number(*current->id) : QString();
    v.purchaseBillId = s.purchaseBillId;
    v.panelNav = appContainer().read(panelNavProvider);
    v.taxParties = billrequest::taxPartiesOf(business);
    // A refusal returns before InvoiceAdd and leaves the editor's state untouched, so the user can
    // correct the note and save again.
    if (const std::optional<QString> refusal = purchasereturnsave::firstRefusal(v)) {
        Util::showSnackBar(&editor, *refusal);
        return;
    }
    business.InvoiceAdd(purchasereturnsave::debitNoteRequest(v), &editor);
}
