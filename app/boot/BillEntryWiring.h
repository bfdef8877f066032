#pragma once

// Puts the sale bill editor into the new-sale host and the item list and its batch and
// serial pickers into the editor: the three are built in layers that do not see each other.
void installBillEntryWiring();
