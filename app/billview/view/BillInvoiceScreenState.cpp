/*
 * Loads one saved bill for a view, keeps the reply and its failure text, and runs what follows a
 * new bill. Control goes from start() through a single-shot timer to runLoad(), which chains the
 * bill, the returned sale's number, the invoice settings, the switches and the payment accounts.
 * After that it asks for a rebuild and works through the follow-up plan: party chat first, then
 * either printing or the collect sheet. The steps share m_bill, so the bill has to arrive before
 * the others run. The view learns of changes through rebuildRequested and startupFinished.
 */
#include "billview/view/BillInvoiceScreenState.h"

#include <algorithm>

#include <QWidget>

#include "billview/pdf/BillPdfFile.h"
#include "core/async/AfterFirstFrame.h"
#include "ui/Util.h"

// The view is the QObject parent, so this state is deleted with it. The timer is only set up here;
// nothing loads until start().
BillInvoiceScreenState::BillInvoiceScreenState(QWidget *view, BillInvoiceArgs args)
    : QObject(view),
      m_view(view),
      m_args(std::move(args)),
      m_services(BillInvoiceServices::current()) {
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(kLoadDelayMs);
    connect(&m_loadTimer, &QTimer::timeout, this, &BillInvoiceScreenState::runLoad);
}

BillInvoiceScreenState::~BillInvoiceScreenState() = default;

// Looks at the view pointer alone; dispose() does not change the answer.
bool BillInvoiceScreenState::mounted() const {
    return m_view != nullptr;
}

// Null until a load succeeds. The pointer leads into m_bill, so don't hold it across another
// loadBill(), which replaces the contents.
const BillDetailsModel *BillInvoiceScreenState::loadedBill() const {
    return m_bill ? &*m_bill : nullptr;
}

void BillInvoiceScreenState::loadBill(Completion<bool> fn) {
    const Completion<bool> done(this, std::move(fn));
    m_billLoading = true;
    m_loadFailure.reset();
    m_services.loadBill(m_args.billId, this,
                        Completion<BillLoadResult>(this, [this, done](const BillLoadResult &got) {
                            m_billLoading = false;
                            // Assigned on failure too, so a failed load leaves no earlier bill
                            // behind.
                            m_bill = got.bill;
                            if (!m_bill) {
                                m_loadFailure = got.message.isEmpty()
                                                    ? QStringLiteral("Failed to load bill")
                                                    : got.message;
                            }
                            done(m_bill.has_value());
                        }));
}

void BillInvoiceScreenState::retryLoad() {
    if (m_billLoading || !stillShown()) {
        return;
    }
    // Both fields change before the signal, so a slot that rebuilds at once finds the loading
    // state and not the old failure.
    m_billLoading = true;
    m_loadFailure.reset();
    Q_EMIT rebuildRequested();
    runLoad();
}

// Built afresh on each call from the current services and m_returnedInvoice, so settings taken
// before the load has finished can lack that number.
BillViewSettings BillInvoiceScreenState::viewSettings() const {
    BillViewSettings settings;
    settings.isPermissionIdOn = m_services.isPermissionIdOn;
    settings.invoiceSettings = m_services.invoiceSettings();
    settings.paymentAccounts = m_services.paymentAccounts();
    settings.paymentMode = m_args.paymentMode.value_or(QString());
    settings.returnedInvoice = m_returnedInvoice;
    return settings;
}

// Created on first use and then reused. It is a child of this object, so callers must not delete
// it or keep the reference longer than this state.
BillPdfFile &BillInvoiceScreenState::pdfFiles() {
    if (m_pdfFiles == nullptr) {
        m_pdfFiles = new BillPdfFile(this);
    }
    return *m_pdfFiles;
}

void BillInvoiceScreenState::snack(const QString &text) {
    if (stillShown()) {
        Util::showSnackBar(m_view, text);
    }
}

// Works once: repeated calls return early, and a later reload goes through retryLoad().
void BillInvoiceScreenState::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    runAfterFirstFrame(this, [this] {
        if (m_view) {
            m_services.fixDetailPaneWidth(m_view);
        }
        // dispose() can come before the first frame, when there is no running timer for it to
        // stop; this check keeps the load from being scheduled afterwards.
        if (!m_disposed) {
            m_loadTimer.start();
        }
    });
}

void BillInvoiceScreenState::dispose() {
    m_disposed = true;
    m_loadTimer.stop();
}

void BillInvoiceScreenState::finishStartup() {
    Q_EMIT startupFinished();
}

// Reached from the timer and from retryLoad(). The order matters: findReturnedInvoice() reads the
// loaded bill, and runFollowUps() needs the switches and payment accounts.
void BillInvoiceScreenState::runLoad() {
    if (!stillShown()) {
        return;
    }
    // Each step waits for the one before; a view gone meanwhile ends the sequence quietly.
    loadBill([this](bool loaded) {
        if (!stillShown()) {
            return;
        }
        if (!loaded) {
            // The failure and its retry, never a bill drawn from nothing.
            Q_EMIT rebuildRequested();
            return;
        }
        findReturnedInvoice([this] {
            if (!stillShown()) {
                return;
            }
            m_services.loadInvoiceSettings(this, [this] {
                if (!stillShown()) {
                    return;
                }
                m_services.loadSwitches(this, [this] {
                    if (!stillShown()) {
                        return;
                    }
                    m_services.loadPaymentAccounts(this, [this] {
                        if (!stillShown()) {
                            return;
                        }
                        // The rebuild is requested before the follow-ups, which may print or open
                        // a sheet over the page.
                        Q_EMIT rebuildRequested();
                        runFollowUps();
                    });
                });
            });
        });
    });
}

void BillInvoiceScreenState::findReturnedInvoice(Completion<> fn) {
    const Completion<> done(this, std::move(fn));
    // Cleared first so that a reload cannot keep the number found for an earlier reply.
    m_returnedInvoice.clear();
    const BillDetailsModel *reply = loadedBill();
    const std::optional<Bill> bill = reply ? BillFigures::billOf(*reply) : std::nullopt;
    // A credit note's reply names the sale it returns only by its id.
    const QString ref = bill && bill->bill_type == 2
                            ? BillFigures::jsonText(bill->ref_bill_id).trimmed()
                            : QString();
    // An empty reference and "0" both count as no returned sale, and done() still runs so the load
    // sequence continues.
    if (ref.isEmpty() || ref == QLatin1String("0")) {
        done();
        return;
    }
    if (const std::optional<QString> listed =
            m_services.listedInvoiceNumber ? m_services.listedInvoiceNumber(ref) : std::nullopt) {
        m_returnedInvoice = *listed;
        done();
        return;
    }
    // Not in the bill list: that bill's own reply, for its number only. Without it the note
    // shows no such row and the view goes on.
    m_services.loadBill(ref, this,
                        Completion<BillLoadResult>(this, [this, done](const BillLoadResult &got) {
                            // The service is called directly, not through this class's loadBill(),
                            // so m_bill, m_billLoading and m_loadFailure still describe the bill
                            // on view.
                            const std::optional<Bill> returned =
                                got.bill ? BillFigures::billOf(*got.bill) : std::nullopt;
                            if (returned) {
                                m_returnedInvoice = returned->invoice_id.trimmed();
                            }
                            done();
                        }));
}

void BillInvoiceScreenState::runFollowUps() {
    const BillDetailsModel *reply = loadedBill();
    const std::optional<Bill> bill = reply ? BillFigures::billOf(*reply) : std::nullopt;
    const BillFollowUpPlan plan = BillFollowUps::plan(
        m_args, bill ? &*bill : nullptr, m_services.isPermissionIdOn, m_services.paymentAccounts());
    if (!plan.partyChat) {
        afterPartyChat(plan);
        return;
    }
    m_services.sendToPartyChat(*this, Completion<>(this, [this, plan] {
        if (!stillShown()) {
            return;
        }
        afterPartyChat(plan);
    }));
}

// Auto print takes precedence: a plan with both flags prints and opens no collect sheet. Startup
// finishes after the print completes, but right after the sheet is requested, without waiting for
// a payment.
void BillInvoiceScreenState::afterPartyChat(const BillFollowUpPlan &plan) {
    if (plan.autoPrint) {
        _handlePrint(false, Completion<>(this, [this] {
                         if (stillShown()) {
                             finishStartup();
                         }
                     }));
        return;
    }
    if (plan.collectSheet && stillShown()) {
        openCollectSheet(plan);
    }
    finishStartup();
}

void BillInvoiceScreenState::openCollectSheet(const BillFollowUpPlan &plan) {
    const BillDetailsModel *reply = loadedBill();
    const std::optional<Bill> bill = reply ? BillFigures::billOf(*reply) : std::nullopt;
    if (!bill) {
        return;
    }
    CollectSheetRequest request;
    request.stillDue = bill->balance_due_amount;
    // A walk-in's UPI sale is received with its save: the sheet collects only what is left.
    m_received = request.stillDue && *request.stillDue < plan.received
                     ? std::max(*request.stillDue, Decimal())
                     : plan.received;
    request.billId = bill->id.value_or(0);
    const QString partyName = BillFigures::jsonText(bill->party_name);
    request.partyName = partyName.isEmpty() ? QStringLiteral("Walk In Customer") : partyName;
    request.contactNumber = BillFigures::jsonText(bill->contact_number);
    request.invoiceNumber = bill->invoice_id;
    request.amount = plan.received;
    bool partyIdOk = false;
    // An empty or non-numeric party id fails the conversion and is sent as 0.
    const qint64 partyId = BillFigures::jsonText(bill->party_id).toLongLong(&partyIdOk);
    request.partyId = partyIdOk ? partyId : 0;
    request.paymentMode = m_args.paymentMode;
    // The sheet's callbacks may fire after this state is gone, so they hold a guarded pointer and
    // then do nothing.
    const QPointer<BillInvoiceScreenState> self(this);
    request.onPaid = [self] {
        if (self) {
            self->_onCollectPaid();
        }
    };
    request.onSelect = [self](const QString &link) {
        if (self) {
            self->_onCollectSelect(link);
        }
    };
    m_services.openCollectSheet(m_view, request);
}

void BillInvoiceScreenState::_onCollectPaid() {
    // The payment was against this view's bill: its balance due drops here.
    if (m_bill && m_bill->data && m_bill->data->bill) {
        // A reference, so the change lands in the stored reply and the rebuild below shows it: 200
        // due less 200 received leaves 0.
        Bill &bill = *m_bill->data->bill;
        bill.balance_due_amount = bill.balance_due_amount.value_or(Decimal{}) - m_received;
    }
    Q_EMIT rebuildRequested();
    // Only the switch decides here: the payment was taken, so the bill goes out.
    if (mounted() && m_services.isPermissionIdOn(BillFollowUps::kSwitchAutoPrint, false)) {
        _handlePrint();
    }
}

// The chosen link is not used; a selection only redraws the page and leaves the balance as it was.
void BillInvoiceScreenState::_onCollectSelect(const QString &) {
    if (mounted()) {
        Q_EMIT rebuildRequested();
    }
}
