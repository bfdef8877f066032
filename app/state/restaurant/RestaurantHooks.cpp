/*
 * Applies change notices to held JSON copies of the floor's tables and the guests' kitchen bills,
 * and records requested reloads instead of loading. Bills must be held through holdGuestBill
 * before sent items can be added to them. Ids are compared as text, because the JSON may carry
 * them as numbers or strings. The patching methods emit changed() so that views read the held data
 * again.
 */
#include "state/restaurant/RestaurantHooks.h"

#include <QDateTime>
#include <QUuid>

namespace {

// The text form of a kept id: texts as they are, numbers written out.
QString restaurantIdText(const nlohmann::ordered_json &value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number()) {
        // A number is written as its JSON text, so 42 and "42" give the same id.
        return QString::fromStdString(value.dump());
    }
    // Null and other kinds give an empty text, which matches no guest and counts as no client id.
    return {};
}

}  // namespace

RestaurantHooks::RestaurantHooks()
    : m_runSessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

void RestaurantHooks::holdTables(const QString &businessId, QList<Json> tables) {
    m_tablesBusinessId = businessId;
    m_tables = std::move(tables);
    Q_EMIT changed();
}

void RestaurantHooks::holdGuestBill(qint64 guestId, QList<Json> items) {
    // Replaces a bill already held for the guest, including items added locally.
    m_guestBills.insert(guestId, std::move(items));
    Q_EMIT changed();
}

bool RestaurantHooks::AddSentItemsLocal(qint64 guestId, const QList<Json> &items) {
    const auto bill = m_guestBills.find(guestId);
    if (bill == m_guestBills.end()) {
        return false;
    }
    // Negative ids until the next kitchen load brings the server's own.
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    bool added = false;
    for (qsizetype k = 0; k < items.size(); ++k) {
        const Json &item = items[k];
        const QString clientId =
            item.is_object() ? restaurantIdText(item.value("client_item_id", Json())) : QString();
        // The set is shared by the bills, so an id seen once is skipped for other guests too.
        // Items without a client id cannot be recognised as repeats and are appended each time.
        if (!clientId.isEmpty() && m_sentClientItemIds.contains(clientId)) {
            continue;
        }
        Json kept = item.is_object() ? item : Json::object();
        // Subtracting the index keeps the ids of one call distinct: with now at 5000, the items at
        // 0 and 2 get -5000 and -5002.
        kept["id"] = -now - k;
        kept["kitchen_status"] = "1";
        bill->append(std::move(kept));
        if (!clientId.isEmpty()) {
            m_sentClientItemIds.insert(clientId);
        }
        added = true;
    }
    if (added) {
        Q_EMIT changed();
    }
    // True means that a bill is held, even if each item was a repeat and nothing was added.
    return true;
}

void RestaurantHooks::markGuestSettled(qint64 guestId) {
    m_settledGuests.insert(guestId);
    m_guestBills.remove(guestId);
    for (Json &table : m_tables) {
        if (!table.is_object() || !table["guests"].is_array()) {
            continue;
        }
        Json &guests = table["guests"];
        // The guests to keep are collected in a new array, so nothing is erased from the one being
        // walked.
        Json left = Json::array();
        for (const Json &guest : guests) {
            if (!guest.is_object() ||
                restaurantIdText(guest.value("id", Json())) != QString::number(guestId)) {
                left.push_back(guest);
            }
        }
        guests = std::move(left);
    }
    Q_EMIT changed();
}

void RestaurantHooks::UpdateKitchenItemStatusLocal(const QStringList &itemIds,
                                                   const QString &status) {
    const QSet<QString> wanted(itemIds.begin(), itemIds.end());
    for (QList<Json> &bill : m_guestBills) {
        for (Json &item : bill) {
            if (item.is_object() && wanted.contains(restaurantIdText(item.value("id", Json())))) {
                item["kitchen_status"] = status.toStdString();
            }
        }
    }
    // Emitted even when no item matched.
    Q_EMIT changed();
}

void RestaurantHooks::RestroTableList(const QString &businessId, QObject *context, bool silent) {
    Q_UNUSED(context)
    if (!silent) {
        // A silent reload keeps the old tables on view until new ones are held.
        m_tables.clear();
        m_tablesBusinessId.clear();
    }
    m_reloads.append({QStringLiteral("RestroTableList"), businessId, silent});
    Q_EMIT changed();
}

void RestaurantHooks::KitchenDisplayList(const QString &businessId, bool silent) {
    m_reloads.append({QStringLiteral("KitchenDisplayList"), businessId, silent});
    Q_EMIT changed();
}

void RestaurantHooks::remove_table_guest(const QString &orderId) {
    m_reloads.append({QStringLiteral("remove_table_guest"), orderId, false});
    Q_EMIT changed();
}
