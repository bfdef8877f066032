#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

#include "billview/figures/BillFigures.h"
#include "billview/view/BillInvoiceArgs.h"
#include "billview/view/BillInvoiceServices.h"
#include "core/async/Completion.h"
#include "models/BillDetailsModel.h"
#include "printing/SavedPrinter.h"

class BillPdfFile;
class QWidget;

// The bill view's own state: its start-up from creation to loaded data, the follow-ups
// of a new bill, and printing the loaded bill on the printer of the invoice role. The
// screen that shows the bill owns it (it is a child of the screen widget) and calls
// start() once it is built.
//
// The print operations report to the user by snack bars while the view is shown; `done`
// runs once the flow is over, whatever became of it.
class BillInvoiceScreenState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillInvoiceScreenState)
public:
    static constexpr int kLoadDelayMs = 300;
    static QString invoiceRole() { return QStringLiteral("invoice"); }

    BillInvoiceScreenState(QWidget *view, BillInvoiceArgs args);
    ~BillInvoiceScreenState() override;

    // After the view's first frame: the pane width, then the 300 ms load timer.
    void start();
    // The view is going: nothing more is loaded, shown or started.
    void dispose();
    bool disposed() const { return m_disposed; }
    bool mounted() const;

    QWidget *view() const { return m_view.data(); }
    const BillInvoiceArgs &args() const { return m_args; }
    // This view's own bill: none until loaded, and none after a failed load.
    const BillDetailsModel *loadedBill() const;
    bool billLoading() const { return m_billLoading; }
    // Why the last load failed: the server's message, else "Failed to load bill"; none
    // while loading or once loaded.
    const std::optional<QString> &loadFailure() const { return m_loadFailure; }
    // Loads the view's bill (args().billId) into it; done gets whether it came.
    void loadBill(Completion<bool> done = {});
    // After a failed load: the loading page, then the whole load sequence again.
    void retryLoad();
    // The switches, invoice settings, accounts and payment mode the outputs read.
    BillViewSettings viewSettings() const;
    BillPdfFile &pdfFiles();
    const BillInvoiceServices &services() const { return m_services; }

    // Print dispatch.
    void _handlePrint(bool forceAsk = false, Completion<> done = {});
    void _handleBluetoothPrint(const BillDetailsModel &bill, const std::optional<QString> &address,
                               Completion<> done = {});
    void _showPrinterListAndPrint(const BillDetailsModel &bill, Completion<> done = {});
    void _printInvoice(const BillDetailsModel &bill, Completion<> done = {});
    void _handleUsbPrint(const BillDetailsModel &bill, const SavedPrinter &printer,
                         Completion<> done = {});
    void _handleWifiPrint(const BillDetailsModel &bill, const std::optional<QString> &ip,
                          Completion<> done = {});
    // onPicked runs once a printer was picked; dismissed when the sheet closed without.
    void _showInvoiceWifiPickerSheet(std::function<void()> onPicked, Completion<> dismissed = {});
    void _showChoosePrinterTypeSheet(const BillDetailsModel &bill, Completion<> done = {});
    void openPrinterSettingsWhenNone(Completion<> done);
    // The modal progress dialog; the function closes it (a second call does nothing).
    std::function<void()> _showLoadingDialog(const QString &message);
    void _isBtEnabled(Completion<bool> done);

    // A credit note's: the number printed on the bill it returns, from the bill list or
    // that bill's reply; empty for other bills or when neither has it.
    const QString &returnedInvoice() const { return m_returnedInvoice; }

    // The collect sheet's callbacks.
    void _onCollectPaid();
    void _onCollectSelect(const QString &upiLink);

Q_SIGNALS:
    // The start-up reached its follow-ups: they ran, or were started (the collect sheet).
    // Not emitted when the view went first.
    void startupFinished();
    // Something the screen shows changed.
    void rebuildRequested();

private:
    void runLoad();
    void runFollowUps();
    void afterPartyChat(const BillFollowUpPlan &plan);
    void openCollectSheet(const BillFollowUpPlan &plan);
    void finishStartup();
    void findReturnedInvoice(Completion<> done);
    bool stillShown() const { return !m_disposed && mounted(); }

    void snack(const QString &text);
    void buildReceipt(const BillDetailsModel &bill, Completion<InvoiceReceipt::Result> done);
    void printRegularPath(const BillDetailsModel &bill, Completion<> done);
    void connectSavedBluetooth(const BillDetailsModel &bill, const QString &address,
                               Completion<> done);
    void sendWifi(const BillDetailsModel &bill, const QString &ip, Completion<> done);

    QPointer<QWidget> m_view;
    BillInvoiceArgs m_args;
    BillInvoiceServices m_services;
    bool m_disposed = false;
    bool m_started = false;
    QTimer m_loadTimer;
    Decimal m_received{};
    BillPdfFile *m_pdfFiles = nullptr;
    std::optional<BillDetailsModel> m_bill;
    bool m_billLoading = true;
    std::optional<QString> m_loadFailure;
    QString m_returnedInvoice;
};
