#pragma once

#include <functional>

class QWidget;
struct PartyListDatum;
struct PartyListRequest;

// The ways other screens open the party list.
namespace PartyScreens {

// The sale bill editor's picker: picking, back button, the add form's save ends the
// picking, contacts tab; onSelect gets the chosen party.
QWidget *salePartyPicker(std::function<void(const PartyListDatum &)> onSelect);
// The full-window picker of the other editors (AppRoutes::gotoPartyListScreen).
QWidget *fromRequest(const PartyListRequest &request);
// The parties as the ledger list: no picking, back button, no contacts tab.
QWidget *ledgerList();

}  // namespace PartyScreens
