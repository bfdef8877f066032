#pragma once

#include <QString>

#include "billing/tables/BillEntryScreens.h"

class QWidget;

// The editor of a bill type and the page name it is pushed under (its class name): 2 the
// sale return, 3 the purchase, 4 the purchase return editor, any other the sale editor.
// Each comes from the screen registry.
struct BillEditorPage {
    QString pageName;
    QWidget *screen = nullptr;
};
BillEditorPage makeBillEditor(qint64 billType, const BillEditorArgs &args);
// Whether the device's rights let the editor of that bill type open now; asked before a
// bill is loaded for editing.
bool billEditorAllowed(qint64 billType);
