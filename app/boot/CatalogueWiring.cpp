/*
 * Registers factories under the More menu's string keys and in the hooks of the item list and the
 * service form. Each factory builds a new page per call, so no page is shared between openings.
 */
#include "boot/CatalogueWiring.h"

#include "catalogue/audit/StockAudit.h"
#include "catalogue/itemlist/widgets/ItemListScreens.h"
#include "catalogue/pickers/ServiceCategory.h"
#include "catalogue/pickers/UnitList.h"
#include "catalogue/productform/ServiceAdd.h"
#include "dashboard/PosMoreScreen.h"

void installCatalogueWiring() {
    auto &more = posMoreScreens().screens;
    more[QStringLiteral("UnitList")] = [] { return new UnitList(); };
    more[QStringLiteral("StockAudit")] = [] { return new StockAudit(); };
    more[QStringLiteral("ServiceCategory")] = [] { return new ServiceCategory(); };
    ItemListScreens::hooks().serviceCategory = [] { return new ServiceCategory(); };
    ServiceAdd::hooks().unitList = [] { return new UnitList(); };
    // A null row opens the form with no product; otherwise the optional holds its own copy of the
    // row's data.
    ItemListScreens::hooks().productForm = [](const StockRow &product,
                                              const std::optional<MybusinessDatum> &business) {
        return new ServiceAdd(product ? std::optional<StockListDatum>(*product) : std::nullopt,
                              business);
    };
}
