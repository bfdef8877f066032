#pragma once

#include <QString>
#include <QStringList>

namespace runner {

// The link schemes that open Tandiro.
QStringList linkSchemes();

// Tells the system that links of those schemes open this executable: the user's
// registry classes on Windows. On Linux the tandiro.desktop file beside the executable
// does it once installed, so there is nothing to do at run time.
void registerLinkSchemes(const QString &executable);

}  // namespace runner
