#pragma once

// Puts the sale bill editor into the bill entry table (ui/BillEntryScreens.h), where the
// new-sale host and a bill card's edit action take it, and the sale return, purchase and
// debit note editors into the other editors' table (ui/BillEditorScreens.h). Called once at
// start-up.
void registerBillingScreens();
