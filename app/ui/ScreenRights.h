#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "ui/ScreenKeys.h"

// What opening a screen asks of the device's rights. The screen registry asks it for
// every screen it makes, so a tile, a menu entry, a route, a start-up switch and a
// notification tap meet the same rule.
struct ScreenRight {
    bool pointOfSale = false;  // a screen of the point-of-sale module
    QStringList subModules;    // of that module, any one of them will do; empty: the module
    bool ownerOnly = false;    // never on a staff device (the device list and its rights)
};

namespace screenrights {

// The table by screen name; nothing for a name it does not list. It holds every keyed
// screen and every screen a named route or a module's own opener builds.
std::optional<ScreenRight> forName(const QString &name);
// forName, with an unlisted screen counted as a point-of-sale one.
ScreenRight ofName(const QString &name);

// Screens whose right depends on what they are opened with.
ScreenRight of(const ScreenKey::PartyListScreen &key);
ScreenRight of(const ScreenKey::InvoiceProductList &key);
ScreenRight of(const ScreenKey::ReportPage &key);
ScreenRight of(const ScreenKey::InvoiceRegistrer &key);

// An unlisted screen counts as a point-of-sale one: refused where the module is.
template <class Key>
ScreenRight of(const Key &) {
    return ofName(QString::fromLatin1(Key::name));
}

// Whether this device may open a screen of that right now: any screen on a device that
// is not staff; on a staff device, one outside the point of sale that is not the owner's,
// or one its loaded rights allow in the shown business.
bool allows(const ScreenRight &right);

}  // namespace screenrights
