/*
 * Runs "Save Bill" for the sale editor, from the first checks to the reply of the business state.
 * The salesave functions are pure: they refuse a bill or turn a SaleSaveValues into a request.
 * SaleBillSaveRun drives them through the waits: it checks the cart, refreshes the settings, may
 * ask for customer details, then reads the figures and calls InvoiceAdd. The editor state's
 * _isSaving allows one run at a time and _saveLoaderShown one overlay, so each way out of a run on
 * a living editor has to clear both.
 */
#include "billing/SaleBillSave.h"

#include <QPointer>

#include "billing/BillFooterSections.h"
#include "billing/InvoiceCreateBill.h"
#include "billing/SaleTotals.h"
#include "billview/figures/BillFigures.h"
#include "components/TextEditingController.h"
#include "core/container/ProviderContainer.h"
#include "core/text/ShopClock.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/business/CartFigures.h"
#include "ui/AdaptiveSheet.h"
#include "ui/Dialogs.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PellumoLoadingOverlay.h"
#include "ui/ScreenRegistry.h"
#include "ui/Util.h"

namespace salesave {

namespace {

const QString kNoItems = QStringLiteral("Please add at least one item");
// How far the received amount may pass the net total before figuresRefusal objects.
const Decimal kSaveTolerance = Decimal::fromUnits(1, 3);

Decimal saveNumber(const QString &text) {
    return BillFigures::readNumber(text.trimmed());
}

}  // namespace

// The first failing check gives the message, so the order here is the order in which the user is
// told. A charge needs a name only when its amount is above 0; an unnamed one at 0 passes.
std::optional<QString> firstRefusal(const SaleSaveCheckInputs &inputs) {
    if (!inputs.hasItems) {
        return kNoItems;
    }
    for (const AdditionalChargeItem &charge : inputs.charges) {
        if (charge.amount() > Decimal() && charge.name.trimmed().isEmpty()) {
            return QStringLiteral("Please enter charge name");
        }
    }
    if (!inputs.hasParty) {
        return QStringLiteral("Please select a Party");
    }
    if (!inputs.hasPaymentAccount) {
        return QStringLiteral("Please add payment method first");
    }
    return std::nullopt;
}

std::optional<QString> figuresRefusal(const Decimal &netBeforeFloor, const Decimal &received,
                                      const Decimal &netTotal, bool isEdit) {
    // Held at 0 on screen, such a bill would go out with no total at all.
    if (netBeforeFloor.isNegative()) {
        return QStringLiteral("The net total cannot be below \u20B9 0.00 (it is \u20B9 ") +
               saletotals::_fmt(netBeforeFloor) +
               QStringLiteral("): lower the discount or the round-off");
    }
    // Only a new bill is held to this: with a net total of 500, receiving 600 is refused, but
    // passes on an edit. A walk-in bill cannot fail here, since receivedOf answers the net total
    // itself.
    if (!isEdit && received - netTotal > kSaveTolerance) {
        return QStringLiteral("Received amount cannot be greater than the total amount (\u20B9 ") +
               saletotals::_fmt(netTotal) + QLatin1Char(')');
    }
    return std::nullopt;
}

// A walk-in bill counts as paid in full, whatever the received field says.
Decimal receivedOf(const SaleSaveValues &values) {
    return values.walkIn ? values.netTotal : saveNumber(values.receivedText);
}

// Turns the values into the request without reading any state. For a net total of 500 with 200
// typed and the received section on, a cash bill sends 200 as both collectAmount and
// receivedAmount. A UPI bill sends 200 and 0 with the status "due", unless it is a walk-in, which
// sends 500 for both and keeps the mode's name as its status.
business::InvoiceAddRequest saleRequest(const SaleSaveValues &v) {
    using saletotals::_fmt;
    const Decimal received = receivedOf(v);
    const bool upi = billpayment::isUpiMode(v.paymentModeName);
    const Decimal roundOff = saveNumber(v.roundOffText);
    // An empty id or "0" from the details sheet does not count as a party.
    const bool sheetParty =
        v.sheetPartyId && !v.sheetPartyId->isEmpty() && *v.sheetPartyId != QLatin1String("0");

    business::InvoiceAddRequest r;
    r.collectAmount = _fmt(received);
    if (v.walkIn) {
        r.receivedAmount = _fmt(v.netTotal);
    } else if (!upi && v.receivedOn && received > Decimal()) {
        r.receivedAmount = _fmt(received);
    } else {
        r.receivedAmount = _fmt(Decimal());
    }
    r.billType = QStringLiteral("1");
    r.businessId = v.businessId;
    r.discount = _fmt(v.discount);
    r.gst_type =
        v.gstMode == saletotals::kCgstSgst ? QStringLiteral("cgst_sgst") : QStringLiteral("igst");
    r.invoice_date = v.billDate.toString(QStringLiteral("yyyy-MM-dd"));
    r.invoice_time = v.savedAt.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00");
    r.note = v.note.trimmed();
    r.order_id = v.orderId;
    r.panelNavProvider = v.panelNav;
    // The sheet's party wins over the selected one. Its id then stands alone: party_name and
    // party_mobileno below are sent empty, and filled only when there is no sheet party.
    if (sheetParty) {
        r.party_id = *v.sheetPartyId;
    } else if (v.partyId && *v.partyId != 0) {
        r.party_id = QString::number(*v.partyId);
    }
    r.payment_mode = QString::number(v.paymentMethodId);
    r.payment_status = upi && !v.walkIn ? QStringLiteral("due") : v.paymentModeName;
    // The sign is carried by roundoff_type, so an amount is sent only when it is above 0.
    r.roundoff_amount = v.roundOffOn && roundOff > Decimal() ? _fmt(roundOff) : QString();
    r.roundoff_type = !v.roundOffOn   ? QString()
                      : v.roundOffAdd ? QStringLiteral("+")
                                      : QStringLiteral("-");
    r.selectedPaymentMode = v.paymentModeName;
    r.total_amount = _fmt(v.netTotal);
    r.utr = upi ? v.utr.trimmed() : QString();
    // SaleBillSaveRun puts its own overlay up before it builds this request.
    r.loaderAlreadyShown = true;
    r.isEdit = v.isEdit;
    r.id = v.isEdit ? v.editBillId.value_or(QString()) : QString();
    r.party_mobileno = sheetParty ? QString() : v.partyContact;
    r.party_name = sheetParty ? QString() : v.partyName;
    return r;
}

}  // namespace salesave

namespace {

// A run continues only when customerDetails calls done. A replacement must therefore call it on
// every way of closing, or _isSaving stays set and further presses of "Save Bill" do nothing.
SaleSaveSeams defaultSaleSaveSeams() {
    SaleSaveSeams seams;
    // The start-up puts the customer details sheet in; without it a fault page, which
    // closes like "Skip".
    seams.customerDetails = [](QWidget *context,
                               std::function<void(std::optional<QVariantMap>)> done) {
        Util::showAdaptiveSheet(
            context,
            [](QWidget *) {
                return ScreenRegistry::missing(QStringLiteral("CashPartyBottomSheet"),
                                               "saleSaveSeams");
            },
            [done](const QVariant &answer) {
                // Any answer but a map, such as none at all, becomes nullopt, and the run goes on
                // with the party unchanged.
                if (answer.typeId() == QMetaType::QVariantMap) {
                    done(answer.toMap());
                } else {
                    done(std::nullopt);
                }
            });
    };
    seams.clock = [] { return ShopClock::now().time(); };
    return seams;
}

bool saleHasItems(const AddBusinesProvider &business) {
    for (const StockRow &row : business.displayedStockList()) {
        if (business::cartfigures::lineQuantity(row->qtyController)) {
            return true;
        }
    }
    return false;
}

// One run of "Save Bill"; lives on the editor and goes when the run is over.
class SaleBillSaveRun final : public QObject {
public:
    // Parenting the run to the editor is what ends it with the editor. The business state is held
    // by reference and must outlive both.
    explicit SaleBillSaveRun(InvoiceCreateBill &editor)
        : QObject(&editor),
          m_editor(&editor),
          m_business(*appContainer().read(addBusinesProvider)) {}
    // An editor closed while the run waited takes the run with it: its overlay goes too,
    // unless the business state already holds it.
    ~SaleBillSaveRun() override {
        // Also reached after stop, when the overlay is already closed, or was never shown because
        // the first check refused; hideLoading has to accept both kinds of handle.
        if (!m_handedOver) {
            hideLoading(m_loader);
        }
    }
    Q_DISABLE_COPY_MOVE(SaleBillSaveRun)

    void start() {
        InvoiceCreateBillState &s = m_editor->state();
        // Set before the first check, so a second press during the run is dropped by
        // _saveOrGenerate.
        s._isSaving = true;
        m_editor->rebuild();
        CommonProvider &common = *appContainer().read(commonProvider);
        salesave::SaleSaveCheckInputs checks;
        checks.hasItems = saleHasItems(m_business);
        checks.charges = m_business.additionalCharges();
        checks.hasParty = m_business.selectedParty().has_value();
        checks.hasPaymentAccount = !common.paymentMethods().isEmpty();
        // Refused before the overlay goes up and before anything is requested.
        if (const std::optional<QString> refusal = salesave::firstRefusal(checks)) {
            stop(*refusal);
            return;
        }
        showLoader();
        QPointer<SaleBillSaveRun> self(this);
        // The reply's flag is ignored: after a failed refresh the run goes on with the switches
        // commonProvider holds. The QPointer guards against a reply that comes when the run is
        // gone.
        common.getpossetting(this, Completion<bool>(this, [self](bool) {
                                 if (self) {
                                     self->afterSwitches();
                                 }
                             }));
    }

private:
    bool editorShown() const { return m_editor && Navigator::isMounted(m_editor); }

    void showLoader() {
        InvoiceCreateBillState &s = m_editor->state();
        // A second overlay would overwrite m_loader and lose the handle that closes the first.
        if (s._saveLoaderShown || !editorShown()) {
            return;
        }
        s._saveLoaderShown = true;
        m_loader = showPellumoLoading(m_editor);
    }

    void hideLoader() {
        if (!m_editor || !m_editor->state()._saveLoaderShown) {
            return;
        }
        m_editor->state()._saveLoaderShown = false;
        hideLoading(m_loader);
    }

    // The common end of a run that does not reach InvoiceAdd. With no message it ends silently, as
    // when the editor is no longer shown. deleteLater is used because the caller is still inside
    // one of the run's own methods.
    void stop(const QString &message = {}) {
        if (m_editor) {
            m_editor->state()._isSaving = false;
            hideLoader();
            if (!message.isEmpty()) {
                Util::showSnackBar(m_editor, message);
            }
            m_editor->rebuild();
        }
        deleteLater();
    }

    void afterSwitches() {
        if (!editorShown()) {
            stop();
            return;
        }
        const std::optional<PartyListDatum> &party = m_business.selectedParty();
        // Tested after getpossetting has answered, so the switch is as fresh as the reply made it.
        // Only a selected party with id 0 leads to the details sheet.
        if (party && party->id == 0 && appContainer().read(commonProvider)->isPermissionIdOn(5)) {
            // The overlay must not cover the sheet; afterCustomer shows it again.
            hideLoader();
            QPointer<SaleBillSaveRun> self(this);
            saleSaveSeams().customerDetails(m_editor, [self](std::optional<QVariantMap> answer) {
                if (self) {
                    self->afterCustomer(std::move(answer));
                }
            });
            return;
        }
        finish();
    }

    void afterCustomer(std::optional<QVariantMap> answer) {
        if (!editorShown()) {
            stop();
            return;
        }
        showLoader();
        const QString name = answer ? answer->value(QStringLiteral("name")).toString() : QString();
        const QString mobile =
            answer ? answer->value(QStringLiteral("mobile")).toString() : QString();
        // With both fields blank, the selected party and any _walkInPartyId from an earlier
        // attempt stay as they are.
        if (!name.isEmpty() || !mobile.isEmpty()) {
            // Edited as a copy and handed back through setSelectedParty; a blank field keeps the
            // party's present value.
            std::optional<PartyListDatum> party = m_business.selectedParty();
            if (party) {
                if (!name.isEmpty()) {
                    party->party_name = name;
                }
                if (!mobile.isEmpty()) {
                    party->contact_number = mobile;
                }
                m_business.setSelectedParty(std::move(party));
            }
            // answer holds a map here, since a name or mobile can come from nowhere else. An empty
            // id clears the one left by an earlier attempt, so saleRequest falls back to the
            // selected party and sends its name and contact.
            const QString id = answer->value(QStringLiteral("id")).toString();
            m_editor->state()._walkInPartyId = id.isEmpty() ? std::nullopt : std::optional(id);
        }
        finish();
    }

    // Collects the editor's and the state's figures in one go, so the last check and the request
    // work from the same numbers. The clock is read here, after any customer sheet, so savedAt is
    // the time of the save and not of the press.
    salesave::SaleSaveValues values() {
        InvoiceCreateBill &e = *m_editor;
        const InvoiceCreateBillState &s = e.state();
        salesave::SaleSaveValues v;
        v.netTotal = e.netTotal();
        v.netBeforeFloor = e.netBeforeFloor();
        v.walkIn = e._isWalkIn();
        v.receivedText = e._receivedController()->text();
        v.receivedOn = s._receivedOn;
        v.discount = e.appliedDiscount();
        v.roundOffOn = s._roundOffOn;
        v.roundOffAdd = s._roundOffAdd;
        v.roundOffText = e._roundOffController()->text();
        v.gstMode = e.gstMode();
        v.billDate = s._billDate.date();
        v.savedAt = saleSaveSeams().clock();
        v.note = e._notesController()->text();
        v.orderId = e.orderId();
        const std::optional<MybusinessDatum> &business = m_business.selectedBusiness();
        v.businessId = business && business->id ? QString::number(*business->id) : QString();
        v.sheetPartyId = s._walkInPartyId;
        if (const std::optional<PartyListDatum> &party = m_business.selectedParty()) {
            v.partyId = party->id;
            v.partyName = party->party_name.value_or(QString());
            v.partyContact = party->contact_number.value_or(QString());
        }
        v.paymentMethodId = s._paymentMethodId;
        v.paymentModeName = s._paymentModeName;
        v.utr = e._utrController()->text();
        v.isEdit = e.isEdit();
        v.editBillId = s._editBillId;
        v.panelNav = appContainer().read(panelNavProvider);
        return v;
    }

    void finish() {
        // Checked again because the cart can change while the run waits for the settings or the
        // sheet.
        if (!saleHasItems(m_business)) {
            stop(QStringLiteral("Please add at least one item"));
            return;
        }
        const salesave::SaleSaveValues v = values();
        if (const std::optional<QString> refusal = salesave::figuresRefusal(
                v.netBeforeFloor, salesave::receivedOf(v), v.netTotal, v.isEdit)) {
            stop(*refusal);
            return;
        }
        business::InvoiceAddRequest request = salesave::saleRequest(v);
        // The closure holds a copy of the handle, not the run, so the overlay can still be closed
        // after the editor has taken the run with it.
        const LoadingHandle loader = m_loader;
        request.closeCallerLoading = [loader] { hideLoading(loader); };
        // Set before the call, since the editor may go before the reply comes; the destructor then
        // leaves the overlay to closeCallerLoading.
        m_handedOver = true;
        QPointer<SaleBillSaveRun> self(this);
        // The flag in the reply is ignored: saved or failed, the editor is freed for another
        // press. _saveLoaderShown is only cleared, without hideLoader.
        m_business.InvoiceAdd(request, m_editor, Completion<bool>([self](bool) {
                                  if (!self) {
                                      return;
                                  }
                                  // The business state closed the overlay with its reply.
                                  if (self->m_editor) {
                                      self->m_editor->state()._isSaving = false;
                                      self->m_editor->state()._saveLoaderShown = false;
                                      self->m_editor->rebuild();
                                  }
                                  self->deleteLater();
                              }));
    }

    QPointer<InvoiceCreateBill> m_editor;
    AddBusinesProvider &m_business;
    LoadingHandle m_loader;
    bool m_handedOver = false;
};

}  // namespace

SaleSaveSeams &saleSaveSeams() {
    // Built on first use and shared by the whole process; the run looks the seams up at each use,
    // so a replacement made before that moment takes effect.
    static SaleSaveSeams seams = defaultSaleSaveSeams();
    return seams;
}

void resetSaleSaveSeams() {
    saleSaveSeams() = defaultSaleSaveSeams();
}

void _saveOrGenerate(InvoiceCreateBill &editor) {
    // The new run is not stored anywhere: the editor owns it as its parent, and it deletes itself
    // when it ends.
    if (editor.state()._isSaving) {
        return;
    }
    (new SaleBillSaveRun(editor))->start();
}
