#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/SaleReportModel.h"
#include "models/rules/Decimal.h"

// The sale report's money by payment group: one group per kind of payment, in the order
// the kinds first occur; a group of several accounts or apps lists them.
namespace paygroups {

struct PaySub {
    QString label;
    std::optional<QString> detail;
    Decimal amount;
};

struct PayGroup {
    QString key;  // the lower-cased type
    QString label;
    QString icon;
    Decimal total;
    QList<PaySub> subs;
};

QList<PayGroup> _buildPayGroups(const QList<PaymentModeItem> &rows);

}  // namespace paygroups
