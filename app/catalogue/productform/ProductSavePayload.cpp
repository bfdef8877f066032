/*
 * Turns a snapshot of the product form into the body of a save request. firstFailure names the
 * first reason not to save, and fieldMap builds the JSON; fieldMap repeats none of those checks,
 * so the caller has to run firstFailure first. Level 0 of the levels is the base unit throughout,
 * and each later level is built on the one before it. stockItemBatchBody is a second entry point
 * that sends only the batches of one stock row, with its own rules for dates and unit ids. Nothing
 * here changes the form's data.
 */
#include "catalogue/productform/ProductSavePayload.h"

#include <QSet>

#include "billview/figures/BillFigures.h"
#include "catalogue/productform/ProductFormText.h"
#include "catalogue/productform/ProductLevelRules.h"

namespace productsave {

namespace {

using productlevels::decimalOf;
using rules::Json;

std::string saveText(const QString &text) {
    return text.toStdString();
}

// A decimal as the server reads it: 120 goes as 120.0.
Json saveDecimal(const Decimal &value) {
    return Json(value.toDouble());
}

// Blank, unreadable and fractional text all give 0: "12" gives 12, "2.5" gives 0 and not 2.
// Callers that must tell a typed 0 from bad text need wholeOf itself.
qint64 saveWhole(const QString &text) {
    return productlevels::wholeOf(text).value_or(0);
}

// Null when the level has no unit or its unit has no id yet, so the key is still present in the
// entry.
Json idOrNull(const PackagingVariant &level) {
    return level.unit && level.unit->id ? Json(*level.unit->id) : Json();
}

bool isProduct(const SaveInputs &in) {
    return in.draft.itemKind == 0;
}

// A service is always "none", whatever tracking type the draft still holds, which keeps leftover
// serials and batches out of its request.
QString trackingText(const SaveInputs &in) {
    return in.draft.itemKind == 1 ? QStringLiteral("none") : in.draft.trackingType;
}

// The quantity as the server takes it: digits when whole, else two decimals as text.
Json quantityJson(const Decimal &quantity) {
    // Equal to its own truncation means whole: 75 goes as the number 75, while 12.5 differs from
    // 12 and goes as text. The JSON type therefore changes with the value.
    if (Decimal::fromWhole(quantity.truncated()) == quantity) {
        return Json(quantity.truncated());
    }
    return Json(saveText(quantity.rounded(2).toString()));
}

// With levels present the draft's typed unit name is not looked at: the base unit's name comes
// first, then its label, then "PCS". The typed name counts only when there are no levels.
QString unitText(const SaveInputs &in) {
    if (!in.levels.isEmpty()) {
        const PackagingVariant &base = in.levels.first();
        QString name = base.unit ? base.unit->unit_name.value_or(QString()) : QString();
        if (name.isEmpty()) {
            name = base.unitLabel.trimmed();
        }
        return name.isEmpty() ? QStringLiteral("PCS") : name;
    }
    const QString typed = in.draft.unitName.trimmed();
    return typed.isEmpty() ? QStringLiteral("PCS") : typed;
}

// Once there are levels, the base level's price replaces the draft's, even when it is blank.
QString baseSalePrice(const SaveInputs &in) {
    return in.levels.isEmpty() ? in.draft.salePrice : in.levels.first().salePrice;
}

// Stored flags win over every other rule, so an edited product keeps its stored value, or 0 when
// none was stored. Otherwise a product that may have a food type sends 2 for 2 and 1 for anything
// else.
int foodTypeValue(const SaveInputs &in) {
    if (const auto &stored = in.draft.storedFlags) {
        return int(stored->foodType.value_or(0));
    }
    if (!isProduct(in) || !in.foodTypeAllowed) {
        return 0;
    }
    return in.draft.foodType == 2 ? 2 : 1;
}

}  // namespace

// Returns one message, the first that applies, or none when the save may go on. The order of the
// checks decides which message the user sees.
std::optional<QString> firstFailure(const SaveInputs &in) {
    const ProductFormDraft &d = in.draft;
    const bool product = d.itemKind == 0;
    const bool service = d.itemKind == 1;
    // Only a known false stops the save. The comparison with a filled optional lets an empty one
    // pass, since no answer is not the same as a code in use.
    if (product && d.skuAvailable == std::optional<bool>(false)) {
        return QStringLiteral("This item code is already in use. Please choose a different one.");
    }
    if (product && d.skuChecking) {
        return QStringLiteral("Please wait, checking item code...");
    }
    // Written as "not above 0" so that blank or unreadable text, which decimalOf reads as 0, and
    // negative prices all stop here.
    if (service && !(decimalOf(baseSalePrice(in)) > Decimal())) {
        return QStringLiteral("Please enter Price");
    }
    // The checks below concern levels, serials and batches, which only a product has to satisfy.
    if (!product) {
        return std::nullopt;
    }
    QList<PackagingVariant> configured;
    for (const PackagingVariant &level : in.levels) {
        if (productlevels::isConfigured(level)) {
            configured.append(level);
        }
    }
    if (configured.isEmpty()) {
        return QStringLiteral("Please configure packaging unit before saving");
    }
    if (d.trackingType == QLatin1String("none")) {
        // Without tracking, one sellable level is enough; the serial branch below is stricter and
        // wants a price on every configured level.
        const bool sellable =
            std::any_of(configured.begin(), configured.end(), [&in](const PackagingVariant &l) {
                return productlevels::isSellable(l, in.stockTracked);
            });
        if (!sellable) {
            return in.stockTracked
                       ? QStringLiteral(
                             "Please enter Stock Qty and Price for at least one packaging unit")
                       : QStringLiteral("Please enter Price for at least one packaging unit");
        }
    } else if (d.trackingType == QLatin1String("imei_serial")) {
        if (std::any_of(configured.begin(), configured.end(), productlevels::hasNoPrice)) {
            return QStringLiteral("Please enter Price for all packaging units");
        }
        // A number given twice would be two units with one number.
        QSet<QString> seen;
        for (const ImeiEntry &row : in.serials) {
            // Trimmed the same way as in serialList, so " A1" and "A1" count as one number here
            // just as they would in the request. Case still matters: "a1" is another number.
            const QString number = row.number.trimmed();
            if (number.isEmpty()) {
                continue;
            }
            if (seen.contains(number)) {
                return QStringLiteral("IMEI/Serial No already added to the list");
            }
            seen.insert(number);
        }
    } else if (d.trackingType == QLatin1String("batch")) {
        // all_of is true for an empty list, so having no rows and having only unnamed rows give
        // the same message. One named row is enough to pass.
        if (std::all_of(in.batches.begin(), in.batches.end(), [](const BatchEntry &row) {
                return row.batchNumber.trimmed().isEmpty();
            })) {
            return QStringLiteral("Please add at least one batch");
        }
    }
    return std::nullopt;
}

// Batch tracking is tested first, so its quantity is the sum of the rows' received quantities even
// when stock is not tracked. Otherwise tracked stock uses the level totals, which fall back to the
// stored quantity when there are no levels, and untracked stock gives 0.
Decimal itemQuantity(const SaveInputs &in) {
    if (trackingText(in) == QLatin1String("batch")) {
        Decimal total;
        for (const BatchEntry &row : in.batches) {
            total += decimalOf(row.qtyReceived);
        }
        return total;
    }
    if (in.stockTracked) {
        return productlevels::totals(in.levels, in.storedQty).totalBaseUnitQty;
    }
    return Decimal();
}

// Takes the tax out of a price that includes it: 118 at 18 percent is 118 * 100 / 118, so 100. A
// blank percentage reads as 0 and leaves the price as it is.
QString preTaxPriceText(const QString &salePrice, const QString &gstPercent) {
    const Decimal price = decimalOf(salePrice);
    const Decimal hundred = Decimal::fromWhole(100);
    const Decimal divisor = hundred + decimalOf(gstPercent);
    // The divisor is zero only for a percentage of -100; the price then goes out undivided.
    // Multiplying by 100 before dividing leaves the rounding to the end.
    const Decimal value =
        divisor.isZero() ? price : BillFigures::divide(price * hundred, divisor, 2);
    return value.rounded(2).toString();
}

// The base level always gets an entry, with a null unit_id if it has no unit, while a higher level
// without a unit is left out.
Json unitsList(const QList<PackagingVariant> &levels) {
    Json list = Json::array();
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const PackagingVariant &level = levels.at(i);
        const bool base = i == 0;
        if (!base && productlevels::lacksUnit(level)) {
            continue;
        }
        Json entry = Json::object();
        entry["unit_id"] = idOrNull(level);
        // The parent is the neighbour in the levels list, not the last entry written to the JSON;
        // 0 stands for no parent id.
        const PackagingVariant *below = base ? nullptr : &levels.at(i - 1);
        entry["parent_unit_id"] =
            below != nullptr && below->unit && below->unit->id ? *below->unit->id : 0;
        entry["is_base"] = base ? 1 : 0;
        // Below 1 would make the level hold nothing; totals count it as 1, so does the server.
        const std::optional<qint64> conversion = productlevels::wholeOf(level.conversion);
        // The base is 1 whatever its text says. For a higher level "12" gives 12, while "0" and
        // blank text give 1.
        entry["conversion_qty"] = base || !conversion || *conversion < 1 ? 1 : *conversion;
        entry["allow_purchase"] = 1;
        entry["allow_sale"] = base ? 1 : 0;
        entry["is_default_purchase"] = base ? 1 : 0;
        entry["is_default_sale"] = base ? 1 : 0;
        list.push_back(std::move(entry));
    }
    return list;
}

// Filters by isConfigured where unitsList filters by lacksUnit, so the two arrays can differ in
// length. Pair their entries by unit_id, never by position.
Json unitPricingList(const QList<PackagingVariant> &levels, const QString &baseMrp) {
    Json list = Json::array();
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const PackagingVariant &level = levels.at(i);
        if (!productlevels::isConfigured(level)) {
            continue;
        }
        // The base level's MRP is the form's field; a bigger level keeps what it had.
        const QString mrp = i == 0 && !baseMrp.trimmed().isEmpty() ? baseMrp : level.mrp;
        Json entry = Json::object();
        entry["unit_id"] = idOrNull(level);
        // Unlike the batch prices, a blank price here is sent as 0.0 and not left out.
        entry["purchase_price"] = saveDecimal(decimalOf(level.purchasePrice));
        entry["sale_price"] = saveDecimal(decimalOf(level.salePrice));
        entry["mrp"] = saveDecimal(decimalOf(mrp));
        list.push_back(std::move(entry));
    }
    return list;
}

Json serialList(const QList<ImeiEntry> &rows) {
    Json list = Json::array();
    for (const ImeiEntry &row : rows) {
        const QString number = row.number.trimmed();
        if (number.isEmpty()) {
            continue;
        }
        Json entry = Json::object();
        entry["imei_number"] = saveText(number);
        // The id is sent only for a row that carries one; any other row goes by its number alone.
        if (row.id) {
            entry["id"] = *row.id;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

namespace {

// The prices a batch level holds; a blank one says nothing and is left out.
void addBatchPrices(Json &entry, const PackagingVariant &variant) {
    // Zero, unreadable and negative prices are left out just like blank ones, because only values
    // above 0 are written.
    const Decimal sale = decimalOf(variant.salePrice);
    const Decimal purchase = decimalOf(variant.purchasePrice);
    const Decimal mrp = decimalOf(variant.mrp);
    if (sale > Decimal()) {
        entry["sale_price"] = saveDecimal(sale);
    }
    if (purchase > Decimal()) {
        entry["purchase_price"] = saveDecimal(purchase);
    }
    if (mrp > Decimal()) {
        entry["mrp"] = saveDecimal(mrp);
    }
}

}  // namespace

// A variant needs a unit id to be listed, but no price: one without prices still gives an entry
// holding only unit_id. The list is empty only when no variant has an id.
Json batchUnitPricing(const BatchEntry &row) {
    Json list = Json::array();
    for (const PackagingVariant &variant : row.variants) {
        if (!variant.unit || !variant.unit->id) {
            continue;
        }
        Json entry = Json::object();
        entry["unit_id"] = *variant.unit->id;
        addBatchPrices(entry, variant);
        list.push_back(std::move(entry));
    }
    return list;
}

// Each row gives one entry, in row order. A value the row lacks means a missing key, not a null or
// a 0, so code reading these entries must test for the key.
Json batchesList(const QList<BatchEntry> &rows) {
    Json list = Json::array();
    for (const BatchEntry &row : rows) {
        Json entry = Json::object();
        if (row.originalBatchId) {
            entry["batch_id"] = *row.originalBatchId;
        }
        if (!row.batchNumber.trimmed().isEmpty()) {
            entry["batch_number"] = saveText(row.batchNumber.trimmed());
        }
        if (!row.mfgDate.trimmed().isEmpty()) {
            entry["mfg_date"] = saveText(productform::toApiDate(row.mfgDate));
        }
        if (!row.expDate.trimmed().isEmpty()) {
            entry["expiry_date"] = saveText(productform::toApiDate(row.expDate));
        }
        const qint64 qty = saveWhole(row.qtyReceived);
        if (qty > 0) {
            entry["qty"] = qty;
        }
        if (row.unitId) {
            entry["unit_id"] = *row.unitId;
        }
        Json pricing = batchUnitPricing(row);
        if (!pricing.empty()) {
            entry["unit_pricing"] = std::move(pricing);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// Works out the values that several fields share, fills the fields through common, then adds the
// parts that depend on levels, tracking and edit mode. Some later writes replace earlier ones on
// purpose, so the order of the blocks matters.
Json fieldMap(const SaveInputs &in) {
    const ProductFormDraft &d = in.draft;
    const bool product = isProduct(in);
    const Decimal quantity = itemQuantity(in);
    const QString sale = baseSalePrice(in);
    const QString preTax = preTaxPriceText(sale, d.gstPercent);
    // These fields travel as text, and an empty one becomes "0" so that the key never holds an
    // empty string.
    const auto orZero = [](const QString &text) {
        return saveText(text.isEmpty() ? QStringLiteral("0") : text);
    };
    // 0 means no alert: it is sent when the alert is off or the item is not a product, even if a
    // number is still typed in the field.
    const qint64 lowStock = product && d.lowStockAlert ? saveWhole(d.lowStock) : 0;
    // Only the exact text "Without Tax" gives 2; any other text, including none, gives 1.
    const int purchaseType = d.purchasePriceTaxType == QLatin1String("Without Tax") ? 2 : 1;

    Json map = Json::object();
    // The two branches differ in little: an edit adds stock_id and names its quantity qty_on_hand
    // where a new item uses qty. A field that both need belongs in both branches, or once in the
    // shared part after them.
    const auto common = [&](bool edit) {
        if (!edit) {
            map["shop_id"] = saveText(d.businessId);
            map["food_type"] = foodTypeValue(in);
            map["product_name"] = saveText(d.productName);
            map["tracking_type"] = saveText(trackingText(in));
            map["sub_category_id"] = Json();
            map["category_id"] = Json();
            map["qty"] = quantityJson(quantity);
            map["product_type"] = d.productType;
            map["barcode"] = saveText(d.barcode);
            map["hsn"] = saveText(d.hsn);
            map["unit_type"] = saveText(unitText(in));
            map["purchase_price"] = saveDecimal(decimalOf(d.purchasePrice));
            map["sale_price"] = saveDecimal(decimalOf(sale));
        } else {
            // The id goes as text, and as an empty string when the draft has none.
            map["stock_id"] = saveText(d.stockId ? QString::number(*d.stockId) : QString());
            map["shop_id"] = saveText(d.businessId);
            map["product_name"] = saveText(d.productName);
            map["product_type"] = d.productType;
            map["tracking_type"] = saveText(trackingText(in));
            map["food_type"] = foodTypeValue(in);
            map["barcode"] = saveText(d.barcode);
            map["hsn"] = saveText(d.hsn);
            map["unit_type"] = saveText(unitText(in));
            map["purchase_price"] = saveDecimal(decimalOf(d.purchasePrice));
            // For product type 2 an edit sends 0, whatever quantity the levels or batches add up
            // to.
            map["qty_on_hand"] = d.productType == 2 ? Json(0) : quantityJson(quantity);
            map["sale_price"] = saveDecimal(decimalOf(sale));
            map["sub_category_id"] = Json();
            map["category_id"] = Json();
        }
        map["sale_discount"] = saveDecimal(decimalOf(d.discount));
        map["mrp"] = saveDecimal(decimalOf(d.mrp));
        map["wholesale_price"] = saveDecimal(decimalOf(d.wholesalePrice));
        map["min_wholesale_qty"] = saveWhole(d.wholesaleQty);
        map["gst_percent"] = orZero(d.gstPercent);
        map["gst_tax_type"] = orZero(d.gstTaxType);
        map["purchase_price_type"] = purchaseType;
        map["sale_price_type"] = 1;
        map["cess_percent"] = orZero(d.cessPercent);
        map["cess_tax_type"] = "0";
        map["low_stock_alert"] = lowStock;
        map["as_of_date"] = saveText(d.asOfDate);
        map["cgst_amt"] = saveText(preTax);
        map["sgst_amt"] = saveText(preTax);
        map["igst_amt"] = saveText(preTax);
    };
    common(d.isEdit);
    if (in.menuLabelId) {
        map["menu_label_ids"] = *in.menuLabelId;
    }
    // Both flags use 1 for on and 2 for off, never 0, and a service always gets 2 from these two
    // lines.
    map["is_inventory_manage"] = product && in.stockTracked ? 1 : 2;
    map["iskot_allow"] = product && d.iskotAllow == 1 ? 1 : 2;
    // Has to come after the two lines above, since it overwrites them: an edited product keeps its
    // stored flags, and a flag that was not stored becomes 2.
    if (const auto &stored = d.storedFlags) {
        map["is_inventory_manage"] = stored->isInventoryManage.value_or(2);
        map["iskot_allow"] = stored->iskotAllow.value_or(2);
    }
    // Without levels both keys stay out of the request, which is not the same as sending empty
    // lists.
    if (!in.levels.isEmpty()) {
        map["units"] = unitsList(in.levels);
        map["unit_pricing"] = unitPricingList(in.levels, d.mrp);
    }
    // Uses trackingText and not the draft's own type, so a service sends neither list.
    const QString tracking = trackingText(in);
    if (tracking == QLatin1String("imei_serial")) {
        map["imei_serials"] = serialList(in.serials);
    } else if (tracking == QLatin1String("batch")) {
        map["batches"] = batchesList(in.batches);
    }
    if (d.isEdit && !d.removedImages.isEmpty()) {
        Json names = Json::array();
        for (const QString &name : d.removedImages) {
            names.push_back(saveText(name));
        }
        map["deleted_images"] = std::move(names);
    }
    return map;
}

Json stockItemBatchBody(const StockListDatum &stock, const QList<BatchEntry> &rows) {
    Json body = Json::object();
    // stock_id is preferred and productId is the fallback; with neither, the key is sent as null.
    const std::optional<qint64> id = stock.stock_id ? stock.stock_id : stock.productId;
    body["stock_id"] = id ? Json(saveText(QString::number(*id))) : Json();
    body["tracking_type"] = "batch";
    Json batches = Json::array();
    for (const BatchEntry &row : rows) {
        Json entry = Json::object();
        if (row.originalBatchId) {
            entry["batch_id"] = *row.originalBatchId;
        }
        if (!row.batchNumber.trimmed().isEmpty()) {
            entry["batch_number"] = saveText(row.batchNumber.trimmed());
        }
        // A date that does not split into the expected three parts is left out of the entry.
        // batchesList differs: it tests only for blank text and converts with toApiDate.
        if (const auto mfg = productlevels::stockItemApiDate(row.mfgDate)) {
            entry["mfg_date"] = saveText(*mfg);
        }
        if (const auto expiry = productlevels::stockItemApiDate(row.expDate)) {
            entry["expiry_date"] = saveText(*expiry);
        }
        const qint64 qty = saveWhole(row.qtyReceived);
        if (qty > 0) {
            entry["qty"] = qty;
        }
        if (row.unitId) {
            entry["unit_id"] = *row.unitId;
        }
        Json pricing = Json::array();
        for (const PackagingVariant &variant : row.variants) {
            // Here the sale price decides, not the unit id as in batchUnitPricing: a blank one
            // drops the variant along with its purchase price and MRP, while a typed "0" keeps it
            // and sends 0.0.
            if (variant.salePrice.trimmed().isEmpty()) {
                continue;
            }
            Json price = Json::object();
            // The unit id is searched in order: the variant's own unit, the id carried by a seeded
            // level key, then the row's unit. If all three are missing, the price goes without
            // unit_id.
            std::optional<qint64> unitId = variant.unit ? variant.unit->id : std::nullopt;
            if (!unitId) {
                unitId = productlevels::seededUnitId(variant.key);
            }
            if (!unitId) {
                unitId = row.unitId;
            }
            if (unitId) {
                price["unit_id"] = *unitId;
            }
            price["sale_price"] = saveDecimal(decimalOf(variant.salePrice));
            const Decimal purchase = decimalOf(variant.purchasePrice);
            const Decimal mrp = decimalOf(variant.mrp);
            if (purchase > Decimal()) {
                price["purchase_price"] = saveDecimal(purchase);
            }
            if (mrp > Decimal()) {
                price["mrp"] = saveDecimal(mrp);
            }
            pricing.push_back(std::move(price));
        }
        if (!pricing.empty()) {
            entry["unit_pricing"] = std::move(pricing);
        }
        batches.push_back(std::move(entry));
    }
    body["batches"] = std::move(batches);
    return body;
}

}  // namespace productsave
