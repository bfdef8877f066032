#pragma once

// Registers the party list, which the bill editors pick from and the point of sale and the
// More menu open as the ledger list.
void registerPartyScreens();
