#pragma once

#include <QWidget>

#include <functional>

#include "ui/ScreenKeys.h"

class AddBusinesProvider;
namespace business {
struct SavedBillView;
}

// What a bill save shows and opens: the branded loading overlay while it runs, and after a
// successful save the point-of-sale entry with the bill view of the new bill above it, on
// the panel stack the editor passed.
namespace BillSaveScreens {

void install(AddBusinesProvider &provider);

// The key of the bill view a save opens: the new bill, printed, with its payment.
ScreenKey::BillInvoiceScreen afterSaveKey(const business::SavedBillView &view);

}  // namespace BillSaveScreens
