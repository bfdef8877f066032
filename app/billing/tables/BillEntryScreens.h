#pragma once

#include "ui/ScreenKeys.h"

class QWidget;

// How a bill editor is opened: a new bill, or a saved bill the business state has already
// loaded and copied into the cart (the editor never loads it itself).
using BillEditorArgs = ScreenKey::BillEditorArgs;

// The sale bill editor from the screen registry.
QWidget *makeInvoiceCreateBill(const BillEditorArgs &args);
