#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

#include "billing/BillFooterHost.h"
#include "billing/SaleReturnLines.h"
#include "billing/tables/BillEntryScreens.h"
#include "core/async/CoalescedCall.h"
#include "models/rules/Decimal.h"

class AddBusinesProvider;
class DiscountAfterTaxFields;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SaleReturnLineRow;
class TextEditingController;

// What the return editor holds itself; the party, the charges and the loaded bill stay in
// the business state.
struct SaleReturnCreateBillState {
    QDateTime returnDate = QDateTime::currentDateTime();
    QString refundMethod = QStringLiteral("cash");  // "cash", "upi", "card" or "due"
    QList<ReturnLineItem> lines{};
    std::optional<QString> saleOrderId{};
    std::optional<QString> saleBillId{};
    std::optional<QString> saleBillLabel{};
    // The items of the picked sale bill, kept so "+ Add Item" lists that bill even after
    // another screen loaded a different one.
    QList<BillItem> saleBillItems{};  // less what this app's saved returns took
    bool allReturned = false;         // the bill had items; every one is returned
    bool chargesOpen = false;
    bool discountOpen = false;
    bool roundOffOpen = false;
    bool roundOffPlus = false;
    // The picked sale's flat discount and round-off and what its items were worth: a
    // partial return takes their share. What was last written, so that a figure the user
    // typed over stays as typed.
    struct SaleShare {
        Decimal itemsWorth{};
        Decimal discount{};
        Decimal roundOff{};
        QString discountWritten{};
        QString roundOffWritten{};
    };
    std::optional<SaleShare> saleShare{};
};

// The sale return editor (credit note, bill type 2): the party and refund method, the sale
// bill being returned, the lines taken from it, charges, discount after tax, round-off,
// notes and "Save Credit Note". An edit starts from the saved return the bill card loaded,
// keeping its date, note, refund method and the sale bill it refers to.
class SaleReturnCreateBill final : public QWidget, public BillFooterHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleReturnCreateBill)

public:
    SaleReturnCreateBill(bool isEdit, std::optional<QString> billId, QWidget *parent = nullptr);
    explicit SaleReturnCreateBill(const BillEditorArgs &args, QWidget *parent = nullptr);
    ~SaleReturnCreateBill() override;

    bool isEdit() const { return m_isEdit; }
    const std::optional<QString> &billId() const { return m_billId; }
    bool startupDone() const { return m_startupDone; }
    SaleReturnCreateBillState &state() { return m_s; }
    const SaleReturnCreateBillState &state() const { return m_s; }
    TextEditingController *_discountPctController() const { return m_discountPct; }
    TextEditingController *_discountAmtController() const { return m_discountAmt; }
    TextEditingController *_roundOffController() const { return m_roundOff; }
    TextEditingController *_notesController() const { return m_notes; }
    DiscountAfterTaxFields &discountFields() const { return *m_discount; }

    // --- Figures, recomputed on every call
    Decimal _subtotal() const;
    Decimal appliedDiscount() const;
    Decimal _additionalChargesTotal() const;
    Decimal shownTotal() const;
    Decimal _grandTotal() const;
    QList<rules::Json> _returnProductsForApi() const;

    // --- Flows
    void _pickOriginalBillThenSelectItems();
    void _openSelectItemsSheet();
    void _prefillForEdit();
    void _prefillChargesFromBill(const Bill &bill);
    void _refreshDiscountAmt();
    void _saveCreditNote();
    // The line steppers and ticks, as their controls use them.
    void stepLine(qsizetype line, int by);
    void stepBatch(qsizetype line, qsizetype batch, int by);
    void setImeiSelected(qsizetype line, qsizetype serial, bool selected);
    void removeLine(qsizetype line);
    void setReturnDate(const QDate &date);
    void setRefundMethod(const QString &method);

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
    bool footerEditingSavedBill() const override { return m_isEdit; }
    bool footerWalkIn() const override;
    Decimal footerNetTotal() override { return _grandTotal(); }
    qint64 footerPaymentMethodId() const override { return 1; }
    QString footerPaymentModeName() const override { return m_s.refundMethod; }
    void footerApplyPaymentMethod(const PaymentMethodResult &) override {}
    void footerChanged() override { requestRebuild(); }
    void footerChargesEdited() override;

Q_SIGNALS:
    void startupFinished();

private:
    void buildFrame();
    void runStartup();
    void syncLineRows();
    void linesChanged();
    // The discount and round-off of the picked sale, in the share of the lines returned.
    void applySaleShare();
    void openDatePicker();
    void openPartyPicker();
    void openRefundSheet();
    void afterBillLoaded(const QString &orderId, const std::optional<QString> &id);

    AddBusinesProvider &m_business;
    bool m_isEdit = false;
    std::optional<QString> m_billId;
    SaleReturnCreateBillState m_s;
    bool m_startupDone = false;
    CoalescedCall m_rebuildCall{this, [this] { rebuild(); }};
    bool m_picking = false;
    bool m_rowsStale = true;

    TextEditingController *m_discountPct = nullptr;
    TextEditingController *m_discountAmt = nullptr;
    TextEditingController *m_roundOff = nullptr;
    TextEditingController *m_notes = nullptr;
    TextEditingController *m_received = nullptr;  // the footer's; a return takes no payment
    DiscountAfterTaxFields *m_discount = nullptr;
    BillFooterNotifier *m_footerNotifier = nullptr;

    QPushButton *m_dateButton = nullptr;
    QLabel *m_partyName = nullptr;
    QLabel *m_partyContact = nullptr;
    QLabel *m_refundName = nullptr;
    QLabel *m_billLabel = nullptr;
    QLabel *m_itemsHeading = nullptr;
    QWidget *m_linesBox = nullptr;
    QVBoxLayout *m_linesLayout = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_subtotalValue = nullptr;
    QLabel *m_totalValue = nullptr;
    QLabel *m_netTotalValue = nullptr;
    QList<SaleReturnLineRow *> m_rows;
};
