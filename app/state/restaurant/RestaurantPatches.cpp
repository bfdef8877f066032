/*
 * Patches the loaded floor tables and kitchen sessions in memory, without asking the server. Sent
 * items are added to a guest's bill, item statuses are changed, and guests are taken off when
 * settled or when their order is removed. The records are typed models, so incoming JSON is
 * converted field by field with the lenient rules. Views learn of a patch through changed().
 */
#include <QDateTime>
#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "state/restaurant/RestaurantProvider.h"

TANDIRO_LOGGING_CATEGORY(lcRestaurantPatches, "tandiro.restaurant.patches")

// The restaurant state's records changed in place between loads, as the change notices of
// the other devices (and this one's own kitchen orders) tell; the next load replaces them.

bool RestaurantProvider::AddSentItemsLocal(qint64 guestId, const QList<Json> &items) {
    // An exception during the conversion is logged and answered with false, so a malformed notice
    // does not reach the caller as an error.
    try {
        // Points into m_kitchenSessions, so the session and table lists must not be changed while
        // it is in use. Appending to the guest's own bill does not move the guest.
        KitchenGuest *guest = nullptr;
        for (KitchenDisplayDatum &session : m_kitchenSessions) {
            for (KitchenDisplayTable &table : session.tables) {
                if (table.guest && table.guest->id == guestId) {
                    guest = &*table.guest;
                    break;
                }
            }
            // The inner break leaves only the tables of one session; this one ends the search
            // itself.
            if (guest != nullptr) {
                break;
            }
        }
        if (guest == nullptr) {
            qCDebug(lcRestaurantPatches)
                << "AddSentItemsLocal: no matching table/guest found for guestId=" << guestId;
            return false;
        }
        // A guest can be listed without a bill. False tells the caller that the items were not
        // added.
        if (!guest->bill) {
            qCDebug(lcRestaurantPatches).noquote()
                << "AddSentItemsLocal: no local bill for guestId=" << guestId
                << QStringLiteral(" — needs refresh");
            return false;
        }
        // Negative ids, one apart, until the kitchen's own copies come with the next load.
        const auto now = std::chrono::system_clock::now();
        const qint64 micros =
            std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
        // Splits the time into milliseconds and the microseconds left over: 1700000000123456
        // becomes 1700000000123 and 456.
        const DateTime sentAt(QDateTime::fromMSecsSinceEpoch(micros / 1000), int(micros % 1000));
        bool added = false;
        for (qsizetype k = 0; k < items.size(); ++k) {
            const Json &map = items[k];
            if (!map.is_object()) {
                continue;
            }
            const auto value = [&map](const char *key) -> const Json & {
                // Static, because the lambda returns a reference that must outlive the call. A
                // missing key thus reads as JSON null.
                static const Json none;
                const auto it = map.find(key);
                return it == map.end() ? none : *it;
            };
            const std::optional<QString> clientId = rules::textFormOrNone(value("client_item_id"));
            // The same items may be announced more than once; a client id already taken is not
            // added again. Items without one are always appended.
            if (clientId && m_sentClientItemIds.contains(*clientId)) {
                continue;
            }
            KitchenItem item;
            // With micros at 1000000, the items at 0 and 2 get -1000000 and -1000002. A skipped
            // item uses up its index, so the ids may have gaps but stay distinct within the call.
            item.id = -micros - k;
            item.stock_id = rules::lenientWhole(value("stock_id"));
            // Without a readable unit the item keeps the value it was constructed with.
            if (const std::optional<qint64> unit = rules::lenientWhole(value("unit_id"))) {
                item.unit_id = *unit;
            }
            item.product_name = rules::textFormOrNone(value("product_name"));
            item.variant_name = rules::textFormOrNone(value("variant_name"));
            item.qty = rules::textFormOrNone(value("qty"));
            item.rate = rules::textFormOrNone(value("rate"));
            item.total_amount = rules::textFormOrNone(value("total_amount"));
            // A missing or unreadable flag counts as 1.
            item.iskot_allow = rules::lenientWhole(value("iskot_allow")).value_or(1);
            item.kitchen_status = QStringLiteral("1");
            item.createdAt = sentAt;
            guest->bill->items.append(std::move(item));
            if (clientId) {
                m_sentClientItemIds.insert(*clientId);
            }
            added = true;
        }
        if (added) {
            Q_EMIT changed();
        }
        // True also when the items were all repeats or no objects; it says that the bill was
        // found, not that it grew.
        return true;
    } catch (const std::exception &error) {
        qCWarning(lcRestaurantPatches) << "AddSentItemsLocal error:" << error.what();
        return false;
    }
}

void RestaurantProvider::UpdateKitchenItemStatusLocal(const QStringList &itemIds,
                                                      const QString &status) {
    const QSet<QString> wanted(itemIds.begin(), itemIds.end());
    for (KitchenDisplayDatum &session : m_kitchenSessions) {
        for (KitchenDisplayTable &table : session.tables) {
            if (!table.guest || !table.guest->bill) {
                continue;
            }
            for (KitchenItem &item : table.guest->bill->items) {
                // The ids arrive as text, so the item's number is written out for the lookup.
                // Items without an id are left alone.
                if (item.id && wanted.contains(QString::number(*item.id))) {
                    item.kitchen_status = status;
                }
            }
        }
    }
    // Emitted even when no item matched.
    Q_EMIT changed();
}

void RestaurantProvider::markGuestSettled(qint64 guestId) {
    for (RestrotableDatum &table : m_tables) {
        // On the floor only the guest goes and the table stays, as it can hold others.
        table.guests.removeIf([guestId](const TableGuest &guest) { return guest.id == guestId; });
    }
    for (KitchenDisplayDatum &session : m_kitchenSessions) {
        // A kitchen entry holds at most one guest, so the whole entry is dropped with its guest.
        session.tables.removeIf([guestId](const KitchenDisplayTable &table) {
            return table.guest && table.guest->id == guestId;
        });
    }
    Q_EMIT changed();
}

void RestaurantProvider::remove_table_guest(const QString &orderId) {
    // A guest without a bill has no order to compare and is never removed here.
    const auto ofOrder = [&orderId](const TableGuest &guest) {
        return guest.bill && guest.bill->order_id == orderId;
    };
    for (RestrotableDatum &table : m_tables) {
        // Stops at the first table that has the order and removes each of its guests with that
        // order. An order found nowhere emits nothing, and the kitchen sessions are not touched.
        if (std::any_of(table.guests.cbegin(), table.guests.cend(), ofOrder)) {
            table.guests.removeIf(ofOrder);
            Q_EMIT changed();
            return;
        }
    }
}
