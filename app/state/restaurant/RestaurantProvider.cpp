/*
 * Loads the restaurant floor, kitchen view and menu labels from the server, and sends kitchen
 * orders, item status changes and table unmerges to it. Each operation resets the shared
 * m_lastCallSucceeded or opens a loading dialog, issues a request, and lets the reply handler
 * update state, emit changed() and run done. Accepted changes are also told to the other devices
 * through posUpdateNotice() and sendNotice(). Loads remember m_generation when they start, so a
 * reply that arrives after leaveBusiness() cannot fill the state of the next business. A kitchen
 * order with no answer is kept by session and looked up before it may be sent again.
 */
#include "state/restaurant/RestaurantProvider.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

#include <memory>

#include "core/base/Notices.h"
#include "core/gateway/Api.h"
#include "core/gateway/ApiEndPoints.h"
#include "core/gateway/FormData.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"

TANDIRO_LOGGING_CATEGORY(lcRestaurant, "tandiro.restaurant")

namespace {

using RestroJson = nlohmann::ordered_json;

// Messages go only to a screen that is still there.
void restaurantSnack(const QPointer<QObject> &screen, const QString &text) {
    // QPointer turns null when its object is destroyed, so a reply that arrives after the screen
    // closed shows nothing. A caller that passed no context gets the same silence.
    if (screen) {
        presentNotice({Notice::Kind::SnackBar, text, QString(), screen.data()});
    }
}

// The reply's message when it is a text that is not empty, else the fallback.
QString restaurantMessageOr(const ApiReply &reply, const QString &fallback) {
    if (reply.isObject()) {
        const auto it = reply.json.find("message");
        // The type is tested before get<std::string>(), which throws on a number or null. An empty
        // text counts as no message, so the user never sees a blank notice.
        if (it != reply.json.end() && it->is_string() && !it->get<std::string>().empty()) {
            return QString::fromStdString(it->get<std::string>());
        }
    }
    return fallback;
}

// The gateway hands some failures over as a text, which no reply handler can read; an
// absent body or an object is a reply whose success flag tells.
bool restaurantUnreadable(const ApiReply &reply) {
    // A bare JSON array, text or number is unreadable as well, since none of them can hold a
    // success flag. Handlers that use this test it before they look at the flag, which keeps
    // "could not be read" apart from "the server refused".
    return reply.kind == ApiReply::Kind::Text ||
           (reply.kind == ApiReply::Kind::Json && !reply.json.is_object());
}

// An id sent as the whole number it reads as, else as the text.
RestroJson restaurantIdValue(const QString &text) {
    if (const std::optional<qint64> whole = rules::parseWholeText(text)) {
        return *whole;
    }
    return text.toStdString();
}

RestroJson restaurantTextList(const QStringList &texts) {
    RestroJson list = RestroJson::array();
    for (const QString &text : texts) {
        list.push_back(text.toStdString());
    }
    return list;
}

}  // namespace

RestaurantProvider::RestaurantProvider()
    : m_deviceSessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

void RestaurantProvider::setNoticeIdentity(NoticeIdentity identity) {
    m_identity = std::move(identity);
}

QString RestaurantProvider::noticeUserId() const {
    // With neither a callback nor a stored id this is an empty text, so a notice has a user_id key
    // in every case.
    return m_identity.userId ? m_identity.userId() : PrefUtils::getUserId().value_or(QString());
}

RestaurantProvider::Json RestaurantProvider::noticeDeviceId() const {
    if (m_identity.deviceId) {
        return m_identity.deviceId();
    }
    const std::optional<QString> stored = PrefUtils::getdeviceId();
    // Json() is a JSON null, so without a stored id the device_id key is still sent, holding null,
    // instead of being left out.
    return stored ? Json(stored->toStdString()) : Json();
}

// Builds the notice by inserting keys one after another. The JSON type is ordered and keeps
// insertion order, so moving a statement here changes what goes over the wire. For
// "updatekitchen_status", as UpdateKitchenItemStatus() calls it, the result is user_id, action,
// business_id, device_id, businessid, item_ids, status: no session id, the other spelling of the
// business key first, and the trailing keys last.
RestaurantProvider::Json RestaurantProvider::posUpdateNotice(const char *action,
                                                             const Json &businessId,
                                                             const Json &keys,
                                                             const Json &trailing) const {
    const std::string name(action);
    const bool kitchenStatus = name == "updatekitchen_status";
    const bool settled = name == "settlement_done";
    const bool withSession = !kitchenStatus && !settled;
    // Two actions go without the device id, while the session id is left out for a different pair,
    // so the two flags can't be merged into one.
    const bool withDevice = !settled && name != "invoice_update";
    Json notice = Json::object();
    notice["user_id"] = noticeUserId().toStdString();
    if (withSession) {
        notice["device_session_id"] = m_deviceSessionId.toStdString();
    }
    notice["action"] = name;
    notice[kitchenStatus ? "business_id" : "businessid"] = businessId;
    if (keys.is_object()) {
        for (const auto &[key, value] : keys.items()) {
            // A key that is already in the notice keeps its place and takes the new value, so an
            // action's keys can override the common ones set above. The trailing keys below work
            // the same way.
            notice[key] = value;
        }
    }
    if (withDevice) {
        notice["device_id"] = noticeDeviceId();
    }
    if (trailing.is_object()) {
        for (const auto &[key, value] : trailing.items()) {
            notice[key] = value;
        }
    }
    return notice;
}

void RestaurantProvider::sendNotice(const Json &notice) {
    // A plain event: nothing waits for the other devices.
    SocketManager::instance().socket()->emitEvent(QStringLiteral("pos_update"), notice);
}

void RestaurantProvider::leaveBusiness() {
    // Outdates the loads still on their way. A load started at generation 3 finds 4 here when its
    // reply comes, calls done(false) and touches nothing else. Any new load that stores business
    // data needs the same check.
    ++m_generation;
    m_tables.clear();
    m_kitchenSessions.clear();
    m_menuLabels.clear();
    m_settlementBills.clear();
    m_settlementPagination = SettlementPagination();
    // The loading flags must be cleared here, because an outdated reply returns before the line
    // that would clear its own flag, and the next business would otherwise show as loading. The
    // unsettled kitchen orders are not dropped, so their sessions are still checked before another
    // send.
    m_isKitchenLoading = false;
    m_isMenuLoading = false;
    m_isSavingTable = false;
    m_isDeletingTable = false;
    m_isAddingGuest = false;
    m_isSendingKot = false;
    m_isFinalizing = false;
    m_lastAddedGuest.reset();
    m_mergeGroupId.reset();
    m_lastKotReply.reset();
    m_lastCreatedLabel.reset();
    Q_EMIT changed();
}

// Until a good reply replaces them, the sessions already held stay on view. A reply that is
// refused or can't be parsed changes only the flags, and no message is shown to the user.
void RestaurantProvider::KitchenDisplayList(const QString &businessId, bool silent,
                                            Completion<bool> done) {
    Q_UNUSED(silent)
    m_isKitchenLoading = true;
    // Cleared before the request, so a branch of the handler that sets nothing counts as a
    // failure. The field is shared with the other operations here, and starting one of them resets
    // it.
    m_lastCallSucceeded = false;
    Q_EMIT changed();
    using KitchenRead = rules::ReadResult<KitchenDisplayListModel>;
    // Hundreds of tickets are read where the reply is decoded, off the UI thread for a
    // large one.
    const auto reader = [](ApiReply &answer) {
        // Only an accepted reply is parsed ahead. For any other one answer.read is not set here,
        // and the handler decides from the success flag. This lambda captures nothing, so it
        // touches no provider state from another thread.
        if (answer.isTrue("success")) {
            answer.read =
                std::make_shared<const KitchenRead>(KitchenDisplayListModel::fromJson(answer.json));
        }
    };
    // The generation is copied at the time of the request, while m_generation inside the handler
    // is read when the reply arrives. Comparing the two is what detects a business change in
    // between.
    auto reply = [this, generation = m_generation, done](const ApiReply &answer) {
        if (generation != m_generation) {
            done(false);  // the kitchen of a business left
            return;
        }
        if (answer.isTrue("success")) {
            // The stored result has lost its type, so the cast must name exactly the type the
            // reader above created. Change one and the other has to follow.
            const auto *read = static_cast<const KitchenRead *>(answer.read.get());
            // Declared outside the branch because read may point into it: a result parsed there
            // has to live until the sessions are copied out below.
            std::optional<KitchenRead> here;
            if (read == nullptr) {
                read = &here.emplace(KitchenDisplayListModel::fromJson(answer.json));
            }
            if (!*read) {
                qCWarning(lcRestaurant).noquote()
                    << "KitchenDisplayList not read:" << read->errorText();
            } else {
                // A copy, since the parsed result is shared and const.
                m_kitchenSessions = read->value().data;
                m_lastCallSucceeded = true;
            }
        }
        m_isKitchenLoading = false;
        // The list and the flags are final before listeners are told, and done comes last, so both
        // screens and caller see the finished state.
        Q_EMIT changed();
        done(m_lastCallSucceeded);
    };
    Api::request(QStringLiteral("KitchenDisplayList Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), RestroJson(),
                 QStringLiteral("pos/kot/kitchen-display?business_id=") + businessId, reader);
}

void RestaurantProvider::RestroTableList(const QString &businessId, QObject *context, bool silent,
                                         Completion<bool> done) {
    m_lastCallSucceeded = false;
    if (!silent) {
        // Emptied before changed() is emitted below, so listeners redraw without the old floor. A
        // silent load skips this and swaps the tables in one step when the reply is in.
        m_tables.clear();
    }
    Q_EMIT changed();
    // The screen may be closed while the request runs, so only a guarded pointer goes into the
    // handler.
    const QPointer<QObject> screen(context);
    using TablesRead = rules::ReadResult<RestroTableListModel>;
    // A floor of a hundred tables with their guests' bills is read where the reply is
    // decoded, off the UI thread for a large one: a notice may bring it every few moments.
    const auto reader = [](ApiReply &answer) {
        if (!restaurantUnreadable(answer) && answer.isTrue("success")) {
            answer.read =
                std::make_shared<const TablesRead>(RestroTableListModel::fromJson(answer.json));
        }
    };
    auto reply = [this, screen, generation = m_generation, done](const ApiReply &answer) {
        if (generation != m_generation) {
            done(false);  // the floor of a business left
            return;
        }
        const auto *read = static_cast<const TablesRead *>(answer.read.get());
        std::optional<TablesRead> here;
        // The three failures are kept apart: an unreadable reply and one that doesn't fit the
        // model give a fixed text and a log line, while a refusal shows the server's own message
        // if it has one. In all of them m_tables is left alone.
        if (restaurantUnreadable(answer)) {
            qCWarning(lcRestaurant) << "RestroTableList reply not read";
            restaurantSnack(screen, QStringLiteral("Restro Table List Something went wrong"));
        } else if (!answer.isTrue("success")) {
            restaurantSnack(
                screen, restaurantMessageOr(answer, QStringLiteral("Failed to load table list")));
        } else {
            if (read == nullptr) {
                // Reached when the reply was accepted but no parsed result came with it. Parsing
                // here gives the same outcome, only on the handler's thread.
                read = &here.emplace(RestroTableListModel::fromJson(answer.json));
            }
            if (!*read) {
                qCWarning(lcRestaurant).noquote()
                    << "RestroTableList not read:" << read->errorText();
                restaurantSnack(screen, QStringLiteral("Restro Table List Something went wrong"));
            } else {
                m_tables = read->value().data;
                m_lastCallSucceeded = true;
            }
        }
        Q_EMIT changed();
        done(m_lastCallSucceeded);
    };
    Api::request(QStringLiteral("RestroTableList Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), RestroJson(),
                 QStringLiteral("pos/tablelist?business_id=") + businessId, reader);
}

void RestaurantProvider::Foodmenu_labels(const QString &businessId, QObject *context,
                                         Completion<bool> done) {
    m_isMenuLoading = true;
    m_lastCallSucceeded = false;
    Q_EMIT changed();
    const QPointer<QObject> screen(context);
    // Parses the labels in the handler itself, without a reader, unlike the floor and the kitchen.
    // The order of the checks matters: the model is only built from an object whose success flag
    // is true.
    auto reply = [this, screen, generation = m_generation, done](const ApiReply &answer) {
        if (generation != m_generation) {
            done(false);  // the menu of a business left
            return;
        }
        if (restaurantUnreadable(answer)) {
            qCWarning(lcRestaurant) << "Foodmenu_labels reply not read";
            restaurantSnack(screen, QStringLiteral("Foodmenu_labels List Something went wrong"));
        } else if (!answer.isTrue("success")) {
            restaurantSnack(
                screen, restaurantMessageOr(answer, QStringLiteral("Failed to load menu labels")));
        } else if (auto read = MenuListModel::fromMap(answer.json); !read) {
            qCWarning(lcRestaurant).noquote() << "Foodmenu_labels not read:" << read.errorText();
            restaurantSnack(screen, QStringLiteral("Foodmenu_labels List Something went wrong"));
        } else {
            // Moved rather than copied, as this parsed result belongs to the handler alone.
            m_menuLabels = std::move(read.value().data);
            m_lastCallSucceeded = true;
        }
        // Cleared on success and failure alike. The early return above skips it on purpose, since
        // the flag may by then belong to a load of the next business.
        m_isMenuLoading = false;
        Q_EMIT changed();
        done(m_lastCallSucceeded);
    };
    Api::request(QStringLiteral("Foodmenu_labels Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), RestroJson(),
                 QStringLiteral("menu_labels?business_id=") + businessId);
}

// Sends the table ids as a multipart form. The end can come two ways, through the reply handler or
// through finished, and the shared answered flag makes sure the dialog and done are ended by only
// one of them.
void RestaurantProvider::RestroTableUnmerge(const QString &businessId, QObject *context,
                                            const QStringList &tableIds, Completion<bool> done) {
    m_lastCallSucceeded = false;
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const QString joined = tableIds.join(QLatin1Char(','));
    FormData form;
    form.addField(QStringLiteral("business_id"), businessId);
    form.addField(QStringLiteral("merge_table_id"), joined);
    const QPointer<QObject> screen(context);
    // Held by shared_ptr because both lambdas capture by copy: with a plain bool, finished would
    // look at its own copy and never see that the handler ran.
    auto answered = std::make_shared<bool>(false);
    auto reply = [this, screen, businessId, tableIds, joined, closeLoading, done,
                  answered](const ApiReply &answer) {
        *answered = true;
        if (restaurantUnreadable(answer)) {
            qCWarning(lcRestaurant) << "RestroTableUnmerge reply not read";
        } else if (answer.isTrue("success")) {
            restaurantSnack(screen, restaurantMessageOr(answer, QStringLiteral("Table unmerged")));
            m_lastCallSucceeded = true;
            // Sent only for an accepted unmerge. For tables 4 and 7 the notice carries the ids
            // twice: merge_table_id as the text "4,7", as in the form, and merge_table_ids as the
            // list ["4", "7"].
            sendNotice(
                posUpdateNotice("unmergetable", businessId.toStdString(),
                                RestroJson{{"merge_table_id", joined.toStdString()},
                                           {"merge_table_ids", restaurantTextList(tableIds)}}));
        } else {
            restaurantSnack(
                screen, restaurantMessageOr(answer, QStringLiteral("Failed to unmerge tables")));
        }
        closeLoading();
        Q_EMIT changed();
        done(m_lastCallSucceeded);
    };
    // Some form outcomes only show a message; the dialog and the caller still hear the end.
    Completion<> finished(this, [this, closeLoading, done, answered] {
        // If the handler already ran there is nothing left to do, and going on would call done a
        // second time. Otherwise the caller gets false here, without which it would wait with the
        // dialog open.
        if (!*answered) {
            closeLoading();
            Q_EMIT changed();
            done(false);
        }
    });
    Api::formdatarequest(QStringLiteral("RestroTableUnmerge Api"), context, true, HttpMethod::post,
                         ApiHandler(this, std::move(reply)), form,
                         QStringLiteral("pos/table/unmerge"), std::move(finished));
}

namespace {

// The client_item_id texts of a kitchen order's items.
QStringList kotItemIds(const RestroJson &items) {
    // Items that are not objects, or whose id is missing or not a text, add nothing. What is
    // returned is all that a later check has to recognise the order by.
    QStringList ids;
    for (const RestroJson &item : items) {
        if (item.is_object()) {
            const auto id = item.find("client_item_id");
            if (id != item.end() && id->is_string()) {
                ids << QString::fromStdString(id->get<std::string>());
            }
        }
    }
    return ids;
}

// Whether any client_item_id in the kitchen's orders is one of ids, wherever the reply
// carries its lines.
bool kitchenHoldsAny(const RestroJson &value, const QSet<QString> &ids) {
    // Searches depth first and stops at the first hit, so one line found is enough to count the
    // whole order as there. With ids holding "a1", {"data": [{"items": [{"client_item_id":
    // "a1"}]}]} is walked object, array, object, array, object and gives true. The key names on
    // the way don't matter, so a change in the reply's nesting doesn't break it.
    if (value.is_object()) {
        const auto id = value.find("client_item_id");
        if (id != value.end() && id->is_string() &&
            ids.contains(QString::fromStdString(id->get<std::string>()))) {
            return true;
        }
        for (const auto &[key, member] : value.items()) {
            // Plain values can't hold a line, so only objects and arrays are entered.
            if ((member.is_object() || member.is_array()) && kitchenHoldsAny(member, ids)) {
                return true;
            }
        }
    } else if (value.is_array()) {
        for (const RestroJson &member : value) {
            if (kitchenHoldsAny(member, ids)) {
                return true;
            }
        }
    }
    return false;
}

const QString kKotUnknown =
    QStringLiteral("No answer from the server: checking whether the kitchen has the order...");
const QString kKotLanded = QStringLiteral("The kitchen has the order.");
const QString kKotNotLanded =
    QStringLiteral("The order did not reach the kitchen. Press Send KOT to send it again.");
const QString kKotStillUnknown = QStringLiteral(
    "Whether the kitchen has the order is not known yet. Check the connection: "
    "Send KOT checks again before it sends anything.");

}  // namespace

// Asks the kitchen whether an earlier order arrived. notLanded is given only when an accepted
// reply lists none of the ids, because callers take it as leave to send again. A lost, unreadable
// or refused reply must therefore stay unknown: reporting it as notLanded could have the kitchen
// cook the order twice.
void RestaurantProvider::findUnsettledKot(const QString &businessId, const QStringList &ids,
                                          Completion<WriteLanding> found) {
    // A set makes each lookup cheap while the whole reply is walked, and folds ids that occur
    // twice.
    const QSet<QString> wanted(ids.cbegin(), ids.cend());
    auto reply = [wanted, found](const ApiReply &answer) {
        if (!answer.answered || restaurantUnreadable(answer) || !answer.isTrue("success")) {
            found(WriteLanding::unknown);
            return;
        }
        found(kitchenHoldsAny(answer.json, wanted) ? WriteLanding::landed
                                                   : WriteLanding::notLanded);
    };
    Api::request(QStringLiteral("RestroSendKOT check Api"), HttpMethod::get,
                 ApiHandler(this, std::move(reply)), RestroJson::object(),
                 ApiEndPoints::KitchenDisplayList(businessId));
}

// Sends a kitchen order at most once per press. A session with no open question goes straight to
// send, and one whose last order got no answer goes through settle first. Both lead to end, which
// runs once for each call, so new branches must either call end or hand over to something that
// does.
void RestaurantProvider::RestroSendKOT(const QString &businessId, QObject *context,
                                       const std::optional<QString> &note, qint64 guestId,
                                       const QList<Json> &items, const QString &sessionId,
                                       Completion<bool> done) {
    m_isSendingKot = true;
    m_lastCallSucceeded = false;
    // Only a direct answer fills this again. An order later found in the kitchen's list counts as
    // sent but leaves it empty, so readers can't count on a kot_number after every success.
    m_lastKotReply.reset();
    const std::function<void()> closeLoading = openLoading(context);
    const std::optional<QString> deviceId = PrefUtils::getdeviceId();
    Q_EMIT changed();

    // One array serves the request body, the notice to the other devices and the ids kept for a
    // later check, so all three speak of the same lines.
    RestroJson itemList = RestroJson::array();
    for (const Json &item : items) {
        itemList.push_back(item);
    }
    RestroJson body = RestroJson::object();
    body["business_id"] = restaurantIdValue(businessId);
    body["party_id"] = 0;
    body["session_id"] = restaurantIdValue(sessionId);
    body["device_id"] = deviceId ? RestroJson(deviceId->toStdString()) : RestroJson();
    body["items"] = itemList;
    // An absent or empty note leaves the key out altogether, whereas a missing device id above is
    // sent as null.
    if (note && !note->isEmpty()) {
        body["description"] = note->toStdString();
    }
    const QPointer<QObject> screen(context);
    // The common exit. It passes on m_lastCallSucceeded, so took has to run before it when the
    // order was accepted.
    auto end = [this, closeLoading, done] {
        closeLoading();
        m_isSendingKot = false;
        Q_EMIT changed();
        done(m_lastCallSucceeded);
    };
    // What an accepted order brings with it, whether the server said so or the kitchen's list
    // showed it: the open question is dropped, the other devices are told and the call counts as
    // successful.
    auto took = [this, businessId, guestId, itemList, sessionId] {
        m_unsettledKots.remove(sessionId);
        sendNotice(posUpdateNotice("sendtokot", businessId.toStdString(),
                                   RestroJson{{"guest_id", guestId}, {"items", itemList}}));
        m_lastCallSucceeded = true;
    };
    // An order whose reply said nothing is looked for in the kitchen's orders, by its lines'
    // ids, before anything is sent again.
    auto settle = [this, screen, businessId, sessionId, took, end](std::function<void()> send) {
        findUnsettledKot(businessId, m_unsettledKots.value(sessionId),
                         Completion<WriteLanding>(this, [=, this](WriteLanding landing) {
                             if (landing == WriteLanding::landed) {
                                 restaurantSnack(screen, kKotLanded);
                                 took();
                             } else if (landing == WriteLanding::notLanded && send) {
                                 // The old order is known not to have arrived, so its entry goes
                                 // before the new request starts. If that one is lost too, its
                                 // handler stores a fresh entry.
                                 m_unsettledKots.remove(sessionId);
                                 send();
                                 // No end here: the request just started closes the dialog and
                                 // calls done from its own reply.
                                 return;
                             } else {
                                 // Dropped when the order is known to be missing, so the next
                                 // press sends at once. When the answer is still unknown the entry
                                 // stays, and the next press checks again first.
                                 if (landing == WriteLanding::notLanded) {
                                     m_unsettledKots.remove(sessionId);
                                 }
                                 restaurantSnack(screen, landing == WriteLanding::notLanded
                                                             ? kKotNotLanded
                                                             : kKotStillUnknown);
                             }
                             end();
                         }));
    };
    auto reply = [this, screen, sessionId, itemList, took, end, settle](const ApiReply &answer) {
        if (!answer.answered) {
            // Stored before settle runs, since settle reads the ids back from this map. It also
            // survives this call, which is how the next press for the session learns of the open
            // order.
            m_unsettledKots.insert(sessionId, kotItemIds(itemList));
            restaurantSnack(screen, kKotUnknown);
            settle({});
            return;
        }
        if (restaurantUnreadable(answer)) {
            restaurantSnack(screen, QStringLiteral("Send KOT Something went wrong"));
        } else if (answer.isTrue("success")) {
            const auto data = answer.json.find("data");
            if (data != answer.json.end() && data->is_object()) {
                m_lastKotReply = *data;
            }
            took();
        } else {
            restaurantSnack(screen,
                            restaurantMessageOr(answer, QStringLiteral("Failed to send KOT")));
        }
        end();
    };
    // Keeps its own copies of the body and the handler, because it may run now or only after the
    // check has been answered.
    auto send = [this, body, reply] {
        Api::request(QStringLiteral("RestroSendKOT Api"), HttpMethod::post, ApiHandler(this, reply),
                     body, QStringLiteral("pos/kot"));
    };
    // The gate against double orders: an open question for this session has to be answered before
    // anything new goes out. Other sessions are not held up by it.
    if (m_unsettledKots.contains(sessionId)) {
        settle(send);
    } else {
        send();
    }
}

// Changes the status of several kitchen items in one request, then tells the other devices and
// reloads the kitchen view. done waits for the reload on success, but comes at once on failure.
void RestaurantProvider::UpdateKitchenItemStatus(const QString &businessId, QObject *context,
                                                 const QStringList &itemIds, const QString &status,
                                                 Completion<bool> done) {
    const std::function<void()> closeLoading = openLoading(context);
    Q_EMIT changed();
    const Json deviceId = noticeDeviceId();
    RestroJson body = RestroJson::object();
    // The server gets the ids as one text, "a,b" for a and b, while the notice below lists them as
    // ["a", "b"].
    body["item_ids"] = itemIds.join(QLatin1Char(',')).toStdString();
    body["status"] = status.toStdString();
    body["business_id"] = businessId.toStdString();
    body["device_id"] = deviceId;
    auto reply = [this, businessId, itemIds, status, closeLoading, done](const ApiReply &answer) {
        // Closed as soon as the reply is in, on every path, so the reload that may follow runs
        // without the blocking dialog.
        closeLoading();
        if (restaurantUnreadable(answer)) {
            qCWarning(lcRestaurant) << "UpdateKitchenItemStatus reply not read";
        } else if (answer.isTrue("success")) {
            // The ids and the status after the device id let the other kitchens patch their
            // view before the reload.
            sendNotice(posUpdateNotice("updatekitchen_status", businessId.toStdString(),
                                       RestroJson::object(),
                                       RestroJson{{"businessid", businessId.toStdString()},
                                                  {"item_ids", restaurantTextList(itemIds)},
                                                  {"status", status.toStdString()}}));
            // The outcome of the reload is ignored and done gets true, because the server had
            // already accepted the change. A failed reload leaves the old view in place.
            KitchenDisplayList(businessId, false, Completion<bool>(this, [this, done](bool) {
                                   Q_EMIT changed();
                                   done(true);
                               }));
            // Without this return the failure ending below would run as well, and done would be
            // called with false before the reload ends.
            return;
        }
        Q_EMIT changed();
        done(false);
    };
    Api::request(QStringLiteral("UpdateKitchenItemStatus Api"), HttpMethod::put,
                 ApiHandler(this, std::move(reply)), body, QStringLiteral("pos/kot/bulk/update"));
}
