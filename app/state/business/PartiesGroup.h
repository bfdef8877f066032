#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/gateway/ApiReply.h"
#include "models/PartyListModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/JsonInstances.h"
#include "state/business/PaymentLanding.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// One party's payment history as the dues screens page through it. A new entry is stored
// on every change.
using PartyPaymentRow = std::shared_ptr<const nlohmann::ordered_json>;

struct PartyPaymentPage {
    QList<PartyPaymentRow> payments{};  // rows as the server sent them, shared
    qint64 page = 1;                    // the page asked for next (or now)
    bool has_more = true;               // the last page had a row
    bool is_loading = false;            // page 1 is being read
    bool is_loading_more = false;       // a later page is being read
};

// The party form's fields, all as texts; party_id none for a new party.
struct PartyForm {
    QString party_name{};
    QString contact_number{};
    QString address{};
    QString gst_number{};
    QString state{};  // the state id; empty when none is chosen
    QString credit_limit{};
    QString opening_balance{};
    QString pincode{};
    std::optional<QString> party_id{};
    // The address the bill's party takes after a save with selectAfterSave (the party
    // form's looked-up one); address when none.
    std::optional<QString> bill_party_address{};
};

// One bill's share of a payment: {bill_id, amount}.
struct BillPaymentShare {
    nlohmann::ordered_json bill_id{};
    nlohmann::ordered_json amount{};
    // What the bill still owed as the amount was typed; read from the bill first when none.
    // A reply that never came is settled against it.
    std::optional<Decimal> dueAtSend{};
};

// The business's parties, the party chosen for the bill being entered, each party's
// payment history and ledger, and the recording of payments against bills, after which
// every list a payment changes is loaded again.
class PartiesGroup {
    Q_DISABLE_COPY_MOVE(PartiesGroup)

public:
    PartiesGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const QList<PartyListDatum> &partyList() const { return m_partyList; }
    const std::optional<PartyListModel> &partyListModel() const { return m_partyListModel; }
    bool partyListLoading() const { return m_partyListLoading; }
    // The server's message of the last refused party save; empty after a success.
    QString partySaveMessage() const { return m_partySaveMessage; }
    const std::optional<PartyListDatum> &selectedParty() const { return m_selectedParty; }
    void setSelectedParty(std::optional<PartyListDatum> party);
    const QHash<QString, std::shared_ptr<const PartyPaymentPage>> &partyPayments() const {
        return m_partyPayments;
    }
    std::shared_ptr<const PartyPaymentPage> partyPaymentPage(const QString &partyId) const {
        return m_partyPayments.value(partyId);
    }
    bool paymentAdding() const { return m_paymentAdding; }
    bool paymentAddOk() const { return m_paymentAddOk; }
    // True while a payment's outcome is not known.
    bool hasUnsettledPayment() const { return !m_unsettledPayment.isEmpty(); }
    bool multiPaymentAdding() const { return m_multiPaymentAdding; }
    bool multiPaymentAddOk() const { return m_multiPaymentAddOk; }
    // True when the last multiplepaymentadd got no readable answer: the payment may or may
    // not have been taken, and the party's dues tell.
    bool multiPaymentOutcomeUnknown() const { return m_multiPaymentUnknown; }

    // The business's parties; business_id is sent only when not empty. done gets
    // whether they were read.
    void getparty_list(QObject *context, const QString &business_id = {},
                       Completion<bool> done = {});
    // Saves the party form under the loading dialog; the party list is reloaded whatever
    // the answer. With selectAfterSave the saved party, with the id the server gave it,
    // becomes the bill's party. done gets whether it was saved.
    void partysave(const PartyForm &form, QObject *context, bool selectAfterSave,
                   Completion<bool> done = {});
    // A page of a party's payment history: page 1 with isRefresh, else the next one.
    // done gets whether a page was applied.
    void getpaymentlist(const QString &partyId, bool isRefresh = false, QObject *context = nullptr,
                        Completion<bool> done = {});
    // The party's ledger figures, kept under partyBills()[partyId].ledger.
    void getLedger(const QString &partyId, QObject *context = nullptr, Completion<bool> done = {});
    // One payment over several bills; on success the party's bills, ledger, the dues, the
    // invoice list and the business-wide bill list are loaded again (the last one waited
    // for). done gets paymentAddOk. A payment whose reply said nothing is settled from the
    // bills' dues before anything else: taken, it ends as recorded; not taken, done gets
    // false and the next call sends it once; not told, the next call of the same payment
    // reads the dues again before it sends.
    void paymentadd(QObject *context, const QString &partyId, const QString &paymentDate,
                    const QString &paymentMode, const QList<BillPaymentShare> &payments,
                    Completion<bool> done = {});
    // One bill paid by several methods (payment: the method entries as the dues form
    // builds them); the same refreshes. done gets multiPaymentAddOk.
    void multiplepaymentadd(const nlohmann::ordered_json &billId, const QString &billTypes,
                            QObject *context, bool fromBillCard, const QString &note,
                            const QString &partyId, const nlohmann::ordered_json &payment,
                            const QString &paymentDate, Completion<bool> done = {});

    // The business left: its parties, the chosen party and the payment pages go; its loads
    // under way are outdated.
    void leaveParties();

private:
    void storePaymentPage(const QString &partyId, PartyPaymentPage entry);
    // What a recorded payment changes, loaded again; done once the bill list is.
    // The shares' dues at send, read from the bills where the caller gave none; done gets
    // the shares with every due, or none when a bill could not be read.
    void takeDuesAtSend(QList<BillPaymentShare> shares,
                        Completion<std::optional<QList<BillPaymentShare>>> done);
    void refreshAfterPayment(QObject *context, const QString &partyId, const QString &billTypes,
                             bool partyBillsToo, Completion<> done);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    QList<PartyListDatum> m_partyList;
    std::optional<PartyListModel> m_partyListModel;
    bool m_partyListLoading = false;
    RequestSequence m_partyListSeq;
    // Per party, counts the first-page loads of its payment history: a reply of an
    // earlier one, or a further page asked before it, changes nothing.
    QHash<QString, quint64> m_paymentRefreshes;
    std::optional<PartyListDatum> m_selectedParty;
    QString m_partySaveMessage;
    QHash<QString, std::shared_ptr<const PartyPaymentPage>> m_partyPayments;
    bool m_paymentAdding = false;
    bool m_paymentAddOk = false;
    // The payment whose reply said nothing, until the bills' dues tell.
    QList<UnsettledPayment> m_unsettledPayment;
    bool m_multiPaymentAdding = false;
    bool m_multiPaymentAddOk = false;
    bool m_multiPaymentUnknown = false;
};

}  // namespace business
