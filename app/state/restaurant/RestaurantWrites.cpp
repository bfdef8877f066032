/*
 * Most methods here take one path: open the loading screen, emit changed, build the body, send it,
 * and in the reply handler judge the answer, update the provider, close the loading screen and
 * call done with the outcome. Settling and finalizing add a second path for a request that got no
 * answer. It is marked under its bill or session id, and the server's own data is looked up before
 * the same request may go out again. What the look-up finds is dressed as an ordinary reply, so it
 * ends in the same code as a real one. Screens are held through QPointer because they may close
 * before the reply comes.
 */
#include <QDate>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <memory>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "core/text/ShopClock.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "state/business/MapForm.h"
#include "state/business/PaymentLanding.h"
#include "state/restaurant/RestaurantProvider.h"

TANDIRO_LOGGING_CATEGORY(lcRestaurantWrites, "tandiro.restaurant.writes")

// The restaurant's changes on the server: guests, tables, merges, the finalize of a guest's
// kitchen session, the settlement of table and walk-in bills and the menu labels. Each one
// request; the accepted ones are told to the other devices of the business.

namespace {

const QString kFinalizeNotLanded =
    QStringLiteral("The bill was not made. Settle again to send it.");
// Used when the look-up gave no verdict. The session stays marked in that case, which is why
// settling again checks before it sends.
const QString kFinalizeStillUnknown = QStringLiteral(
    "Whether the bill was made is not known yet. Check the connection: settling "
    "again checks first.");

// A settle whose reply said nothing: said, then settled from the bill's due.
const QString kSettleUnknown =
    QStringLiteral("No answer from the server: checking whether the bill was settled...");
const QString kSettleChecking =
    QStringLiteral("Checking whether the last settlement was taken before sending it again...");
const QString kSettleLanded = QStringLiteral("The bill was settled.");
// Used when the look-up shows that the payment was not taken and no request is waiting to be sent.
// The mark is gone by then, so the next press sends straight away.
const QString kSettleNotLanded =
    QStringLiteral("The bill was not settled. Press Settle to send it again.");
const QString kSettleStillUnknown = QStringLiteral(
    "Whether the bill was settled is not known yet. Check the connection: Settle checks "
    "again before it sends anything.");

using WritesJson = nlohmann::ordered_json;

// The pointer is tested when the message is due, not when the request was sent, so a screen that
// closed in between simply gets no message.
void writesToast(const QPointer<QObject> &screen, const QString &text) {
    if (screen) {
        presentNotice({Notice::Kind::SnackBar, text, QString(), screen.data()});
    }
}

// The reply's message when it is a text that is not empty, else none.
std::optional<QString> writesMessage(const ApiReply &reply) {
    if (!reply.isObject()) {
        return std::nullopt;
    }
    const auto it = reply.json.find("message");
    if (it == reply.json.end() || !it->is_string() || it->get<std::string>().empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

QString writesMessageOr(const ApiReply &reply, const QString &fallback) {
    return writesMessage(reply).value_or(fallback);
}

// A reply no handler can read: the gateway's empty text, a page that is not JSON, or JSON
// that is not an object.
bool writesUnreadable(const ApiReply &reply) {
    // A JSON array counts as unreadable too, since the handlers look for named members. A reply of
    // another kind passes this test and is then judged by its success flag.
    return reply.kind == ApiReply::Kind::Text ||
           (reply.kind == ApiReply::Kind::Json && !reply.json.is_object());
}

// Gives a shared null value when the object is not an object or lacks the key, so look-ups can be
// nested without checks: writesMember(writesMember(json, "data"), "guest") is null when "data" is
// missing. Otherwise the result is a reference into the object passed in, so that object must
// outlive its use.
const WritesJson &writesMember(const WritesJson &object, const char *key) {
    static const WritesJson none;
    if (!object.is_object()) {
        return none;
    }
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// Either flag is enough for a settle, while the other writes look at "success" alone. The replies
// built in settleUnsettled carry "status" and rely on this.
bool writesSettleAccepted(const ApiReply &reply) {
    return reply.isTrue("status") || reply.isTrue("success");
}

QString writesToday() {
    return ShopClock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

AddBusinesProvider *writesBusiness() {
    return appContainer().read(addBusinesProvider);
}

// The list starts as an array, so that no ids are sent as [] and not as null.
WritesJson writesIdList(const QList<qint64> &ids) {
    WritesJson list = WritesJson::array();
    for (const qint64 id : ids) {
        list.push_back(id);
    }
    return list;
}

// As in writesIdList, an empty list stays an array.
WritesJson writesTextList(const QStringList &texts) {
    WritesJson list = WritesJson::array();
    for (const QString &text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

// None when the data is not an object or cannot be read as a label; only the second case is
// logged. Callers decide for themselves whether a missing label matters.
std::optional<MenuListDatum> writesLabelOf(const WritesJson &data) {
    if (!data.is_object()) {
        return std::nullopt;
    }
    auto read = MenuListDatum::fromMap(data);
    if (!read) {
        qCWarning(lcRestaurantWrites).noquote() << "menu label not read:" << read.errorText();
        return std::nullopt;
    }
    return std::move(read.value());
}

}  // namespace

// Sends a form and makes sure the caller hears its end. A reply goes to `handle`; if the request
// finishes without one having reached the handler, `unanswered` runs in its place. Callers use the
// second function to close the loading screen they opened.
void RestaurantProvider::sendRestaurantForm(const QString &tag, QObject *context,
                                            const FormData &form, const QString &path,
                                            std::function<void(const ApiReply &)> handle,
                                            std::function<void()> unanswered) {
    // The flag is shared through a pointer because the reply handler and the completion are
    // separate objects that both live on after this method returns.
    auto answered = std::make_shared<bool>(false);
    auto reply = [handle = std::move(handle), answered](const ApiReply &answer) {
        *answered = true;
        handle(answer);
    };
    // Some form outcomes only show a message; the dialog and the caller still hear the end.
    Completion<> finished(this, [answered, unanswered = std::move(unanswered)] {
        // Without this test a handled reply would end the caller's work twice.
        if (!*answered) {
            unanswered();
        }
    });
    Api::formdatarequest(tag, context, true, HttpMethod::post, ApiHandler(this, std::move(reply)),
                         form, path, std::move(finished));
}

// Adds a guest to a table and keeps what the server returned in m_lastAddedGuest. That field and
// m_isAddingGuest are set before the request and settled before done is called, so the caller can
// read the new guest from its completion.
void RestaurantProvider::RestroAddGuest(const QString &businessId, QObject *context,
                                        const QString &guestCount, const QString &guestLabel,
                                        const QString &tableId, const QString &guest_id,
                                        Completion<bool> done) {
    m_isAddingGuest = true;
    // Cleared first, so that after a failure the guest of an earlier call is not mistaken for this
    // one.
    m_lastAddedGuest.reset();
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    WritesJson body = WritesJson::object();
    body["business_id"] = businessId.toStdString();
    body["table_id"] = tableId.toStdString();
    body["guest_count"] = guestCount.toStdString();
    body["guest_label"] = guestLabel.toStdString();
    // The "id" key is left out altogether when no guest id is given; it is not sent as an empty
    // text.
    if (!guest_id.isEmpty()) {
        body["id"] = guest_id.toStdString();
    }
    const QPointer<QObject> screen(context);
    auto reply = [this, screen, businessId, closeLoading, done](const ApiReply &answer) {
        bool ok = false;
        if (writesUnreadable(answer)) {
            writesToast(screen, QStringLiteral("Add Guest Something went wrong"));
        } else if (answer.isTrue("success")) {
            const WritesJson &guest = writesMember(writesMember(answer.json, "data"), "guest");
            // The guest is copied only when the reply carries one. An accepted reply without it
            // still counts as success, so a caller must be ready for an empty m_lastAddedGuest
            // after done(true).
            if (guest.is_object()) {
                TableGuest added;
                added.id = rules::lenientWhole(writesMember(guest, "id"));
                added.session_id = rules::lenientWhole(writesMember(guest, "session_id"));
                added.guest_label = rules::textFormOrNone(writesMember(guest, "guest_label"));
                added.seats = rules::lenientWhole(writesMember(guest, "seats"));
                m_lastAddedGuest = std::move(added);
            }
            sendNotice(posUpdateNotice("addguest", businessId.toStdString()));
            ok = true;
        } else {
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Failed to add guest")));
        }
        // The loading screen closes and the flag drops before changed and done, so listeners and
        // the caller both see the request as ended.
        closeLoading();
        m_isAddingGuest = false;
        Q_EMIT changed();
        done(ok);
    };
    Api::request(QStringLiteral("RestroAddGuest Api"), HttpMethod::post,
                 ApiHandler(this, std::move(reply)), body, ApiEndPoints::RestroAddGuest());
}

// Removes a guest. On success it starts reloads of the tables and of the invoice list and tells
// the other devices which guest went. The reloads are not waited for: done(true) may come while
// the lists still show the old state.
void RestaurantProvider::RestroDeleteGuest(const QString &businessId, QObject *context,
                                           const QString &id, Completion<bool> done) {
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    auto reply = [this, screen, businessId, id, closeLoading, done](const ApiReply &answer) {
        bool ok = false;
        if (writesUnreadable(answer)) {
            writesToast(screen, QStringLiteral("Delete Guest Something went wrong"));
        } else if (answer.isTrue("success")) {
            // The server has removed the guest, message or not.
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Guest removed")));
            // The screen may be gone by now, in which case data() is null and the reload is asked
            // for without a screen.
            RestroTableList(businessId, screen.data());
            writesBusiness()->refreshInvoiceList(businessId);
            sendNotice(posUpdateNotice("deleteguest", businessId.toStdString(),
                                       WritesJson{{"guest_id", id.toStdString()}}));
            ok = true;
        } else {
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Failed to delete guest")));
        }
        closeLoading();
        Q_EMIT changed();
        done(ok);
    };
    Api::request(QStringLiteral("RestroDeleteGuest Api"), HttpMethod::delete_,
                 ApiHandler(this, std::move(reply)), WritesJson::object(),
                 ApiEndPoints::DeleteGuest(id));
}

// Saves a table as a form. The work at the end is shared by two ways out, the reply handler and
// the case where no reply reaches it, so that the loading screen closes and m_isSavingTable drops
// in both.
void RestaurantProvider::RestroTableCreate(const QString &businessId, const QString &capacity,
                                           QObject *context, const QString &tableCode,
                                           const QString &tableName, const QString &id,
                                           Completion<bool> done) {
    m_isSavingTable = true;
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    FormData form;
    form.addField(QStringLiteral("business_id"), businessId);
    form.addField(QStringLiteral("table_name"), tableName);
    form.addField(QStringLiteral("is_active"), QStringLiteral("0"));
    // The id field is sent only for a table that already has one.
    if (!id.isEmpty()) {
        form.addField(QStringLiteral("id"), id);
    }
    form.addField(QStringLiteral("capacity"), capacity);
    form.addField(QStringLiteral("table_code"), tableCode);
    form.addField(QStringLiteral("floor"), QStringLiteral("0"));
    const QPointer<QObject> screen(context);
    auto finish = [this, closeLoading, done](bool ok) {
        closeLoading();
        m_isSavingTable = false;
        Q_EMIT changed();
        done(ok);
    };
    auto handle = [this, screen, businessId, finish](const ApiReply &answer) {
        // An empty text is let through here and ends in the last branch, where it shows the
        // general failure message. Other unreadable replies get the message of this branch.
        if (writesUnreadable(answer) && !answer.isEmptyText()) {
            writesToast(screen, QStringLiteral("Create Table Something went wrong"));
            finish(false);
        } else if (answer.isTrue("success")) {
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Table saved")));
            RestroTableList(businessId, screen.data());
            sendNotice(posUpdateNotice("addguest", businessId.toStdString()));
            finish(true);
        } else {
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Failed to Create Table")));
            finish(false);
        }
    };
    // When no reply reaches the handler, only finish(false) runs. This method adds no message of
    // its own in that case.
    sendRestaurantForm(QStringLiteral("RestroTableCreate Api"), context, form,
                       ApiEndPoints::RestroTableCreate(), std::move(handle),
                       [finish] { finish(false); });
}

// Deletes a table, with m_isDeletingTable set from the request until the reply has been handled.
// The table list is reloaded only after the server accepted the change, so a refused delete leaves
// the floor as it was.
void RestaurantProvider::RestroDeleteTable(const QString &businessId, QObject *context,
                                           const QString &tableId, Completion<bool> done) {
    m_isDeletingTable = true;
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    auto reply = [this, screen, businessId, closeLoading, done](const ApiReply &answer) {
        bool ok = false;
        if (writesUnreadable(answer)) {
            // This case is logged and shows no message; the caller learns of it through
            // done(false).
            qCWarning(lcRestaurantWrites) << "RestroDeleteTable reply not read";
        } else if (answer.isTrue("success")) {
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Table deleted")));
            RestroTableList(businessId, screen.data());
            ok = true;
            sendNotice(posUpdateNotice("addguest", businessId.toStdString()));
        } else {
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Failed to delete table")));
        }
        closeLoading();
        m_isDeletingTable = false;
        Q_EMIT changed();
        done(ok);
    };
    Api::request(QStringLiteral("RestroDeleteTable Api"), HttpMethod::delete_,
                 ApiHandler(this, std::move(reply)),
                 WritesJson{{"business_id", businessId.toStdString()}},
                 ApiEndPoints::DeleteTable(tableId));
}

// Merges other tables into the current one and keeps the group's id in m_mergeGroupId. The field
// is emptied before the request, so after a failure it holds nothing from an earlier merge.
void RestaurantProvider::RestroTableMerge(const QString &businessId, QObject *context,
                                          const QString &currentTableId,
                                          const QStringList &mergeIds, Completion<bool> done) {
    m_mergeGroupId.reset();
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    // The server gets the ids as one text, so tables 4 and 7 go out as "4,7". The notice to the
    // other devices carries both this text and the ids as a list.
    const QString joined = mergeIds.join(QLatin1Char(','));
    const WritesJson body{{"business_id", businessId.toStdString()},
                          {"merge_table_id", joined.toStdString()},
                          {"current_table_id", currentTableId.toStdString()}};
    const QPointer<QObject> screen(context);
    auto reply = [this, screen, businessId, currentTableId, mergeIds, joined, closeLoading,
                  done](const ApiReply &answer) {
        bool ok = false;
        if (writesUnreadable(answer)) {
            qCWarning(lcRestaurantWrites) << "RestroTableMerge reply not read";
        } else if (answer.isTrue("success")) {
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Tables merged")));
            const WritesJson &data = writesMember(answer.json, "data");
            if (data.is_object()) {
                // The id is accepted under either spelling of the key. The first one wins whenever
                // it is present, even if its value is null, and the second is then not looked at.
                const WritesJson &group = data.contains("merge_group_id")
                                              ? writesMember(data, "merge_group_id")
                                              : writesMember(data, "mergeGroupId");
                m_mergeGroupId = rules::lenientWhole(group);
            }
            sendNotice(
                posUpdateNotice("mergetable", businessId.toStdString(),
                                WritesJson{{"current_table_id", currentTableId.toStdString()},
                                           {"merge_table_id", joined.toStdString()},
                                           {"merge_table_ids", writesTextList(mergeIds)}}));
            ok = true;
        } else {
            writesToast(screen, writesMessageOr(answer, QStringLiteral("Failed to merge tables")));
        }
        closeLoading();
        Q_EMIT changed();
        done(ok);
    };
    Api::request(QStringLiteral("RestroTableMerge Api"), HttpMethod::post,
                 ApiHandler(this, std::move(reply)), body, ApiEndPoints::RestroTableMerge());
}

// Finalizes the bill of a guest's kitchen session. The parts are built from the end backwards:
// `finish` handles an outcome, `settle` looks a doubtful one up, `reply` chooses between them and
// `send` makes the request. The last lines decide whether to send at once or look first. The
// session id is in the request path and is also the key in m_unsettledFinalizes, so the same
// session must come in with the same id text on each try.
void RestaurantProvider::Kitchensettlebill(const QString &address, const QString &businessId,
                                           QObject *context, const QString &creditLimit,
                                           const QString &gst, std::optional<qint64> guestId,
                                           const QString &openingBalance, bool paid,
                                           const QString &partyId, const QString &partyMobile,
                                           const QString &partyName, const QString &pincode,
                                           const QString &sessionId, const QString &state,
                                           Completion<FinalizeResult> done) {
    m_isFinalizing = true;
    Q_EMIT changed();
    WritesJson body = WritesJson::object();
    body["item_id"] = sessionId.toStdString();
    body["business_id"] = businessId.toStdString();
    body["paid"] = paid;
    // No party is sent as "0", whether the caller gave an empty id or "0" itself.
    body["party_id"] =
        (partyId.isEmpty() || partyId == QLatin1String("0")) ? "0" : partyId.toStdString();
    // These texts go into the body only when they are not empty, so the server can tell a value
    // not given from one given. The table holds pointers to the parameters, which is fine only
    // because it is used up before the method returns.
    const std::pair<const char *, const QString *> optionalTexts[] = {
        {"party_name", &partyName},
        {"party_mobile", &partyMobile},
        {"opening_balance", &openingBalance},
        {"credit_limit", &creditLimit},
        {"gst", &gst},
        {"address", &address},
        {"pincode", &pincode},
        {"state", &state}};
    for (const auto &[key, text] : optionalTexts) {
        if (!text->isEmpty()) {
            body[key] = text->toStdString();
        }
    }
    const QPointer<QObject> screen(context);
    // Takes a whole reply and not a flag, because it is also called with the replies that `settle`
    // builds from a look-up. Whatever it reads from the answer must therefore be put into those
    // replies as well.
    auto finish = [this, screen, businessId, guestId, paid, sessionId,
                   done](const ApiReply &answer) {
        FinalizeResult result;
        if (!writesUnreadable(answer) && answer.isTrue("success")) {
            result.ok = true;
            // A guest is marked settled only for a paid bill with a known guest id; an unpaid
            // finalize leaves the guest open.
            if (paid && guestId) {
                markGuestSettled(*guestId);
            }
            sendNotice(posUpdateNotice(
                "settlebill", businessId.toStdString(),
                WritesJson{{"guest_id", guestId ? WritesJson(*guestId) : WritesJson()},
                           {"session_id", sessionId.toStdString()}}));
            // The order id sits in a "data" member inside the reply's "data", next to "amount".
            // Either may be missing, and null is turned into an empty text before it can be
            // formatted.
            const WritesJson &data = writesMember(answer.json, "data");
            const WritesJson &order = writesMember(data, "data");
            const WritesJson &amount = writesMember(data, "amount");
            const QString orderId = order.is_null() ? QString() : rules::textForm(order);
            const QString amountText = amount.is_null() ? QString() : rules::textForm(amount);
            // A paid bill refreshes the bill list, is told to the other devices and is then
            // opened. An unpaid one is only printed for the counter. Both hooks are optional and
            // are skipped when not set.
            if (paid) {
                AddBusinesProvider *business = writesBusiness();
                const QString current = business->selectedBusinessId();
                business::BillListQuery query;
                query.business_id = current;
                query.bill_type = QStringLiteral("1");
                business->getgetbilllist(query);
                sendNotice(posUpdateNotice(
                    "invoice_update", current.toStdString(),
                    WritesJson{{"order_id", orderId.toStdString()}, {"status", "1"}}));
                if (m_screens.openFinalizedBill) {
                    m_screens.openFinalizedBill(screen.data(), orderId, amountText);
                }
            } else if (m_screens.printCounterBill) {
                m_screens.printCounterBill(screen.data(), businessId, orderId);
            }
        } else {
            // The caller tells the user.
            result.message = writesMessageOr(answer, QStringLiteral("Failed to settle bill"));
        }
        // Reached on success and failure alike, including after a look-up, so m_isFinalizing stays
        // true for as long as the outcome is in doubt.
        m_isFinalizing = false;
        Q_EMIT changed();
        done(result);
    };
    // A finalize whose reply said nothing is looked for in the table's bill before anything
    // is sent again: made, it goes on as after the reply; not made, `send` (if any) sends.
    auto settle = [this, screen, businessId, sessionId, finish](std::function<void()> send) {
        findUnsettledFinalize(
            businessId, sessionId,
            Completion<FinalizeLanding>(this, [=, this](const FinalizeLanding &found) {
                // The bill was made after all. The mark is dropped and finish gets a reply shaped
                // like the server's own, with the order id and amount from the look-up, so that
                // the notices, the refresh and the opening of the bill happen as usual.
                if (found.landing == WriteLanding::landed) {
                    m_unsettledFinalizes.remove(sessionId);
                    finish(ApiReply::fromJson({{"success", true},
                                               {"data",
                                                {{"data", found.orderId.toStdString()},
                                                 {"amount", found.amount.toStdString()}}}}));
                    return;
                }
                if (found.landing == WriteLanding::notLanded) {
                    // It is now certain that nothing was made, so the mark goes and a waiting
                    // request may be sent without the risk of a second bill.
                    m_unsettledFinalizes.remove(sessionId);
                    if (send) {
                        send();
                        return;
                    }
                }
                // Two cases come here: not made with nothing waiting to be sent, and not known.
                // Only the second keeps the session marked, so the next try looks again before
                // sending.
                finish(ApiReply::fromJson(
                    {{"success", false},
                     {"message", (found.landing == WriteLanding::notLanded ? kFinalizeNotLanded
                                                                           : kFinalizeStillUnknown)
                                     .toStdString()}}));
            }));
    };
    auto reply = [this, sessionId, finish, settle](const ApiReply &answer) {
        // No answer does not mean that nothing happened, as the server may have made the bill
        // before the connection was lost. The session is therefore marked first and then looked
        // up.
        if (!answer.answered) {
            // The caller says what the check finds; no toast of its own here.
            m_unsettledFinalizes.insert(sessionId);
            // The empty function means the look-up may not resend by itself. After a lost reply it
            // only reports, and sending again is left to the user's next try.
            settle({});
            return;
        }
        finish(answer);
    };
    auto send = [this, body, sessionId, reply] {
        Api::request(QStringLiteral("Kitchensettlebill Api"), HttpMethod::put,
                     ApiHandler(this, reply), body, ApiEndPoints::Kitchensettlebill(sessionId));
    };
    // An earlier finalize of this session is still in doubt, so the table's bill is looked at
    // first and `send` runs only if that shows it was not made.
    if (m_unsettledFinalizes.contains(sessionId)) {
        settle(send);
    } else {
        send();
    }
}

namespace {

// The guest of that session in a table list, wherever the reply carries it; null when none.
const WritesJson *sessionGuest(const WritesJson &value, const QString &sessionId) {
    // An object counts as the guest when it has a session_id that is not null, a "bill" object,
    // and the wanted id. Ids are compared in their text form. Anything else is searched depth
    // first and the first match wins. The pointer leads into the value passed in and must not be
    // kept beyond it.
    if (value.is_object()) {
        const auto session = value.find("session_id");
        const auto bill = value.find("bill");
        if (session != value.end() && !session->is_null() && bill != value.end() &&
            bill->is_object() && rules::textForm(*session) == sessionId) {
            return &value;
        }
        for (const auto &[key, member] : value.items()) {
            if (member.is_object() || member.is_array()) {
                if (const WritesJson *found = sessionGuest(member, sessionId)) {
                    return found;
                }
            }
        }
    } else if (value.is_array()) {
        for (const WritesJson &member : value) {
            if (const WritesJson *found = sessionGuest(member, sessionId)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

// Reads the table list to learn whether the session's bill exists. There are three outcomes: an
// order id in the guest's bill means landed, a bill without one means not landed, and a failed
// reply or a missing guest gives an empty result with no verdict. The caller must not send again
// on the last, because absence from the floor proves nothing.
void RestaurantProvider::findUnsettledFinalize(const QString &businessId, const QString &sessionId,
                                               Completion<FinalizeLanding> found) {
    auto reply = [sessionId, found](const ApiReply &answer) {
        if (!answer.answered || writesUnreadable(answer) || !answer.isTrue("success")) {
            found(FinalizeLanding{});
            return;
        }
        const WritesJson *guest = sessionGuest(answer.json, sessionId);
        if (!guest) {
            found(FinalizeLanding{});  // the guest left: the bill list tells, not the floor
            return;
        }
        const WritesJson &bill = writesMember(*guest, "bill");
        const WritesJson &order = writesMember(bill, "order_id");
        // An order id made only of blanks counts as none, so it is not taken for a finished bill.
        const QString orderId = order.is_null() ? QString() : rules::textForm(order).trimmed();
        if (orderId.isEmpty()) {
            found(FinalizeLanding{WriteLanding::notLanded, {}, {}});
            return;
        }
        const WritesJson &amount = writesMember(bill, "total_amount");
        // The amount is optional: without it the bill still counts as made and the amount text is
        // empty.
        found(FinalizeLanding{WriteLanding::landed, orderId,
                              amount.is_null() ? QString() : rules::textForm(amount)});
    };
    Api::request(QStringLiteral("Kitchensettlebill check Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), WritesJson::object(),
                 ApiEndPoints::RestroTableList(businessId));
}

// Records what a settle was about to pay, for the look-up in case its reply is lost. Payments of
// 200 and 150 on a bill that owes 300 give an amount of 350 and a due of 300. An amount that
// cannot be read adds nothing, and payments that are not a list leave the sum at its start value.
business::UnsettledPayment RestaurantProvider::unsettledSettleOf(const QString &bill,
                                                                 const Json &payments,
                                                                 const Decimal &dueAtSend) {
    business::UnsettledPayment unsettled{bill, dueAtSend, Decimal()};
    if (payments.is_array()) {
        for (const WritesJson &payment : payments) {
            unsettled.amount +=
                rules::lenientDecimal(writesMember(payment, "amount")).value_or(Decimal());
        }
    }
    return unsettled;
}

// Finds out whether a marked settle reached the server, then either finishes with a built reply or
// lets the waiting request go. The bill must already be in m_unsettledSettles. An empty `send`
// means that nothing may be sent from here, as is the case right after a lost reply.
void RestaurantProvider::settleUnsettled(const QString &bill,
                                         std::function<void(const ApiReply &)> finish,
                                         std::function<void()> send) {
    // A copy is taken because the entry may be removed in the callback, which still needs the
    // amounts.
    const business::UnsettledPayment unsettled = m_unsettledSettles.value(bill);
    business::findPaymentLanding(
        {unsettled}, this, [this, bill, unsettled, finish, send](WriteLanding landing) {
            // Landed and not landed both end the doubt, so the mark goes. With no verdict it
            // stays, and the next settle of this bill checks again.
            if (landing != WriteLanding::unknown) {
                m_unsettledSettles.remove(bill);
            }
            if (landing == WriteLanding::landed) {
                // What the settle received: its payments, as far as the bill owed them.
                const Decimal received = std::min(unsettled.amount, unsettled.dueAtSend);
                // The reply has the members that finish reads, received_amount among them. With
                // payments of 350 and a due of 300 the smaller is reported, 300, since the bill
                // could not take more than it owed.
                finish(ApiReply::fromJson(
                    {{"status", true},
                     {"message", kSettleLanded.toStdString()},
                     {"data", {{"received_amount", received.toString().toStdString()}}}}));
            } else if (landing == WriteLanding::notLanded && send) {
                // Only a clear "not landed" gets here, so the payment cannot be taken twice by
                // this request.
                send();
            } else {
                // Both remaining cases end as a refused settle with a message of their own. The
                // user decides whether to press Settle again.
                finish(ApiReply::fromJson(
                    {{"status", false},
                     {"message",
                      (landing == WriteLanding::notLanded ? kSettleNotLanded : kSettleStillUnknown)
                          .toStdString()}}));
            }
        });
}

// Settles a table bill and, once that is accepted, reloads the bill list and opens the settled
// bill. dueAtSend must be what the bill owed before these payments, because a lost reply is judged
// against it. done(true) waits for the reload of the list, while done(false) comes at once.
void RestaurantProvider::SettleBill(qint64 businessId, QObject *context, const QString &orderId,
                                    const Json &payments, const Decimal &dueAtSend,
                                    Completion<bool> done) {
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    const WritesJson params{{"business_id", businessId},
                            {"payment_date", writesToday().toStdString()},
                            {"payments", payments}};
    auto finish = [this, screen, businessId, orderId, closeLoading, done](const ApiReply &answer) {
        const bool ok = writesSettleAccepted(answer);
        if (ok) {
            // Emptied first, so that a reply without a received amount does not leave the figure
            // of the bill settled before.
            m_receivedAmount.clear();
            const WritesJson &received =
                writesMember(writesMember(answer.json, "data"), "received_amount");
            if (!received.is_null()) {
                m_receivedAmount = rules::textForm(received);
            }
            writesToast(screen,
                        writesMessageOr(answer, QStringLiteral("Amount settled successfully")));
            sendNotice(posUpdateNotice("settlement_done", businessId,
                                       WritesJson{{"orderId", orderId.toStdString()}}));
            // A paid table bill frees its guest's seats: this device's floor hears no
            // notice of its own, so it reloads the tables itself.
            RestroTableList(QString::number(businessId), nullptr, true);
        } else {
            // Without a message from the server the fallback differs: a reply that is an object
            // counts as a refusal, anything else as a general failure.
            writesToast(screen,
                        writesMessageOr(answer, answer.isObject()
                                                    ? QStringLiteral("Failed to settle amount")
                                                    : QStringLiteral("Something went wrong")));
        }
        // The loading screen closes here, before the bill list is reloaded, so the reload runs
        // without it.
        closeLoading();
        Q_EMIT changed();
        if (!ok) {
            done(false);
            return;
        }
        // Copied because another settle could change m_receivedAmount before the list has been
        // reloaded.
        const QString received = m_receivedAmount;
        business::BillListQuery query;
        query.business_id = writesBusiness()->selectedBusinessId();
        query.callingfrom = 1;
        query.isRefresh = true;
        // The completion ignores whether the reload worked: the payment was taken either way, so
        // the settled bill is opened and done gets true. The bill is opened only when the received
        // amount is known.
        writesBusiness()->getgetbilllist(
            query, nullptr, Completion<bool>(this, [this, screen, orderId, received, done](bool) {
                if (!received.isEmpty() && m_screens.openSettledBill) {
                    m_screens.openSettledBill(screen.data(), orderId, received);
                }
                done(true);
            }));
    };
    // Worked out before the request goes, as the amounts are needed only if the reply is lost and
    // must be those of this very request.
    const business::UnsettledPayment unsettled = unsettledSettleOf(orderId, payments, dueAtSend);
    auto reply = [this, screen, orderId, unsettled, finish](const ApiReply &answer) {
        if (!answer.answered) {
            // The bill may be paid: its due tells before Settle is offered again.
            m_unsettledSettles.insert(orderId, unsettled);
            writesToast(screen, kSettleUnknown);
            // Without a `send`, the look-up can only report. The loading screen stays open
            // meanwhile, because finish closes it once the result is in.
            settleUnsettled(orderId, finish, {});
            return;
        }
        finish(answer);
    };
    auto send = [this, params, orderId, reply] {
        Api::request(QStringLiteral("SettleBill Api"), HttpMethod::put, ApiHandler(this, reply),
                     params, ApiEndPoints::SettleBill(orderId));
    };
    // An earlier settle of this order is still in doubt. The look-up comes first and sends the new
    // request only if the old one was not taken. If the old one did land, the new payments are not
    // sent and the old result is reported.
    if (m_unsettledSettles.contains(orderId)) {
        writesToast(screen, kSettleChecking);
        settleUnsettled(orderId, finish, send);
    } else {
        send();
    }
}

// Settles a walk-in bill with a form. It uses the same marks and look-up as SettleBill, with the
// bill id as text for the key, but splits the end in two: `handle` judges a reply and shows the
// message, while `finish` takes only the outcome, because a form can also end with no reply to
// judge.
void RestaurantProvider::WalkinSettleBill(qint64 billId, QObject *context, const Json &payments,
                                          const Decimal &dueAtSend, Completion<bool> done) {
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    FormData form;
    form.addField(QStringLiteral("bill_id"), QString::number(billId));
    // payments[i][key], one field per key of each payment.
    business::addMapFields(
        form, WritesJson{{"payments", payments.is_array() ? payments : WritesJson::array()}});
    form.addField(QStringLiteral("business_id"), writesBusiness()->selectedBusinessId());
    form.addField(QStringLiteral("payment_date"), writesToday());
    const QPointer<QObject> screen(context);
    auto finish = [this, closeLoading, done](bool ok) {
        closeLoading();
        Q_EMIT changed();
        if (!ok) {
            done(false);
            return;
        }
        // The bill list is reloaded before done(true), and the result of the reload does not
        // change the outcome of the settle.
        business::BillListQuery query;
        query.business_id = writesBusiness()->selectedBusinessId();
        query.callingfrom = 1;
        query.isRefresh = true;
        writesBusiness()->getgetbilllist(query, nullptr,
                                         Completion<bool>(this, [done](bool) { done(true); }));
    };
    auto handle = [screen, finish](const ApiReply &answer) {
        // An empty reply is logged and ends as a failure without a toast, before the flags are
        // looked at.
        if (answer.isEmptyText()) {
            qCWarning(lcRestaurantWrites) << "WalkinSettleBill error: empty reply";
            finish(false);
            return;
        }
        const bool ok = writesSettleAccepted(answer);
        // The server's own message is shown for success and refusal alike; the outcome only
        // chooses the text used when there is none.
        writesToast(screen,
                    writesMessageOr(answer, ok ? QStringLiteral("Amount settled successfully")
                                               : QStringLiteral("Failed to settle amount")));
        finish(ok);
    };
    // The text form is used both as the key of the mark and as the bill in the look-up, so the two
    // must stay the same.
    const QString bill = QString::number(billId);
    const business::UnsettledPayment unsettled = unsettledSettleOf(bill, payments, dueAtSend);
    auto reply = [this, screen, bill, unsettled, handle](const ApiReply &answer) {
        if (!answer.answered) {
            // The bill may be paid: its due tells before Settle is offered again.
            m_unsettledSettles.insert(bill, unsettled);
            writesToast(screen, kSettleUnknown);
            // The result of the look-up goes to `handle` and not to `finish`, so that its message
            // is shown and its status read like those of a real reply.
            settleUnsettled(bill, handle, {});
            return;
        }
        handle(answer);
    };
    auto send = [this, context, form, reply, finish] {
        // If the form ends without a reply reaching the handler, finish(false) still closes the
        // loading screen. The bill is not marked on that way out, as marking happens only in
        // `reply`.
        sendRestaurantForm(QStringLiteral("WalkinSettleBill Api"), context, form,
                           ApiEndPoints::WalkinSettleBill(), reply, [finish] { finish(false); });
    };
    // As in SettleBill, a bill still in doubt is looked up first, and the form is sent only when
    // the earlier payment was not taken.
    if (m_unsettledSettles.contains(bill)) {
        writesToast(screen, kSettleChecking);
        settleUnsettled(bill, handle, send);
    } else {
        send();
    }
}

// Reloads the menu labels of the selected business and then calls done whether or not the reload
// worked. Callers have their own outcome to report and keep it apart from this one.
void RestaurantProvider::reloadMenuAfterSave(QObject *context, Completion<> done) {
    Foodmenu_labels(writesBusiness()->selectedBusinessId(), context,
                    Completion<bool>(this, [done](bool) { done(); }));
}

// Creates a menu label with its products. An accepted label is put at the head of the held list at
// once and kept in m_lastCreatedLabel, then the menu is read from the server again. The local
// insert lets the label be seen before that reload ends.
void RestaurantProvider::MenulablesCreate(const QString &businessId, QObject *context,
                                          const QString &labelName, const QList<qint64> &productIds,
                                          Completion<bool> done) {
    Q_EMIT changed();
    const std::function<void()> closeLoading = openLoading(context);
    // The new label's sort order is one past the number of labels held: with four labels it is
    // sent as the text "5". It depends on m_menuLabels being loaded.
    const WritesJson body{{"business_id", businessId.toStdString()},
                          {"label_name", labelName.toStdString()},
                          {"sort_order", std::to_string(m_menuLabels.size() + 1)},
                          {"status", true},
                          {"product_ids", writesIdList(productIds)}};
    const QPointer<QObject> screen(context);
    auto reply = [this, screen, closeLoading, done](const ApiReply &answer) {
        // Closes the loading screen, reloads the menu and only then emits changed and calls done.
        // Refusals take this way as well, so the caller hears of a failure after the menu has been
        // read again.
        auto finish = [this, screen, closeLoading, done](bool ok) {
            closeLoading();
            reloadMenuAfterSave(screen.data(), Completion<>(this, [this, done, ok] {
                                    Q_EMIT changed();
                                    done(ok);
                                }));
        };
        if (writesUnreadable(answer)) {
            writesToast(screen, QStringLiteral("Add menu label something went wrong"));
            finish(false);
            return;
        }
        if (!answer.isTrue("success")) {
            writesToast(screen,
                        writesMessageOr(answer, QStringLiteral("Failed to add menu label")));
            finish(false);
            return;
        }
        // A label that cannot be read does not turn an accepted reply into a failure. Nothing is
        // inserted then, and m_lastCreatedLabel keeps its earlier value.
        if (std::optional<MenuListDatum> label = writesLabelOf(writesMember(answer.json, "data"))) {
            // The copy for the list has to be made before the next line moves the label away.
            m_menuLabels.prepend(*label);
            m_lastCreatedLabel = std::move(label);
        }
        reloadMenuAfterSave(screen.data(), Completion<>(this, [finish] { finish(true); }));
        // The stock list is reloaded alongside the menu, and done does not wait for it.
        AddBusinesProvider *business = writesBusiness();
        business->getStock_list(false, QStringLiteral("2"), business->selectedBusinessId());
    };
    Api::request(QStringLiteral("MenulablesCreate Api"), HttpMethod::post,
                 ApiHandler(this, std::move(reply)), body, ApiEndPoints::MenulablesCreate());
}

// Updates a label and its products. Unlike in MenulablesCreate, `finish` does not reload the menu
// itself: a refusal ends at once, while an accepted change reloads the menu first and calls finish
// from that completion.
void RestaurantProvider::MenulablesUpdate(QObject *context, const QString &labelName,
                                          const QString &labelId, const QList<qint64> &productIds,
                                          const QString &sortOrder, Completion<bool> done) {
    Q_EMIT changed();
    const std::function<void()> closeLoading = openLoading(context);
    const WritesJson body{{"label_name", labelName.toStdString()},
                          {"sort_order", sortOrder.toStdString()},
                          {"status", true},
                          {"product_ids", writesIdList(productIds)}};
    const QPointer<QObject> screen(context);
    auto reply = [this, screen, closeLoading, done](const ApiReply &answer) {
        // The loading screen stays open through the menu reload on success, since it is closed
        // only here.
        auto finish = [this, closeLoading, done](bool ok) {
            closeLoading();
            Q_EMIT changed();
            done(ok);
        };
        if (writesUnreadable(answer)) {
            writesToast(screen, QStringLiteral("Update menu label something went wrong"));
            finish(false);
            return;
        }
        if (!answer.isTrue("success")) {
            writesToast(screen,
                        writesMessageOr(answer, QStringLiteral("Failed to update menu label")));
            finish(false);
            return;
        }
        if (std::optional<MenuListDatum> label = writesLabelOf(writesMember(answer.json, "data"))) {
            // A returned label without an id gives an empty text, which matches no held label,
            // because those without an id are skipped in the search. Such a label is therefore put
            // at the head of the list.
            const QString idText = label->id ? QString::number(*label->id) : QString();
            const auto same = std::find_if(
                m_menuLabels.begin(), m_menuLabels.end(), [&idText](const MenuListDatum &held) {
                    return held.id && QString::number(*held.id) == idText;
                });
            // A known label is replaced where it stands, so its place in the list does not jump
            // before the reload.
            if (same != m_menuLabels.end()) {
                *same = std::move(*label);
            } else {
                m_menuLabels.prepend(std::move(*label));
            }
        }
        // The outcome passed on is true even if this reload fails, since the server has already
        // accepted the change.
        reloadMenuAfterSave(screen.data(), Completion<>(this, [finish] { finish(true); }));
        AddBusinesProvider *business = writesBusiness();
        business->getStock_list(false, QStringLiteral("2"), business->selectedBusinessId());
    };
    Api::request(QStringLiteral("MenulablesUpdate Api"), HttpMethod::put,
                 ApiHandler(this, std::move(reply)), body, ApiEndPoints::MenulablesUpdate(labelId));
}

// Sends the labels' ids in their new order. If the server returns the labels, they replace the
// held list as a whole or not at all, so the screen is never left with part of a menu. No reload
// follows; the held list rests on this reply.
void RestaurantProvider::MenulablesReorder(const QString &businessId, QObject *context,
                                           const QList<qint64> &labelIds, Completion<bool> done) {
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const WritesJson body{{"business_id", businessId.toStdString()},
                          {"ordered_ids", writesIdList(labelIds)}};
    const QPointer<QObject> screen(context);
    auto reply = [this, screen, closeLoading, done](const ApiReply &answer) {
        bool ok = false;
        if (writesUnreadable(answer)) {
            writesToast(screen, QStringLiteral("Update menu label something went wrong"));
        } else if (answer.isTrue("success")) {
            const WritesJson &data = writesMember(answer.json, "data");
            if (data.is_array()) {
                QList<MenuListDatum> labels;
                bool readAll = true;
                for (const WritesJson &entry : data) {
                    std::optional<MenuListDatum> label = writesLabelOf(entry);
                    // One unreadable entry stops the reading. The labels gathered so far are
                    // dropped, m_menuLabels stays as it was, and the call ends with false although
                    // the server accepted the order.
                    if (!label) {
                        readAll = false;
                        break;
                    }
                    labels.append(std::move(*label));
                }
                if (readAll) {
                    // A label without a sort order counts as 0, so orders 2, none and 1 come out
                    // as none, 1, 2. The sort is stable: labels with equal orders keep the
                    // sequence in which the server sent them.
                    std::stable_sort(labels.begin(), labels.end(),
                                     [](const MenuListDatum &a, const MenuListDatum &b) {
                                         return a.sort_order.value_or(0) < b.sort_order.value_or(0);
                                     });
                    m_menuLabels = std::move(labels);
                    ok = true;
                } else {
                    writesToast(screen, QStringLiteral("Update menu label something went wrong"));
                }
            } else {
                // An accepted reply without a list is still a success, but m_menuLabels keeps its
                // old order until the labels are loaded again.
                ok = true;
            }
        } else {
            writesToast(screen,
                        writesMessageOr(answer, QStringLiteral("Failed to update menu label")));
        }
        // All outcomes meet here, so the loading screen closes and done is called once whichever
        // branch was taken.
        closeLoading();
        Q_EMIT changed();
        done(ok);
    };
    Api::request(QStringLiteral("MenulablesReorder Api"), HttpMethod::put,
                 ApiHandler(this, std::move(reply)), body, ApiEndPoints::MenulablesReorder());
}
