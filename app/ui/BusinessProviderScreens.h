#pragma once

class AddBusinesProvider;

// Fills in what the business state shows: the loading dialog, the onboarding intro
// (from the route table, a placeholder page while none is registered) and the root
// navigator's screen. Registers the panel stack's pop of "NewInvoiceTab", which ends the phone
// scanner.
namespace BusinessProviderScreens {
void install(AddBusinesProvider &provider);
}
