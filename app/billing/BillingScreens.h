#pragma once

// Puts the sale bill editor into the bill entry table (ui/BillEntryScreens.h) and the debit
// note editor into the bill editor table (ui/BillEditorScreens.h), where the new-sale host
// and a bill card's edit action take them. Called once at start-up.
void registerBillingScreens();
