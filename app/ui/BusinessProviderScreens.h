#pragma once

class AddBusinesProvider;

// Fills in what the business state shows: the loading dialog, the onboarding intro
// (a placeholder page until the point-of-sale home is built) and the root navigator's
// screen. Registers the panel stack's pop of "NewInvoiceTab", which ends the phone
// scanner.
namespace BusinessProviderScreens {
void install(AddBusinesProvider &provider);
}
