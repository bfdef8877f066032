#pragma once

// Registers the bill editors of the four bill kinds (sale, sale return, purchase, debit
// note), which the new-sale host, the More menu and a bill card's edit action open. Called
// once at start-up.
void registerBillingScreens();
