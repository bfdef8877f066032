/*
 * Ties two screen keys to functions that make a new widget per call; the floor's key also carries
 * the tab that RestroTable starts with.
 */
#include "restaurant/floor/RestaurantScreens.h"

#include "restaurant/floor/KitchenDisplayScreen.h"
#include "restaurant/floor/RestroTable.h"
#include "ui/ScreenRegistry.h"

void registerRestaurantScreens() {
    ScreenRegistry::add<ScreenKey::RestroTable>(
        [](const ScreenKey::RestroTable &key) { return new RestroTable(key.miniTab); });
    ScreenRegistry::add<ScreenKey::KitchenDisplayScreen>(
        [](const ScreenKey::KitchenDisplayScreen &) -> QWidget * {
            return new KitchenDisplayScreen();
        });
}
