#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "models/SettlementListModel.h"
#include "models/rules/JsonInstances.h"
#include "state/restaurant/SettlementPagination.h"

// What the business state asks of the restaurant state when it applies change notices,
// until the restaurant subsystem brings the floor and the kitchen display. It holds the
// little the notices touch (the floor's tables as the server sent them, the kitchen
// bills of the guests shown here, the settled guests) and keeps the reloads asked for
// instead of loading anything; the restaurant state replaces all of it.
class RestaurantHooks final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestaurantHooks)

public:
    using Json = nlohmann::ordered_json;

    // A reload asked for: "RestroTableList" or "KitchenDisplayList".
    struct Reload {
        QString what;
        QString businessId;
        bool silent = false;
    };

    // What the settlement operations show or open; the widgets layer fills it in
    // (SettleScreens). Without it nothing is shown.
    struct Screens {
        // Opens the blocking loading dialog and returns what closes exactly that one.
        std::function<std::function<void()>(QObject *context)> showLoading;
        // The bill view of a settled table bill: new, printed at once, with what the
        // server says was received.
        std::function<void(QObject *context, const QString &orderId, const QString &receivedAmount)>
            openSettledBill;
    };

    RestaurantHooks();

    void setScreens(Screens screens) { m_screens = std::move(screens); }

    // A version 4 UUID made once per run; the notices this device sends carry it.
    const QString &runSessionId() const { return m_runSessionId; }

    // The floor of businessId as loaded, and the kitchen bill of a guest shown here.
    void holdTables(const QString &businessId, QList<Json> tables);
    void holdGuestBill(qint64 guestId, QList<Json> items = {});
    const QString &tablesBusinessId() const { return m_tablesBusinessId; }
    const QList<Json> &tables() const { return m_tables; }
    const QHash<qint64, QList<Json>> &guestBills() const { return m_guestBills; }
    const QSet<qint64> &settledGuests() const { return m_settledGuests; }
    const QList<Reload> &reloads() const { return m_reloads; }

    // Appends the items sent to the kitchen to the guest's bill, each client_item_id once;
    // false when no bill of the guest is held here.
    bool AddSentItemsLocal(qint64 guestId, const QList<Json> &items);
    void markGuestSettled(qint64 guestId);
    void UpdateKitchenItemStatusLocal(const QStringList &itemIds, const QString &status);
    // Not silent, the held tables are emptied first, as a real load does.
    void RestroTableList(const QString &businessId, QObject *context, bool silent = false);
    void KitchenDisplayList(const QString &businessId, bool silent = false);
    // Asked for by the realtime link; kept as a reload ("remove_table_guest" with the order
    // id in businessId's place).
    void remove_table_guest(const QString &orderId);

    // --- Bills pending settlement (RestaurantSettlement.cpp)

    const QList<SettlementBill> &settlementBills() const { return m_settlementBills; }
    const SettlementPagination &settlementPagination() const { return m_settlementPagination; }
    // What the last table-bill settlement says was received; empty when it said nothing.
    const QString &receivedAmount() const { return m_receivedAmount; }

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

Q_SIGNALS:
    void changed();

private:
    QString m_runSessionId;
    QString m_tablesBusinessId;
    QList<Json> m_tables;
    QHash<qint64, QList<Json>> m_guestBills;
    QSet<QString> m_sentClientItemIds;
    QSet<qint64> m_settledGuests;
    QList<Reload> m_reloads;

    std::function<void()> openLoading(QObject *context) const;
    void reloadBillList() const;

    Screens m_screens;
    QList<SettlementBill> m_settlementBills;
    SettlementPagination m_settlementPagination;
    QString m_receivedAmount;
};

inline const Provider<RestaurantHooks> restaurantHooksProvider{"restaurantHooksProvider"};
