#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// How a bill editor is opened: a new bill, or a saved bill the business state has already
// loaded and copied into the cart (the editor never loads it itself).
struct BillEditorArgs {
    bool isEdit = false;
    std::optional<QString> orderId{};  // the edited bill's id; none for a new bill
};

// The bill editors, for the screens that host them (the new-sale host, a bill card's edit
// action). Each factory makes a new screen without a parent; an empty one opens a
// placeholder page with the screen's name. The billing layer fills them at start-up.
struct BillEntryScreens {
    std::function<QWidget *(const BillEditorArgs &)> invoiceCreateBill;  // sale, bill type 1
};
BillEntryScreens &billEntryScreens();

// The sale bill editor from the table, else a placeholder page "InvoiceCreateBill".
QWidget *makeInvoiceCreateBill(const BillEditorArgs &args);
