#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

#include "models/BillDetailsModel.h"

// Bill lines grouped by a key (the GST rate on every printed layout): groups and their
// members in the order of their first line.
template <class KeyOf>
QList<std::pair<QString, QList<qsizetype>>> groupBillLines(const QList<BillItem> &items,
                                                           KeyOf keyOf) {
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
