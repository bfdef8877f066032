#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "printing/SavedPrinter.h"
#include "restaurant/kot/KotPrintResult.h"
#include "restaurant/rules/FloorRules.h"
#include "restaurant/rules/GuestAmounts.h"
#include "restaurant/rules/KotOrder.h"
#include "restaurant/rules/OrderLines.h"
#include "restaurant/rules/OrderTaking.h"

class QWidget;
class AddBusinesProvider;
class RestaurantProvider;

// Everything the restaurant screen's views share: the mini tab, the floor filter and
// search, the selected table and guest, the guests' pending order lines, the loads, and
// the operations of the floor (order lines, merged tables). Views read it and call it;
// paneTick() is raised after every change, never by a view's rebuild, so the screen and
// the order pane follow it without rebuilding each other in a loop.
class RestroTableState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RestroTableState)

public:
    // screen: what sheets, snack bars and the panel stack belong to.
    explicit RestroTableState(QWidget *screen, std::optional<int> initialTab = std::nullopt);

    // --- Fields
    const QString &miniTab() const { return m_miniTab; }
    const QString &floorFilter() const { return m_floorFilter; }
    const QString &floorSearch() const { return m_floorSearch; }
    bool isGridView() const { return m_isGridView; }
    bool loadingTables() const { return m_loadingTables; }
    bool tablesLoaded() const { return m_tablesLoaded; }
    int rebuildTick() const { return m_tick; }
    const std::optional<QString> &selectedTableKey() const { return m_selectedTableKey; }
    const std::optional<qint64> &selectedGuestId() const { return m_selectedGuestId; }
    const QHash<QString, restro::GuestOrder> &guestOrders() const { return m_guestOrders; }
    const QSet<qint64> &billRequestedGuests() const { return m_billRequestedGuests; }

    // The order pane the wide layout pushes; set by the screen.
    void setOrderPaneFactory(std::function<QWidget *()> factory) {
        m_orderPaneFactory = std::move(factory);
    }

    // Applies the change; when it says something changed, raises the tick.
    void setState(const std::function<bool()> &change);
    void setFloorFilter(const QString &key);
    void setFloorSearch(const QString &text);
    void setGridView(bool grid);  // remembered with the item list's choice
    void select(const std::optional<QString> &tableKey, std::optional<qint64> guestId);

    QString _businessId() const;
    const QList<RestrotableDatum> &tables() const;
    std::optional<RestrotableDatum> _resolve(const std::optional<QString> &tableKey) const;

    // --- Loads
    // The first-frame sequence: grid choice, switches, tables, dishes, menu labels.
    void start(Completion<> done = {});
    void _loadTables(bool force = false, Completion<> done = {});
    void _loadKitchenDisplay(Completion<> done = {});
    // The restaurant's dishes, unless the business state already holds them.
    void _ensureMenuLoaded(Completion<> done = {});
    bool menuNeedsLoad() const;

    void _switchMiniTab(const QString &tab);
    bool _isOrderPaneOpen() const;
    void _openOrderPane();

    // --- Order lines
    static QString _getGuestOrderKey(const QString &tableKey, std::optional<qint64> guestId);
    restro::GuestOrder _getGuestOrder(const QString &tableKey, std::optional<qint64> guestId) const;
    int _getGuestItemCount(const QString &tableKey, std::optional<qint64> guestId) const;
    const restro::StockIndex &stockIndex() const;
    std::optional<restro::OrderLineInfo> _resolveOrderLineKey(
        const restro::OrderLineKey &key) const;
    bool _isSentToSettlement(const std::optional<QString> &tableKey,
                             std::optional<qint64> guestId) const;
    void _changeQty(const StockRow &row, int change);
    void _changeUnitQty(const StockRow &row, const Unit &unit, int change);
    void _openMoveItem(const StockRow &row, int available);

    // --- Merged tables
    QList<RestrotableDatum> _groupMembers(const RestrotableDatum &table) const;
    QString _mergedDisplayName(const RestrotableDatum &table) const;
    void _showConfirmSheet(const QString &message, std::function<void()> action,
                           const QString &title,
                           const QString &confirmText = QStringLiteral("Confirm"));
    void _unmergeTable(const RestrotableDatum &table);
    void _performUnmerge(const RestrotableDatum &table, const QList<RestrotableDatum> &chosen);

    // --- Guests: the readers
    QList<KitchenItem> _resolveBillItems(const std::optional<QString> &tableKey,
                                         std::optional<qint64> guestId) const;
    double _billItemPrice(const KitchenItem &line) const;
    Decimal _getGuestBillTotal(const QString &tableKey, std::optional<qint64> guestId) const;
    bool _hasSentKotItems(const QString &tableKey, std::optional<qint64> guestId) const;

    // --- Guests and merging (RestroTableGuests.cpp)
    void _selectSubBill(const QString &tableKey, const TableGuest &guest);
    void _showAddGuestSheet(const RestrotableDatum &table);
    void _quickAddFirstGuest(const RestrotableDatum &table);
    void _saveNewGuest(const RestrotableDatum &table, const QString &label, int seats,
                       QWidget *sheetContext = nullptr);
    void _showRenameGuestSheet(const RestrotableDatum &table, const TableGuest &guest);
    void _removeSubBill(const RestrotableDatum &table, const TableGuest &guest);
    bool _kithcenorderdelete() const;
    QList<RestrotableDatum> _displayTables() const;
    void _openMergeSheet(const RestrotableDatum &table);
    void _mergeTables(const RestrotableDatum &table, const QList<RestrotableDatum> &chosen,
                      Completion<> done = {});

    // --- Order taking (TakeOrderState.cpp): the menu choices live as long as the screen.
    const QString &menuCategory() const { return m_menuCategory; }
    const QString &menuSearch() const { return m_menuSearch; }
    bool orderStatusExpanded() const { return m_orderStatusExpanded; }
    bool sendingKot() const { return m_sendingKot; }
    void setMenuCategory(const QString &category);
    void setMenuSearch(const QString &text);
    // The choice made, else grid unless the window is narrow.
    bool _isMenuGrid() const;
    void _toggleMenuView();
    void toggleOrderStatus();
    QList<StockRow> _filteredList() const;
    restro::OrderStatus _orderStatusFor() const;
    // The selected guest's lines of the badge moved to the code; ids below 1 stay.
    void updateKitchenStatus(const QList<qint64> &ids, const QString &code);

    // --- Kitchen orders (KotSend.cpp)
    void _onSendToKOTPressed(Completion<> done = {});
    // The trimmed note, or none when the sheet was closed without sending.
    void _showKOTNoteSheet(Completion<std::optional<QString>> done);
    void _sendKOT(const std::optional<QString> &note, Completion<> done = {});
    void _showKOTSentSheet(const QString &guestLabel, const QList<restro::SentLine> &lines,
                           const QString &kotNumber, const QString &tableName);

    // --- Kitchen tickets (KotPrinting.cpp, KotPrinterSheets.cpp)
    restro::GuestOrder _kotPrintableOrder(const restro::GuestOrder &order) const;
    void _printKOTWithRecovery(const kot::Job &job, Completion<kot::PrintResult> done);
    void _handleKOTPrint(const kot::Job &job, Completion<kot::PrintResult> done);
    // None when printed, else the error text.
    void _printKOT(const kot::Job &job, const SavedPrinter &printer,
                   Completion<std::optional<QString>> done);
    void _showKOTPrintErrorDialog(const QString &error, Completion<kot::ErrorAction> done);
    // Each true when a printer was connected and saved.
    void _showKOTChoosePrinterTypeSheet(Completion<bool> done);
    void _showKOTWifiScanSheet(Completion<bool> done);
    void _showKOTWifiDialog(Completion<bool> done);
    void _showKOTUsbSheet(Completion<bool> done);
    // The ticket's clock; tests fix it.
    void setKotClock(std::function<QDateTime()> clock) { m_kotClock = std::move(clock); }

    // --- The table bill (RestroTableBill.cpp)
    // The bill action of the take-order view, for the selected guest: the bill goes to the
    // counter (switch 7, first press) or is settled at the table, with the customer asked
    // for under switch 5. A press while one runs is ignored. done once all is over.
    void _settleTableBill(Completion<> done = {});
    bool isSettlingBill() const { return m_settlingBill; }

    // --- Running orders (RestroTableRunning.cpp)
    // "Open / Edit Order" of a running bill: fresh tables and kitchen view, then that guest
    // selected, on the order tab (narrow) or in the order pane (wide). Nothing when the
    // reloaded floor no longer seats the guest.
    void _openRunningOrder(std::optional<qint64> tableId, std::optional<qint64> guestId,
                           Completion<> done = {});

Q_SIGNALS:
    void paneTick(int tick);

private:
    bool screenGone() const { return m_screen.isNull(); }
    void snack(const QString &text) const;
    void stepLine(const restro::OrderLineKey &key, int change);

    QPointer<QWidget> m_screen;
    QString m_miniTab = QStringLiteral("floor");
    QString m_floorFilter = QStringLiteral("all");
    QString m_floorSearch;
    bool m_isGridView = true;
    bool m_loadingTables = false;
    bool m_tablesLoaded = false;
    int m_tick = 0;
    std::optional<QString> m_selectedTableKey;
    std::optional<qint64> m_selectedGuestId;
    QHash<QString, restro::GuestOrder> m_guestOrders;
    // By guest order key: the ids a send of its pending lines carries, until the kitchen
    // took them.
    QHash<QString, restro::KotLineIds> m_kotLineIds;
    QSet<qint64> m_billRequestedGuests;
    bool m_settlingBill = false;
    std::function<QWidget *()> m_orderPaneFactory;
    QString m_menuCategory = QStringLiteral("all");
    QString m_menuSearch;
    std::optional<bool> m_menuGrid;
    bool m_orderStatusExpanded = false;
    bool m_sendingKot = false;
    std::function<QDateTime()> m_kotClock;

    // The stock index, rebuilt when the business state's list is another.
    mutable restro::StockIndex m_stockIndex;
    mutable const void *m_indexedList = nullptr;
    mutable qsizetype m_indexedSize = -1;
    mutable const void *m_indexedFirst = nullptr;
    // The merge groups of the tables, found again when the list is another: the groups
    // hold a copy of the list, so a list changed since has been given new storage.
    mutable std::optional<restro::FloorGroups> m_groups;
    mutable const void *m_groupedList = nullptr;
    mutable qsizetype m_groupedSize = -1;
};
