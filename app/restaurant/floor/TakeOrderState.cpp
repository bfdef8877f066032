/*
 * Keeps the take-order choices, namely menu category, search text, grid or list and the expanded
 * order status, and changes them through setState with a lambda that tells whether anything
 * changed. The const methods join those choices with the shared stock list and the selected
 * guest's order and bill lines. Kitchen status changes go out through the restaurant provider, and
 * its answer sets the state again.
 */
#include <QStringList>

#include "restaurant/floor/RestroTableState.h"
#include "state/AddBusinesProvider.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/Responsive.h"

void RestroTableState::setMenuCategory(const QString &category) {
    // std::exchange stores the new value and returns the old one, so choosing the same category
    // again yields false.
    setState([&] { return std::exchange(m_menuCategory, category) != category; });
}

void RestroTableState::setMenuSearch(const QString &text) {
    setState([&] { return std::exchange(m_menuSearch, text) != text; });
}

bool RestroTableState::_isMenuGrid() const {
    // Until _toggleMenuView stores a choice, the screen decides: a list on mobile, a grid
    // elsewhere.
    if (m_menuGrid) {
        return *m_menuGrid;
    }
    return !Responsive::isMobile(m_screen.data());
}

void RestroTableState::_toggleMenuView() {
    const bool grid = !_isMenuGrid();
    setState([&] {
        m_menuGrid = grid;
        return true;
    });
}

void RestroTableState::toggleOrderStatus() {
    setState([&] {
        m_orderStatusExpanded = !m_orderStatusExpanded;
        return true;
    });
}

QList<StockRow> RestroTableState::_filteredList() const {
    return restro::filteredList(appContainer().read(addBusinesProvider)->stockList(),
                                m_menuCategory, m_menuSearch);
}

restro::OrderStatus RestroTableState::_orderStatusFor() const {
    if (!m_selectedTableKey || !m_selectedGuestId || !_resolve(m_selectedTableKey)) {
        return {};
    }
    return restro::orderStatusFor(_resolveBillItems(m_selectedTableKey, m_selectedGuestId),
                                  _getGuestOrder(*m_selectedTableKey, m_selectedGuestId),
                                  stockIndex());
}

void RestroTableState::updateKitchenStatus(const QList<qint64> &ids, const QString &code) {
    // Only positive ids are sent: 0, 12 and -3 leave just "12", and an empty list makes no call.
    QStringList kept;
    for (const qint64 id : ids) {
        if (id > 0) {
            kept << QString::number(id);
        }
    }
    if (kept.isEmpty() || screenGone()) {
        return;
    }
    appContainer()
        .read(restaurantProvider)
        ->UpdateKitchenItemStatus(
            _businessId(), m_screen.data(), kept, code,
            Completion<bool>(this, [this](bool) { setState([] { return true; }); }));
}
