#pragma once

#include <QtGlobal>

#include <functional>

#include "models/PartyListModel.h"
#include "models/StockListModel.h"

class InvoiceCreateBill;
class QWidget;

// What the sale bill editor opens that other parts build: the catalogue's item list and
// its billing-time batch and serial sheets, the sale price sheet, the party picker, and
// the footer sections and the save of the bill. Every member has a default (see
// saleBillHooks): sheets and pages not built yet open as placeholders that change nothing,
// an empty section is left out, and without a save "Save Bill" stays disabled, so nothing
// pretends to save.
struct SaleBillHooks {
    // The item picker (sales-invoice page type, item-picking mode, back button), pushed on
    // the panel stack as "gotoInvoiceProductList".
    std::function<QWidget *()> invoiceProductList;
    // The batch and serial sheets of one stock row, over context.
    std::function<void(QWidget *context, const StockRow &row)> openBatchSheet;
    std::function<void(QWidget *context, const StockRow &row)> openSerialSheet;
    // The sale price sheet of a cart line (its position among the lines), or of one of its
    // batches when batch is set.
    std::function<void(QWidget *context, qsizetype position, const StockRow &row,
                       const Batch *batch)>
        openPriceSheet;
    // The party picker pushed as "Partypage"; onSelect gets the chosen party.
    std::function<QWidget *(std::function<void(const PartyListDatum &)> onSelect)> partyPicker;

    // The footer sections, made for the editor: the additional charges, the discount after
    // tax with round-off, received amount and payment mode, and the notes.
    std::function<QWidget *(InvoiceCreateBill &editor)> chargesSection;
    std::function<QWidget *(InvoiceCreateBill &editor)> paymentSections;
    std::function<QWidget *(InvoiceCreateBill &editor)> notesSection;
    // "Save Bill".
    std::function<void(InvoiceCreateBill &editor)> saveOrGenerate;
};

// The process's hooks; the owners of those screens replace the defaults, tests too.
SaleBillHooks &saleBillHooks();
// The defaults again.
void resetSaleBillHooks();
