#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "billview/receipt/InvoiceReceipt.h"
#include "core/async/Completion.h"
#include "models/BillDetailsModel.h"
#include "models/InvoiceSettingModel.h"
#include "models/PaymentMethodModel.h"
#include "models/rules/Decimal.h"

class BillInvoiceScreenState;
class QWidget;
namespace business {
struct BillPaymentShare;
}

// What the collect-payment sheet is opened with.
struct CollectSheetRequest {
    qint64 billId = 0;
    QString partyName;
    QString contactNumber;
    QString invoiceNumber;
    Decimal amount{};
    // What the bill still owes as the server holds it: Payment Confirm sends no more than
    // this, and nothing when the save already took the whole amount.
    std::optional<Decimal> stillDue;
    qint64 partyId = 0;
    std::optional<QString> paymentMode;
    // After the payment was recorded and the sheet has closed itself.
    std::function<void()> onPaid;
    // With the UPI link of each account the sheet selects.
    std::function<void(const QString &upiLink)> onSelect;
};

// One load of a bill: the bill, or the server's message (empty when it gave none).
struct BillLoadResult {
    std::optional<BillDetailsModel> bill;
    QString message;
};

// What the bill view reaches outside itself. Empty members take the app's own; tests
// replace what they must drive.
struct BillInvoiceServices {
    // GET bills/getbill/<id>. The view that asked keeps what it got: each bill view owns
    // its bill.
    std::function<void(const QString &billId, QObject *context, Completion<BillLoadResult> done)>
        loadBill;

    // The number printed on a bill of the business's bill list, by the bill's id; none when
    // the list does not hold it.
    std::function<std::optional<QString>(const QString &billId)> listedInvoiceNumber;

    // The data the outputs read besides the bill.
    std::function<void(QObject *context, Completion<> done)> loadInvoiceSettings;
    std::function<void(QObject *context, Completion<> done)> loadSwitches;
    std::function<void(QObject *context, Completion<> done)> loadPaymentAccounts;
    std::function<bool(qint64 id, bool defaultValue)> isPermissionIdOn;
    std::function<QList<PaymentMethodResult>()> paymentAccounts;
    std::function<std::optional<InvoiceSettingData>()> invoiceSettings;

    // Follow-ups of a new bill.
    std::function<void(BillInvoiceScreenState &view, Completion<> done)> sendToPartyChat;
    std::function<void(QWidget *view, const CollectSheetRequest &request)> openCollectSheet;
    // The detail pane's fixed width, on a wide window.
    std::function<void(QWidget *view)> fixDetailPaneWidth;

    // Printing.
    std::function<void(Completion<bool> granted)> bluetoothPermission;
    // The paired-printer list; answers the address of the printer it connected, or none.
    std::function<void(QWidget *view, Completion<std::optional<QString>> address)> showPrinterList;
    // The PDF page through the system print dialog; true once printed.
    std::function<void(BillInvoiceScreenState &view, const BillDetailsModel &reply,
                       Completion<bool> done)>
        printRegular;
    std::function<bool()> wifiWatcherConnected;
    std::function<void(Completion<> done)> wifiWatcherCheck;
    InvoiceReceipt::ImageFetch fetchImage;  // empty: the receipt's own fetch

    // The Wi-Fi picker's scan: the machine's Wi-Fi address (none when unknown), the IPv4
    // addresses of all its interfaces, and one probe of a host's port.
    std::function<std::optional<QString>()> wifiAddress;
    std::function<QStringList()> interfaceAddresses;
    std::function<void(const QString &host, quint16 port, int timeoutMs, Completion<bool> open)>
        probe;

    // The screen's own reach: the share sheet with the PDF and its message; the page the
    // back button leads to on a wide window (the point-of-sale dashboard).
    std::function<void(QWidget *view, const QString &path, const QString &mimeType,
                       const QString &text)>
        sharePdf;
    std::function<QWidget *()> dashboardRoot;

    // The collect sheet's: a payment against bills (true once recorded), its running flag,
    // and the payment-collection settings page (done once it closed).
    std::function<void(QObject *context, const QString &partyId, const QString &paymentDate,
                       const QString &paymentMode,
                       const QList<business::BillPaymentShare> &payments, Completion<bool> done)>
        paymentAdd;
    std::function<bool()> paymentAdding;
    std::function<void(QWidget *view, Completion<> done)> openPaymentCollection;

    static void set(BillInvoiceServices services);
    // The installed services with the app's own in place of the empty members.
    static BillInvoiceServices current();
    // The app's own, whatever is installed.
    static BillInvoiceServices defaults();
    // What is installed, without the app's own.

private:
    static BillInvoiceServices withDefaults(BillInvoiceServices services);
};
