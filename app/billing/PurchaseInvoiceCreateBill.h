#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "billing/BillFooterHost.h"
#include "billing/tables/BillEntryScreens.h"
#include "core/async/CoalescedCall.h"
#include "core/text/ShopClock.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;
class DiscountAfterTaxFields;
class PurchaseItemsCard;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SaleCodeScan;
class TextEditingController;

// What the purchase editor holds besides its text fields; the business state keeps the
// lines, the supplier and the charges.
struct PurchaseInvoiceCreateBillState {
    QDateTime _billDate = ShopClock::now();
    std::optional<QString> _attachment{};  // a file path
    bool _chargesOpen = false;
    bool _discountOpen = false;
    bool _roundOffOpen = false;  // the round-off counts only while open
    bool _roundOffPlus = false;
    bool _receivedOn = false;  // a purchase has no received amount; the sections want a flag
    bool _isSaving = false;
};

// The purchase bill editor (bill type 3): the supplier's invoice number, the supplier, the
// bill date, the scanner box and the purchased items, an attached document, Subtotal,
// Total and Net Total with the charges, discount and round-off sections, and a note. It
// keeps no copy of the bill: it redraws from the business state whenever that changes. A
// purchase has no payment section; it is always saved as due.
class PurchaseInvoiceCreateBill final : public QWidget, public BillFooterHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PurchaseInvoiceCreateBill)

public:
    PurchaseInvoiceCreateBill(bool isEdit, std::optional<QString> billId,
                              QWidget *parent = nullptr);
    explicit PurchaseInvoiceCreateBill(const BillEditorArgs &args, QWidget *parent = nullptr);
    ~PurchaseInvoiceCreateBill() override;

    bool isEdit() const { return m_isEdit; }
    const std::optional<QString> &billId() const { return m_billId; }
    bool startupDone() const { return m_startupDone; }

    PurchaseInvoiceCreateBillState &state() { return m_s; }
    TextEditingController *_invoiceNumberController() const { return m_invoiceNumber; }
    TextEditingController *_discountPctController() const { return m_discountPct; }
    TextEditingController *_discountAmtController() const { return m_discountAmt; }
    TextEditingController *_roundOffController() const { return m_roundOff; }
    TextEditingController *_notesController() const { return m_notes; }
    DiscountAfterTaxFields &discountFields() const { return *m_discount; }
    SaleCodeScan *codeScan() const { return m_scan; }
    PurchaseItemsCard *itemsCard() const { return m_items; }

    // --- Figures, computed again on every call.
    Decimal _subtotal() const;
    Decimal _additionalChargesTotal() const;
    Decimal _baseBeforeDiscount() const;
    // The discount the net total takes off base: the side the user typed decides, a
    // percentage counting within 0 and 100.
    Decimal _discountAmount(const Decimal &base) const;
    Decimal _grandTotal() const;

    void setBillDate(const QDate &date);
    void setAttachment(std::optional<QString> path);
    void _pickAttachment();
    void _changeSupplier();
    // "Save Purchase Bill".
    void _savePurchaseBill();

    // Redraws on the next turn (several changes give one redraw).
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
    TextEditingController *footerReceived() override { return m_unusedReceived; }
    TextEditingController *footerNotes() override { return m_notes; }
    bool footerOffersTaxSlabs() const override { return false; }
    bool footerEditingSavedBill() const override { return m_isEdit; }
    bool footerWalkIn() const override { return false; }
    Decimal footerNetTotal() override { return _grandTotal(); }
    qint64 footerPaymentMethodId() const override { return 1; }
    QString footerPaymentModeName() const override { return QStringLiteral("due"); }
    void footerApplyPaymentMethod(const PaymentMethodResult &) override {}
    QString footerDiscountLabel() const override { return QStringLiteral("Discount"); }
    void footerChanged() override { requestRebuild(); }
    void footerChargesEdited() override { requestRebuild(); }

Q_SIGNALS:
    // The set-up after the first frame has run.
    void startupFinished();
    // A save handed to the business state came back.
    void saveFinished(bool ok);

private:
    void buildFrame();
    QWidget *buildSupplierSection(QWidget *parent);
    QWidget *buildAttachDocumentSection(QWidget *parent);
    void runStartup();
    void _prefillForEdit();
    void _handleScannedCode(const QString &code);
    void openDatePicker();
    void refreshAttachment();

    AddBusinesProvider &m_business;
    bool m_isEdit = false;
    std::optional<QString> m_billId;
    PurchaseInvoiceCreateBillState m_s;
    bool m_startupDone = false;
    CoalescedCall m_rebuildCall{this, [this] { rebuild(); }};

    TextEditingController *m_invoiceNumber = nullptr;
    TextEditingController *m_discountPct = nullptr;
    TextEditingController *m_discountAmt = nullptr;
    TextEditingController *m_roundOff = nullptr;
    TextEditingController *m_notes = nullptr;
    TextEditingController *m_unusedReceived = nullptr;
    DiscountAfterTaxFields *m_discount = nullptr;
    BillFooterNotifier *m_footerNotifier = nullptr;
    SaleCodeScan *m_scan = nullptr;

    QPushButton *m_dateButton = nullptr;
    QLabel *m_supplierName = nullptr;
    QLabel *m_supplierContact = nullptr;
    PurchaseItemsCard *m_items = nullptr;
    QWidget *m_attachEmpty = nullptr;
    QWidget *m_attachPreview = nullptr;
    QLabel *m_attachPicture = nullptr;
    QLabel *m_attachType = nullptr;
    QLabel *m_attachName = nullptr;
    QLabel *m_subtotalValue = nullptr;
    QLabel *m_totalValue = nullptr;
    QLabel *m_netTotalValue = nullptr;
    QPushButton *m_saveButton = nullptr;
};
