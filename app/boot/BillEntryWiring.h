#pragma once

// Puts the item list's batch and serial pickers into the bill editors' seams (tests put
// their fakes there) and the scanner pieces into the sale editor.
void installBillEntryWiring();
