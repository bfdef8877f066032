#include "parties/PartyScreens.h"

#include "parties/PartyListScreen.h"
#include "ui/AppRouteScreens.h"

namespace PartyScreens {

QWidget *salePartyPicker(std::function<void(const PartyListDatum &)> onSelect) {
    return new PartyListScreen({.isPicker = true,
                                .showBack = true,
                                .doubleback = true,
                                .showContacts = true,
                                .onSelect = std::move(onSelect)});
}

QWidget *fromRequest(const PartyListRequest &request) {
    return new PartyListScreen({.isPicker = request.firstFlag,
                                .showBack = request.showBackButton,
                                .doubleback = request.addPartyFormFlag,
                                .showContacts = request.showContactsTab});
}

QWidget *ledgerList() {
    return new PartyListScreen({.isPicker = false, .showBack = true});
}

}  // namespace PartyScreens
