/*
 * Works out after the fact whether a bill save took effect, by comparing a snapshot of it with
 * what the server reads back. unsettledOf builds the snapshot from the request and its lines, and
 * findUnsettledSave picks the check by whether the snapshot has an id: one bill read by that id,
 * or the first page of the bill list searched for a matching row. The snapshot has to be taken
 * before the owner's bill list takes in the new bill, because ids already in that list are ruled
 * out as matches. Either check ends in found with landed, notLanded or unknown.
 */
#include <QStringList>

#include "models/rules/Converters.h"
#include "models/rules/Decimal.h"
#include "state/AddBusinesProvider.h"
#include "state/business/BillSaveGroup.h"
#include "state/business/BusinessServices.h"

// How a bill save whose reply said nothing is told apart from one that did not land: the
// server's bill list (a new bill) or the bill itself (a change) is read back.
namespace business {

namespace {

using Json = nlohmann::ordered_json;

// A missing key and a non-object both give the same static null, so nested lookups can be chained
// without a check at each level. It has to be static because a reference to it is returned.
const Json &landingMember(const Json &object, const char *key) {
    static const Json none;
    if (!object.is_object()) {
        return none;
    }
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// Null, which is also what landingMember gives for a missing key, becomes an empty text, so an
// absent field and an empty one compare equal.
QString landingText(const Json &value) {
    return value.is_null() ? QString() : rules::textForm(value).trimmed();
}

// Compares by value when both texts parse as Decimal. If either does not, the texts must be
// identical, so two empty texts match.
bool landingSameAmount(const QString &a, const QString &b) {
    const std::optional<Decimal> left = Decimal::parse(QStringView(a));
    const std::optional<Decimal> right = Decimal::parse(QStringView(b));
    return left && right ? *left == *right : a == b;
}

// How a list row compares with the save: the same kind, day, minute and party, and then
// whether its total is the save's too (the save and the server agree to the paisa).
enum class RowMatch { other, sameMoment, same };

RowMatch landingRowMatch(const Json &row, const BillSaveGroup::UnsettledSave &save) {
    const auto field = [&row](const char *key) { return landingText(landingMember(row, key)); };
    // Only the first ten characters of the date and five of the time count, so a row time of
    // "14:05:33" matches a save made at "14:05". The save's date was already cut in unsettledOf,
    // its time was not.
    if (field("bill_type") != save.billType || field("invoice_date").left(10) != save.invoiceDate ||
        field("invoice_time").left(5) != save.invoiceTime.left(5)) {
        return RowMatch::other;
    }
    // An empty party id or "0" counts as no party id. The name decides then, and a save without a
    // name either accepts a row of any party.
    const bool named = !save.partyId.isEmpty() && save.partyId != QLatin1String("0");
    const bool party = named ? field("party_id") == save.partyId
                             : save.partyName.isEmpty() || field("party_name") == save.partyName;
    if (!party) {
        return RowMatch::other;
    }
    return landingSameAmount(field("total_amount"), save.totalAmount) ? RowMatch::same
                                                                      : RowMatch::sameMoment;
}

// Quantities per stock id over the lines (a line's "quantity", a bill row's "qty").
QHash<qint64, Decimal> landingQuantities(const QList<Json> &lines, const char *key) {
    QHash<qint64, Decimal> sums;
    for (const Json &line : lines) {
        // A line lacking a readable stock id or quantity is left out. Lines of the same stock add
        // up: 2 and 3 of stock 7 give 5, so how a quantity is split over lines does not matter.
        const std::optional<qint64> stock = rules::lenientWhole(landingMember(line, "stock_id"));
        const std::optional<Decimal> qty = rules::lenientDecimal(landingMember(line, key));
        if (stock && qty) {
            sums[*stock] += *qty;
        }
    }
    return sums;
}

bool landingSameQuantities(const QHash<qint64, Decimal> &a, const QHash<qint64, Decimal> &b) {
    const auto nonZero = [](const QHash<qint64, Decimal> &sums) {
        qsizetype count = 0;
        for (const Decimal &qty : sums) {
            count += qty.isZero() ? 0 : 1;
        }
        return count;
    };
    // Zero quantities are ignored, so {7: 5, 9: 0} equals {7: 5}. With the nonzero counts equal,
    // checking each nonzero entry of a against b is enough, since b has no room for an extra one.
    if (nonZero(a) != nonZero(b)) {
        return false;
    }
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!it.value().isZero() && b.value(it.key()) != it.value()) {
            return false;
        }
    }
    return true;
}

}  // namespace

BillSaveGroup::UnsettledSave BillSaveGroup::unsettledOf(const InvoiceAddRequest &request,
                                                        const QList<Json> &lines) const {
    UnsettledSave save;
    save.billType = request.billType.trimmed();
    // The bill list names the business by its business_id, whatever the form carried.
    save.businessId = m_owner.selectedBusinessId();
    if (save.businessId.isEmpty()) {
        save.businessId = request.businessId;
    }
    save.partyId = request.party_id.trimmed();
    save.partyName = request.party_name.value_or(QString()).trimmed();
    save.invoiceDate = request.invoice_date.left(10);
    save.invoiceTime = request.invoice_time;
    save.totalAmount = request.total_amount;
    // A nonblank id marks a change of an existing bill. Quantities are gathered only then, because
    // the check for a new bill compares list rows, not lines.
    if (request.id && !request.id->trimmed().isEmpty()) {
        save.id = request.id->trimmed();
        save.quantities = landingQuantities(lines, "quantity");
    }
    // Bills already listed are remembered so that an earlier bill with the same party, minute and
    // total is not mistaken for this save.
    for (const InvoiceBill &bill : m_owner.billList()) {
        if (bill.id) {
            save.knownIds.insert(QString::number(*bill.id));
        }
    }
    return save;
}

void BillSaveGroup::findUnsettledSave(const UnsettledSave &save,
                                      std::function<void(WriteLanding, QString)> found) {
    if (save.id) {
        const QString id = *save.id;
        // The handler holds copies of save and found, as the caller's objects may be gone when the
        // reply arrives.
        m_services.send(
            QStringLiteral("invoice_add check Api"), HttpMethod::get, Json::object(),
            QStringLiteral("bills/getbill/") + id, [save, id, found](const ApiReply &reply) {
                // A failed read proves nothing about the save, so it gives unknown and not
                // notLanded.
                if (!reply.answered || !reply.isTrue("status")) {
                    found(WriteLanding::unknown, id);
                    return;
                }
                const Json &bill = landingMember(landingMember(reply.json, "data"), "bill");
                const Json &items = landingMember(bill, "bill_items");
                QList<Json> rows;
                if (items.is_array()) {
                    for (const Json &item : items) {
                        rows.append(item);
                    }
                }
                // Both the total and the quantities must agree, because a change can swap items
                // and still leave the total as it was.
                const bool changed =
                    landingSameAmount(landingText(landingMember(bill, "total_amount")),
                                      save.totalAmount) &&
                    landingSameQuantities(save.quantities, landingQuantities(rows, "qty"));
                found(changed ? WriteLanding::landed : WriteLanding::notLanded, id);
            });
        return;
    }
    // One page of 20 rows is asked for, so notLanded below means that no row of this page matched.
    const Json params{{"business_id", save.businessId.toStdString()},
                      {"bill_type", save.billType.toStdString()},
                      {"page", 1},
                      {"limit", 20}};
    m_services.send(QStringLiteral("invoice_add check Api"), HttpMethod::get, params,
                    QStringLiteral("bills"), [save, found](const ApiReply &reply) {
                        if (!reply.answered || !reply.isTrue("status")) {
                            found(WriteLanding::unknown, {});
                            return;
                        }
                        const Json &rows =
                            landingMember(landingMember(reply.json, "data"), "bills");
                        if (!rows.is_array()) {
                            found(WriteLanding::unknown, {});
                            return;
                        }
                        for (const Json &row : rows) {
                            // A row that agrees in all but the total (sameMoment) does not count
                            // as this save.
                            if (landingRowMatch(row, save) == RowMatch::same &&
                                !save.knownIds.contains(landingText(landingMember(row, "id")))) {
                                found(WriteLanding::landed, landingText(landingMember(row, "id")));
                                return;
                            }
                        }
                        found(WriteLanding::notLanded, {});
                    });
}

}  // namespace business
