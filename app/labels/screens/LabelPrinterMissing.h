#pragma once

#include "core/async/Completion.h"

class QWidget;

// When no printer is saved on this machine at all, tells the user so over context and
// offers the printer settings, where one is added. done gets whether it was told (no
// printer saved); with printers saved nothing is shown.
namespace labelprintermissing {

void offerPrinterSettings(QWidget *context, Completion<bool> done = {});

}  // namespace labelprintermissing
