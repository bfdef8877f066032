#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/FormData.h"
#include "core/gateway/WriteLanding.h"
#include "models/RestaurantModels.h"
#include "models/SettlementListModel.h"
#include "models/rules/JsonInstances.h"
#include "state/business/PaymentLanding.h"
#include "state/restaurant/SettlementPagination.h"

// The restaurant state, one for the whole run: the floor's tables with their guests and
// bills, the kitchen view of the open sessions, the food menu labels and the bills pending
// settlement, loaded from the server and kept in step with the other devices of the
// business through the change notices. Every call takes the business id it works for;
// the current business belongs to the business state.
class RestaurantProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestaurantProvider)

public:
    using Json = nlohmann::ordered_json;

    // What the operations show or open; the widgets layer fills it in (SettleScreens).
    // Without it nothing is shown.
    struct Screens {
        // Opens the blocking loading dialog and returns what closes exactly that one.
        std::function<std::function<void()>(QObject *context)> showLoading;
        // The bill view of a settled table bill: new, printed at once, with what the
        // server says was received.
        std::function<void(QObject *context, const QString &orderId, const QString &receivedAmount)>
            openSettledBill;
        // The bill view of a guest's bill paid at the table: new, printed at once, paid in
        // cash with the amount the server billed.
        std::function<void(QObject *context, const QString &orderId, const QString &amount)>
            openFinalizedBill;
        // A bill a waiter asked for, printed at the counter.
        std::function<void(QObject *context, const QString &businessId, const QString &orderId)>
            printCounterBill;
    };

    // How a guest's bill finalize ended; message: what the server said of a refusal (else
    // a fixed text), for the caller to show.
    struct FinalizeResult {
        bool ok = false;
        QString message;
    };

    // Who the sent notices name: the signed-in user and this device, as the realtime link
    // knows them; the stored ones unless set.
    struct NoticeIdentity {
        std::function<QString()> userId;
        std::function<Json()> deviceId;  // a text, or null when there is none
    };

    RestaurantProvider();

    void setScreens(Screens screens) { m_screens = std::move(screens); }
    void setNoticeIdentity(NoticeIdentity identity);

    // --- Fields

    bool lastCallSucceeded() const { return m_lastCallSucceeded; }
    const QSet<QString> &sentClientItemIds() const { return m_sentClientItemIds; }
    bool isSavingTable() const { return m_isSavingTable; }
    bool isDeletingTable() const { return m_isDeletingTable; }
    const QList<RestrotableDatum> &tables() const { return m_tables; }
    QList<RestrotableDatum> &tables() { return m_tables; }
    const QList<SettlementBill> &settlementBills() const { return m_settlementBills; }
    const SettlementPagination &settlementPagination() const { return m_settlementPagination; }
    bool isAddingGuest() const { return m_isAddingGuest; }
    const std::optional<TableGuest> &lastAddedGuest() const { return m_lastAddedGuest; }
    // The merge group of the last accepted merge; cleared when a merge starts.
    std::optional<qint64> mergeGroupId() const { return m_mergeGroupId; }
    bool isSendingKot() const { return m_isSendingKot; }
    // The data object of the last accepted kitchen order (its kot_number); none when the
    // reply held no object.
    const std::optional<Json> &lastKotReply() const { return m_lastKotReply; }
    // A version 4 UUID drawn once per run; the notices this run sends carry it.
    const QString &deviceSessionId() const { return m_deviceSessionId; }
    const QList<KitchenDisplayDatum> &kitchenSessions() const { return m_kitchenSessions; }
    QList<KitchenDisplayDatum> &kitchenSessions() { return m_kitchenSessions; }
    bool isKitchenLoading() const { return m_isKitchenLoading; }
    bool isFinalizing() const { return m_isFinalizing; }
    bool isMenuLoading() const { return m_isMenuLoading; }
    const QList<MenuListDatum> &menuLabels() const { return m_menuLabels; }
    // The label of the last accepted create; the product form selects it after the category
    // sheet closed with true.
    const std::optional<MenuListDatum> &lastCreatedLabel() const { return m_lastCreatedLabel; }
    // What the last table-bill settlement says was received; empty when it said nothing.
    const QString &receivedAmount() const { return m_receivedAmount; }

    // --- Loads. done gets the operation's result (lastCallSucceeded for the first three).

    void KitchenDisplayList(const QString &businessId, bool silent = false,
                            Completion<bool> done = {});
    // Not silent, the tables are emptied first, so screens show their loading state; a
    // failed silent load keeps the tables it had.
    void RestroTableList(const QString &businessId, QObject *context, bool silent = false,
                         Completion<bool> done = {});
    void Foodmenu_labels(const QString &businessId, QObject *context, Completion<bool> done = {});

    // --- Bills pending settlement (RestaurantSettlement.cpp)

    // Page 1 (replacing the list), or with loadMore the page after the current one
    // (appending the bills not listed yet). Refused while a load of its kind runs, and a
    // next page once the last one is in. done gets whether a page was applied. The
    // realtime link's reload is the plain call.
    void SettlementPendingList(QObject *context = nullptr, bool loadMore = false,
                               Completion<bool> done = {});
    // The counter back to the start, then page 1.
    void refreshSettlements(QObject *context = nullptr, Completion<bool> done = {});
    void loadMoreSettlements(QObject *context = nullptr, Completion<bool> done = {});
    // --- Changes (RestaurantWrites.cpp). Each shows the loading dialog unless told
    // otherwise, toasts what the server said, and the other devices hear of each accepted
    // one. done gets whether the server accepted.

    // A new guest at the table, or with guestId an existing one renamed or re-seated.
    void RestroAddGuest(const QString &businessId, QObject *context, const QString &guestCount,
                        const QString &guestLabel, const QString &tableId,
                        const QString &guest_id = {}, Completion<bool> done = {});
    // id: the guest's session id, as the guest screens pass it.
    void RestroDeleteGuest(const QString &businessId, QObject *context, const QString &id,
                           Completion<bool> done = {});
    // A new table, or with id an edit of that one.
    void RestroTableCreate(const QString &businessId, const QString &capacity, QObject *context,
                           const QString &tableCode, const QString &tableName,
                           const QString &id = {}, Completion<bool> done = {});
    void RestroDeleteTable(const QString &businessId, QObject *context, const QString &tableId,
                           Completion<bool> done = {});
    // mergeIds in the caller's order; mergeGroupId() holds the group afterwards.
    void RestroTableMerge(const QString &businessId, QObject *context,
                          const QString &currentTableId, const QStringList &mergeIds,
                          Completion<bool> done = {});
    // Turns a guest's kitchen session into a bill: paid at the table (the bill view opens,
    // printing) or requested at the counter (printed there). Empty party texts are left out;
    // a party id that is empty or "0" is sent as "0". No loading dialog, no toast.
    void Kitchensettlebill(const QString &address, const QString &businessId, QObject *context,
                           const QString &creditLimit, const QString &gst,
                           std::optional<qint64> guestId, const QString &openingBalance, bool paid,
                           const QString &partyId, const QString &partyMobile,
                           const QString &partyName, const QString &pincode,
                           const QString &sessionId, const QString &state,
                           Completion<FinalizeResult> done = {});
    // A table bill (by its order id) paid over the payments, {payment_mode, amount, utr?}
    // each; the bill view opens when the server says what was received. dueAtSend: what the
    // bill owed as the amounts were typed. A settle whose reply said nothing is settled
    // from the bill's due before anything else: paid, it ends as settled; not paid, done
    // gets false and the next settle of the bill sends once; not told, the next one reads
    // the due again before it sends.
    void SettleBill(qint64 businessId, QObject *context, const QString &orderId,
                    const Json &payments, const Decimal &dueAtSend, Completion<bool> done = {});
    // A walk-in bill (by its id) paid over the payments, {payment_mode_id, amount, utr?},
    // sent as the fields payments[i][key]. No notice. A lost reply as for SettleBill.
    void WalkinSettleBill(qint64 billId, QObject *context, const Json &payments,
                          const Decimal &dueAtSend, Completion<bool> done = {});
    // True while the outcome of a settle of that bill (order id, or a walk-in bill's id) is
    // not known.
    bool hasUnsettledSettle(const QString &bill) const { return m_unsettledSettles.contains(bill); }
    // The menu labels: no notices; the labels (and the stock) are reloaded after a save.
    void MenulablesCreate(const QString &businessId, QObject *context, const QString &labelName,
                          const QList<qint64> &productIds, Completion<bool> done = {});
    void MenulablesUpdate(QObject *context, const QString &labelName, const QString &labelId,
                          const QList<qint64> &productIds, const QString &sortOrder,
                          Completion<bool> done = {});
    void MenulablesReorder(const QString &businessId, QObject *context,
                           const QList<qint64> &labelIds, Completion<bool> done = {});

    // --- Changes of the kitchen and the merged tables.

    void RestroTableUnmerge(const QString &businessId, QObject *context,
                            const QStringList &tableIds, Completion<bool> done = {});
    // items: the kitchen order's item maps, sent and passed on as they are. An order whose
    // reply said nothing is looked for in the kitchen's orders by its lines' client_item_id:
    // there, it counts as sent; not there, the guest keeps the lines for Send KOT; not told,
    // the next send of the session looks again before it sends.
    void RestroSendKOT(const QString &businessId, QObject *context,
                       const std::optional<QString> &note, qint64 guestId, const QList<Json> &items,
                       const QString &sessionId, Completion<bool> done = {});
    // done gets whether the server accepted; the kitchen view is reloaded first.
    void UpdateKitchenItemStatus(const QString &businessId, QObject *context,
                                 const QStringList &itemIds, const QString &status,
                                 Completion<bool> done = {});

    // --- Local patches (RestaurantPatches.cpp)

    // Adds the items just sent to the kitchen to the guest's bill in the kitchen view,
    // each client_item_id once; false when the guest or its bill is not held here.
    // The business (or session) left: the floor, the kitchen, the menu labels and the bills
    // pending settlement go, and the loads still on their way are outdated.
    void leaveBusiness();

    bool AddSentItemsLocal(qint64 guestId, const QList<Json> &items);
    void UpdateKitchenItemStatusLocal(const QStringList &itemIds, const QString &status);
    // The guest leaves the floor and the kitchen view.
    void markGuestSettled(qint64 guestId);
    // The guests of the settled order leave the first table that seats them.
    void remove_table_guest(const QString &orderId);

    // The pos_update notice of an action, in the one order the other devices read: user_id,
    // device_session_id, action, the business key, the action's keys, device_id, then the
    // trailing keys. "updatekitchen_status" names its business as business_id and carries
    // no session id; "invoice_update" and "settlement_done" carry no device id, and
    // "settlement_done" no session id.
    Json posUpdateNotice(const char *action, const Json &businessId,
                         const Json &keys = Json::object(),
                         const Json &trailing = Json::object()) const;

Q_SIGNALS:
    void changed();

private:
    // What the table's bill tells of a finalize whose reply said nothing.
    struct FinalizeLanding {
        WriteLanding landing = WriteLanding::unknown;
        QString orderId;
        QString amount;
    };
    // Reads the floor: landed when the session's bill has its order id.
    void findUnsettledFinalize(const QString &businessId, const QString &sessionId,
                               Completion<FinalizeLanding> found);
    // Reads the kitchen's orders: landed when any of ids is there.
    void findUnsettledKot(const QString &businessId, const QStringList &ids,
                          Completion<WriteLanding> found);
    static business::UnsettledPayment unsettledSettleOf(const QString &bill, const Json &payments,
                                                        const Decimal &dueAtSend);
    // Reads the bill's due for the settle of it whose reply said nothing: paid, finish gets
    // an accepted reply; not paid, send (if any) sends, else finish gets a refusal that says
    // so; not told, finish gets a refusal that says that.
    void settleUnsettled(const QString &bill, std::function<void(const ApiReply &)> finish,
                         std::function<void()> send);
    std::function<void()> openLoading(QObject *context) const;
    // A multipart request in raw mode: handle gets the reply, or unanswered runs when the
    // gateway only showed a message.
    void sendRestaurantForm(const QString &tag, QObject *context, const FormData &form,
                            const QString &path, std::function<void(const ApiReply &)> handle,
                            std::function<void()> unanswered);
    void reloadMenuAfterSave(QObject *context, Completion<> done);
    void reloadBillList() const;
    void sendNotice(const Json &notice);
    QString noticeUserId() const;
    Json noticeDeviceId() const;

    bool m_lastCallSucceeded = true;
    QSet<QString> m_sentClientItemIds;
    bool m_isSavingTable = false;
    bool m_isDeletingTable = false;
    QList<RestrotableDatum> m_tables;
    QList<SettlementBill> m_settlementBills;
    SettlementPagination m_settlementPagination;
    bool m_isAddingGuest = false;
    std::optional<TableGuest> m_lastAddedGuest;
    std::optional<qint64> m_mergeGroupId;
    bool m_isSendingKot = false;
    // By session id: the client_item_id of an order whose outcome is not known.
    QHash<QString, QStringList> m_unsettledKots;
    // By bill: the settle whose outcome is not known.
    QHash<QString, business::UnsettledPayment> m_unsettledSettles;
    QSet<QString> m_unsettledFinalizes;  // session ids of finalizes whose outcome is not known
    std::optional<Json> m_lastKotReply;
    QString m_deviceSessionId;
    QList<KitchenDisplayDatum> m_kitchenSessions;
    bool m_isKitchenLoading = false;
    bool m_isFinalizing = false;
    bool m_isMenuLoading = false;
    QList<MenuListDatum> m_menuLabels;
    std::optional<MenuListDatum> m_lastCreatedLabel;

    quint64 m_generation = 0;  // one more at each leaveBusiness

    Screens m_screens;
    NoticeIdentity m_identity;
    QString m_receivedAmount;
};

inline const Provider<RestaurantProvider> restaurantProvider{"restaurantProvider"};
