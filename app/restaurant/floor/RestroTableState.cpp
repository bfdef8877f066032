/*
 * Holds what the floor, running and order views share: the selected guest, the current tab, filter
 * and search, and the unsent order lines by table and guest. Changes pass through setState, which
 * raises a tick for the listeners when something really changed. Tables, kitchen sessions and menu
 * stay in the providers; the loads here fetch them and tick when they answer. Stock and merge
 * groups are indexed on demand and kept until the underlying list changes. Sheets and server calls
 * report back through guarded callbacks, since the screen may close first.
 */
#include "restaurant/floor/RestroTableState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "core/async/AfterFirstFrame.h"
#include "core/base/Notices.h"
#include "core/preferences/PrefUtils.h"
#include "restaurant/floor/FloorSheets.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"

namespace {

AddBusinesProvider &floorBusiness() {
    return *appContainer().read(addBusinesProvider);
}

RestaurantProvider &floorRestaurant() {
    return *appContainer().read(restaurantProvider);
}

// The pane is pushed and searched for under this one name; _isOrderPaneOpen would miss it if the
// two differed.
const QString kOrderPaneName = QStringLiteral("RestroTakeOrder");

}  // namespace

// The screen is also the QObject parent, so the state is deleted with it. Tab 1 is the running
// orders and 2 the order; another value, or none, leaves the starting tab.
RestroTableState::RestroTableState(QWidget *screen, std::optional<int> initialTab)
    : QObject(screen), m_screen(screen) {
    if (initialTab == 1) {
        m_miniTab = QStringLiteral("running");
    } else if (initialTab == 2) {
        m_miniTab = QStringLiteral("order");
    }
}

// The change function does the writing and returns whether anything differs; only then does the
// counter rise and paneTick go out. A callback that returns true without a change still forces a
// redraw, which the loads use for data kept in the providers.
void RestroTableState::setState(const std::function<bool()> &change) {
    if (change && change()) {
        ++m_tick;
        Q_EMIT paneTick(m_tick);
    }
}

void RestroTableState::setFloorFilter(const QString &key) {
    // std::exchange stores the new value and returns the old one, so the comparison is old against
    // new, and setting the same filter twice ticks once.
    setState([&] { return std::exchange(m_floorFilter, key) != key; });
}

void RestroTableState::setFloorSearch(const QString &text) {
    setState([&] { return std::exchange(m_floorSearch, text) != text; });
}

void RestroTableState::setGridView(bool grid) {
    // Saved whether or not the value changes; start reads it back the next time the screen opens.
    PrefUtils::setIsGridView(grid);
    setState([&] { return std::exchange(m_isGridView, grid) != grid; });
}

void RestroTableState::select(const std::optional<QString> &tableKey,
                              std::optional<qint64> guestId) {
    // Key and guest are replaced together and make one tick, so listeners don't see the new table
    // paired with the old guest.
    setState([&] {
        const bool changed = m_selectedTableKey != tableKey || m_selectedGuestId != guestId;
        m_selectedTableKey = tableKey;
        m_selectedGuestId = guestId;
        return changed;
    });
}

QString RestroTableState::_businessId() const {
    return floorBusiness().selectedBusinessId();
}

const QList<RestrotableDatum> &RestroTableState::tables() const {
    return floorRestaurant().tables();
}

// Returns a copy, so later edits to the provider's list don't show in it. No key, or a key whose
// table is gone, gives nullopt.
std::optional<RestrotableDatum> RestroTableState::_resolve(
    const std::optional<QString> &tableKey) const {
    if (!tableKey) {
        return std::nullopt;
    }
    for (const RestrotableDatum &table : tables()) {
        if (restro::uiId(table) == *tableKey) {
            return table;
        }
    }
    return std::nullopt;
}

void RestroTableState::snack(const QString &text) const {
    presentNotice({Notice::Kind::SnackBar, text, QString(), m_screen.data()});
}

// --- Loads

void RestroTableState::start(Completion<> done) {
    // The first load, one step after the other: saved view, POS settings, tables, menu, and then
    // the menu labels if there are none. The tables are not forced, so a list the provider already
    // holds is used as it is.
    runAfterFirstFrame(this, [this, done] {
        const bool grid = PrefUtils::getIsGridView();
        setState([&] { return std::exchange(m_isGridView, grid) != grid; });
        appContainer()
            .read(commonProvider)
            ->getpossetting(
                m_screen.data(), Completion<bool>(this, [this, done](bool) {
                    _loadTables(
                        false, Completion<>(this, [this, done] {
                            _ensureMenuLoaded(Completion<>(this, [this, done] {
                                RestaurantProvider &restaurant = floorRestaurant();
                                if (restaurant.menuLabels().isEmpty() && !_businessId().isEmpty()) {
                                    // Started but not waited for: done follows at once.
                                    restaurant.Foodmenu_labels(_businessId(), m_screen.data());
                                }
                                done();
                            }));
                        }));
                }));
    });
}

// Loads the tables when forced or when there are none, and calls done on each way out. Without a
// screen or a business nothing is loaded and the flags stay as they are.
void RestroTableState::_loadTables(bool force, Completion<> done) {
    const QString businessId = _businessId();
    if (screenGone() || businessId.isEmpty()) {
        done();
        return;
    }
    // Ticks only when no load was marked as running, so a second load started meanwhile does not
    // announce it again.
    setState([this] { return !std::exchange(m_loadingTables, true); });
    // The result is ignored, so m_tablesLoaded means that a load has ended, not that it brought
    // tables. The loading flag is cleared after a failure too.
    auto finish = [this, done](bool) {
        setState([this] {
            const bool changed = m_loadingTables || !m_tablesLoaded;
            m_loadingTables = false;
            m_tablesLoaded = true;
            return changed;
        });
        done();
    };
    if (force || floorRestaurant().tables().isEmpty()) {
        floorRestaurant().RestroTableList(businessId, m_screen.data(), false,
                                          Completion<bool>(this, finish));
    } else {
        // Nothing to fetch, so done runs before _loadTables returns. Callers must not count on it
        // coming later.
        finish(true);
    }
}

void RestroTableState::_loadKitchenDisplay(Completion<> done) {
    const QString businessId = _businessId();
    if (screenGone() || businessId.isEmpty()) {
        done();
        return;
    }
    floorRestaurant().KitchenDisplayList(businessId, false,
                                         Completion<bool>(this, [this, done](bool) {
                                             // The sessions live in the provider and are not
                                             // compared with the earlier ones, so each answer
                                             // ticks.
                                             setState([] { return true; });
                                             done();
                                         }));
}

bool RestroTableState::menuNeedsLoad() const {
    const AddBusinesProvider &business = floorBusiness();
    // One shared list: rows of the shop's items (type "1") or of another business are not
    // the menu.
    return business.stockList().isEmpty() || business.stockListPosType() != QLatin1String("2") ||
           business.stockListShopId() != _businessId();
}

// Fetches the menu only if the shared stock list holds something else. With the menu already
// there, or no screen or business, done runs at once.
void RestroTableState::_ensureMenuLoaded(Completion<> done) {
    if (screenGone() || !menuNeedsLoad() || _businessId().isEmpty()) {
        done();
        return;
    }
    floorBusiness().getStock_list(false, QStringLiteral("2"), _businessId(), this,
                                  Completion<bool>(this, [this, done](bool) {
                                      setState([] { return true; });
                                      done();
                                  }));
}

// On a wide window the order is no tab but a pane, so asking for it opens the pane and leaves the
// current tab alone. With no guest selected the request is dropped, as there is no order to show.
void RestroTableState::_switchMiniTab(const QString &tab) {
    if (tab == QLatin1String("order") && !Responsive::isMobile(m_screen.data())) {
        if (m_selectedGuestId) {
            _openOrderPane();
        }
        return;
    }
    setState([&] { return std::exchange(m_miniTab, tab) != tab; });
    // Reloads even if the tab was already showing, so pressing it again refreshes the sent items.
    // A wide window gets here with "running" but not with "order".
    if (tab == QLatin1String("running") || tab == QLatin1String("order")) {
        _loadKitchenDisplay();
    }
}

// Looks through the whole stack, not just its top, so a pane covered by another page counts as
// open and isn't pushed twice.
bool RestroTableState::_isOrderPaneOpen() const {
    for (const PanelPage &page : appContainer().read(panelNavProvider)->stack()) {
        if (page.name == kOrderPaneName) {
            return true;
        }
    }
    return false;
}

void RestroTableState::_openOrderPane() {
    if (_isOrderPaneOpen() || !m_orderPaneFactory) {
        return;
    }
    // The selection belongs to the open pane: the page's completion clears it, so the floor does
    // not keep marking a guest whose order was closed.
    appContainer()
        .read(panelNavProvider)
        ->push(kOrderPaneName, m_orderPaneFactory(),
               Completion<QVariant>(
                   this, [this](const QVariant &) { select(std::nullopt, std::nullopt); }));
}

// --- Order lines

QString RestroTableState::_getGuestOrderKey(const QString &tableKey,
                                            std::optional<qint64> guestId) {
    // Joins table and guest into one key: table "12" with guest 5 gives "12::guest_5", and a guest
    // without an id gives "12::guest_unknown". Reads and writes of the order map must all go
    // through here to meet the same entry.
    return tableKey + (guestId ? QStringLiteral("::guest_") + QString::number(*guestId)
                               : QStringLiteral("::guest_unknown"));
}

restro::GuestOrder RestroTableState::_getGuestOrder(const QString &tableKey,
                                                    std::optional<qint64> guestId) const {
    // A guest without an id has no order of its own, so the shared "unknown" entry is not read.
    if (!guestId) {
        return {};
    }
    return m_guestOrders.value(_getGuestOrderKey(tableKey, guestId));
}

int RestroTableState::_getGuestItemCount(const QString &tableKey,
                                         std::optional<qint64> guestId) const {
    // Counts pieces, not lines: two of one item and three of another give 5.
    int sum = 0;
    for (const int qty : _getGuestOrder(tableKey, guestId)) {
        sum += qty;
    }
    return sum;
}

// The index is rebuilt only when the list's address, its size or its first row differs, so pricing
// many lines does not go through the whole stock each time. The first row is compared because a
// new list of equal size can land at the address of the old one.
const restro::StockIndex &RestroTableState::stockIndex() const {
    const QList<StockRow> &rows = floorBusiness().stockList();
    const void *first = rows.isEmpty() ? nullptr : rows.first().get();
    if (rows.constData() != m_indexedList || rows.size() != m_indexedSize ||
        first != m_indexedFirst) {
        m_stockIndex = restro::StockIndex(rows);
        m_indexedList = rows.constData();
        m_indexedSize = rows.size();
        m_indexedFirst = first;
    }
    return m_stockIndex;
}

std::optional<restro::OrderLineInfo> RestroTableState::_resolveOrderLineKey(
    const restro::OrderLineKey &key) const {
    return restro::resolveOrderLineKey(key, stockIndex());
}

// True only for a guest found in the loaded tables whose bill has need_settlement at 1. A missing
// key, table, guest or bill gives false.
bool RestroTableState::_isSentToSettlement(const std::optional<QString> &tableKey,
                                           std::optional<qint64> guestId) const {
    if (!tableKey || !guestId) {
        return false;
    }
    const std::optional<RestrotableDatum> table = _resolve(tableKey);
    if (!table) {
        return false;
    }
    for (const TableGuest &guest : table->guests) {
        if (guest.id == guestId) {
            return guest.bill && guest.bill->need_settlement == 1;
        }
    }
    return false;
}

// Changes one line of the selected guest's unsent order. The table key is dereferenced here, so
// callers must have checked the selection; the check against settled bills is theirs as well.
void RestroTableState::stepLine(const restro::OrderLineKey &key, int change) {
    setState([&] {
        restro::GuestOrder &order =
            m_guestOrders[_getGuestOrderKey(*m_selectedTableKey, m_selectedGuestId)];
        // A line that is not there counts from 0. From 2, a change of -1 stores 1; from 1 it
        // removes the line. Lines at zero must not stay behind, because settling and deleting a
        // guest test whether the order is empty.
        const int qty = order.value(key, 0) + change;
        if (qty > 0) {
            order.insert(key, qty);
        } else {
            order.remove(key);
        }
        return true;
    });
}

// Steps the item's line without a unit. When the quantity goes up and the item has units, it also
// settles which unit is selected and puts that unit's price on the row.
void RestroTableState::_changeQty(const StockRow &row, int change) {
    if (!row || !m_selectedTableKey || !m_selectedGuestId || change == 0) {
        return;
    }
    // Only adding is blocked once the bill has been requested; lines can still be taken off.
    if (change > 0 && (m_billRequestedGuests.contains(*m_selectedGuestId) ||
                       _isSentToSettlement(m_selectedTableKey, m_selectedGuestId))) {
        snack(QStringLiteral("Bill already sent to settlement. Settle the bill to continue."));
        return;
    }
    stepLine(restro::OrderLineKey{restro::itemIdOf(*row), std::nullopt}, change);
    if (change <= 0 || row->units.isEmpty()) {
        return;
    }
    // The unit already selected wins, then the base unit, then the first in the list. The pointer
    // leads into the row's own list, which must not change size before it is used below.
    Unit *chosen = nullptr;
    for (Unit &unit : row->units) {
        if (unit.selected) {
            chosen = &unit;
            break;
        }
    }
    if (chosen == nullptr) {
        for (Unit &unit : row->units) {
            if (unit.isBase == 1) {
                chosen = &unit;
                break;
            }
        }
        if (chosen == nullptr) {
            chosen = &row->units.first();
        }
        // Comparing addresses leaves exactly one unit selected, even if two units have equal
        // values.
        for (Unit &unit : row->units) {
            unit.selected = &unit == chosen;
        }
    }
    // The row is the business state's own: its price follows the bill kind.
    if (floorBusiness().billMode() == 1) {
        // A unit without a price leaves the price on the row as it was.
        if (chosen->salePrice) {
            row->CustomsalePrice = chosen->salePrice->toString();
        }
    } else if (chosen->purchasePrice) {
        row->CustomsalepurchasePrice = chosen->purchasePrice->toString();
    }
}

void RestroTableState::_changeUnitQty(const StockRow &row, const Unit &unit, int change) {
    if (!row || !m_selectedTableKey || !m_selectedGuestId || change == 0) {
        return;
    }
    if (change > 0 && (m_billRequestedGuests.contains(*m_selectedGuestId) ||
                       _isSentToSettlement(m_selectedTableKey, m_selectedGuestId))) {
        snack(QStringLiteral("Bill already sent to settlement. Settle the bill to continue."));
        return;
    }
    // The unit is part of the key, so the same item in two units makes two lines, both apart from
    // the line without a unit. The row's selected unit and price are not touched here.
    stepLine(restro::OrderLineKey{restro::itemIdOf(*row), unit.unitId}, change);
}

void RestroTableState::_openMoveItem(const StockRow &row, int available) {
    const std::optional<RestrotableDatum> table = _resolve(m_selectedTableKey);
    // Moving needs a second guest at the table to take the item.
    if (!row || !table || table->guests.size() < 2 || !m_selectedGuestId) {
        return;
    }
    const TableGuest *from = nullptr;
    QList<TableGuest> targets;
    for (const TableGuest &guest : table->guests) {
        if (guest.id == m_selectedGuestId) {
            from = &guest;
        } else {
            targets << guest;
        }
    }
    if (from == nullptr || targets.isEmpty()) {
        return;
    }
    const QString tableKey = *m_selectedTableKey;
    const qint64 fromId = *m_selectedGuestId;
    // A key without a unit: only the item's plain line is moved, not the lines kept by unit.
    const restro::OrderLineKey key{restro::itemIdOf(*row), std::nullopt};
    // The text is made now because from points into the local table copy, which is gone by the
    // time the sheet's button is pressed.
    const QString text =
        QStringLiteral("Moving \"") + restro::itemName(*row) + QStringLiteral("\" from ") +
        from->guest_label.value_or(QStringLiteral("Guest")) + QStringLiteral(" (") +
        QString::number(available) + QStringLiteral(" available)");
    QPointer<RestroTableState> self(this);
    Util::showAdaptiveSheet(
        m_screen.data(),
        [self, targets, text, tableKey, fromId, key, available](QWidget *parent) -> QWidget * {
            auto *content = new QWidget(parent);
            content->setObjectName(QStringLiteral("MoveItemSheet"));
            auto *layout = new QVBoxLayout(content);
            layout->setContentsMargins(20, 20, 20, 20);
            layout->setSpacing(12);
            auto *title = new QLabel(QStringLiteral("Move Item to Another Guest"), content);
            title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
            layout->addWidget(title);
            auto *body = new QLabel(text, content);
            body->setWordWrap(true);
            layout->addWidget(body);
            auto *target = new QComboBox(content);
            target->setObjectName(QStringLiteral("MoveTarget"));
            for (const TableGuest &guest : targets) {
                // A guest without an id is listed with an invalid value, and choosing it is
                // refused below, as its order could not be read back.
                target->addItem(guest.guest_label.value_or(QStringLiteral("Guest")),
                                guest.id ? QVariant(*guest.id) : QVariant());
            }
            layout->addWidget(target);
            auto *qty = new QLineEdit(QStringLiteral("1"), content);
            qty->setObjectName(QStringLiteral("MoveQty"));
            qty->setPlaceholderText(QStringLiteral("Quantity"));
            layout->addWidget(qty);
            QPushButton *move = FloorSheets::filledButton(QStringLiteral("Move"),
                                                          QStringLiteral("MoveButton"), content);
            layout->addWidget(move);
            QObject::connect(move, &QPushButton::clicked, content, [=] {
                if (!self) {
                    return;
                }
                bool ok = false;
                int moved = qty->text().trimmed().toInt(&ok);
                // Text that is no number becomes 0 and falls under the same refusal as a quantity
                // out of range. With 3 available, 1 to 3 pass while 0, 4 and "x" do not.
                if (!ok) {
                    moved = 0;
                }
                if (moved < 1 || moved > available) {
                    self->snack(QStringLiteral("Invalid quantity"));
                    return;
                }
                const QVariant to = target->currentData();
                if (target->currentIndex() < 0 || !to.isValid()) {
                    self->snack(QStringLiteral("Please select target guest"));
                    return;
                }
                self->setState([&] {
                    restro::GuestOrder &fromOrder =
                        self->m_guestOrders[_getGuestOrderKey(tableKey, fromId)];
                    restro::GuestOrder &toOrder =
                        self->m_guestOrders[_getGuestOrderKey(tableKey, to.toLongLong())];
                    const int left = fromOrder.value(key, 0) - moved;
                    if (left < 1) {
                        fromOrder.remove(key);
                    } else {
                        fromOrder.insert(key, left);
                    }
                    toOrder.insert(key, toOrder.value(key, 0) + moved);
                    return true;
                });
                if (NavRoute *route = NavRoute::of(content)) {
                    route->close();
                }
            });
            return content;
        });
}

// --- Merged tables

QList<RestrotableDatum> RestroTableState::_groupMembers(const RestrotableDatum &table) const {
    // Grouping goes over the whole list, and _displayTables asks for it once per table, so the
    // result is kept while the list has the same address and size.
    const QList<RestrotableDatum> &list = tables();
    if (!m_groups || list.constData() != m_groupedList || list.size() != m_groupedSize) {
        m_groups.emplace(list);
        m_groupedList = list.constData();
        m_groupedSize = list.size();
    }
    return m_groups->of(table);
}

QString RestroTableState::_mergedDisplayName(const RestrotableDatum &table) const {
    return restro::mergedDisplayName(tables(), table);
}

void RestroTableState::_showConfirmSheet(const QString &message, std::function<void()> action,
                                         const QString &title, const QString &confirmText) {
    Util::showAdaptiveSheet(m_screen.data(), [=](QWidget *parent) {
        return FloorSheets::confirmContent(parent, title, message, confirmText, action);
    });
}

// Splits tables off a merged group in steps: the tick list here, then the confirmation and the
// request in _performUnmerge. A table that stands alone returns without a notice.
void RestroTableState::_unmergeTable(const RestrotableDatum &table) {
    const QList<RestrotableDatum> group = _groupMembers(table);
    if (group.size() <= 1) {
        return;
    }
    QList<RestrotableDatum> candidates;
    for (const RestrotableDatum &member : group) {
        // Only members that carry a group id can be split off, because clearing that id is what
        // the split consists of.
        if (member.merge_group_id) {
            candidates << member;
        }
    }
    if (candidates.isEmpty()) {
        snack(QStringLiteral("Nothing to unmerge for this table"));
        return;
    }
    QList<FloorSheets::TickChoice> choices;
    for (const RestrotableDatum &c : candidates) {
        choices << FloorSheets::TickChoice{restro::uiId(c),
                                           restro::displayName(c) + QStringLiteral(" · Seats ") +
                                               QString::number(c.capacity.value_or(0))};
    }
    QSet<QString> ticked;
    // With a single candidate there is nothing to choose, so it comes ticked.
    if (candidates.size() == 1) {
        ticked.insert(restro::uiId(candidates.first()));
    }
    const QString text = QStringLiteral("Select which table(s) to split off from ") +
                         _mergedDisplayName(table) +
                         QStringLiteral(". Unselected tables stay merged together.");
    QPointer<RestroTableState> self(this);
    Util::showAdaptiveSheet(m_screen.data(), [=](QWidget *parent) -> QWidget * {
        return new FloorSheets::TickListContent(
            QStringLiteral("Unmerge Tables"), text, choices, ticked, QString(),
            QStringLiteral("Unmerge"),
            [self, table, candidates](const QStringList &keys) {
                if (!self) {
                    return;
                }
                QList<RestrotableDatum> chosen;
                for (const RestrotableDatum &c : candidates) {
                    if (keys.contains(restro::uiId(c))) {
                        chosen << c;
                    }
                }
                self->_performUnmerge(table, chosen);
            },
            parent);
    });
}

void RestroTableState::_performUnmerge(const RestrotableDatum &table,
                                       const QList<RestrotableDatum> &chosen) {
    if (chosen.isEmpty()) {
        return;
    }
    // Names are for the question, keys for the request. Both are collected before the sheet opens,
    // so what is confirmed is exactly what is sent, even if the tables are reloaded in between.
    QStringList names;
    QStringList keys;
    for (const RestrotableDatum &c : chosen) {
        names << restro::displayName(c);
        keys << restro::uiId(c);
    }
    const QString message = QStringLiteral("Split ") + names.join(QStringLiteral(", ")) +
                            QStringLiteral(" off from ") + _mergedDisplayName(table) +
                            QLatin1Char('?');
    QPointer<RestroTableState> self(this);
    _showConfirmSheet(
        message,
        [self, keys] {
            if (!self) {
                return;
            }
            floorRestaurant().RestroTableUnmerge(
                self->_businessId(), self->m_screen.data(), keys,
                Completion<bool>(self.data(), [self, keys](bool ok) {
                    if (!self || self->screenGone()) {
                        return;
                    }
                    // The ids are cleared locally only after the server agreed. No tick is made
                    // for it here; that comes with the reload below, which also runs after a
                    // failure.
                    if (ok) {
                        for (RestrotableDatum &t : floorRestaurant().tables()) {
                            if (keys.contains(restro::uiId(t))) {
                                t.merge_group_id.reset();
                            }
                        }
                    }
                    self->_loadTables(true);
                }));
        },
        QStringLiteral("Confirm Unmerge"));
}

// --- Guests: the readers

QList<KitchenItem> RestroTableState::_resolveBillItems(const std::optional<QString> &tableKey,
                                                       std::optional<qint64> guestId) const {
    // Works on the sessions and tables the provider holds at this moment, so the result is as
    // recent as their last loads. That is why those who change guests reload both.
    return restro::resolveBillItems(floorRestaurant().kitchenSessions(), tables(), tableKey,
                                    guestId);
}

double RestroTableState::_billItemPrice(const KitchenItem &line) const {
    return restro::billItemPrice(line, stockIndex());
}

Decimal RestroTableState::_getGuestBillTotal(const QString &tableKey,
                                             std::optional<qint64> guestId) const {
    if (!guestId) {
        return {};
    }
    // The total covers both halves of the order: the lines not yet sent and the items the kitchen
    // already has.
    return restro::guestOrderTotal(_getGuestOrder(tableKey, guestId),
                                   _resolveBillItems(tableKey, guestId), stockIndex());
}

bool RestroTableState::_hasSentKotItems(const QString &tableKey,
                                        std::optional<qint64> guestId) const {
    // Lines that are no longer live are passed over, so this can be false although
    // _resolveBillItems returns something.
    for (const KitchenItem &line : _resolveBillItems(tableKey, guestId)) {
        if (restro::isLive(line)) {
            return true;
        }
    }
    return false;
}
