#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "core/async/RequestSequence.h"
#include "core/gateway/ApiReply.h"
#include "models/ProductListModel.h"
#include "models/PrpductAutocompleteListModel.h"
#include "models/SearchImageModel.h"
#include "models/StockListModel.h"
#include "models/UnitListModel.h"
#include "state/business/StockCartCarry.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// The catalogue data the item pickers, the product form, the restaurant menus, the audit
// and the stickers work on: the business's stock rows (which also hold the bill cart),
// the product list, the units of measure, one item's serial units, product-name
// suggestions and web image search hits.
//
// The two stock lists hold the same row objects in the same order. A first load keeps
// the rows that carry cart state in both lists until the page that brings their item
// again, and then keeps the row object with the server's new data and its cart state;
// a cart row whose item no page brings leaves the lists and is listed in cartRowsGone().
class CatalogueGroup {
    Q_DISABLE_COPY_MOVE(CatalogueGroup)

public:
    static constexpr int kStockPageSize = 1000;

    CatalogueGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const QList<StockRow> &stockList() const { return m_stockList; }
    const QList<StockRow> &displayedStockList() const { return m_displayedStockList; }
    const std::optional<StockListModel> &stockListModel() const { return m_stockListModel; }
    qint64 stockListPage() const { return m_stockListPage; }
    bool stockListLoading() const { return m_stockListLoading; }
    bool stockListLoadingMore() const { return m_stockListLoadingMore; }
    // The last first page was not read (refused, unreadable, no answer): Retry, not an
    // empty list.
    bool stockListFailed() const { return m_stockListFailed; }
    bool stockListHasMore() const { return m_stockListHasMore; }
    quint64 stockListRequestSeq() const { return m_stockListSeq.latest(); }
    // The point-of-sale type and shop the list was last loaded for, so a screen that
    // needs the other kind of rows (the restaurant's dishes) knows to load again.
    const QString &stockListPosType() const { return m_stockListPosType; }
    const QString &stockListShopId() const { return m_stockListShopId; }
    // Bill lines whose item the last reload no longer found, oldest first; the bill
    // editor tells the user and takes them.
    const QList<StockRow> &cartRowsGone() const { return m_cartRowsGone; }
    QList<StockRow> takeCartRowsGone();

    const QList<ProductListDatum> &productList() const { return m_productList; }
    const std::optional<ProductListModel> &productListModel() const { return m_productListModel; }
    const QList<UniListDatum> &allUnits() const { return m_allUnits; }
    const QList<UniListDatum> &businessUnits() const { return m_businessUnits; }
    const std::optional<UnitListModel> &unitListModel() const { return m_unitListModel; }
    bool unitListLoading() const { return m_unitListLoading; }
    bool unitMapSaving() const { return m_unitMapSaving; }
    const QList<SearchImageDatum> &imageSearchResults() const { return m_imageSearchResults; }
    const std::optional<SearchImageModel> &imageSearchModel() const { return m_imageSearchModel; }
    bool imageSearching() const { return m_imageSearching; }
    const QList<ImeiDatum> &serialList() const { return m_serialList; }
    bool serialListLoading() const { return m_serialListLoading; }
    const QList<ProductAutocompDatum> &productSuggestions() const { return m_productSuggestions; }
    const std::optional<PrpductAutocompleteListModel> &autocompleteModel() const {
        return m_autocompleteModel;
    }
    bool autocompleteLoading() const { return m_autocompleteLoading; }

    // A first stock page (loadMore false) or the next one; posType "1" or "2". done gets
    // true when a page was applied; a refused load-more gets false without a request, and
    // a load overtaken by a newer one changes nothing and gets false.
    void getStock_list(bool loadMore, const QString &posType, const QString &shopId,
                       QObject *context = nullptr, Completion<bool> done = {});
    void getproduct_list(const QString &businessId, QObject *context = nullptr,
                         Completion<bool> done = {});
    // done gets true when the product was deleted (the product list is then reloaded).
    void Product_Delete(const QString &businessId, QObject *context, const QString &productId,
                        const QString &variantId, Completion<bool> done = {});
    void getunit_list(QObject *context = nullptr, Completion<bool> done = {});
    void setUnitMap(const QString &businessId, QObject *context, const QList<qint64> &unitIds,
                    Completion<bool> done = {});
    void ImageSearch(const QString &query, QObject *context = nullptr, Completion<bool> done = {});
    // Answers from the row when it already carries serial units.
    void Getstock_imei_list(const QString &stockId, QObject *context = nullptr,
                            Completion<> done = {});
    void Product_autocomplete(const QString &keyword, QObject *context = nullptr,
                              Completion<bool> done = {});

    // The serial picker edits a row's units in place: the row keeps them and the current
    // serial list shows them.
    void setSerialList(const StockRow &row, QList<ImeiDatum> serials);

    // The first displayed row whose stock id is id; null when none.
    StockRow displayedRowWithStockId(qint64 id) const;

    // The business left: its stock rows (and the cart in them), products, units, serials
    // and suggestions go; its loads under way are outdated.
    void leaveCatalogue();

private:
    // Folds saved rows into the lists.
    friend class ProductSaveGroup;
    // The cart refreshes the displayed list; an edit puts rows of its own in both.
    friend class BillCartGroup;
    friend class BillEditGroup;

    void applyStockPage(const ApiReply &reply, bool loadMore, RequestSequence::Ticket ticket,
                        Completion<bool> done);
    // Folds a page into the lists; the page's rows as they went in.
    QList<StockRow> takePage(QList<StockRow> rows, bool loadMore);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;

    QList<StockRow> m_stockList;
    QList<StockRow> m_displayedStockList;
    std::optional<StockListModel> m_stockListModel;
    qint64 m_stockListPage = 0;
    bool m_stockListLoading = false;
    bool m_stockListLoadingMore = false;
    bool m_stockListFailed = false;
    bool m_stockListHasMore = true;
    RequestSequence m_stockListSeq;
    QString m_stockListPosType;
    QString m_stockListShopId;
    StockCartCarry m_cartCarry;
    QList<StockRow> m_cartRowsGone;

    QList<ProductListDatum> m_productList;
    std::optional<ProductListModel> m_productListModel;
    QList<UniListDatum> m_allUnits;
    QList<UniListDatum> m_businessUnits;
    std::optional<UnitListModel> m_unitListModel;
    bool m_unitListLoading = false;
    bool m_unitMapSaving = false;
    QList<SearchImageDatum> m_imageSearchResults;
    std::optional<SearchImageModel> m_imageSearchModel;
    bool m_imageSearching = false;
    QList<ImeiDatum> m_serialList;
    bool m_serialListLoading = false;
    QList<ProductAutocompDatum> m_productSuggestions;
    std::optional<PrpductAutocompleteListModel> m_autocompleteModel;
    bool m_autocompleteLoading = false;
};

}  // namespace business
