#pragma once

#include <QWidget>

#include <functional>

class AddBusinesProvider;
namespace business {
struct SavedBillView;
}

// What a bill save shows and opens: the branded loading overlay while it runs, and after a
// successful save the point-of-sale entry with the bill view of the new bill above it, on
// the panel stack the editor passed.
namespace BillSaveScreens {

void install(AddBusinesProvider &provider);

// The bill view a save opens, from the layer that builds it; unset, a placeholder page.
using BillViewFactory = std::function<QWidget *(const business::SavedBillView &view)>;
void setBillViewFactory(BillViewFactory factory);

}  // namespace BillSaveScreens
