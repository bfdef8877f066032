#include "restaurant/floor/RestaurantScreens.h"

#include "restaurant/floor/RestroTable.h"
#include "ui/ScreenRegistry.h"

void registerRestaurantScreens() {
    ScreenRegistry::add<ScreenKey::RestroTable>(
        [](const ScreenKey::RestroTable &key) { return new RestroTable(key.miniTab); });
}
