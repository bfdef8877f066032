#pragma once

#include <QVariant>

#include <functional>

#include "core/async/Completion.h"

class NavRoute;
class QWidget;

namespace Util {

struct AdaptiveSheetOptions {
    // A tap outside (or Escape) closes it; a bottom sheet can be dragged down anyway.
    bool barrierDismissible = true;
    // Dialog form only.
    int maxDialogWidth = 480;
    bool showCloseButton = true;
};

// Makes the sheet's content; parent is where it will live.
using SheetBuilder = std::function<QWidget *(QWidget *parent)>;

// On a narrow window a bottom sheet, else a centred dialog (at most maxDialogWidth
// and the window width less 48 wide, at most 90 % of its height, corners rounded 20).
// done gets the value the content closes its route with (NavRoute::of(w)->close(v)),
// or nothing when it is closed any other way. Returns the route, or null when there
// is no navigator to open it on.
NavRoute *showAdaptiveSheet(QWidget *context, SheetBuilder builder, Completion<QVariant> done = {},
                            const AdaptiveSheetOptions &options = {});

}  // namespace Util
