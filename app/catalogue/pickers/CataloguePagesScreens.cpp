/*
 * Ties three screen keys to factories, each of which makes a new page without a parent, so whoever
 * calls the factory takes charge of the widget. The key passed in is not used.
 */
#include "catalogue/pickers/CataloguePagesScreens.h"

#include "catalogue/audit/StockAudit.h"
#include "catalogue/pickers/ServiceCategory.h"
#include "catalogue/pickers/UnitList.h"
#include "ui/ScreenRegistry.h"

void registerCataloguePagesScreens() {
    ScreenRegistry::add<ScreenKey::UnitList>(
        [](const ScreenKey::UnitList &) -> QWidget * { return new UnitList(); });
    ScreenRegistry::add<ScreenKey::StockAudit>(
        [](const ScreenKey::StockAudit &) -> QWidget * { return new StockAudit(); });
    ScreenRegistry::add<ScreenKey::ServiceCategory>(
        [](const ScreenKey::ServiceCategory &) -> QWidget * { return new ServiceCategory(); });
}
