#pragma once

#include <QString>

#include "billview/pdf/BillPdfDocument.h"
#include "core/async/Completion.h"

class QPrintDialog;
class QWidget;

// The bill on an ordinary printer: the system print dialog, then the bill's pages, A4 or
// A5 by the page size preference, whatever paper the dialog proposes.
class BillPrintDialog {
public:
    struct Sources {
        BillViewSettings settings;
        QString billId;         // the bill view's bill id, for a bill without invoice number
        QString savedPageSize;  // empty reads the preference
        BillPdfDocument::Faces faces;
    };

    // "Invoice_" and the invoice number, the bill id when it has none.
    static QString jobName(const Bill &bill, const QString &billId);

    // Opens the window-modal print dialog over the parent and hands it back; `done` gets
    // true once the pages went to the printer, false when the dialog was cancelled or the
    // pages could not be printed.
    static QPrintDialog *_printRegular(const BillDetailsModel &reply, const Sources &sources,
                                       QWidget *parent, Completion<bool> done);
};
