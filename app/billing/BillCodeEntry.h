#pragma once

#include <QString>

class AddBusinesProvider;
class QWidget;

// A code typed into a bill's item search, or typed there by a USB scanner, and ended by
// Enter: it adds the item by the open editor's scan rule (the purchase's when the cart is
// in purchase mode, else the sale's), as a camera scan would, with the scan's message; a
// code no item carries says so. Sheets and snack bars open over context. Answers whether
// an item matched.
namespace codescan {

inline const QString kNoItemWithCode = QStringLiteral("No item with this code");

bool addTypedCode(AddBusinesProvider &business, QWidget *context, const QString &code);

}  // namespace codescan
