#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

#include "models/rules/Decimal.h"
#include "state/business/BillSaveGroup.h"

class QObject;

// What the purchase, sale return and debit note saves send alike: nothing collected, the
// tax split as CGST and SGST, payment mode "1" with `mode` as both the payment status and
// the selected mode, and the round-off only while its section is open.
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
};

business::InvoiceAddRequest common(const CommonFields &fields);

}  // namespace billrequest
