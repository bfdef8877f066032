#pragma once

#include <QHash>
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

// Item indexes grouped by a key, groups and members in the order of their first line.
template <class KeyOf>
QList<std::pair<QString, QList<qsizetype>>> groupLines(const QList<BillItem> &items, KeyOf keyOf) {
    QList<std::pair<QString, QList<qsizetype>>> groups;
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString key = keyOf(items[i]);
        auto found = place.constFind(key);
        if (found == place.constEnd()) {
            found = place.insert(key, groups.size());
            groups.append({key, {}});
        }
        groups[*found].second.append(i);
    }
    return groups;
}

}  // namespace receipt
