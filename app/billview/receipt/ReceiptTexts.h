#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "billview/figures/BillFigures.h"

// Texts both thermal layouts print the same way.
namespace receipt {

inline QString text(const std::optional<QString> &value) {
    return value.value_or(QString());
}

// The bill's time of day: "hh:mm AM" from hours, minutes and optional seconds; the stored
// text when those make no time, and nothing when it has no minutes.
QString timeOfDay(const QString &stored);

// "dd MMM yyyy", or "-" for a missing date.
QString batchDate(const std::optional<DateTime> &date);

// " Batch: B1  MFG:01 May 2024 EXP:-": "-" for a batch without a number.
QString batchLine(const InvoiceBatch &batch, bool trimNumber);

// The first contact's phone of the business's contact list (empty when it has none);
// none when the text is no JSON.
std::optional<QString> businessPhone(const std::optional<QString> &contactDetails);

// The round-off amount as printed after its sign: the stored text without its minus.
QString roundOffAmount(const QString &stored);

}  // namespace receipt
