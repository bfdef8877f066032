#pragma once

namespace RestaurantAdminScreens {

// Puts the table and the food-menu administration behind the More menu's entries.
void registerRestaurantAdminScreens();

}  // namespace RestaurantAdminScreens
