/*
 * Maps the party list's screen key to a factory that makes a new PartyListScreen for each request,
 * passing the key's picker, back, contacts and selection options on unchanged.
 */
#include "parties/PartyScreens.h"

#include "parties/PartyListScreen.h"
#include "ui/ScreenRegistry.h"

void registerPartyScreens() {
    ScreenRegistry::add<ScreenKey::PartyListScreen>(
        [](const ScreenKey::PartyListScreen &key) -> QWidget * {
            return new PartyListScreen({.isPicker = key.isPicker,
                                        .showBack = key.showBack,
                                        .doubleback = key.doubleback,
                                        .showContacts = key.showContacts,
                                        .onSelect = key.onSelect});
        });
}
