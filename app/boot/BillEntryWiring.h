#pragma once

// Puts the item list's batch and serial pickers into the sale editor's seams (tests put
// their fakes there), the scanner pieces into the sale editor, and the bill editors' code
// rule behind Enter in the item list's search.
void installBillEntryWiring();
