#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "models/RestaurantModels.h"
#include "models/SettlementListModel.h"
#include "models/rules/JsonInstances.h"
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
    bool isCreatingTable() const { return m_isCreatingTable; }
    bool isDeletingTable() const { return m_isDeletingTable; }
    const QList<RestrotableDatum> &tables() const { return m_tables; }
    QList<RestrotableDatum> &tables() { return m_tables; }
    const QList<SettlementBill> &settlementBills() const { return m_settlementBills; }
    const SettlementPagination &settlementPagination() const { return m_settlementPagination; }
    bool isAddingGuest() const { return m_isAddingGuest; }
    const std::optional<TableGuest> &lastAddedGuest() const { return m_lastAddedGuest; }
    std::optional<qint64> lastMergeGroupId() const { return m_lastMergeGroupId; }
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
    const std::optional<MenuListDatum> &lastSavedMenuLabel() const { return m_lastSavedMenuLabel; }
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
    // A table bill (by its order id) paid over the payments, {payment_mode, amount, utr?}
    // each; the other devices hear "settlement_done". done gets success.
    void SettleBill(qint64 businessId, QObject *context, const QString &orderId,
                    const Json &payments, Completion<bool> done = {});
    // A walk-in bill (by its id) paid over the payments, {payment_mode_id, amount, utr?}.
    void WalkinSettleBill(qint64 billId, QObject *context, const Json &payments,
                          Completion<bool> done = {});

    // --- Changes. The other devices hear of each accepted one.

    void RestroTableUnmerge(const QString &businessId, QObject *context,
                            const QStringList &tableIds, Completion<bool> done = {});
    // items: the kitchen order's item maps, sent and passed on as they are.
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
    bool AddSentItemsLocal(qint64 guestId, const QList<Json> &items);
    void UpdateKitchenItemStatusLocal(const QStringList &itemIds, const QString &status);
    // The guest leaves the floor and the kitchen view.
    void markGuestSettled(qint64 guestId);
    // The guests of the settled order leave the first table that seats them.
    void remove_table_guest(const QString &orderId);

Q_SIGNALS:
    void changed();

private:
    std::function<void()> openLoading(QObject *context) const;
    void reloadBillList() const;
    void sendNotice(const Json &notice);
    QString noticeUserId() const;
    Json noticeDeviceId() const;

    bool m_lastCallSucceeded = true;
    QSet<QString> m_sentClientItemIds;
    bool m_isCreatingTable = false;
    bool m_isDeletingTable = false;
    QList<RestrotableDatum> m_tables;
    QList<SettlementBill> m_settlementBills;
    SettlementPagination m_settlementPagination;
    bool m_isAddingGuest = false;
    std::optional<TableGuest> m_lastAddedGuest;
    std::optional<qint64> m_lastMergeGroupId;
    bool m_isSendingKot = false;
    std::optional<Json> m_lastKotReply;
    QString m_deviceSessionId;
    QList<KitchenDisplayDatum> m_kitchenSessions;
    bool m_isKitchenLoading = false;
    bool m_isFinalizing = false;
    bool m_isMenuLoading = false;
    QList<MenuListDatum> m_menuLabels;
    std::optional<MenuListDatum> m_lastSavedMenuLabel;

    Screens m_screens;
    NoticeIdentity m_identity;
    QString m_receivedAmount;
};

inline const Provider<RestaurantProvider> restaurantProvider{"restaurantProvider"};
