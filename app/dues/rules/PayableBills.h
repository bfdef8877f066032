#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "models/rules/JsonInstances.h"

// The readings the dues collection form makes of raw bill objects: which bills can be paid,
// a bill's due, kind, key, last payment and date, and the party's payable bills.
namespace payablebills {

using Json = nlohmann::ordered_json;

struct PayableBill {
    // A partial or due bill that needs no settlement and carries no extra data.
    static bool isPayable(const Json &bill);
};

double _dueOf(const Json &bill);        // the absolute due
double _lastPaidOf(const Json &bill);   // 0 when absent or unreadable
QString _invoiceKey(const Json &bill);  // id, else order_id, else empty
QString _billTypeOf(const Json &bill);
QString _typeFromSource(const QString &source);
// ISO first, then strictly dd-MM-yyyy, dd/MM/yyyy, dd MMM yyyy, yyyy/MM/dd; a date-time
// ending in "Z" gives its local date, as the other screens show times.
std::optional<QDate> _parseAnyDate(const Json &value);
std::optional<QDate> _billDateOf(const Json &bill);

// One cached list of the party: its cache key ("sale", ...) and its bills as sent.
struct SourceList {
    QString source;
    QList<const Json *> bills;
};

// The party's payable bills of the kinds in billTypes (codes joined by ","), copies with
// their `_source` set, in the order of the lists. A bill is known by its order_id, else its
// kind and id: the first copy of a key decides, even when it is not offered.
QList<Json> dueInvoices(const QList<SourceList> &lists, const QString &billTypes);
double totalDueOverall(const QList<Json> &bills);
// The earliest readable date of the candidates; today when none reads.
QDate _earliestBillDate(const QList<Json> &candidates, const QDate &today);

}  // namespace payablebills
