#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

#include "billing/PurchaseReturnLines.h"
#include "billing/ReturnAndPurchaseRequest.h"
#include "models/rules/Decimal.h"
#include "state/business/BillSaveGroup.h"

class PurchaseReturnCreateBill;
class QObject;

// "Save Debit Note": the checks and the values handed to the business state's InvoiceAdd.
namespace purchasereturnsave {

// Everything the request is made of, read from the editor at the moment of saving.
struct DebitNoteValues {
    QList<PurchaseReturnLineItem> lines{};
    bool hasSupplier = false;
    std::optional<qint64> supplierId{};
    Decimal discount{};  // the one applied: the typed side decides
    Decimal netTotal{};  // before any floor: negative is refused
    bool roundOffOn = false;
    bool roundOffAdd = false;
    QString roundOffText{};
    QDate returnDate{};
    QTime savedAt{};
    QString note{};
    std::optional<QString> orderId{};  // the debit note being changed
    QString businessId{};
    std::optional<QString> purchaseBillId{};
    QObject *panelNav = nullptr;
    billrequest::TaxParties taxParties{};
};

// The message of the first check that refuses the note: no line, no supplier, a net total
// below 0.
std::optional<QString> firstRefusal(const DebitNoteValues &values);
business::InvoiceAddRequest debitNoteRequest(const DebitNoteValues &values);

}  // namespace purchasereturnsave

// The save's clock, for tests.
struct PurchaseReturnSaveSeams {
    std::function<QTime()> clock;
};
PurchaseReturnSaveSeams &purchaseReturnSaveSeams();
void resetPurchaseReturnSaveSeams();

// Runs the checks and hands the note to the bill save without waiting for it: the bill save
// shows its own overlay, refuses a second save while one runs, and opens what follows.
void _saveDebitNote(PurchaseReturnCreateBill &editor);
