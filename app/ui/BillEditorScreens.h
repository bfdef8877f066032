#pragma once

#include <QString>

#include <functional>

#include "ui/BillEntryScreens.h"

class QWidget;

// The editors of the other three bill kinds, beside the sale editor of BillEntryScreens,
// for the edit action of a bill card. Each factory makes a new screen without a parent;
// an empty one opens a placeholder page with the editor's name. Their subsystems fill
// them at start-up.
struct BillEditorScreens {
    std::function<QWidget *(const BillEditorArgs &)> saleReturnCreateBill;       // bill type 2
    std::function<QWidget *(const BillEditorArgs &)> purchaseInvoiceCreateBill;  // bill type 3
    std::function<QWidget *(const BillEditorArgs &)> purchaseReturnCreateBill;   // bill type 4
};
BillEditorScreens &billEditorScreens();

// The editor of a bill type and the page name it is pushed under (its class name): 2 the
// sale return, 3 the purchase, 4 the purchase return editor, any other the sale editor.
struct BillEditorPage {
    QString pageName;
    QWidget *screen = nullptr;
};
BillEditorPage makeBillEditor(qint64 billType, const BillEditorArgs &args);
