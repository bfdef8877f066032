/*
 * Picks the bills a party can pay out of cached server lists and reads their dues, kinds and
 * dates. Fields are looked up under several alternative key names, where the first one that is not
 * null wins. dueInvoices copies each row, tags it with its list, drops repeats and then filters by
 * isPayable, _billTypeOf and _dueOf. totalDueOverall and _earliestBillDate can then work on such a
 * list of copies. No state is kept between calls.
 */
#include "dues/rules/PayableBills.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "core/text/ShopClock.h"
#include "dues/rules/DuesText.h"
#include "models/rules/Converters.h"

namespace payablebills {

namespace {

// A key holding null is passed over like a missing one, so the next name gets its turn. The
// pointer leads into the bill and is good only while that bill lives and is not changed.
const Json *payableFirst(const Json &bill, std::initializer_list<const char *> keys) {
    if (!bill.is_object()) {
        return nullptr;
    }
    for (const char *key : keys) {
        const auto it = bill.find(key);
        if (it != bill.end() && !it->is_null()) {
            return &*it;
        }
    }
    return nullptr;
}

QString payableText(const Json *value) {
    return value == nullptr ? QString() : rules::textForm(*value);
}

double payableNumber(const Json *value) {
    if (value == nullptr) {
        return 0;
    }
    bool ok = false;
    const double parsed = rules::textForm(*value).trimmed().toDouble(&ok);
    // Unreadable text counts as 0, which for a due also keeps the bill out of dueInvoices.
    return ok && std::isfinite(parsed) ? parsed : 0;
}

}  // namespace

bool PayableBill::isPayable(const Json &bill) {
    const QString status =
        payableText(payableFirst(bill, {"payment_status", "paymentStatus"})).toLower().trimmed();
    const QString settlement =
        payableText(payableFirst(bill, {"need_settlement", "needSettlement"})).trimmed();
    // Any value but null blocks payment, even an empty object.
    const bool noExtra = payableFirst(bill, {"extra_data"}) == nullptr;
    return (status == QLatin1String("partial") || status == QLatin1String("due")) &&
           settlement == QLatin1String("2") && noExtra;
}

double _dueOf(const Json &bill) {
    // The first key that is not null decides even when it is 0: a balance_due_amount of 0 beside a
    // due_amount of 50 gives 0. A due sent as -120 counts as 120.
    return std::fabs(
        payableNumber(payableFirst(bill, {"balance_due_amount", "due_amount", "balance", "due"})));
}

double _lastPaidOf(const Json &bill) {
    return payableNumber(payableFirst(bill, {"last_paid_amount", "last_paid"}));
}

QString _invoiceKey(const Json &bill) {
    if (const Json *id = payableFirst(bill, {"id"})) {
        return rules::textForm(*id);
    }
    return payableText(payableFirst(bill, {"order_id"}));
}

QString _typeFromSource(const QString &source) {
    const QString s = source.toLower();
    // The returns must be tested before the plain kinds, because "sale_return" also contains
    // "sale" and would otherwise come out as "1" instead of "2".
    if (s.contains(QLatin1String("purchase")) && s.contains(QLatin1String("return"))) {
        return QStringLiteral("4");
    }
    if (s.contains(QLatin1String("sale")) && s.contains(QLatin1String("return"))) {
        return QStringLiteral("2");
    }
    if (s.contains(QLatin1String("purchase"))) {
        return QStringLiteral("3");
    }
    if (s.contains(QLatin1String("sale"))) {
        return QStringLiteral("1");
    }
    return {};
}

QString _billTypeOf(const Json &bill) {
    const QString type =
        payableText(payableFirst(bill, {"bill_type", "billType", "type"})).trimmed();
    if (!type.isEmpty()) {
        return type;
    }
    // Without a type of its own, the bill takes its kind from the _source tag that dueInvoices
    // sets, so an untagged bill gives an empty kind.
    return _typeFromSource(payableText(payableFirst(bill, {"_source"})));
}

std::optional<QDate> _parseAnyDate(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = rules::textForm(value).trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    const QDate iso = QDate::fromString(text, Qt::ISODate);
    if (iso.isValid()) {
        return iso;
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid()) {
        return ShopClock::inShopTime(time).date();
    }
    const QLocale c = QLocale::c();
    // The day comes before the month in these forms: "05/04/2024" is 5 April. The C locale keeps
    // the month names English.
    for (const char *pattern : {"dd-MM-yyyy", "dd/MM/yyyy", "dd MMM yyyy", "yyyy/MM/dd"}) {
        const QDate date = c.toDate(text, QString::fromLatin1(pattern));
        if (date.isValid()) {
            return date;
        }
    }
    return std::nullopt;
}

std::optional<QDate> _billDateOf(const Json &bill) {
    if (!bill.is_object()) {
        return std::nullopt;
    }
    for (const char *key : {"invoice_date", "bill_date", "order_date", "date", "created_at"}) {
        const auto it = bill.find(key);
        if (it != bill.end()) {
            // An unreadable date does not end the search: with an empty invoice_date, bill_date is
            // tried next.
            if (const auto date = _parseAnyDate(*it)) {
                return date;
            }
        }
    }
    return std::nullopt;
}

QList<Json> dueInvoices(const QList<SourceList> &lists, const QString &billTypes) {
    QSet<QString> wanted;
    for (const QString &code : billTypes.split(QLatin1Char(','))) {
        // Trimming lets "1, 3" mean the same as "1,3".
        wanted.insert(code.trimmed());
    }
    QSet<QString> seen;
    QList<Json> offered;
    for (const SourceList &list : lists) {
        for (const Json *row : list.bills) {
            if (row == nullptr || !row->is_object()) {
                continue;
            }
            // The cached row is const and shared, so the tag goes on a copy. It has to be set
            // before _billTypeOf runs, both for the key and for the filter.
            Json bill = *row;
            bill["_source"] = list.source.toStdString();
            const Json *orderId = payableFirst(bill, {"order_id"});
            // Ids alone can clash between kinds: without an order_id, a sale and a purchase that
            // both have id 7 get the keys "1-7" and "3-7".
            const QString key = orderId ? rules::textForm(*orderId)
                                        : _billTypeOf(bill) + QLatin1Char('-') +
                                              payableText(payableFirst(bill, {"id"}));
            if (seen.contains(key)) {
                continue;
            }
            // Marked before the filter. If only offered bills were marked, a later copy still
            // listed as due would be offered although the first copy says it is paid.
            seen.insert(key);
            if (PayableBill::isPayable(bill) && wanted.contains(_billTypeOf(bill)) &&
                _dueOf(bill) > 0) {
                offered.append(std::move(bill));
            }
        }
    }
    return offered;
}

double totalDueOverall(const QList<Json> &bills) {
    double sum = 0;
    for (const Json &bill : bills) {
        // Sums absolute dues, so a negative one adds to the total instead of reducing it.
        sum += _dueOf(bill);
    }
    return sum;
}

QDate _earliestBillDate(const QList<Json> &candidates, const QDate &today) {
    // Stays empty until a date reads, so today is only the fallback and never competes with a
    // later bill date.
    std::optional<QDate> earliest;
    for (const Json &bill : candidates) {
        if (const auto date = _billDateOf(bill)) {
            if (!earliest || *date < *earliest) {
                earliest = date;
            }
        }
    }
    return earliest.value_or(today);
}

}  // namespace payablebills
