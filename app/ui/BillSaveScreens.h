#pragma once

class AddBusinesProvider;

// What a bill save shows and opens: the branded loading overlay while it runs, and after a
// successful save the point-of-sale entry with the bill view of the new bill above it, on
// the panel stack the editor passed. The bill view is a placeholder page until it is built.
namespace BillSaveScreens {

void install(AddBusinesProvider &provider);

}  // namespace BillSaveScreens
