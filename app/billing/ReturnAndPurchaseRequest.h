#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

#include "models/rules/Decimal.h"
#include "state/business/BillSaveGroup.h"

class QObject;
class AddBusinesProvider;

// What the purchase, sale return and debit note saves send alike: nothing collected, the
// tax mode by the sale's rule (across states IGST, else CGST and SGST, from the business's
// and the party's GSTIN), payment mode "1" with `mode` as both the payment status and the
// selected mode, and the round-off only while its section is open.
namespace billrequest {

struct CommonFields {
    QString billType{};
    QString businessId{};
    Decimal discount{};
    Decimal netTotal{};
    bool roundOffOn = false;
    bool roundOffPlus = false;
    QString roundOffText{};
    QDate date{};
    QTime savedAt{};
    QString note{};
    std::optional<QString> orderId{};  // the bill being changed
    std::optional<qint64> partyId{};
    QString mode{};
    QObject *panelNav = nullptr;
    // The tax mode's inputs (taxmode::isInterState); the saved type of an edited bill
    // stands where a number lacks its state code.
    QString businessGstin{};
    QString partyGstin{};
    QString savedGstType{};
};

// The GSTINs of the business and the party chosen in the business state.
struct TaxParties {
    QString businessGstin{};
    QString partyGstin{};
};
TaxParties taxPartiesOf(const AddBusinesProvider &business);

business::InvoiceAddRequest common(const CommonFields &fields);

}  // namespace billrequest
