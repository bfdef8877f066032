#pragma once

// Gives a walk-in sale's save the customer details sheet of the settlement screens, with
// the party form's address block: two layers that do not see each other. Run by the root
// step.
void installSettleWiring();
// The walk-in customer sheet's GSTIN and address block: the party form's, on its shared texts.
void installCustomerAddressBlock();
