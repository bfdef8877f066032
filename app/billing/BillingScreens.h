#pragma once

// Puts the sale bill editor into the bill entry table (ui/BillEntryScreens.h), where the
// new-sale host and a bill card's edit action take it. Called once at start-up.
void registerBillingScreens();
