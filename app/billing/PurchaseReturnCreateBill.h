#pragma once

#include <QDateTime>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

#include "billing/BillFooterHost.h"
#include "billing/PurchaseReturnLines.h"
#include "billing/tables/BillEntryScreens.h"
#include "core/async/CoalescedCall.h"
#include "core/text/ShopClock.h"
#include "models/PartyListModel.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;
class DiscountAfterTaxFields;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TextEditingController;

// What the debit note editor keeps beside the business state (which holds the supplier and
// the charges).
struct PurchaseReturnEditorState {
    QDateTime returnDate = ShopClock::now();
    std::optional<QString> purchaseOrderId{};  // the key the purchase bill loads by
    std::optional<QString> purchaseBillId{};   // sent as ref_bill_id
    std::optional<QString> purchaseBillLabel{};
    QList<PurchaseReturnLineItem> lines{};
    bool chargesOpen = false;
    bool discountOpen = false;
    bool roundOffOn = false;
    bool roundOffAdd = false;  // true "+", false "-"
    bool receivedOn = false;   // a debit note takes no payment; the footer asks anyway
};

// The purchase return editor (debit note, bill type 4). It is reached only by editing a
// saved debit note: the bill card has loaded the note and copied it into the cart, and the
// editor starts from the loaded bill. The supplier, the purchase bill the goods go back
// against, the returned lines, charges, discount, round-off, date and note; "Save Debit
// Note" hands the note to the business state's InvoiceAdd.
class PurchaseReturnCreateBill final : public QWidget, public BillFooterHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseReturnCreateBill)

public:
    explicit PurchaseReturnCreateBill(const BillEditorArgs &args, QWidget *parent = nullptr);
    ~PurchaseReturnCreateBill() override;

    const std::optional<QString> &orderId() const { return m_orderId; }
    bool startupDone() const { return m_startupDone; }
    PurchaseReturnEditorState &state() { return m_s; }
    const PurchaseReturnEditorState &state() const { return m_s; }
    const QList<PurchaseReturnLineItem> &lines() const { return m_s.lines; }
    TextEditingController *discountPercentField() const { return m_discountPct; }
    TextEditingController *discountAmountField() const { return m_discountAmt; }
    TextEditingController *roundOffField() const { return m_roundOff; }
    TextEditingController *noteField() const { return m_notes; }
    DiscountAfterTaxFields &discountFields() const { return *m_discount; }

    // --- Figures, from the current fields
    Decimal _subtotal() const;
    Decimal _additionalChargesTotal() const;
    Decimal _baseBeforeDiscount() const;
    // The discount taken off base: the side the user typed decides.
    Decimal _discountAmount(const Decimal &base) const;
    // Net Total, rounded to paise; negative when a subtracted round-off or the discount is
    // larger than the base (the save refuses it).
    Decimal _grandTotal() const;

    // --- What the screen's controls do
    void openSupplierPicker();
    void changeSupplier(const PartyListDatum &party);
    void _pickOriginalBillThenFetchItems();
    // The picker's answer ({"orderId", "id"}), then the bill's items.
    void choosePurchaseBill(const QVariantMap &picked);
    void _fetchItems();
    void stepPlainLine(qsizetype line, bool up);
    void stepBatchLine(qsizetype line, qsizetype batch, bool up);
    void setImeiSelected(qsizetype line, qsizetype unit, bool selected);
    void removeLine(qsizetype line);
    void setReturnDate(const QDate &date);

    void requestRebuild();
    void rebuild();

    // --- The footer sections' view of the editor
    AddBusinesProvider &footerBusiness() override { return m_business; }
    QWidget *footerContext() override { return this; }
    BillFooterNotifier &footerNotifier() override { return *m_footerNotifier; }
    BillFooterFlags footerFlags() override;
    TextEditingController *footerDiscountPercent() override { return m_discountPct; }
    TextEditingController *footerDiscountAmount() override { return m_discountAmt; }
    TextEditingController *footerRoundOff() override { return m_roundOff; }
    TextEditingController *footerReceived() override { return m_received; }
    TextEditingController *footerNotes() override { return m_notes; }
    bool footerOffersTaxSlabs() const override { return false; }
    bool footerEditingSavedBill() const override { return true; }
    bool footerWalkIn() const override { return false; }
    Decimal footerNetTotal() override { return _grandTotal(); }
    qint64 footerPaymentMethodId() const override { return 0; }
    QString footerPaymentModeName() const override { return QStringLiteral("cash"); }
    void footerApplyPaymentMethod(const PaymentMethodResult &) override {}
    void footerChanged() override { requestRebuild(); }
    void footerChargesEdited() override;
    QString footerDiscountLabel() const override { return QStringLiteral("Discount"); }

Q_SIGNALS:
    // The after-first-frame step (price mode, bill list) has run.
    void startupFinished();
    // A purchase bill's load is over; true when its items became the lines.
    void itemsFetched(bool loaded);

private:
    void _prefillForEdit();
    void runStartup();
    void buildFrame();
    void rebuildLineRows();
    void openDatePicker();
    void linesChanged();

    AddBusinesProvider &m_business;
    std::optional<QString> m_orderId;
    PurchaseReturnEditorState m_s;
    CoalescedCall m_rebuildCall{this, [this] { rebuild(); }};
    bool m_lineRowsStale = true;
    bool m_startupDone = false;

    TextEditingController *m_discountPct = nullptr;
    TextEditingController *m_discountAmt = nullptr;
    TextEditingController *m_roundOff = nullptr;
    TextEditingController *m_received = nullptr;
    TextEditingController *m_notes = nullptr;
    DiscountAfterTaxFields *m_discount = nullptr;
    BillFooterNotifier *m_footerNotifier = nullptr;

    QPushButton *m_dateButton = nullptr;
    QLabel *m_supplierName = nullptr;
    QLabel *m_supplierContact = nullptr;
    QLabel *m_billLabel = nullptr;
    QLabel *m_itemsTitle = nullptr;
    QWidget *m_linesBox = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_subtotalValue = nullptr;
    QLabel *m_totalValue = nullptr;
    QLabel *m_netTotalValue = nullptr;
    QPushButton *m_saveButton = nullptr;
};
