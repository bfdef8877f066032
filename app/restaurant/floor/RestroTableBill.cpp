/*
 * Bills the selected guest of a table. The request is first checked against the state: a
 * selection, no unsent lines, something to bill, an open session, not yet sent to settlement. Then
 * the POS settings are loaded, a customer sheet is shown if the permissions ask for it, and the
 * finalize goes to the server, followed by a reload of tables, kitchen display and invoices.
 * m_settlingBill is held over these asynchronous steps so that a second request returns at once.
 */
#include "restaurant/floor/RestroTableState.h"

#include <QWidget>

#include <memory>

#include "billview/settle/CashPartyBottomSheet.h"
#include "restaurant/rules/TableBill.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AdaptiveSheet.h"

namespace {

RestaurantProvider &billRestaurant() {
    return *appContainer().read(restaurantProvider);
}

}  // namespace

void RestroTableState::_settleTableBill(Completion<> done) {
    if (m_settlingBill || !m_selectedTableKey || !m_selectedGuestId) {
        done();
        return;
    }
    // _resolve hands back a copy and guest points into it, so it is good only inside this call.
    // The key and ids are copied out below because the callbacks run after this function has
    // returned.
    const std::optional<RestrotableDatum> table = _resolve(m_selectedTableKey);
    const TableGuest *guest = nullptr;
    if (table) {
        for (const TableGuest &g : table->guests) {
            if (g.id == m_selectedGuestId) {
                guest = &g;
                break;
            }
        }
    }
    if (guest == nullptr) {
        done();
        return;
    }
    const QString tableKey = *m_selectedTableKey;
    const qint64 guestId = *m_selectedGuestId;
    // A guest without a session becomes an empty string here, which the later session check
    // answers with a notice before anything is sent.
    const QString sessionId = guest->session_id ? QString::number(*guest->session_id) : QString();
    // The finalize bills only what the kitchen has: lines still pending here would be lost
    // without a word, so they must be sent first.
    if (!_getGuestOrder(tableKey, guestId).isEmpty()) {
        snack(QStringLiteral("Send the pending items to the kitchen first"));
        done();
        return;
    }
    if (_resolveBillItems(tableKey, guestId).isEmpty()) {
        snack(QStringLiteral("No items to bill"));
        done();
        return;
    }
    if (sessionId.isEmpty()) {
        snack(QStringLiteral("No active session for this guest/table"));
        done();
        return;
    }
    if (_isSentToSettlement(tableKey, guestId)) {
        snack(QStringLiteral("Already sent to settlement"));
        done();
        return;
    }
    // Set only after the checks have passed, so the early returns above have no flag to undo. From
    // here on it is finish that clears it.
    m_settlingBill = true;
    auto finish = [this, done] {
        m_settlingBill = false;
        setState([] { return true; });
        done();
    };
    // The steps are chained: tables, then kitchen display, then the invoice refresh is started and
    // finish runs. The flag therefore stays set until both loads have answered, which keeps a new
    // request from billing by the old lists.
    auto reload = [this, finish] {
        _loadTables(
            true, Completion<>(this, [this, finish] {
                _loadKitchenDisplay(Completion<>(this, [this, finish] {
                    appContainer().read(addBusinesProvider)->refreshInvoiceList(_businessId());
                    finish();
                }));
            }));
    };
    auto finalize = [this, tableKey, guestId, sessionId, reload](
                        bool counter, const std::optional<restro::TableBillCustomer> &customer) {
        setState([] { return true; });
        // After a skipped sheet, or when none was shown, the customer fields go out with their
        // default values.
        const restro::TableBillCustomer c = customer.value_or(restro::TableBillCustomer{});
        billRestaurant().Kitchensettlebill(
            c.address, _businessId(), m_screen.data(), c.creditLimit, c.gst, guestId,
            c.openingBalance, !counter, c.partyId, c.mobile, c.name, c.pincode, sessionId,
            c.stateId,
            Completion<RestaurantProvider::FinalizeResult>(
                this, [this, tableKey, guestId, counter,
                       reload](const RestaurantProvider::FinalizeResult &result) {
                    if (screenGone()) {
                        return;
                    }
                    // A failed finalize changes nothing locally, but the reload after the branches
                    // still runs and ends in finish.
                    if (!result.ok) {
                        // The operation stays quiet; the waiter still has to know.
                        snack(result.message);
                    } else if (counter) {
                        snack(QStringLiteral("Bill request sent to counter"));
                        setState([&] {
                            // The guest stays on the table and stays selected. The remembered id
                            // blocks adding items and deleting the guest, and it turns the next
                            // request into a direct settlement.
                            m_billRequestedGuests.insert(guestId);
                            return true;
                        });
                    } else {
                        setState([&] {
                            // Stepping a guest's last line away leaves an empty order under the
                            // key, so the entry itself is removed. The guest is also taken out of
                            // the provider's own list, so the floor drops it before the reload
                            // answers.
                            m_guestOrders.remove(_getGuestOrderKey(tableKey, guestId));
                            for (RestrotableDatum &t : billRestaurant().tables()) {
                                if (restro::uiId(t) == tableKey) {
                                    t.guests.removeIf(
                                        [guestId](const TableGuest &g) { return g.id == guestId; });
                                }
                            }
                            m_billRequestedGuests.remove(guestId);
                            m_miniTab = QStringLiteral("floor");
                            m_selectedTableKey.reset();
                            m_selectedGuestId.reset();
                            return true;
                        });
                    }
                    reload();
                }));
    };
    appContainer()
        .read(commonProvider)
        ->getpossetting(
            m_screen.data(), Completion<bool>(this, [this, guestId, finalize, finish](bool) {
                if (screenGone()) {
                    return;
                }
                const CommonProvider &common = *appContainer().read(commonProvider);
                // With permission 7 on, a guest's first request goes to the counter. Once that has
                // worked the id is in m_billRequestedGuests, so the second request gives counter =
                // false and settles the bill.
                const bool counter =
                    !m_billRequestedGuests.contains(guestId) && common.isPermissionIdOn(7);
                if (!common.isPermissionIdOn(5)) {
                    finalize(counter, std::nullopt);
                    return;
                }
                QPointer<RestroTableState> self(this);
                // "Skip" and a dismissal both close the sheet with nothing: the sheet says
                // which it was, since only a skip goes on.
                auto skipped = std::make_shared<bool>(false);
                Util::showAdaptiveSheet(
                    m_screen.data(),
                    [skipped](QWidget *parent) -> QWidget * {
                        auto *sheet = new CashPartyBottomSheet(parent);
                        QObject::connect(sheet, &CashPartyBottomSheet::skipped, sheet,
                                         [skipped] { *skipped = true; });
                        return sheet;
                    },
                    Completion<QVariant>(
                        [self, counter, finalize, finish, skipped](const QVariant &value) {
                            if (!self || self->screenGone()) {
                                return;
                            }
                            const std::optional<QVariantMap> answer =
                                value.isValid() ? std::optional<QVariantMap>(value.toMap())
                                                : std::nullopt;
                            // A dismissed sheet ends here without a reload, as nothing was sent;
                            // finish only frees the flag and reports back.
                            if (!restro::tableBillGoesOn(answer, *skipped)) {
                                finish();
                                return;
                            }
                            finalize(counter, restro::tableBillCustomer(answer));
                        }));
            }));
}
