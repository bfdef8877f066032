#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/container/ProviderContainer.h"
#include "models/rules/JsonInstances.h"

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

    RestaurantHooks();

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
    // Asked for by the realtime link; kept as reloads too ("SettlementPendingList", and
    // "remove_table_guest" with the order id in businessId's place).
    void SettlementPendingList();
    void remove_table_guest(const QString &orderId);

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
};

inline const Provider<RestaurantHooks> restaurantHooksProvider{"restaurantHooksProvider"};
