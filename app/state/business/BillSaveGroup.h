#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/WriteLanding.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "state/business/AdditionalChargeItem.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The header values a bill editor saves a bill with. Texts left empty (or none) are not
// sent; see InvoiceAdd.
struct InvoiceAddRequest {
    QString collectAmount;   // handed to the bill view as the amount to collect
    QString receivedAmount;  // received_amount (the received rule)
    QString billType;        // "1" sale, "2" sale return, "3" purchase, "4" purchase return
    QString businessId;      // bussiness_id: the business's record id, as the editors send it
    QString discount;        // sent as a flat discount when above 0
    QString gst_type;
    QString invoice_date;
    QString invoice_time;
    std::optional<QString> note;
    std::optional<QString> order_id;  // "pending" is not sent
    // Where the screens after a successful save open; null opens none.
    QObject *panelNavProvider = nullptr;
    QString party_id;
    QString payment_mode;  // "2" is UPI; "pending" is not sent
    std::optional<QString> payment_status;
    std::optional<QString> roundoff_amount;
    std::optional<QString> roundoff_type;
    QString selectedPaymentMode;  // handed to the bill view as the payment-mode name
    QString total_amount;
    QString utr;
    std::optional<QString> attachment;  // a file path
    std::optional<QString> id;          // the bill's id when a saved bill is changed
    std::optional<QString> invoice_number;
    bool isEdit = false;
    bool loaderAlreadyShown = false;
    // With loaderAlreadyShown: closes the loading dialog the caller opened.
    std::function<void()> closeCallerLoading;
    std::optional<QString> party_mobileno;
    std::optional<QString> party_name;
    std::optional<QList<rules::Json>> productsOverride;  // the return editors' own lines
    std::optional<QString> ref_bill_id;
};

// What the bill view of a saved bill is opened with.
struct SavedBillView {
    QString billId;
    QString paymentMode;
    bool isEdit = false;
    QString receivedAmount;
    QString paymentModeName;
};

// What the save opens and closes; the widgets layer fills it in (BillSaveScreens). Without
// it nothing is shown.
struct BillSaveScreens {
    // The branded full-window loading overlay over context; returns what closes it.
    std::function<std::function<void()>(QObject *context)> showOverlay;
    // After a successful save: the point-of-sale entry of the business and the bill view
    // of the saved bill above it, on the panel stack given.
    std::function<void(QObject *panelNav, qint64 businessId, const SavedBillView &view)>
        openAfterSave;
};

// Saving a bill of any kind: one multipart POST bills/save with the header values, the
// cart's lines and the additional charges. A change of a saved bill carries its id and,
// per line, the stock moved relative to the bill as it was loaded (the edit state), plus
// removed_items: the stock of lines taken out, to be put back. The edit state lasts until
// a save succeeds, so a retry after a failure still sends deltas.
class BillSaveGroup {
    Q_DISABLE_COPY_MOVE(BillSaveGroup)

public:
    BillSaveGroup(AddBusinesProvider &owner, BusinessServices &services);

    bool isSavingBill() const { return m_isSavingBill; }
    const QList<AdditionalChargeItem> &additionalCharges() const { return m_additionalCharges; }
    void setAdditionalCharges(QList<AdditionalChargeItem> charges);

    // Base-unit quantity per stock id (as text) the bill being edited already holds.
    const QHash<QString, Decimal> &editBaseQty() const { return m_editBaseQty; }
    const std::optional<QString> &editingBillId() const { return m_editingBillId; }
    const std::optional<QString> &editDeltaBillId() const { return m_editDeltaBillId; }
    void clearEditingInvoiceState();
    // The business or session left: no save counts as running, the charges and the edit
    // state go.
    void leaveBillSave();

    void setBillSaveScreens(BillSaveScreens screens) { m_saveScreens = std::move(screens); }
    // Who the change notice names; the signed-in user's stored id and a per-run session id
    // unless set.
    void setNoticeIdentity(std::function<QString()> userId, std::function<QString()> sessionId);

    // done gets true when the server took the bill; false at once, with nothing sent, while
    // another save runs or without lines. A save whose reply said nothing is checked against
    // the server's bills before anything else: found, it goes on as saved; not found, the
    // editor keeps its lines for Save Bill; not told, the next save checks again before it
    // sends, so one sale is never saved twice.
    void InvoiceAdd(const InvoiceAddRequest &request, QObject *context, Completion<bool> done = {});

    // The cart's lines as the request carries them, in cart order.
    QList<rules::Json> productsForApi() const;
    // Stock of the bill being edited that no line carries any more, as stock to put back.
    rules::Json removedItemsForApi() const;
    // The tax-inclusive unit price of a row: the quantity-weighted mean of its batch prices,
    // else its price text (purchase price as fallback on the purchase side).
    Decimal _rateForItem(const StockListDatum &row) const;
    // The charges for diagnostics: {charge_name, amount as typed, gst_pct}.
    rules::Json additionalchargeForApi() const;

    // The line key of the edit state: stock id and the chosen unit's id ("12_3", "12_").
    static QString editLineKey(const StockListDatum &row);

    // What tells a save whose reply said nothing in the server's bills.
    struct UnsettledSave {
        QString billType;
        QString businessId;
        QString partyId;
        QString partyName;
        QString invoiceDate;
        QString invoiceTime;
        QString totalAmount;
        std::optional<QString> id;  // a change of a saved bill
        // A change: the quantity sent per stock id, which the bill holds once it landed
        // (a total alone cannot tell a change that keeps the total).
        QHash<qint64, Decimal> quantities;
        // The bills this device listed before: one of them, alike as it may be (the same
        // sale twice in a minute), is not this save.
        QSet<QString> knownIds;
    };
    // True while a save's outcome is not known.
    bool hasUnsettledSave() const { return m_unsettledSave.has_value(); }

private:
    friend class BillEditGroup;

    struct StockMove {
        Decimal own;    // base units the line holds now
        QString key;    // editLineKey
        QString stock;  // stock id text, empty without one
    };
    StockMove stockMoveOf(const StockListDatum &row) const;
    rules::Json lineForApi(const StockListDatum &row, const Decimal &reduce) const;
    // What the saved document moves per stock id, in base units, the way its bill type
    // moves stock: the cart's lines and removed_items by their stock_reduce_qty; a return's
    // own lines by their quantity, less what the document held when it is a change.
    QHash<qint64, Decimal> documentMoves(const QList<rules::Json> &lines,
                                         const rules::Json &removed, bool ownLines) const;
    void applySaved(const ApiReply &reply, const InvoiceAddRequest &request,
                    const QHash<qint64, Decimal> &moves, const QString &businessKey,
                    std::optional<QString> *savedId);
    void resetSavedRow(StockListDatum &row) const;
    // businessKey: the business_id of the business the bill was saved to.
    void sendNotice(const InvoiceAddRequest &request, const QString &businessKey,
                    const QString &savedId) const;
    UnsettledSave unsettledOf(const InvoiceAddRequest &request,
                              const QList<rules::Json> &lines) const;
    // Reads the server: the bill list for a new bill, the bill for a change (landed when it
    // carries the new total and the quantities sent); found gets the bill's id when landed.
    void findUnsettledSave(const UnsettledSave &save,
                           std::function<void(WriteLanding, QString)> found);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    BillSaveScreens m_saveScreens;
    std::function<QString()> m_noticeUserId;
    std::function<QString()> m_noticeSessionId;

    bool m_isSavingBill = false;
    QList<AdditionalChargeItem> m_additionalCharges;
    std::optional<QString> m_editingBillId;
    std::optional<QString> m_editDeltaBillId;
    QHash<QString, Decimal> m_editBaseQty;
    QHash<QString, Decimal> m_editLineBase;  // by editLineKey: what each loaded line held
    std::optional<UnsettledSave> m_unsettledSave;
};

}  // namespace business
