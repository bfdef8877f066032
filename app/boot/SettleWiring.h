#pragma once

// Puts the settlement list behind the dashboard's "settle_amount" action and the bill view
// where the settlement screens and the bill cards open it, and gives the restaurant state
// its dialogs. Run by the root step.
void installSettleWiring();
// The walk-in customer sheet's GSTIN and address block: the party form's, on its shared texts.
void installCustomerAddressBlock();
