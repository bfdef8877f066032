/*
 * Loads one saved bill from the server and, for an edit, writes it back into the cart. A reply
 * goes through applyBill, which merges the raw item rows per stock and unit, reads the result into
 * the bill model and keeps the lines sorted by GST rate. The prefill then takes such a model,
 * resets the stock rows, finds or creates a row for each line and sets quantity, price, unit,
 * serials and batches on it. Along the way it records in the save group how much each line already
 * holds in base units, so the order matters: editing state first, then party and bill mode, then
 * lines, then charges and the subtotal.
 */
#include "state/business/BillEditGroup.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <memory>

#include "billview/figures/BillFigures.h"
#include "core/gateway/ApiEndPoints.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "state/business/CartFigures.h"

TANDIRO_LOGGING_CATEGORY(lcBillEdit, "tandiro.business.billedit")

namespace business {

using namespace cartfigures;

namespace {

using Json = nlohmann::ordered_json;

// An absent key and a stored null both come back as a null value, so callers need one check only.
// The value is a copy and stays valid when the row changes.
Json editValueAt(const Json &row, const char *key) {
    const auto it = row.find(key);
    return it == row.end() ? Json() : *it;
}

// Takes the descriptive fields from the first row seen for a key; later rows of the same key add
// only quantity, serials and batches. Rate, GST figures and batch_id are therefore those of that
// first row.
Json mergedLineOf(const Json &row) {
    Json line = Json::object();
    for (const char *key :
         {"id", "bill_id", "stock_id", "unit_id", "product_name", "variant_name", "sku"}) {
        line[key] = editValueAt(row, key);
    }
    // The tax code may come under either key; hsn_code wins and hsn is read only when it is null
    // or absent.
    const Json hsn = editValueAt(row, "hsn_code");
    line["hsn_code"] = hsn.is_null() ? editValueAt(row, "hsn") : hsn;
    // A placeholder that fixes the place of qty among the ordered keys; groupBillItemsByStockId
    // overwrites it with the running sum.
    line["qty"] = 0.0;
    for (const char *key :
         {"rate", "gst_pct", "gst_amount", "total_amount", "unit_name", "unit_short_name",
          "is_inventory_manage", "batch_id", "createdAt", "updatedAt"}) {
        line[key] = editValueAt(row, key);
    }
    line["item"] = Json::array();
    line["inovicebatch"] = Json::array();
    return line;
}

// Two missing names count as equal, while a missing one never matches a present one.
bool sameNameIgnoringCase(const std::optional<QString> &a, const std::optional<QString> &b) {
    if (!a || !b) {
        return !a && !b;
    }
    return a->compare(*b, Qt::CaseInsensitive) == 0;
}

// The row's unit a loaded line was counted in: by unit id, else short name, else name.
Unit *editUnitOfLine(StockListDatum &row, const BillItem &line) {
    // An id that matches no unit of the row does not end the search: the names are tried next. The
    // result points into row.units, so it holds only while that list is not changed.
    if (line.unit_id) {
        for (Unit &unit : row.units) {
            if (unit.unitId == line.unit_id) {
                return &unit;
            }
        }
    }
    for (Unit &unit : row.units) {
        if (sameNameIgnoringCase(unit.unitShortName, line.unit_short_name)) {
            return &unit;
        }
    }
    for (Unit &unit : row.units) {
        if (sameNameIgnoringCase(unit.unitName, line.unit_name)) {
            return &unit;
        }
    }
    return nullptr;
}

// Resets selection, quantity and batch lines only. Typed prices, the chosen unit and chosen
// serials stay, which is why the prefill handles those itself.
void clearCartOf(StockListDatum &row) {
    row.isSelected = false;
    row.qtyController = QStringLiteral("0");
    for (Batch &batch : row.batches) {
        BillCartGroup::clearBatchLine(batch);
    }
}

// The serial units a loaded line sold become the row's chosen ones, so that the edit shows
// them and its save sends them again (else the server takes them back into stock). Units
// sold are mostly no longer listed on the row: they are added to it.
void restoreSerialsOf(StockListDatum &row, const QList<Item> &sold, const QString &billId) {
    if (sold.isEmpty()) {
        return;
    }
    // The maps hold positions rather than pointers, because appending to row.imei below can move
    // its entries.
    QHash<qint64, qsizetype> byId;
    QHash<QString, qsizetype> byNumber;
    for (qsizetype i = 0; i < row.imei.size(); ++i) {
        ImeiDatum &serial = row.imei[i];
        // Earlier choices are dropped while indexing, so that only the units of this line end up
        // chosen.
        serial.isSelected = false;
        if (serial.id.value_or(0) != 0) {
            byId.insert(*serial.id, i);
        }
        if (serial.imei_number && !serial.imei_number->isEmpty()) {
            byNumber.insert(*serial.imei_number, i);
        }
    }
    for (const Item &unit : sold) {
        // An id of 0 counts as no id. A unit with neither id nor number cannot be told from
        // another and is skipped.
        const bool hasId = unit.imei_id.value_or(0) != 0;
        const QString number = unit.imei_number.value_or(QString());
        if (!hasId && number.isEmpty()) {
            continue;
        }
        // The id decides first; the number is tried when there is no id or the row does not list
        // it.
        qsizetype at = hasId ? byId.value(*unit.imei_id, -1) : -1;
        if (at < 0 && !number.isEmpty()) {
            at = byNumber.value(number, -1);
        }
        if (at < 0) {
            ImeiDatum serial;
            serial.id = hasId ? unit.imei_id : std::optional<qint64>(0);
            serial.imei_number = unit.imei_number;
            serial.serial_number = unit.serial_number;
            serial.warranty_expiry = unit.warranty_expiry;
            serial.status = unit.imei_status;
            row.imei.append(std::move(serial));
            at = row.imei.size() - 1;
            // The added unit is indexed at once, so that a second entry for the same unit finds it
            // instead of adding it twice.
            if (hasId) {
                byId.insert(*unit.imei_id, at);
            }
            if (!number.isEmpty()) {
                byNumber.insert(number, at);
            }
        }
        ImeiDatum &serial = row.imei[at];
        if (!number.isEmpty()) {
            serial.cutomimeino = number;
        }
        serial.isSelected = true;
        // The bill's own unit: offered to it again while it is edited, though sold.
        serial.sold_in_bill_id = billId.toStdString();
    }
}

// Turns null and empty text into no value, so that the party checks in the prefill see one form of
// "not given". A value that is not a string, such as a number, is taken in its text form.
std::optional<QString> nonEmptyText(const Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                     : rules::textForm(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// The sort has to be stable: lines of one rate keep the order of the bill. Rates 18, none, 5, 18
// come out as none, 5, 18, 18, with the two 18s in their former order.
QList<BillItem> BillEditGroup::sortedByRate(QList<BillItem> lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const BillItem &a, const BillItem &b) {
        return a.gst_pct.value_or(Decimal()) < b.gst_pct.value_or(Decimal());
    });
    return lines;
}

// Anything but an array gives an empty array. Rows of stock 12 with unit 3 and quantities 2 and
// 1.5, followed by one of stock 12 with unit 4 and quantity 1, become two lines with quantities
// 3.5 and 1.
Json BillEditGroup::groupBillItemsByStockId(const Json &rows) {
    Json merged = Json::array();
    if (!rows.is_array()) {
        return merged;
    }
    QHash<QString, qsizetype> indexOfKey;
    // Exact sums beside the merged lines, one per line at the same index. Adding in Decimal keeps
    // binary rounding from building up over the rows; only the total is turned into a double.
    QList<Decimal> sums;
    for (const Json &row : rows) {
        const std::optional<qint64> stock =
            row.is_object() ? rules::wholeOfNumber(editValueAt(row, "stock_id")) : std::nullopt;
        if (!stock) {
            qCDebug(lcBillEdit) << "bill item row without a stock id left out";
            continue;
        }
        const Json unit = editValueAt(row, "unit_id");
        // The separator keeps stock and unit apart: stock 1 with unit 23 gives "1_23", stock 12
        // with unit 3 gives "12_3". Without a unit the key ends in the underscore, so such rows
        // form a line of their own.
        const QString key = QString::number(*stock) + QLatin1Char('_') +
                            (unit.is_null() ? QString() : rules::textForm(unit));
        qsizetype index = indexOfKey.value(key, -1);
        if (index < 0) {
            index = qsizetype(merged.size());
            indexOfKey.insert(key, index);
            merged.push_back(mergedLineOf(row));
            sums.append(Decimal());
        }
        // Looked up afresh for each row, since adding a line to merged may move the earlier ones.
        Json &line = merged[size_t(index)];
        const Json qty = editValueAt(row, "qty");
        const QString qtyText =
            qty.is_string() ? QString::fromStdString(qty.get<std::string>()) : rules::textForm(qty);
        // Quantities may come as text or as numbers; one that does not read adds 0, but its row
        // still contributes its serial and batch below.
        sums[index] += Decimal::parse(QStringView(qtyText).trimmed()).value_or(Decimal());
        line["qty"] = sums[index].toDouble();
        if (!editValueAt(row, "imei_id").is_null()) {
            line["item"].push_back({{"imei_id", editValueAt(row, "imei_id")},
                                    {"imei_number", editValueAt(row, "imei_number")},
                                    {"serial_number", editValueAt(row, "serial_number")},
                                    {"imei_status", editValueAt(row, "imei_status")},
                                    {"warranty_expiry", editValueAt(row, "warranty_expiry")}});
        }
        // Each batch row keeps its own quantity and rate here, although the merged line shows only
        // the first row's rate. The prefill needs them to price every batch separately.
        if (!editValueAt(row, "batch_id").is_null()) {
            line["inovicebatch"].push_back(
                {{"batch_id", editValueAt(row, "batch_id")},
                 {"batch_number", editValueAt(row, "batch_number")},
                 {"batch_qty", qty},
                 {"batch_rate", editValueAt(row, "rate")},
                 {"unit_name", editValueAt(row, "unit_name")},
                 {"unit_short_name", editValueAt(row, "unit_short_name")},
                 {"mfg_date", editValueAt(row, "mfg_date")},
                 {"expiry_date", editValueAt(row, "expiry_date")}});
        }
    }
    return merged;
}

// Raises the loading flag and notifies before sending, then again when the reply has been applied.
// A reply that arrives after the business was left changes no state and reports false.
void BillEditGroup::getgetbill(const QString &billId, QObject *context, Completion<bool> done) {
    m_billLoading = true;
    m_services.notify();
    m_services.send(QStringLiteral("getbill Api"), HttpMethod::get, Json::object(),
                    ApiEndPoints::getbill(billId),
                    [this, scope = m_services.scopeGeneration(), done](const ApiReply &reply) {
                        if (!m_services.inScope(scope)) {
                            done(false);  // a bill of the business left
                            return;
                        }
                        // Starts false because applyBill sets it only when the bill was stored;
                        // its early returns leave it untouched.
                        bool ok = false;
                        applyBill(reply, &ok);
                        m_billLoading = false;
                        m_services.notify();
                        done(ok);
                    });
    Q_UNUSED(context);
}

// The stored bill and its rows are replaced only after the new one has been read in full, so a
// failed load leaves the previous bill in place. An absent or empty reply ends without a message
// here, while a false status shows the server's text or "Failed".
void BillEditGroup::applyBill(const ApiReply &reply, bool *ok) {
    if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
        return;
    }
    if (!reply.isTrue("status")) {
        const std::optional<QString> message = BusinessServices::textOf(reply, "message");
        m_services.toast(message.value_or(QStringLiteral("Failed")));
        return;
    }
    const Json data = editValueAt(reply.json, "data");
    const Json bill = data.is_object() ? editValueAt(data, "bill") : Json();
    if (!bill.is_object()) {
        qCDebug(lcBillEdit) << "getbill parse error: no bill in the reply";
        return;
    }
    // The bill is changed on a copy and put into a new envelope, because the model reads the whole
    // reply form and must get the merged lines instead of the server's rows.
    Json copy = bill;
    copy["bill_items"] = groupBillItemsByStockId(editValueAt(bill, "bill_items"));
    copy["payments"] = editValueAt(bill, "payments");
    const Json wrapped = {{"status", true},
                          {"message", "Bill fetched successfully"},
                          {"data", {{"bill", std::move(copy)}}}};
    rules::ReadResult<BillDetailsModel> read = BillDetailsModel::fromJson(wrapped);
    if (!read.ok()) {
        qCDebug(lcBillEdit).noquote() << "getbill parse error " + read.error().text();
        return;
    }
    m_billDetails = std::move(read).value();
    const std::optional<Bill> &loaded = m_billDetails->data->bill;
    m_billItemRows = sortedByRate(loaded ? loaded->bill_items : QList<BillItem>());
    *ok = true;
}

// Copies are recognised by address, not by id, since a copy has the same stock id as the catalogue
// row it came from and that row must stay. The addresses are only compared, never followed, so
// they may outlive the rows.
void BillEditGroup::releaseEditRows() {
    if (m_editRows.isEmpty()) {
        return;
    }
    QSet<const StockListDatum *> copies;
    for (const StockRow &row : m_editRows) {
        copies.insert(row.get());
    }
    m_editRows.clear();
    CatalogueGroup &catalogue = m_owner;
    const auto isCopy = [&copies](const StockRow &row) { return copies.contains(row.get()); };
    catalogue.m_stockList.removeIf(isCopy);
    catalogue.m_displayedStockList.removeIf(isCopy);
}

// Without a bill in the details nothing is changed. Otherwise the cart content of the stock rows
// is replaced by that of the bill.
void BillEditGroup::prefillInvoiceForEdit(const BillDetailsModel &details) {
    if (!details.data || !details.data->bill) {
        return;
    }
    const Bill &bill = *details.data->bill;
    BillSaveGroup &save = m_owner;
    save.m_editingBillId =
        bill.id ? std::optional<QString>(QString::number(*bill.id)) : std::nullopt;
    save.m_editDeltaBillId = save.m_editingBillId;
    // Both tables are added to line by line further down, so they must start empty or the amounts
    // of an earlier edit would count again.
    save.m_editBaseQty = {};
    save.m_editLineBase = {};
    // Must come before the index is built. Copies sit at the top of the stock list and share the
    // catalogue row's id, so a leftover one would be indexed in its place.
    releaseEditRows();

    CatalogueGroup &catalogue = m_owner;
    // One pass builds the index the lines are looked up in.
    QHash<qint64, StockRow> rowById;
    rowById.reserve(catalogue.m_stockList.size());
    for (const StockRow &row : catalogue.m_stockList) {
        clearCartOf(*row);
        // The first row with an id wins. Rows without an id are cleared too but cannot be looked
        // up.
        if (const std::optional<qint64> id = BillCartGroup::rowId(*row);
            id && !rowById.contains(*id)) {
            rowById.insert(*id, row);
        }
    }

    const std::optional<QString> partyName = nonEmptyText(bill.party_name);
    const std::optional<QString> contact = nonEmptyText(bill.contact_number);
    const std::optional<qint64> partyId = rules::tolerantWhole(bill.party_id);
    // The record names a bill without a party "Walk In Customer".
    const bool walkInName =
        partyName == QStringLiteral("Walk In Customer") && partyId.value_or(0) == 0;
    if ((partyName && !walkInName) || contact) {
        PartyListDatum party;
        party.id = partyId;
        party.party_name = partyName;
        party.contact_number = contact;
        party.gst_number = nonEmptyText(bill.gst_number);
        party.address = nonEmptyText(bill.address);
        m_owner.setSelectedParty(std::move(party));
    } else {
        PartyListDatum party = PartyListDatum::walkInCustomer();
        party.gst_number = QString();
        party.address = QString();
        m_owner.setSelectedParty(std::move(party));
    }
    BillCartGroup &cart = m_owner;
    // Set before the lines are written, because setPriceText stores the price according to the
    // current mode. Types 1 and 2 give mode 1; any other or missing type gives 3.
    cart.m_billMode = bill.bill_type == 1 || bill.bill_type == 2 ? 1 : 3;

    // The lines of the bill given, in the order the bill view lists them (for the loaded
    // bill these are billItemRows).
    QSet<const StockListDatum *> written;
    for (const BillItem &line : sortedByRate(bill.bill_items)) {
        const std::optional<qint64> s = line.stock_id;
        const Decimal qty = line.qty.value_or(Decimal());
        const QString qtyText = quantityText(qty);
        const Decimal gst = line.gst_pct.value_or(Decimal());
        // The price whose line is the amount the server kept: its rate at paise can land
        // a paisa off the price typed.
        const QString priceText = BillFigures::unitPrice(line, true).toString();
        // Stays null for a line without a stock id and for a stock not in the list; such a line
        // gets a row built from its own data below.
        StockRow row = s ? rowById.value(*s) : nullptr;
        if (row && written.contains(row.get())) {
            // Another unit of a stock already written: a line of its own.
            auto copy = std::make_shared<StockListDatum>(*row);
            // The copy was taken from a row that already carries the first line, so that line's
            // quantity and batch amounts have to be emptied before this one is written. Price and
            // unit are set further down.
            clearCartOf(*copy);
            // The units the first line chose stay that line's.
            for (ImeiDatum &serial : copy->imei) {
                serial.isSelected = false;
            }
            catalogue.m_stockList.prepend(copy);
            catalogue.m_displayedStockList.prepend(copy);
            // Remembered so that releaseEditRows can take the copy out of both lists again.
            m_editRows.append(copy);
            row = copy;
        }
        // What this line already holds, counted in base units; the save needs it to work out stock
        // deltas.
        Decimal base;
        if (!row) {
            // The bill line is the only source for this row: the stock id also serves as product
            // id, and the price goes into both price fields. No units are set on it, so its base
            // is the plain quantity. It is not added to rowById, so another line of the same stock
            // gets a row of its own.
            row = std::make_shared<StockListDatum>();
            row->stock_id = s;
            row->productId = s;
            row->unit_type = line.unit_name         ? line.unit_name
                             : line.unit_short_name ? line.unit_short_name
                                                    : QStringLiteral("Piece");
            row->CustomsalePrice = priceText;
            row->CustomsalepurchasePrice = priceText;
            row->gst_percent = line.gst_pct;
            row->hsn = line.hsn_code;
            row->product_name = line.product_name;
            row->isSelected = true;
            row->qtyController = qtyText;
            if (!line.item.isEmpty()) {
                row->tracking_type = QStringLiteral("imei_serial");
                restoreSerialsOf(*row, line.item, save.m_editingBillId.value_or(QString()));
            }
            catalogue.m_stockList.prepend(row);
            catalogue.m_displayedStockList.prepend(row);
            base = qty;
        } else {
            row->isSelected = true;
            row->qtyController = qtyText;
            cart.setPriceText(*row, priceText);
            qint64 factor = 1;
            if (Unit *unit = editUnitOfLine(*row, line)) {
                // The line's own unit, so that the save sends it back in that unit.
                for (Unit &u : row->units) {
                    u.selected = false;
                }
                unit->selected = true;
                // A base quantity that is missing or not above 0 counts as 1. A line of 2 in a
                // unit of 12 gives a base of 24; a line whose unit is not found on the row keeps
                // factor 1.
                factor = unit->base_qty.value_or(0) > 0 ? *unit->base_qty : 1;
            }
            base = qty * Decimal::fromWhole(factor);
            restoreSerialsOf(*row, line.item, save.m_editingBillId.value_or(QString()));
            if (row->tracking_type == QLatin1String("batch") && !row->batches.isEmpty()) {
                for (const InvoiceBatch &entry : line.inovicebatch) {
                    // The batch number decides first, then the batch id compared as text. An entry
                    // that matches neither way is passed over.
                    auto found = std::find_if(
                        row->batches.begin(), row->batches.end(),
                        [&entry](const Batch &b) { return b.batch_number == entry.batch_number; });
                    if (found == row->batches.end()) {
                        const QString id = BillFigures::jsonText(entry.batch_id);
                        found = std::find_if(
                            row->batches.begin(), row->batches.end(), [&id](const Batch &b) {
                                return b.batch_id && QString::number(*b.batch_id) == id;
                            });
                    }
                    if (found == row->batches.end()) {
                        continue;
                    }
                    // Batch lines hold whole numbers: 2.5 is taken as 2, and anything below 1 is
                    // skipped.
                    const qint64 n = entry.batch_qty ? entry.batch_qty->truncated() : 0;
                    if (n <= 0) {
                        continue;
                    }
                    const Decimal rate = entry.batch_rate.value_or(Decimal());
                    found->selectedQty = n;
                    // The loaded rate is without tax while the cart's price includes it, so 100 at
                    // 18 percent becomes 118. A missing or zero rate falls back to the batch's
                    // sale price.
                    found->selectedPrice = rate > Decimal() ? taxInclusive(rate, gst)
                                                            : found->salePrice.value_or(Decimal());
                    found->selectedUnitName = entry.unit_short_name ? entry.unit_short_name
                                              : entry.unit_name     ? entry.unit_name
                                              : row->unit_type      ? row->unit_type.toOptional()
                                                                    : QString();
                }
                // Two totals, because batches may be counted in different units. With 2 of a unit
                // with factor 12 and 3 of one with factor 1, the row's quantity text becomes 5 and
                // its base 27.
                qint64 sum = 0;
                Decimal batchBase;
                for (const Batch &batch : row->batches) {
                    if (batch.selectedQty.value_or(0) > 0) {
                        sum += *batch.selectedQty;
                        const Unit *unit = nullptr;
                        for (const Unit &u : row->units) {
                            if (sameNameIgnoringCase(u.unitShortName, batch.selectedUnitName)) {
                                unit = &u;
                                break;
                            }
                        }
                        batchBase += Decimal::fromWhole(*batch.selectedQty *
                                                        BillCartGroup::conversionFactor(unit));
                    }
                }
                // A line whose reply named no batch of the item keeps its own quantity and
                // stays on the bill as a plain line, rather than vanishing from the edit.
                if (sum > 0) {
                    row->qtyController = QString::number(sum);
                    base = batchBase;
                }
            }
        }
        // Marks the row as taken, so that the next line of the same stock gets a copy instead of
        // overwriting this one.
        written.insert(row.get());
        if (s) {
            // Kept per line and per stock. Stock 9 with 2 boxes of 12 and 5 single pieces has line
            // bases of 24 and 5 and a stock base of 29. Lines without a stock id have nothing to
            // compare against and are not recorded.
            save.m_editLineBase[BillSaveGroup::editLineKey(*row)] += base;
            save.m_editBaseQty[QString::number(*s)] += base;
        }
    }

    QList<AdditionalChargeItem> charges;
    for (const ExtraCharge &charge : bill.extra_charges) {
        AdditionalChargeItem item;
        item.name = charge.charge_name.value_or(QString());
        // The amount can hold the word "null" as text; it becomes an empty field rather than being
        // shown.
        item.amountText = charge.amount == QLatin1String("null") ? QString() : charge.amount;
        item.savedGstPct = Decimal::parse(QStringView(charge.gst_pct).trimmed());
        charges.append(std::move(item));
    }
    save.m_additionalCharges = std::move(charges);
    // Comes last, since the subtotal is worked out from the quantities, prices and mode written
    // above.
    cart.calulate_item_subtotal();
}

// Adjusts the loaded copy only, without asking the server: 500 due less 200 collected leaves 300.
// A missing balance counts as 0. Listeners are notified even when no bill is loaded.
void BillEditGroup::update_due(const Decimal &amount) {
    if (m_billDetails && m_billDetails->data && m_billDetails->data->bill) {
        Bill &bill = *m_billDetails->data->bill;
        bill.balance_due_amount = bill.balance_due_amount.value_or(Decimal()) - amount;
    }
    m_services.notify();
}

// Unlike releaseEditRows this does not touch the stock lists; it only lets go of the references,
// as the stock rows of the business left go with it.
void BillEditGroup::leaveBillEdit() {
    m_billLoading = false;
    m_billDetails.reset();
    m_billItemRows.clear();
    m_editRows.clear();
}

}  // namespace business
