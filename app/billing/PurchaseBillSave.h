#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

#include "billing/ReturnAndPurchaseRequest.h"
#include "models/rules/Decimal.h"
#include "state/business/BillSaveGroup.h"

// "Save Purchase Bill": the checks in their order and the values handed to the business
// state's InvoiceAdd. A purchase is always due, paid by mode "1", with the CGST and SGST
// split; the supplier's own invoice number and the attached document go with it.
namespace purchasesave {

// Everything the request is made of, read from the editor at the moment of saving.
struct PurchaseSaveValues {
    bool hasItems = false;
    bool hasSupplier = false;
    Decimal discount{};  // the one the net total takes off
    Decimal netTotal{};
    bool roundOffOpen = false;
    bool roundOffPlus = false;
    QString roundOffText{};
    QDate billDate{};
    QTime savedAt{};
    QString note{};
    std::optional<QString> billId{};  // the edited bill's id
    QString businessId{};
    std::optional<qint64> supplierId{};
    QString invoiceNumber{};
    std::optional<QString> attachment{};
    QObject *panelNav = nullptr;
    billrequest::TaxParties taxParties{};
};

// The message of the first check that refuses the bill: no line, no supplier, then a net
// total below 0 (held nowhere, such a bill would go out with no total at all).
std::optional<QString> refusal(const PurchaseSaveValues &values);
business::InvoiceAddRequest purchaseRequest(const PurchaseSaveValues &values);

}  // namespace purchasesave
