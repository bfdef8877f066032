/*
 * Loads a business's parties, their payment histories and ledgers, saves parties and records
 * payments against bills. Requests go out through m_services, and their handlers store the result,
 * notify and then complete the caller. Late replies are held off in three ways: a ticket for the
 * party list, a per-party count for history pages, and the scope generation for saves, ledgers and
 * paymentadd. A payment over several bills first makes sure of every bill's due, then sends; if no
 * answer comes, those dues are used to find out whether it was recorded. A recorded payment ends
 * in refreshAfterPayment, and its busy flag stays up until the last reload is done.
 */
#include "state/business/PartiesGroup.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

#include <algorithm>

#include <memory>

#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"

TANDIRO_LOGGING_CATEGORY(lcParties, "tandiro.business.parties")

namespace business {

namespace {

using PartiesJson = nlohmann::ordered_json;

// A missing key or a parent that is no object gives a shared null value instead of an error, so
// calls can be nested: for a reply without "data", the inner call gives null and the outer one
// null again. The result is a reference into the object passed in, so that object has to outlive
// it.
const PartiesJson &partiesMember(const PartiesJson &object, const char *key) {
    static const PartiesJson none;
    if (!object.is_object()) {
        return none;
    }
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

bool partiesNothingCame(const ApiReply &reply) {
    return reply.kind == ApiReply::Kind::Absent || reply.isEmptyText();
}

// A payment whose reply said nothing: said, then settled from the bills' dues.
const QString kPaymentUnknown =
    QStringLiteral("No answer from the server: checking whether the payment was recorded...");
const QString kPaymentChecking =
    QStringLiteral("Checking whether the last payment was recorded before sending it again...");
const QString kPaymentLanded = QStringLiteral("The payment was recorded.");
const QString kPaymentNotLanded =
    QStringLiteral("The payment was not recorded. Press Payment Confirm to send it again.");
const QString kPaymentStillUnknown = QStringLiteral(
    "Whether the payment was recorded is not known yet. Check the connection: Payment Confirm "
    "checks again before it sends anything.");
const QString kPaymentNoDue =
    QStringLiteral("The bill could not be read, so nothing was sent. Please try again.");

}  // namespace

void PartiesGroup::setSelectedParty(std::optional<PartyListDatum> party) {
    m_selectedParty = std::move(party);
    m_services.notify();
}

// Puts a new immutable entry in place of the old one. Whoever still holds the earlier pointer
// keeps an unchanged snapshot, so an update means copying the entry, changing the copy and storing
// it here.
void PartiesGroup::storePaymentPage(const QString &partyId, PartyPaymentPage entry) {
    m_partyPayments.insert(partyId, std::make_shared<const PartyPaymentPage>(std::move(entry)));
}

void PartiesGroup::getparty_list(QObject *context, const QString &business_id,
                                 Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const RequestSequence::Ticket ticket = m_partyListSeq.next();
    m_partyListLoading = true;
    m_services.notify();
    FormData form;
    if (!business_id.isEmpty()) {
        form.addField(QStringLiteral("business_id"), business_id);
    }
    m_services.sendForm(QStringLiteral("party_list Api"), context, HttpMethod::post, form,
                        QStringLiteral("bussiness/party/list"),
                        [this, ticket, done](const ApiReply &reply) {
                            // A newer load or leaveParties has taken a ticket since. The list and
                            // the busy flag are theirs, so this reply only reports false.
                            if (!m_partyListSeq.isLatest(ticket)) {
                                done(false);
                                return;
                            }
                            bool applied = false;
                            if (reply.isEmptyText()) {
                                // nothing to apply
                            } else if (!reply.isTrue("success")) {
                                m_services.toast(BusinessServices::textOr(
                                    reply, "message", QStringLiteral("Something went wrong")));
                            } else if (auto model = PartyListModel::fromJson(reply.json)) {
                                m_partyListModel = std::move(model).value();
                                // The list is replaced only by a reply that reads. After an empty,
                                // refused or unreadable one the earlier parties stay, and done
                                // gets false.
                                m_partyList = m_partyListModel->data;
                                applied = true;
                            } else {
                                qCWarning(lcParties).noquote()
                                    << "party_list reply not read:" << model.error().text();
                            }
                            m_partyListLoading = false;
                            m_services.notify();
                            done(applied);
                        });
}

void PartiesGroup::partysave(const PartyForm &party, QObject *context, bool selectAfterSave,
                             Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_services.notify();
    FormData form;
    form.addField(QStringLiteral("party_name"), party.party_name);
    form.addField(QStringLiteral("bussiness_id"), m_owner.selectedBusinessId());
    form.addField(QStringLiteral("contact_number"), party.contact_number);
    // The id goes out as an empty text for a new party, so the field is present in both cases.
    form.addField(QStringLiteral("id"), party.party_id.value_or(QString()));
    form.addField(QStringLiteral("state"), party.state);
    form.addField(QStringLiteral("credit_limit"), party.credit_limit);
    form.addField(QStringLiteral("pincode"), party.pincode);
    form.addField(QStringLiteral("opening_balance"), party.opening_balance);
    form.addField(QStringLiteral("address"), party.address);
    form.addField(QStringLiteral("gst_number"), party.gst_number);
    const std::function<void()> closeLoading = m_services.openLoading(context);
    // The screen may be destroyed before the reply arrives. The guarded pointer then gives null to
    // the list reload instead of a dangling address.
    const QPointer<QObject> screen(context);
    m_services.sendForm(
        QStringLiteral("partysave Api"), context, HttpMethod::post, form,
        QStringLiteral("bussiness/party/save"),
        [this, party, selectAfterSave, closeLoading, screen, scope = m_services.scopeGeneration(),
         done](const ApiReply &reply) {
            if (!m_services.inScope(scope)) {
                // A party of the business left: it is neither chosen nor listed here.
                closeLoading();
                done(false);
                return;
            }
            bool saved = false;
            // Cleared before the answer is looked at, so a success or an empty reply does not
            // leave the message of an earlier refusal standing.
            m_partySaveMessage.clear();
            if (reply.isEmptyText()) {
                // nothing to apply
            } else if (reply.isTrue("success")) {
                saved = true;
                if (selectAfterSave) {
                    // The id the server gave belongs to the party just saved, which is
                    // the bill's party from now on.
                    const std::optional<qint64> savedId = rules::tolerantWhole(
                        partiesMember(partiesMember(reply.json, "data"), "id"));
                    PartyListDatum chosen;
                    // The server's id comes first, then the id the form was opened with, read as a
                    // whole number. If the server sends 42 the party gets 42; if it sends none and
                    // the form holds "17" it gets 17; a new party without a returned id has none.
                    chosen.id = savedId ? savedId
                                        : (party.party_id ? rules::parseWholeText(*party.party_id)
                                                          : std::nullopt);
                    chosen.party_name = party.party_name;
                    chosen.contact_number = party.contact_number;
                    chosen.gst_number = party.gst_number;
                    chosen.address = party.bill_party_address.value_or(party.address);
                    m_selectedParty = std::move(chosen);
                }
            } else if (const auto message = BusinessServices::textOf(reply, "message")) {
                m_partySaveMessage = *message;
                m_services.toast(*message);
            }
            // The list is loaded again whatever the answer; the save's own result is
            // what the caller hears.
            getparty_list(screen.data());
            closeLoading();
            m_services.notify();
            done(saved);
        });
}

void PartiesGroup::getpaymentlist(const QString &partyId, bool isRefresh, QObject *context,
                                  Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    // A blank id names no party, so no entry is created and no request goes out. The caller still
    // gets its completion, handed to later instead of being called from here.
    if (partyId.trimmed().isEmpty()) {
        m_services.later([done] { done(false); });
        return;
    }
    const std::shared_ptr<const PartyPaymentPage> old = partyPaymentPage(partyId);
    const PartyPaymentPage entry = old ? *old : PartyPaymentPage{};
    const qint64 page = isRefresh ? 1 : entry.page;
    // A further page is refused while any page of this party is loading, or once a page came back
    // without rows. Without this, two quick calls would ask for the same page and append its rows
    // twice. A refresh passes regardless, since it outdates what was asked before it.
    if (!isRefresh && (entry.is_loading_more || entry.is_loading || !entry.has_more)) {
        m_services.later([done] { done(false); });
        return;
    }
    // The first use of a party creates its count at 0. Only refreshes raise it, and a further page
    // borrows the current value. If page 2 is asked at count 1 and a refresh then makes it 2, the
    // reply for page 2 finds 1 against 2 and is dropped.
    quint64 &refreshes = m_paymentRefreshes[partyId];
    if (isRefresh) {
        ++refreshes;
    }
    const quint64 generation = refreshes;
    PartyPaymentPage loading = entry;
    loading.page = page;
    loading.has_more = isRefresh ? true : entry.has_more;
    // Which flag goes up depends on the page number, not on isRefresh: a party without an entry
    // starts at page 1, so its first load counts as is_loading even when no refresh was asked for.
    // The rows already held stay in the entry while the page loads.
    loading.is_loading = page == 1;
    loading.is_loading_more = page != 1;
    storePaymentPage(partyId, std::move(loading));
    m_services.notify();

    const QString businessId = m_owner.selectedBusinessId();
    const PartiesJson params{
        {"bill_id", nullptr},
        {"party_id", BusinessServices::utf8(partyId)},
        {"page", page},
        {"business_id",
         BusinessServices::utf8(businessId.isEmpty() ? QStringLiteral("0") : businessId)}};
    // Replies may arrive out of order: only those of the latest first-page load count.
    m_services.send(QStringLiteral("getpaymentlist API"), HttpMethod::get, params,
                    QStringLiteral("bills/payment/list"),
                    [this, partyId, page, generation, done](const ApiReply &reply) {
                        // An outdated reply must not touch the entry. The loading flags in it
                        // belong to the newer refresh, whose own reply lowers them.
                        if (m_paymentRefreshes.value(partyId) != generation) {
                            done(false);
                            return;
                        }
                        const std::shared_ptr<const PartyPaymentPage> now =
                            partyPaymentPage(partyId);
                        // The entry is read again instead of being captured at send, so the rows
                        // are added to what is stored now.
                        PartyPaymentPage current = now ? *now : PartyPaymentPage{};
                        bool applied = false;
                        if (reply.isTrue("status")) {
                            const PartiesJson &rows =
                                partiesMember(partiesMember(reply.json, "data"), "payments");
                            // Page 1 starts an empty list and so replaces the history, while a
                            // later page takes over the rows held and appends to them. With 20
                            // rows held, a page 2 of 5 rows leaves 25.
                            QList<PartyPaymentRow> list =
                                page == 1 ? QList<PartyPaymentRow>() : std::move(current.payments);
                            qsizetype added = 0;
                            if (rows.is_array()) {
                                list.reserve(list.size() + qsizetype(rows.size()));
                                for (const PartiesJson &row : rows) {
                                    list.append(std::make_shared<const PartiesJson>(row));
                                    ++added;
                                }
                            }
                            current.payments = std::move(list);
                            // The page moves on only after a successful reply. A failed page 2
                            // stays at 2 and can be asked again, and a failed refresh stays at 1
                            // with the old rows, so the next call replaces them. A page without
                            // rows sets has_more to false and ends the paging.
                            current.page = page + 1;
                            current.has_more = added > 0;
                            applied = true;
                        }
                        current.is_loading = false;
                        current.is_loading_more = false;
                        storePaymentPage(partyId, std::move(current));
                        m_services.notify();
                        done(applied);
                    });
}

void PartiesGroup::getLedger(const QString &partyId, QObject *context, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    const auto &bills = m_owner.partyBills();
    const auto party = bills.constFind(partyId);
    // Starts from the ledger already held, so its figures stay readable while the new ones load. A
    // party without one starts from an empty ledger.
    PartyLedger loading =
        party != bills.constEnd() && party->ledger ? *party->ledger : PartyLedger{};
    loading.is_loading = true;
    m_owner.setPartyLedger(partyId, loading);
    m_services.notify();
    const QString businessId = m_owner.selectedBusinessId();
    const PartiesJson params{
        {"party_id", BusinessServices::utf8(partyId)},
        {"bussiness_id",
         BusinessServices::utf8(businessId.isEmpty() ? QStringLiteral("0") : businessId)}};
    m_services.send(
        QStringLiteral("Get Ledger API"), HttpMethod::get, params,
        QStringLiteral("bills/getledger"),
        [this, partyId, scope = m_services.scopeGeneration(), done](const ApiReply &reply) {
            if (!m_services.inScope(scope)) {
                done(false);  // a party of the business left
                return;
            }
            const auto &now = m_owner.partyBills();
            const auto held = now.constFind(partyId);
            // Read again at the reply, because the party's entry may have changed since the send.
            // When the status is not true, the earlier figures are kept and only the loading flag
            // is lowered.
            PartyLedger ledger =
                held != now.constEnd() && held->ledger ? *held->ledger : PartyLedger{};
            const bool applied = reply.isTrue("status");
            if (applied) {
                ledger.data = partiesMember(partiesMember(reply.json, "data"), "ledger");
            }
            ledger.is_loading = false;
            m_owner.setPartyLedger(partyId, ledger);
            m_services.notify();
            done(applied);
        });
}

void PartiesGroup::refreshAfterPayment(QObject *context, const QString &partyId,
                                       const QString &billTypes, bool partyBillsToo,
                                       Completion<> done) {
    const QString businessId = m_owner.selectedBusinessId();
    if (partyBillsToo) {
        // The bill query takes the party as a number. An id that does not read as a whole number
        // skips this reload, and the others still run.
        if (const auto party = rules::parseWholeText(partyId)) {
            BillListQuery query;
            query.callingfrom = 2;
            query.isRefresh = true;
            query.partyid = party;
            query.bill_type = billTypes;
            m_owner.getgetbilllist(query);
        }
    }
    getLedger(partyId);
    m_owner.getduepartylist(businessId, context);
    m_owner.getInvoiceList(businessId, context);
    // Only this last load is waited for. Its result is ignored, so done is called after a failed
    // reload too: the payment is recorded whether or not the lists could be read again.
    m_owner.refreshInvoiceList(businessId, nullptr, Completion<bool>([done](bool) { done(); }));
}

// Fills the missing dues one bill at a time: it finds the first share without a due, reads that
// bill, and calls itself with the due filled in. With shares A (due given), B and C, it reads B,
// then C, and the third pass finds nothing missing and hands the list on. Since each pass fills
// one gap, it ends after as many reads as there were gaps.
void PartiesGroup::takeDuesAtSend(QList<BillPaymentShare> shares,
                                  Completion<std::optional<QList<BillPaymentShare>>> done) {
    const auto missing =
        std::find_if(shares.begin(), shares.end(),
                     [](const BillPaymentShare &share) { return !share.dueAtSend; });
    if (missing == shares.end()) {
        done(std::move(shares));
        return;
    }
    const qsizetype at = missing - shares.begin();
    const QString bill = rules::textForm(missing->bill_id);
    m_services.send(
        QStringLiteral("paymentadd due Api"), HttpMethod::get, PartiesJson::object(),
        QStringLiteral("bills/getbill/") + QString::fromLatin1(QUrl::toPercentEncoding(bill)),
        [this, shares, at, done](const ApiReply &reply) mutable {
            const std::optional<Decimal> due = balanceDueOfBillReply(reply);
            // One unreadable bill ends the whole run, and the remaining ones are not asked for.
            // paymentadd then sends nothing, because without the due there would be nothing to
            // compare with later if the answer failed to come.
            if (!due) {
                done(std::nullopt);
                return;
            }
            shares[at].dueAtSend = *due;
            takeDuesAtSend(std::move(shares), done);
        });
}

void PartiesGroup::paymentadd(QObject *context, const QString &partyId, const QString &paymentDate,
                              const QString &paymentMode, const QList<BillPaymentShare> &payments,
                              Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_paymentAdding = true;
    m_paymentAddOk = false;
    m_services.notify();
    const QPointer<QObject> screen(context);
    const quint64 scope = m_services.scopeGeneration();
    // The shared last step of this payment. After a change of business the busy flag is left
    // alone, since leaveParties lowers it and a payment of the next business may have raised it
    // again. The caller then hears false, even if the server took the payment.
    const auto finish = [this, scope, done] {
        if (m_services.inScope(scope)) {
            m_paymentAdding = false;
            m_services.notify();
        }
        done(m_paymentAddOk && m_services.inScope(scope));
    };
    // The result is set before the reloads and finish runs after them, so the screen stays busy
    // until the bill list has been read again.
    const auto recorded = [this, screen, partyId, finish] {
        m_paymentAddOk = true;
        refreshAfterPayment(screen.data(), partyId, QStringLiteral("1,2"), true,
                            Completion<>(finish));
    };
    // What the server holds of the payment whose reply said nothing; with send, not taken
    // sends this one.
    const auto settle = [this, scope, finish, recorded](std::function<void()> send) {
        findPaymentLanding(m_unsettledPayment, &m_owner,
                           [this, scope, finish, recorded, send](WriteLanding landing) {
                               if (!m_services.inScope(scope)) {
                                   finish();
                                   return;
                               }
                               // An answer either way closes the question. While the outcome is
                               // unknown the shares are kept, and the next call with the same
                               // payment comes back here before anything is sent.
                               if (landing != WriteLanding::unknown) {
                                   m_unsettledPayment.clear();
                               }
                               if (landing == WriteLanding::landed) {
                                   m_services.toast(kPaymentLanded);
                                   // A payment found to be recorded takes the same path as one
                                   // answered with success, reloads included, and is not sent a
                                   // second time.
                                   recorded();
                               } else if (landing == WriteLanding::notLanded && send) {
                                   send();
                               } else {
                                   // Reached when the outcome is unknown, or when the payment did
                                   // not land and no send was passed in. Neither sends anything,
                                   // so the user decides whether to confirm again.
                                   m_services.toast(landing == WriteLanding::notLanded
                                                        ? kPaymentNotLanded
                                                        : kPaymentStillUnknown);
                                   finish();
                               }
                           });
    };
    const auto send = [this, scope, paymentMode, paymentDate, finish, recorded,
                       settle](const QList<BillPaymentShare> &shares) {
        // Two lists are built side by side, one for the request and one to settle by. The second
        // keeps the bill's id as text, its due before the payment and the amount as a decimal,
        // which is enough to ask about the payment after the request is gone. An explicit array
        // keeps an empty list an array in the body.
        PartiesJson list = PartiesJson::array();
        QList<UnsettledPayment> unsettled;
        for (const BillPaymentShare &share : shares) {
            list.push_back({{"bill_id", share.bill_id}, {"amount", share.amount}});
            unsettled.append({rules::textForm(share.bill_id), share.dueAtSend.value_or(Decimal()),
                              rules::lenientDecimal(share.amount).value_or(Decimal())});
        }
        const PartiesJson body{{"payment_mode", BusinessServices::utf8(paymentMode)},
                               {"payment_date", BusinessServices::utf8(paymentDate)},
                               {"utr", ""},
                               {"note", ""},
                               {"payments", std::move(list)}};
        m_services.send(QStringLiteral("paymentadd Api"), HttpMethod::post, body,
                        QStringLiteral("bills/payment/add"),
                        [this, scope, unsettled, finish, recorded, settle](const ApiReply &reply) {
                            if (!m_services.inScope(scope)) {
                                finish();  // a payment of the business left
                            } else if (!reply.answered) {
                                // It may have been taken: the bills' dues tell before
                                // Payment Confirm is offered again.
                                m_unsettledPayment = unsettled;
                                m_services.toast(kPaymentUnknown);
                                // The empty function means look only: if the payment turns out not
                                // to have landed, it is reported and not sent again on its own.
                                settle({});
                            } else if (partiesNothingCame(reply)) {
                                finish();
                            } else if (reply.isTrue("status")) {
                                recorded();
                            } else {
                                m_services.toast(BusinessServices::textOr(
                                    reply, "message", QStringLiteral("Failed to add payment")));
                                finish();
                            }
                        });
    };
    // The dues have to be known before the request goes out, because a due read after it may
    // already include the payment.
    takeDuesAtSend(payments, [this, payments, finish, send,
                              settle](const std::optional<QList<BillPaymentShare>> &shares) {
        if (!shares) {
            m_services.toast(kPaymentNoDue);
            finish();
            return;
        }
        if (m_unsettledPayment.isEmpty()) {
            send(*shares);
            return;
        }
        // The same payment again (the same bills and amounts) is settled first; another
        // one leaves the earlier question behind.
        bool same = m_unsettledPayment.size() == shares->size();
        // Compared position by position, so the same bills in another order count as a different
        // payment. With bill 7 for 100 unsettled, bill 7 for 100 is the same payment, while bill 7
        // for 150 or an added bill 8 is another and goes out at once.
        for (qsizetype i = 0; same && i < shares->size(); ++i) {
            same = m_unsettledPayment.at(i).bill == rules::textForm(shares->at(i).bill_id) &&
                   m_unsettledPayment.at(i).amount ==
                       rules::lenientDecimal(shares->at(i).amount).value_or(Decimal());
        }
        if (!same) {
            m_unsettledPayment.clear();
            send(*shares);
            return;
        }
        m_services.toast(kPaymentChecking);
        const QList<BillPaymentShare> again = *shares;
        // Here settle gets a send, so the payment goes out again only after the dues show that it
        // did not land. It is sent with the shares of this call, whose dues then serve for
        // settling if this reply is lost too.
        settle([send, again] { send(again); });
    });
}

void PartiesGroup::multiplepaymentadd(const PartiesJson &billId, const QString &billTypes,
                                      QObject *context, bool fromBillCard, const QString &note,
                                      const QString &partyId, const PartiesJson &payment,
                                      const QString &paymentDate, Completion<bool> fn) {
    const Completion<bool> done(context, std::move(fn));
    m_multiPaymentAdding = true;
    m_multiPaymentAddOk = false;
    m_multiPaymentUnknown = false;
    m_services.notify();
    // A payment that is not an array goes out as an empty one, so the server gets a list in every
    // case.
    const PartiesJson body{{"payment_date", BusinessServices::utf8(paymentDate)},
                           {"note", BusinessServices::utf8(note)},
                           {"bill_id", billId},
                           {"payment", payment.is_array() ? payment : PartiesJson::array()}};
    const QPointer<QObject> screen(context);
    // Every ending lowers the busy flag once and reports this call's own result: a reply
    // handled, or a request that ended without its handler running at all.
    auto ended = std::make_shared<bool>(false);
    // Safe to call more than once: the first call decides the result and later ones return at
    // once. The flag is shared through a pointer because the handlers hold copies of this
    // function.
    const auto finish = [this, done, ended](bool saved) {
        if (*ended) {
            return;
        }
        *ended = true;
        m_multiPaymentAdding = false;
        m_services.notify();
        done(saved);
    };
    // Kept apart from ended, because a successful reply is handled well before it has ended: the
    // reloads come in between. The ending below would otherwise report false for a payment that
    // was recorded.
    auto handled = std::make_shared<bool>(false);
    m_services.send(
        QStringLiteral("multiplepaymentadd Api"), HttpMethod::post, body,
        QStringLiteral("bills/multipayment/add"),
        [this, screen, partyId, billTypes, fromBillCard, finish, handled](const ApiReply &reply) {
            // Marked only where the handler hands its ending on: one that throws before
            // leaves it to the gateway's own ending below.
            m_multiPaymentUnknown = !reply.answered;
            if (partiesNothingCame(reply) || !reply.answered) {
                *handled = true;
                finish(false);
                return;
            }
            if (!reply.isTrue("status")) {
                *handled = true;
                m_services.toast(BusinessServices::textOr(reply, "message",
                                                          QStringLiteral("Failed to add payment")));
                finish(false);
                return;
            }
            *handled = true;
            m_multiPaymentAddOk = true;
            // Without a bill card the reloads start at once and include the party's bills. From a
            // bill card they wait for the history and leave the party's bills out. The result of
            // the history load is ignored, so its failure does not stop the rest.
            if (!fromBillCard) {
                refreshAfterPayment(screen.data(), partyId, billTypes, true,
                                    Completion<>([finish] { finish(true); }));
                return;
            }
            // From a bill card the history is read again first.
            getpaymentlist(partyId, true, nullptr,
                           Completion<bool>([this, screen, partyId, billTypes, finish](bool) {
                               refreshAfterPayment(screen.data(), partyId, billTypes, false,
                                                   Completion<>([finish] { finish(true); }));
                           }));
        },
        Completion<>([finish, handled] {
            // Covers a request that ended without the handler reaching any of its endings.
            // Otherwise the busy flag would stay up and the caller would wait for good.
            if (!*handled) {
                qCWarning(lcParties) << "multiplepaymentadd ended without its reply";
                finish(false);
            }
        }));
}

void PartiesGroup::leaveParties() {
    // Taking a ticket outdates a list load under way. Its reply returns before it lowers the
    // loading flag, so that is done here as well.
    m_partyListSeq.next();
    m_partyList.clear();
    m_partyListModel.reset();
    m_partyListLoading = false;
    m_paymentRefreshes.clear();
    m_selectedParty.reset();
    m_partySaveMessage.clear();
    m_partyPayments.clear();
    // Lowered here because the finish step of a payment from the business left does not touch this
    // flag.
    m_paymentAdding = false;
    m_paymentAddOk = false;
    // The question about an unanswered payment goes with its business, so the first payment of the
    // next one is not compared with it.
    m_unsettledPayment.clear();
    m_multiPaymentAdding = false;
    m_multiPaymentAddOk = false;
}

}  // namespace business
