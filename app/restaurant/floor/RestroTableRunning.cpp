/*
 * Opens a running order from its table and guest ids. The tables and then the kitchen display are
 * reloaded first, so the guest is looked up in current data; it is then selected and its order
 * shown as a tab or a pane, depending on the window width.
 */
#include "restaurant/floor/RestroTableState.h"

#include "ui/Responsive.h"

void RestroTableState::_openRunningOrder(std::optional<qint64> tableId,
                                         std::optional<qint64> guestId, Completion<> done) {
    _loadTables(true, Completion<>(this, [this, tableId, guestId, done] {
                    _loadKitchenDisplay(Completion<>(this, [this, tableId, guestId, done] {
                        // Stays empty when the table or guest is no longer there, and the
                        // selection is then left untouched.
                        std::optional<QString> tableKey;
                        for (const RestrotableDatum &table :
                             tableId ? tables() : QList<RestrotableDatum>()) {
                            if (table.id != tableId) {
                                continue;
                            }
                            for (const TableGuest &guest : table.guests) {
                                if (guest.id == guestId) {
                                    tableKey = restro::uiId(table);
                                    break;
                                }
                            }
                            break;
                        }
                        // guestId is tested too, because an empty one equals the id of a guest
                        // without an id and could have set the key.
                        if (!tableKey || !guestId) {
                            done();
                            return;
                        }
                        const bool narrow = Responsive::isMobile(m_screen.data());
                        setState([&] {
                            m_selectedTableKey = tableKey;
                            m_selectedGuestId = guestId;
                            if (narrow) {
                                m_miniTab = QStringLiteral("order");
                            }
                            // The order's status section starts folded.
                            m_orderStatusExpanded = false;
                            return true;
                        });
                        if (!narrow) {
                            _openOrderPane();
                        }
                        done();
                    }));
                }));
}
