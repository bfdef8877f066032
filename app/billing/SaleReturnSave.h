#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>

#include "billing/ReturnAndPurchaseRequest.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "state/business/BillSaveGroup.h"

// "Save Credit Note" of the sale return editor: the checks, then the values handed to the
// business state's InvoiceAdd. A new return names the sale it takes goods back from only in
// ref_bill_id: order_id names the bill being changed, so a new return sends none and an
// edit sends its own id.
namespace salereturnsave {

// "Please add at least one returned item", then "Please select a Party", then a net total
// below 0 (the sale bill's check and message); none to go on.
std::optional<QString> firstRefusal(bool hasLines, bool hasParty, const Decimal &netTotal);

struct ReturnSaveValues {
    Decimal discount{};
    Decimal netTotal{};
    bool roundOffOn = false;
    bool roundOffPlus = false;
    QString roundOffText{};
    QDate returnDate{};
    QTime savedAt{};
    QString note{};
    QString refundMethod{};
    QString businessId{};
    std::optional<qint64> partyId{};
    bool isEdit = false;
    std::optional<QString> editBillId{};  // the saved return's own id
    std::optional<QString> saleBillId{};  // the sale bill taken back from
    QList<rules::Json> products{};
    QObject *panelNav = nullptr;
    billrequest::TaxParties taxParties{};
};
business::InvoiceAddRequest returnRequest(const ReturnSaveValues &values);

// The clock of the invoice time, for tests.
std::function<QTime()> &returnSaveClock();

}  // namespace salereturnsave
