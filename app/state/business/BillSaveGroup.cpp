/*
 * Turns the cart, or a return's own lines, into one save request, sends it and brings the app's
 * state in line with the answer. InvoiceAdd runs the whole path: it gathers lines and stock
 * movements, fills the form, and ends in one closing step that applies a success or keeps the
 * editor's state for another try. For an edited bill the quantities held before are subtracted, so
 * the request carries differences in stock. A request without an answer is remembered in
 * m_unsettledSave, and the next save looks up its outcome before sending, so that a bill is not
 * stored twice. After a success, stock, rows, lists and other devices are updated.
 */
#include "state/business/BillSaveGroup.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

#include "billview/figures/BillFigures.h"
#include "core/gateway/FormData.h"
#include "core/preferences/PrefUtils.h"
#include "core/realtime/SocketIoClient.h"
#include "core/realtime/SocketManager.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "models/rules/Rules.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/business/CartFigures.h"
#include "state/restaurant/RestaurantProvider.h"

TANDIRO_LOGGING_CATEGORY(lcBillSave, "tandiro.business.billsave")

namespace business {

using namespace cartfigures;

namespace {

using Json = nlohmann::ordered_json;

const QString kSaveFallbackMessage = QStringLiteral("Something went wrong! Please try again.");
// A save whose reply said nothing: said on screen, then settled from the server's bills.
const QString kSaveUnknown =
    QStringLiteral("No answer from the server: checking whether the bill was saved...");
const QString kSaveChecking =
    QStringLiteral("Checking whether the last bill was saved before saving again...");
const QString kSaveLanded = QStringLiteral("The bill was saved.");
const QString kSaveNotLanded =
    QStringLiteral("The bill was not saved. Press Save Bill to send it again.");
const QString kSaveStillUnknown = QStringLiteral(
    "Whether the bill was saved is not known yet. Check the connection: Save "
    "Bill checks again before it sends anything.");

// A stock movement as JSON: a whole number of base units as a whole number, a part of one
// (kilograms, litres) as a fraction.
Json saveMoveJson(const Decimal &value) {
    // A value equal to its own rounding is whole: 3 goes out as the integer 3, while 2.5 differs
    // from its rounding and goes out as 2.5.
    const Decimal whole = value.rounded(0);
    if (whole == value) {
        return Json(whole.truncated());
    }
    return Json(value.toDouble());
}

bool saveTextGiven(const std::optional<QString> &text) {
    return text && !text->trimmed().isEmpty();
}

// Text that cannot be read as a number counts as not above zero, as do zero and negative amounts,
// so the fields that depend on it are left out.
bool saveAboveZero(const QString &text) {
    const std::optional<Decimal> value = Decimal::parse(QStringView(text).trimmed());
    return value && *value > Decimal();
}

// The row's unit whose short name is name, ignoring case (two missing names match).
const Unit *saveUnitNamed(const StockListDatum &row, const std::optional<QString> &name) {
    for (const Unit &unit : row.units) {
        // A name missing on one side only is no match. The first unit that fits wins.
        const bool same = (!unit.unitShortName && !name) ||
                          (unit.unitShortName && name &&
                           unit.unitShortName->compare(*name, Qt::CaseInsensitive) == 0);
        if (same) {
            return &unit;
        }
    }
    return nullptr;
}

// Fields in request order; setting one again keeps its place.
class SaveFields {
public:
    // Lets InvoiceAdd set a default and override it later without sending the field twice, as with
    // party_id and status. The search is linear, which suits the few fields of one form.
    void set(const QString &name, std::optional<QString> value) {
        for (auto &field : m_fields) {
            if (field.first == name) {
                field.second = std::move(value);
                return;
            }
        }
        m_fields.append({name, std::move(value)});
    }
    std::optional<QString> value(const QString &name) const {
        for (const auto &field : m_fields) {
            if (field.first == name) {
                return field.second;
            }
        }
        return std::nullopt;
    }
    // Missing and blank values are dropped here, which is why InvoiceAdd can set optional fields
    // without testing them. The trim serves the test alone: a value that is sent keeps its spaces.
    void addTo(FormData &form) const {
        for (const auto &[name, value] : m_fields) {
            if (value && !value->trimmed().isEmpty()) {
                form.addField(name, *value);
            }
        }
    }

private:
    QList<std::pair<QString, std::optional<QString>>> m_fields;
};

}  // namespace

BillSaveGroup::BillSaveGroup(AddBusinesProvider &owner, BusinessServices &services)
    : m_owner(owner), m_services(services) {
    // Stored as functions rather than values, so the user id is read when a notice is sent and a
    // change of user after construction is seen.
    m_noticeUserId = [] { return PrefUtils::getUserId().value_or(QString()); };
    // The run's one session id, so that the change notices coming back are known as own.
    m_noticeSessionId = [] { return appContainer().read(restaurantProvider)->deviceSessionId(); };
}

void BillSaveGroup::setAdditionalCharges(QList<AdditionalChargeItem> charges) {
    m_additionalCharges = std::move(charges);
    m_services.notify();
}

// The four values belong together. m_editDeltaBillId switches the subtraction on, and the two base
// tables say what to subtract; once cleared, a save counts its lines in full and reports no
// removed items.
void BillSaveGroup::clearEditingInvoiceState() {
    m_editingBillId.reset();
    m_editDeltaBillId.reset();
    m_editBaseQty = {};
    m_editLineBase = {};
}

// m_unsettledSave is not cleared here, so a save that went unanswered is still looked up before
// the next one is sent.
void BillSaveGroup::leaveBillSave() {
    // A save still on its way belongs to what was left; the next one may start.
    m_isSavingBill = false;
    m_additionalCharges = {};
    clearEditingInvoiceState();
}

void BillSaveGroup::setNoticeIdentity(std::function<QString()> userId,
                                      std::function<QString()> sessionId) {
    m_noticeUserId = std::move(userId);
    m_noticeSessionId = std::move(sessionId);
}

// Stock 12 in unit 3 gives "12_3", and without a unit "12_". The same stock in two units therefore
// makes two lines, each with its own base quantity in an edit.
QString BillSaveGroup::editLineKey(const StockListDatum &row) {
    const std::optional<qint64> id = BillCartGroup::rowId(row);
    const Unit *unit = BillCartGroup::chosenUnit(row);
    return (id ? QString::number(*id) : QString()) + QLatin1Char('_') +
           (unit && unit->unitId ? QString::number(*unit->unitId) : QString());
}

// With batches chosen, the rate is their mean weighted by quantity: 2 at 100 and 3 at 110 give 530
// / 5 = 106. Without any, it is the row's price.
Decimal BillSaveGroup::_rateForItem(const StockListDatum &row) const {
    Decimal count;
    Decimal amount;
    for (const Batch &batch : row.batches) {
        if (batch.selectedQty.value_or(0) > 0) {
            const Decimal qty = Decimal::fromWhole(*batch.selectedQty);
            count += qty;
            amount += qty * batch.selectedPrice.value_or(Decimal());
        }
    }
    if (count > Decimal()) {
        return BillFigures::divide(amount, count, kRateScale);
    }
    const Decimal price = m_owner.rowPrice(row);
    // In sale mode a price of zero stands as it is. Otherwise a price that is not above zero gives
    // way to the row's purchase price.
    if (price > Decimal() || m_owner.isSaleMode()) {
        return price;
    }
    return row.purchasePrice.value_or(Decimal());
}

// Works out what the line takes in base units, before anything an edited bill held is subtracted.
// For batches, 2 of a unit with factor 10 and 5 of a unit with factor 1 make 25.
BillSaveGroup::StockMove BillSaveGroup::stockMoveOf(const StockListDatum &row) const {
    StockMove move;
    const std::optional<qint64> id = BillCartGroup::rowId(row);
    move.stock = id ? QString::number(*id) : QString();
    move.key = editLineKey(row);
    bool batched = false;
    if (row.tracking_type == QLatin1String("batch")) {
        for (const Batch &batch : row.batches) {
            if (batch.selectedQty.value_or(0) > 0) {
                batched = true;
                const qint64 factor =
                    BillCartGroup::conversionFactor(saveUnitNamed(row, batch.selectedUnitName));
                move.own += Decimal::fromWhole(*batch.selectedQty * factor);
            }
        }
    }
    // Also covers a batch-tracked row on which no batch has a quantity: it then counts by its
    // quantity field, like any other row.
    if (!batched) {
        const Unit *unit = BillCartGroup::chosenUnit(row);
        // A missing, zero or negative base quantity counts as 1, so a line cannot lose its
        // movement or turn it round through its unit.
        const qint64 factor = unit && unit->base_qty.value_or(0) > 0 ? *unit->base_qty : 1;
        move.own = quantityOrZero(row.qtyController) * Decimal::fromWhole(factor);
    }
    return move;
}

// The movement is passed in because it depends on the other lines: productsForApi nets it over the
// whole bill first. Everything else comes from the row itself.
Json BillSaveGroup::lineForApi(const StockListDatum &row, const Decimal &reduce) const {
    // A missing GST rate counts as zero in the sums, but goes out as null in gst_pct, so that "no
    // rate" and "zero" stay apart in the request.
    const Decimal gst = row.gst_percent.value_or(Decimal());
    Decimal count;
    Decimal amount;
    for (const Batch &batch : row.batches) {
        if (batch.selectedQty.value_or(0) > 0) {
            const Decimal qty = Decimal::fromWhole(*batch.selectedQty);
            count += qty;
            amount += qty * batch.selectedPrice.value_or(Decimal());
        }
    }
    // One division for a mean of batch prices, so that rate times quantity is their sum.
    const Decimal rate =
        count > Decimal() ? taxExclusive(amount, gst, count) : taxExclusive(_rateForItem(row), gst);
    Json line = Json::object();
    line["stock_id"] = row.stock_id ? Json(*row.stock_id) : Json();
    line["quantity"] = row.qtyController.toStdString();
    line["product_name"] = row.product_name ? Json(row.product_name->toStdString()) : Json();
    line["rate"] = rules::decimalToJson(rate);
    line["hsn"] = row.hsn ? Json(row.hsn->toStdString()) : Json();
    line["gst_pct"] = row.gst_percent ? rules::decimalToJson(asFraction(*row.gst_percent)) : Json();
    // Without a chosen unit the key is absent from the line, whereas a batch entry below carries a
    // null unit_id.
    if (const Unit *unit = BillCartGroup::chosenUnit(row); unit && unit->unitId) {
        line["unit_id"] = *unit->unitId;
    }
    line["stock_reduce_qty"] = saveMoveJson(reduce);
    Json serials = Json::array();
    for (const ImeiDatum &serial : row.imei) {
        if (serial.isSelected) {
            serials.push_back({{"imei_id", serial.id ? Json(*serial.id) : Json("")},
                               {"imei_number", serial.cutomimeino.toStdString()}});
        }
    }
    line["imei_items"] = serials;
    Json batches = Json::array();
    for (const Batch &batch : row.batches) {
        // Only batches with a quantity are sent. This test also protects the reads of selectedQty
        // below, which go without a check of their own.
        if (batch.selectedQty.value_or(0) <= 0) {
            continue;
        }
        const Unit *unit = saveUnitNamed(row, batch.selectedUnitName);
        const qint64 factor = unit ? unit->conversionQty.value_or(1) : 1;
        Json entry = Json::object();
        entry["batch_id"] = batch.batch_id ? Json(*batch.batch_id) : Json("");
        entry["batch_number"] = batch.batch_number.value_or(QString()).toStdString();
        entry["qty"] = *batch.selectedQty;
        entry["unit"] = batch.selectedUnitName.value_or(QString()).toStdString();
        entry["unit_id"] = unit && unit->unitId ? Json(*unit->unitId) : Json();
        entry["base_qty"] = *batch.selectedQty * factor;
        // Each batch goes out with its own price before tax, while the line's rate above is the
        // mean over them.
        entry["price"] =
            rules::decimalToJson(taxExclusive(batch.selectedPrice.value_or(Decimal()), gst));
        batches.push_back(std::move(entry));
    }
    line["batch"] = batches;
    return line;
}

// Builds the lines in cart order. The moves and reduce lists run parallel to items, so nothing may
// be skipped while they are filled: a row without a stock id keeps its place and its full
// quantity.
QList<Json> BillSaveGroup::productsForApi() const {
    const QList<StockRow> items = m_owner.billItems();
    QList<StockMove> moves;
    moves.reserve(items.size());
    for (const StockRow &row : items) {
        moves.append(stockMoveOf(*row));
    }
    QList<Decimal> reduce;
    reduce.reserve(items.size());
    for (const StockMove &move : moves) {
        reduce.append(move.own);
    }
    // For a line that held 5 and now has 8, 3 is sent; if it now has 2, -3 is sent.
    if (m_editDeltaBillId) {
        // Each line moves against what its own loaded line held; what the bill held of a
        // stock in lines no longer there (another unit) is taken from its first line.
        QHash<QString, qsizetype> firstOfStock;
        QHash<QString, Decimal> consumed;
        QSet<QString> keysUsed;
        for (qsizetype i = 0; i < moves.size(); ++i) {
            const StockMove &move = moves.at(i);
            if (move.stock.isEmpty()) {
                continue;
            }
            // Reading the old value with i as the default keeps the first index: a later line of
            // the same stock writes back what is already there.
            firstOfStock.insert(move.stock, firstOfStock.value(move.stock, i));
            // Two lines with the same stock and unit share one base quantity. It is subtracted
            // from the first of them only, or it would be counted twice.
            if (!keysUsed.contains(move.key)) {
                keysUsed.insert(move.key);
                const Decimal base = m_editLineBase.value(move.key);
                reduce[i] -= base;
                consumed[move.stock] += base;
            }
        }
        for (auto it = firstOfStock.cbegin(); it != firstOfStock.cend(); ++it) {
            // Say the bill held 10 base units under "12_3" and the cart now has 4 under "12_4".
            // The line finds no base of its own, so nothing was consumed, and the remaining 10
            // come off here: 4 - 10 = -6. When every old line was matched, the remainder is zero.
            reduce[it.value()] -= m_editBaseQty.value(it.key()) - consumed.value(it.key());
        }
    }
    QList<Json> lines;
    lines.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        lines.append(lineForApi(*items.at(i), reduce.at(i)));
    }
    return lines;
}

// Lists the stocks of the edited bill that have no line left, each with what it held as a negative
// movement: 5 held gives -5. A new bill gives an empty array.
Json BillSaveGroup::removedItemsForApi() const {
    Json removed = Json::array();
    if (!m_editDeltaBillId) {
        return removed;
    }
    QSet<QString> present;
    for (const StockRow &row : m_owner.billItems()) {
        if (const std::optional<qint64> id = BillCartGroup::rowId(*row)) {
            // Compared by stock and not by unit. A stock that is still there in another unit is
            // already balanced in productsForApi, and listing it here as well would move it twice.
            present.insert(QString::number(*id));
        }
    }
    QList<qint64> gone;
    for (auto it = m_editBaseQty.cbegin(); it != m_editBaseQty.cend(); ++it) {
        const std::optional<qint64> id = rules::parseWholeText(it.key());
        if (id && !present.contains(it.key()) && !it.value().isZero()) {
            gone.append(*id);
        }
    }
    // A hash has no fixed order, so the ids are sorted to give the same request for the same edit.
    std::sort(gone.begin(), gone.end());
    for (const qint64 id : gone) {
        removed.push_back(
            {{"stock_id", id},
             {"stock_reduce_qty", saveMoveJson(-m_editBaseQty.value(QString::number(id)))}});
    }
    return removed;
}

// Includes charges without a name and sends the amount as its text. The form fields that
// InvoiceAdd writes leave unnamed charges out and use the parsed amount.
Json BillSaveGroup::additionalchargeForApi() const {
    Json list = Json::array();
    for (const AdditionalChargeItem &charge : m_additionalCharges) {
        list.push_back({{"charge_name", charge.name.toStdString()},
                        {"amount", charge.amountText.toStdString()},
                        {"gst_pct", rules::decimalToJson(charge.slabPercent)}});
    }
    return list;
}

// Order matters here: lines and movements are taken from the cart before anything is sent, because
// the answer comes later and the cart may have changed by then. The closing step is shared by a
// plain answer and by one found through an earlier save, so both leave the same state behind.
void BillSaveGroup::InvoiceAdd(const InvoiceAddRequest &request, QObject *context,
                               Completion<bool> done) {
    const QList<Json> lines =
        request.productsOverride ? *request.productsOverride : productsForApi();
    // Refuses a second save while one is running, and a bill without lines. A loader the caller
    // has already put up must be closed here, since the closing step below is not reached.
    if (m_isSavingBill || lines.isEmpty()) {
        if (request.loaderAlreadyShown && request.closeCallerLoading) {
            request.closeCallerLoading();
        }
        m_services.later([done] { done(false); });
        return;
    }
    m_isSavingBill = true;
    // Stays empty when the caller shows its own loader. The closing step uses this to tell which
    // of the two it has to close.
    std::function<void()> closeOverlay;
    if (!request.loaderAlreadyShown && m_saveScreens.showOverlay) {
        closeOverlay = m_saveScreens.showOverlay(context);
    }
    m_services.notify();

    Json products = Json::array();
    for (const Json &line : lines) {
        products.push_back(line);
    }
    SaveFields fields;
    fields.set(QStringLiteral("bussiness_id"), request.businessId);
    fields.set(QStringLiteral("party_id"), request.party_id);
    fields.set(QStringLiteral("bill_type"), request.billType);
    fields.set(QStringLiteral("is_gst"), QStringLiteral("1"));
    fields.set(QStringLiteral("status"), QStringLiteral("1"));
    fields.set(QStringLiteral("note"), request.note);
    fields.set(QStringLiteral("products"), QString::fromStdString(products.dump()));

    const QString partyId = request.party_id.trimmed();
    const auto partyValue = [](const std::optional<QString> &text) {
        return saveTextGiven(text) && text->trimmed() != QLatin1String("0");
    };
    // An empty id and "0" both mean that no stored party was picked. A mobile number or name then
    // describes the party, and with neither of them the id is sent as "0". A name or number that
    // is itself "0" counts as not given.
    if (partyId.isEmpty() || partyId == QLatin1String("0")) {
        if (partyValue(request.party_mobileno) || partyValue(request.party_name)) {
            if (partyValue(request.party_mobileno)) {
                fields.set(QStringLiteral("party_mobileno"), request.party_mobileno);
            }
            if (partyValue(request.party_name)) {
                fields.set(QStringLiteral("party_name"), request.party_name);
            }
        } else {
            fields.set(QStringLiteral("party_id"), QStringLiteral("0"));
        }
    }
    if (!request.payment_mode.isEmpty() && request.payment_mode != QLatin1String("pending")) {
        fields.set(QStringLiteral("payment_mode"), request.payment_mode);
    }
    fields.set(QStringLiteral("invoice_number"), request.invoice_number);
    fields.set(QStringLiteral("id"), request.id);
    // Neither a blank order id nor the text "pending" is sent as one.
    if (saveTextGiven(request.order_id) && *request.order_id != QLatin1String("pending")) {
        fields.set(QStringLiteral("order_id"), request.order_id);
        fields.set(QStringLiteral("status"), QStringLiteral("1"));
    }
    fields.set(QStringLiteral("payment_status"), request.payment_status);
    fields.set(QStringLiteral("gst_type"), request.gst_type);
    if (saveAboveZero(request.discount)) {
        fields.set(QStringLiteral("discount_value"), request.discount);
        fields.set(QStringLiteral("discount_type"), QStringLiteral("flat"));
    }
    fields.set(QStringLiteral("roundoff_type"), request.roundoff_type);
    fields.set(QStringLiteral("roundoff_amount"), request.roundoff_amount);
    // In mode "2" a received amount is sent as "0" when payment methods are set up, and as given
    // when there are none. With no amount above zero this mode still sends "0", while the other
    // modes leave the field out.
    const bool upi = request.payment_mode == QLatin1String("2");
    if (saveAboveZero(request.receivedAmount)) {
        const bool accounts = !appContainer().read(commonProvider)->paymentMethods().isEmpty();
        fields.set(QStringLiteral("received_amount"),
                   upi && accounts ? QStringLiteral("0") : request.receivedAmount);
    } else if (upi) {
        fields.set(QStringLiteral("received_amount"), QStringLiteral("0"));
    }
    if (saveAboveZero(request.total_amount)) {
        fields.set(QStringLiteral("total_amount"), request.total_amount);
    }
    fields.set(QStringLiteral("utr"), request.utr);
    fields.set(QStringLiteral("ref_bill_id"), request.ref_bill_id);
    fields.set(QStringLiteral("invoice_date"), request.invoice_date);
    fields.set(QStringLiteral("invoice_time"), request.invoice_time);
    // A return's own lines are the whole document: the cart's removed lines are none of it.
    const Json removed = request.productsOverride ? Json::array() : removedItemsForApi();
    // Worked out now and kept for the closing step, so that the local stock follows exactly what
    // this request says.
    const QHash<qint64, Decimal> moves =
        documentMoves(lines, removed, request.productsOverride.has_value());
    if (!removed.empty()) {
        fields.set(QStringLiteral("removed_items"), QString::fromStdString(removed.dump()));
    }

    FormData form;
    fields.addTo(form);
    qsizetype index = 0;
    // The index rises only for charges with a name, which keeps the numbering free of gaps:
    // "Packing", a blank one and "Delivery" become extra_charges[0] and extra_charges[1].
    for (const AdditionalChargeItem &charge : m_additionalCharges) {
        const QString name = charge.name.trimmed();
        if (name.isEmpty()) {
            continue;
        }
        const QString prefix = QStringLiteral("extra_charges[%1][").arg(index++);
        form.addField(prefix + QStringLiteral("charge_name]"), name);
        form.addField(prefix + QStringLiteral("amount]"), numberText(charge.amount()));
        form.addField(prefix + QStringLiteral("gst_pct]"), numberText(charge.gstPercent()));
    }
    if (saveTextGiven(request.attachment)) {
        form.addFile(QStringLiteral("document_image"), *request.attachment);
    }

    // The screen and the panel may be destroyed while the request is under way. These pointers
    // turn null then, where a plain pointer would dangle.
    QPointer<QObject> screen(context);
    QPointer<QObject> panelNav(request.panelNavProvider);
    // The editors name the business by its record id in the form; the reloads and the
    // notice after it name it by business_id, as every receiver does.
    const QString businessKey = m_owner.selectedBusinessId();
    // The scope generation is read here, when the save starts, and compared when the answer comes.
    // The request is captured by value because the caller's object may be gone by then.
    auto finish = [this, request, moves, businessKey, scope = m_services.scopeGeneration(), screen,
                   panelNav, closeOverlay, done](const ApiReply &reply) {
        const bool ok = reply.isObject() && reply.isTrue("status");
        if (!m_services.inScope(scope)) {
            // The business or the session it was saved from has been left: nothing here
            // is that bill's any more, so the answer is only written down.
            QString outcome = QStringLiteral("not saved");
            if (ok) {
                const auto data = reply.json.find("data");
                outcome =
                    QStringLiteral("saved as ") +
                    (data != reply.json.end() ? QString::fromStdString(data->dump()) : QString());
            }
            qCWarning(lcBillSave).noquote() << "bill save of business" << businessKey
                                            << "answered after it was left:" << outcome;
            // The remembered save belongs to the scope that was left and must not hold up a save
            // in the new one. m_isSavingBill is left alone, since it may by now belong to a save
            // started after the change.
            m_unsettledSave.reset();
            if (closeOverlay) {
                closeOverlay();
            } else if (request.loaderAlreadyShown && request.closeCallerLoading) {
                request.closeCallerLoading();
            }
            done(false);
            return;
        }
        std::optional<QString> savedId;
        if (ok) {
            applySaved(reply, request, moves, businessKey, &savedId);
        } else if (reply.isObject()) {
            // The editor stays open with its cart: tell the user why.
            m_services.snackBar(screen,
                                BusinessServices::textOr(reply, "message", kSaveFallbackMessage));
        }
        m_isSavingBill = false;
        if (closeOverlay) {
            closeOverlay();
        } else if (request.loaderAlreadyShown && request.closeCallerLoading) {
            request.closeCallerLoading();
        }
        // Skipped when the panel has gone or no follow-up screen is set; the save still counts as
        // done.
        if (ok && panelNav && m_saveScreens.openAfterSave) {
            const std::optional<MybusinessDatum> &business = m_owner.selectedBusiness();
            m_saveScreens.openAfterSave(
                panelNav, business ? business->business_id.value_or(0) : 0,
                SavedBillView{savedId.value_or(QString()), request.payment_mode, request.isEdit,
                              request.collectAmount, request.selectedPaymentMode});
        }
        // Comes after applySaved and only on success. After a failure the base quantities are
        // still there, so another try subtracts the same amounts.
        if (ok) {
            clearEditingInvoiceState();
        }
        m_services.notify();
        done(ok);
    };
    // An earlier save's outcome is settled from the server's bills before anything is sent:
    // landed, it ends as saved; not landed, `send` (if any) sends this one.
    auto settle = [this, screen, finish](std::function<void()> send) {
        findUnsettledSave(*m_unsettledSave, [this, screen, finish, send](WriteLanding landing,
                                                                         const QString &id) {
            if (landing == WriteLanding::landed) {
                m_unsettledSave.reset();
                m_services.snackBar(screen, kSaveLanded);
                // Builds a reply like that of a successful save, with the id that was found, so
                // that the normal path updates stock, lists and screens.
                finish(ApiReply::fromJson({{"status", true}, {"data", id.toStdString()}}));
            } else if (landing == WriteLanding::notLanded && send) {
                m_unsettledSave.reset();
                send();
            } else {
                // When the bill is known to be absent, the record is cleared and the next press
                // sends straight away. When the outcome is still unknown it stays, and the next
                // press checks again first.
                if (landing == WriteLanding::notLanded) {
                    m_unsettledSave.reset();
                }
                m_services.snackBar(screen, landing == WriteLanding::notLanded ? kSaveNotLanded
                                                                               : kSaveStillUnknown);
                // Ends the save as failed without a second message, as an empty reply is no
                // object.
                finish(ApiReply::emptyText());
            }
        });
    };
    // Holds the form by value, because it may be sent only after the lookup of an earlier save has
    // come back.
    auto send = [this, form, request, lines, screen, finish, settle] {
        m_services.sendForm(QStringLiteral("invoice_add Api"), screen.data(), HttpMethod::post,
                            form, QStringLiteral("bills/save"),
                            [this, request, lines, screen, finish, settle](const ApiReply &reply) {
                                if (reply.answered) {
                                    finish(reply);
                                    return;
                                }
                                // The bill may be on the server: find out before the editor
                                // offers Save Bill again.
                                m_unsettledSave = unsettledOf(request, lines);
                                m_services.snackBar(screen, kSaveUnknown);
                                settle({});
                            });
    };
    if (m_unsettledSave) {
        m_services.snackBar(screen, kSaveChecking);
        settle(send);
    } else {
        send();
    }
}

// Sums the movement per stock, since a stock can stand on several lines: 3 on one and -1 on
// another make 2. Cart lines carry it in stock_reduce_qty, and a return's own lines in their
// quantity.
QHash<qint64, Decimal> BillSaveGroup::documentMoves(const QList<Json> &lines, const Json &removed,
                                                    bool ownLines) const {
    QHash<qint64, Decimal> moves;
    const auto add = [&moves](const Json &line, const char *key) {
        if (!line.is_object()) {
            return;
        }
        const std::optional<qint64> stock = rules::wholeOfNumber(line.value("stock_id", Json()));
        const Json value = line.value(key, Json());
        // The quantity may be a number or a text. A line whose stock id or quantity cannot be read
        // adds nothing.
        const std::optional<Decimal> qty =
            value.is_string()
                ? Decimal::parse(QStringView(QString::fromStdString(value.get<std::string>())))
                : rules::decimalOfNumber(value);
        if (stock && qty) {
            moves[*stock] += *qty;
        }
    };
    for (const Json &line : lines) {
        add(line, ownLines ? "quantity" : "stock_reduce_qty");
    }
    for (const Json &line : removed) {
        add(line, "stock_reduce_qty");
    }
    // A return that held 4 and now has 6 moves 2, and a stock no longer on it moves -4. Cart lines
    // must not come through here, because productsForApi has already subtracted what they held.
    if (ownLines && m_editDeltaBillId) {
        // A change of a saved return: it moved what it held when it was saved before.
        for (auto it = m_editBaseQty.cbegin(); it != m_editBaseQty.cend(); ++it) {
            if (const std::optional<qint64> stock = rules::parseWholeText(it.key())) {
                moves[*stock] -= it.value();
            }
        }
    }
    return moves;
}

// Runs once the save is known to have succeeded. Stock comes first, while the rows still show what
// the bill took; then the rows are reset, the lists are reloaded and the notice goes out, which
// needs the saved id read just before.
void BillSaveGroup::applySaved(const ApiReply &reply, const InvoiceAddRequest &request,
                               const QHash<qint64, Decimal> &moves, const QString &businessKey,
                               std::optional<QString> *savedId) {
    BillCartGroup &cart = m_owner;
    cart.m_subtotal = Decimal();
    m_additionalCharges = {};
    // This device's stock follows what the server was told, not the cart: an unchanged
    // re-save moves nothing, a return moves its own lines.
    const bool out =
        request.billType == QLatin1String("1") || request.billType == QLatin1String("4");
    const bool in =
        request.billType == QLatin1String("2") || request.billType == QLatin1String("3");
    // Types "1" and "4" take from stock, "2" and "3" add to it, and any other type leaves it
    // alone. A negative movement works in reverse: when an edited sale drops from 5 to 3, the
    // movement is -2 and the stock rises by 2.
    if (out || in) {
        for (const StockRow &row : m_owner.stockList()) {
            const auto move = row->stock_id ? moves.constFind(*row->stock_id) : moves.cend();
            if (move != moves.cend() && !move.value().isZero()) {
                const Decimal onHand = BillFigures::readNumber(row->qty_on_hand);
                row->qty_on_hand = numberText(out ? onHand - move.value() : onHand + move.value());
            }
        }
    }
    // Only the rows the bill took are reset: any other row keeps the price it shows.
    for (const StockRow &row : m_owner.stockList()) {
        // Either sign is enough: a quantity in the field, or the row being marked as selected.
        const bool touched =
            cartfigures::lineQuantity(row->qtyController) || row->isSelected.value_or(false);
        if (touched) {
            resetSavedRow(*row);
        }
    }
    m_owner.releaseEditRows();
    const auto data = reply.json.find("data");
    // The id may come as a text or as another JSON value, and both end up as text. A missing or
    // null value leaves savedId unset.
    if (data != reply.json.end() && !data->is_null()) {
        *savedId = data->is_string() ? QString::fromStdString(data->get<std::string>())
                                     : rules::textForm(*data);
    }
    // callingfrom keeps its default of 1, so this asks for the first page of the business-wide
    // list, narrowed to the type just saved.
    BillListQuery query;
    query.business_id = businessKey;
    query.bill_type = request.billType;
    m_owner.getgetbilllist(query);
    // A new bill, an edit or a return changes what its party owes.
    if (!businessKey.isEmpty()) {
        m_owner.getduepartylist(businessKey, nullptr);
    }
    sendNotice(request, businessKey, savedId->value_or(QString()));
}

void BillSaveGroup::resetSavedRow(StockListDatum &row) const {
    row.isSelected = false;
    row.qtyController = QStringLiteral("0");
    Unit *unit = nullptr;
    if (!row.units.isEmpty()) {
        for (Unit &u : row.units) {
            u.selected = false;
        }
        // Goes back to the base unit, or to the first unit when none is marked as base. All marks
        // were cleared just above, so exactly one unit ends up selected.
        auto base = std::find_if(row.units.begin(), row.units.end(),
                                 [](const Unit &u) { return u.isBase == 1; });
        unit = base != row.units.end() ? &*base : &row.units.first();
        unit->selected = true;
    }
    if (m_owner.isSaleMode()) {
        // Back to the chosen unit's price, else the row's own: never a blank "0".
        const std::optional<Decimal> price =
            unit && unit->salePrice ? unit->salePrice : row.salePrice;
        row.CustomsalePrice = price ? price->toString() : QStringLiteral("0");
    } else {
        // The order is the reverse of the sale price above: the row's own purchase price comes
        // first, then the unit's, then zero.
        const Decimal price = row.purchasePrice             ? *row.purchasePrice
                              : unit && unit->purchasePrice ? *unit->purchasePrice
                                                            : Decimal();
        row.CustomsalepurchasePrice = price.toString();
    }
    row.imei.removeIf([](const ImeiDatum &serial) { return serial.isSelected; });
    // Serial-tracked stock is the count of serials left, which replaces the figure applySaved has
    // just worked out. With 5 serials and 2 taken, 3 remain; were the movement subtracted after
    // this, it would give 1.
    if (row.tracking_type == QLatin1String("imei_serial")) {
        row.qty_on_hand = QString::number(row.imei.size());
    }
    for (Batch &batch : row.batches) {
        BillCartGroup::clearBatchLine(batch);
    }
}

// Tells the other devices that a bill changed. It is sent under the business_id that was current
// when the save began, not under the record id used in the form.
void BillSaveGroup::sendNotice(const InvoiceAddRequest &request, const QString &businessKey,
                               const QString &savedId) const {
    if (businessKey.isEmpty()) {
        // No device could tell which business it is for.
        qCWarning(lcBillSave) << "no current business: the save's notice is not sent";
        return;
    }
    // An order id in the request wins; without one, the id the server gave the saved bill is used,
    // which is an empty text if the reply had none.
    const QString orderId =
        request.order_id && !request.order_id->isEmpty() ? *request.order_id : savedId;
    Json notice = Json::object();
    notice["user_id"] = m_noticeUserId().toStdString();
    notice["device_session_id"] = m_noticeSessionId().toStdString();
    notice["action"] = "invoice_update";
    notice["businessid"] = businessKey.toStdString();
    notice["order_id"] = orderId.toStdString();
    notice["status"] = "1";
    // The acknowledgement callback is empty, so nothing here waits for the notice to arrive or
    // acts on its loss.
    m_owner.noticeSocket()->emitWithAck(QStringLiteral("pos_update"), notice, &m_owner, {});
}

}  // namespace business
