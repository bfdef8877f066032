#pragma once

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "billing/BillFooterHost.h"
#include "billing/SaleTotals.h"
#include "billing/tables/BillEntryScreens.h"
#include "core/async/CoalescedCall.h"
#include "core/base/PageType.h"
#include "core/text/ShopClock.h"
#include "models/PaymentMethodModel.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;
class DiscountAfterTaxFields;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class SaleCartLine;
class SaleCodeScan;
class TextEditingController;

// The header values of the bill being entered that the business state does not keep.
// The footer sections and the save read and write them.
struct InvoiceCreateBillState {
    QDateTime _billDate = ShopClock::now();  // its date is the invoice date
    // The tax mode last drawn; gstMode() decides it from the business and the party.
    QString _gstMode = saletotals::kCgstSgst;
    // An edit's business GSTIN and stored `gst_type`, the rule's fallbacks.
    QString _editBusinessGstin{};
    QString _editGstType{};
    qint64 _paymentMethodId = 0;
    QString _paymentModeName{};  // lower-cased
    bool _chargesOpen = false;
    bool _discountAfterTaxOpen = false;
    bool _roundOffOn = false;
    bool _roundOffAdd = false;  // true "+", false "-"
    bool _receivedOn = false;
    std::optional<QString> _editBillId{};
    bool _itemsExpanded = true;
    Decimal _lastGrandTotal{};
    bool _isSaving = false;
    bool _saveLoaderShown = false;
    std::optional<QString> _walkInPartyId{};
};

// The sale bill editor (bill type 1): the party, the cart lines of the business state, the
// items subtotal, the charges, "Total", the discount, round-off and payment sections, "Net
// Total", the notes and "Save Bill". It keeps no copy of the cart: it redraws from the
// business state whenever that changes. A new bill starts from an empty cart; an edit shows
// the bill the business state loaded and copied into the cart, with its stored date until
// the user picks another (both layouts have the date control).
class InvoiceCreateBill final : public QWidget, public BillFooterHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvoiceCreateBill)

public:
    InvoiceCreateBill(PageType pageType, bool isEdit, std::optional<QString> orderId,
                      bool flag1 = false, bool flag2 = false, QWidget *parent = nullptr);
    explicit InvoiceCreateBill(const BillEditorArgs &args, QWidget *parent = nullptr);
    ~InvoiceCreateBill() override;

    static QString _fmt(const Decimal &x) { return saletotals::_fmt(x); }

    bool isEdit() const { return m_isEdit; }
    const std::optional<QString> &orderId() const { return m_orderId; }
    bool startupDone() const { return m_startupDone; }

    InvoiceCreateBillState &state() { return m_s; }
    const InvoiceCreateBillState &state() const { return m_s; }
    TextEditingController *_utrController() const { return m_utr; }
    TextEditingController *_discountPctController() const { return m_discountPct; }
    TextEditingController *_discountAmtController() const { return m_discountAmt; }
    TextEditingController *_roundOffController() const { return m_roundOff; }
    TextEditingController *_receivedController() const { return m_received; }
    TextEditingController *_notesController() const { return m_notes; }

    bool _isWalkIn() const;
    // "CGST + SGST" or "IGST" by the business's and the party's state codes
    // (taxmode::isInterState), the same rule the saved bill's outputs read.
    QString gstMode() const;
    void _applyPaymentMethod(const PaymentMethodResult &account);
    // Picks a new bill date, as the date control does.
    void setBillDate(const QDate &date);

    // --- Figures
    Decimal _lineTotalFor(const StockListDatum &row) const;
    Decimal _calculateSubtotal() const;
    Decimal calculateTaxes(const Decimal &itemsSubtotal) const;
    Decimal _computeGrandTotalBeforeDiscountAfterTax() const;
    Decimal _computeFinalTotal(const Decimal &grandTotal);
    // The net total of the current state (the save's figure).
    Decimal netTotal();
    // The same before it is held at 0.
    Decimal netBeforeFloor();
    // The discount after tax taken off: the side the user typed decides.
    Decimal appliedDiscount() const;
    DiscountAfterTaxFields &discountFields() const { return *m_discount; }
    void _syncDiscountAfterTax();
    void _calculateDiscountAndTaxes();
    // Restarts the 400 ms pause after a charge edit.
    void _onDiscountInputChanged();

    // Redraws on the next turn (several changes give one redraw).
    void requestRebuild();
    // Redraws now.
    void rebuild();

    // The cart lines shown, in cart order.
    QList<SaleCartLine *> lines() const;
    // The scanner box's code scanning.
    SaleCodeScan *codeScan() const { return m_scan; }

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
    bool footerOffersTaxSlabs() const override { return true; }
    bool footerEditingSavedBill() const override { return m_isEdit; }
    bool footerWalkIn() const override { return _isWalkIn(); }
    Decimal footerNetTotal() override { return netTotal(); }
    qint64 footerPaymentMethodId() const override { return m_s._paymentMethodId; }
    QString footerPaymentModeName() const override { return m_s._paymentModeName; }
    void footerApplyPaymentMethod(const PaymentMethodResult &account) override {
        _applyPaymentMethod(account);
    }
    void footerChanged() override { requestRebuild(); }
    void footerChargesEdited() override;

Q_SIGNALS:
    // The start-up load has run.
    void startupFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFrame();
    void runStartup();
    void afterLoads();
    void applyEditedBill();
    void syncLines();
    void openDatePicker();
    void openPartyPicker();
    void openItemList();
    bool isNarrow() const;
    void relayoutForWidth();

    AddBusinesProvider &m_business;
    bool m_isEdit = false;
    std::optional<QString> m_orderId;
    InvoiceCreateBillState m_s;
    bool m_startupDone = false;
    CoalescedCall m_rebuildCall{this, [this] { rebuild(); }};
    std::optional<bool> m_laidOutNarrow;

    TextEditingController *m_utr = nullptr;
    TextEditingController *m_discountPct = nullptr;
    TextEditingController *m_discountAmt = nullptr;
    TextEditingController *m_roundOff = nullptr;
    TextEditingController *m_received = nullptr;
    TextEditingController *m_notes = nullptr;
    QTimer *m_discountTimer = nullptr;
    SaleCodeScan *m_scan = nullptr;
    DiscountAfterTaxFields *m_discount = nullptr;
    BillFooterNotifier *m_footerNotifier = nullptr;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_header = nullptr;
    QPushButton *m_dateButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_partyName = nullptr;
    QLabel *m_partyContact = nullptr;
    QPushButton *m_partyButton = nullptr;
    QPushButton *m_foldArrow = nullptr;
    QLabel *m_itemsTitle = nullptr;
    QPushButton *m_addItems = nullptr;
    QWidget *m_linesBox = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_subtotalRow = nullptr;
    QLabel *m_subtotalValue = nullptr;
    QLabel *m_totalValue = nullptr;
    QLabel *m_netTotalValue = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_saveButton = nullptr;
    QHash<const StockListDatum *, SaleCartLine *> m_lineByRow;
};
