#pragma once

// Puts the unit and category pickers and the stock audit behind the More menu's entries
// and the item list's category alert: their layers do not see each other.
void installCatalogueWiring();
