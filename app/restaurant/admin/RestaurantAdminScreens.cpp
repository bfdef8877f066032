/*
 * Ties two screen keys to factories that each build a new widget without a parent, so the screen
 * has no owner until the place that asked for it gives it one.
 */
#include "restaurant/admin/RestaurantAdminScreens.h"

#include "restaurant/admin/FoodCategoryAdd.h"
#include "restaurant/admin/RestroTableAdd.h"
#include "ui/ScreenRegistry.h"

namespace RestaurantAdminScreens {

void registerRestaurantAdminScreens() {
    ScreenRegistry::add<ScreenKey::RestroTableAdd>(
        [](const ScreenKey::RestroTableAdd &) -> QWidget * { return new RestroTableAdd(); });
    ScreenRegistry::add<ScreenKey::FoodCategoryAdd>(
        [](const ScreenKey::FoodCategoryAdd &) -> QWidget * { return new FoodCategoryAdd(); });
}

}  // namespace RestaurantAdminScreens
