#pragma once

// Registers the restaurant screens other modules open.
void registerRestaurantScreens();
