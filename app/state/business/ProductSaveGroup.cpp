/*
 * Sends the item form's product and batch saves, folds the saved rows into the catalogue's
 * displayed and full stock lists, and keeps the form's own rows of serials, batches, packaging
 * levels and images. A save goes out, and its reply is turned into shared stock rows before the
 * caller's completion runs. When no answer comes, the save is remembered in m_unsettledProduct or
 * m_unsettledBatchStock and looked for in a fresh read of the stock list. The next Save of the
 * same item asks that question again before it sends. Callbacks carry the scope generation they
 * began under, to notice a change of business.
 */
#include "state/business/ProductSaveGroup.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

#include <algorithm>

#include "core/base/Notices.h"
#include "engine/LogCategory.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "state/business/MapForm.h"
#include "state/business/StockCartCarry.h"

TANDIRO_LOGGING_CATEGORY(lcProductSave, "tandiro.business.product")

namespace business {

namespace {

using SaveJson = nlohmann::ordered_json;

// A save whose reply said nothing: said, then settled from the stock list.
const QString kProductUnknown =
    QStringLiteral("No answer from the server: checking whether the item was saved...");
const QString kProductChecking =
    QStringLiteral("Checking whether the last save of the item was taken before saving again...");
const QString kProductLanded = QStringLiteral("The item was saved.");
const QString kProductNotLanded =
    QStringLiteral("The item was not saved. Press Save to send it again.");
// Shown when the stock list could not answer either. The remembered save is kept in that case,
// which is why the next Save checks before it sends.
const QString kProductStillUnknown = QStringLiteral(
    "Whether the item was saved is not known yet. Check the connection: Save checks again "
    "before it sends anything.");
const QString kBatchUnknown =
    QStringLiteral("No answer from the server: checking whether the batch was saved...");
const QString kBatchChecking =
    QStringLiteral("Checking whether the last batch was saved before saving again...");
const QString kBatchLanded = QStringLiteral("The batch was saved.");
const QString kBatchNotLanded =
    QStringLiteral("The batch was not saved. Press Save to send it again.");
const QString kBatchStillUnknown = QStringLiteral(
    "Whether the batch was saved is not known yet. Check the connection: Save checks again "
    "before it sends anything.");

const SaveJson &savedValueAt(const SaveJson &object, const char *key) {
    return rules::valueAt(object, key);
}

// The first of the values that is there (not null).
const SaveJson &firstSavedValue(std::initializer_list<const SaveJson *> values) {
    // Static, so the returned reference outlives the call when no value is there. The other
    // results refer to the caller's own values, which must live as long as the result is used.
    static const SaveJson none;
    for (const SaveJson *value : values) {
        if (!value->is_null()) {
            return *value;
        }
    }
    return none;
}

std::optional<QString> savedText(const SaveJson &value) {
    // Null becomes no text, while an empty text stays an empty text, so a caller's value_or
    // default stands in for a missing value but not for a blank one.
    return value.is_null() ? std::nullopt : std::optional<QString>(rules::textForm(value));
}

// A value the table wants as a whole number; false when it is there with another kind.
bool readSavedWhole(const SaveJson &value, rules::PackedWhole &into, const char *key,
                    QString *error) {
    // A missing value is no error: the field is emptied and the read goes on. Only a value of
    // another kind makes the whole row fail.
    if (value.is_null()) {
        into.reset();
        return true;
    }
    into = rules::wholeOfNumber(value);
    if (!into) {
        *error = QStringLiteral("%1: a whole number is due, found %2")
                     .arg(QLatin1String(key), rules::kindName(value));
        return false;
    }
    return true;
}

template <class T>
bool readSavedList(const SaveJson &value, QList<T> &into, const char *key, QString *error) {
    // Cleared before anything is checked, so a null value gives an empty list. After a failure the
    // list may hold the elements read before the bad one, so callers drop it when false comes
    // back.
    into.clear();
    if (value.is_null()) {
        return true;
    }
    if (!value.is_array()) {
        *error = QStringLiteral("%1: a list is due, found %2")
                     .arg(QLatin1String(key), rules::kindName(value));
        return false;
    }
    for (const SaveJson &element : value) {
        auto read = T::fromJson(element);
        if (!read) {
            *error = QLatin1String(key) + QStringLiteral(": ") + read.error().text();
            return false;
        }
        into.append(std::move(read).value());
    }
    return true;
}

// Whether the saved batches hold every new batch that was sent: a batch without an id
// comes back under its number (any case), or, sent without one, as one more batch the row
// did not have.
bool keptNewBatches(const SaveJson &payload, const QList<Batch> &before,
                    const QList<Batch> &after) {
    // Ids the row had before the save; whatever comes back outside this set may be a batch this
    // save made. Example: before holds 1 and 2, after holds 1, 2, 3 and 4, so 3 and 4 are the
    // added ones.
    QSet<qint64> known;
    for (const Batch &batch : before) {
        if (batch.batch_id) {
            known.insert(*batch.batch_id);
        }
    }
    QList<const Batch *> added;
    for (const Batch &batch : after) {
        // A returned batch without an id cannot be matched to an earlier one, so it counts as
        // added.
        if (!batch.batch_id || !known.contains(*batch.batch_id)) {
            added.append(&batch);
        }
    }
    qsizetype unnamed = 0;
    const SaveJson &sent = savedValueAt(payload, "batches");
    // A payload without a list of batches sent no new batch, so there is nothing that could be
    // missing.
    if (!sent.is_array()) {
        return true;
    }
    for (const SaveJson &entry : sent) {
        // An entry with an id changes a batch the server already has; its presence proves nothing
        // about new ones, so it is passed over.
        if (!savedValueAt(entry, "batch_id").is_null()) {
            continue;
        }
        const QString number = savedText(savedValueAt(entry, "batch_number")).value_or(QString());
        if (number.trimmed().isEmpty()) {
            ++unnamed;
            continue;
        }
        const auto found = std::find_if(added.begin(), added.end(), [&](const Batch *batch) {
            return batch->batch_number.value_or(QString()).trimmed().compare(
                       number.trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (found == added.end()) {
            return false;
        }
        // Each returned batch answers for one sent entry. Without the erase, two new batches sent
        // under the same number would both be met by a single saved one.
        added.erase(found);
    }
    // What is left after the numbered entries were matched must cover those sent without a number.
    // With 3 and 4 added, and one entry "B7" and one blank sent, "B7" takes batch 3 and batch 4
    // covers the blank: 1 >= 1 holds. Had only 3 come back, 0 >= 1 would fail.
    return added.size() >= unnamed;
}

}  // namespace

void ProductSaveGroup::setImeiSerials(QList<ImeiEntry> rows) {
    m_imeiSerials = std::move(rows);
    m_services.notify();
}

void ProductSaveGroup::setImeiSerialNumber(qsizetype index, const QString &number) {
    // An index outside the list, such as one of a row removed meanwhile, changes nothing and tells
    // no screen. The same rule holds for the other calls here that take an index.
    if (index >= 0 && index < m_imeiSerials.size()) {
        m_imeiSerials[index].number = number;
        m_services.notify();
    }
}

void ProductSaveGroup::setImeiSerialError(qsizetype index, std::optional<QString> error) {
    if (index >= 0 && index < m_imeiSerials.size()) {
        m_imeiSerials[index].error = std::move(error);
        m_services.notify();
    }
}

void ProductSaveGroup::setBatches(QList<BatchEntry> rows) {
    m_batches = std::move(rows);
    m_services.notify();
}

void ProductSaveGroup::editBatch(qsizetype index, const std::function<void(BatchEntry &)> &edit) {
    if (index >= 0 && index < m_batches.size()) {
        // The callback gets the row in place, and the screens are told once after it returns,
        // however many fields it changed. The reference is good only during the call, so it must
        // not be kept.
        edit(m_batches[index]);
        m_services.notify();
    }
}

void ProductSaveGroup::setPackagingVariants(QList<PackagingVariant> rows) {
    m_packagingVariants = std::move(rows);
    m_services.notify();
}

void ProductSaveGroup::editPackagingVariant(qsizetype index,
                                            const std::function<void(PackagingVariant &)> &edit) {
    if (index >= 0 && index < m_packagingVariants.size()) {
        edit(m_packagingVariants[index]);
        m_services.notify();
    }
}

void ProductSaveGroup::setProductImages(QStringList paths) {
    m_productImages = std::move(paths);
    m_services.notify();
}

void ProductSaveGroup::setProductThumbnail(std::optional<QString> path) {
    m_productThumbnail = std::move(path);
    m_services.notify();
}

void ProductSaveGroup::addRow(const QString &value) {
    const QString number = value.trimmed();
    // One blank row at the end is enough to type into, so asking for another does nothing. A
    // number that is not blank is appended even after a blank row.
    if (number.isEmpty() && !m_imeiSerials.isEmpty() &&
        m_imeiSerials.last().number.trimmed().isEmpty()) {
        return;
    }
    ImeiEntry row;
    // The key comes from a counter that removeRow does not step back, rather than from the
    // position. After rows 0, 1 and 2 are added and 1 is removed, the next key ends in 3 and
    // cannot clash with the row that ended in 2.
    row.key = QStringLiteral("imei_") + QString::number(m_imeiRowCounter);
    ++m_imeiRowCounter;
    row.number = number;
    m_imeiSerials.append(std::move(row));
    m_services.notify();
}

void ProductSaveGroup::removeRow(qsizetype index) {
    if (index < 0 || index >= m_imeiSerials.size()) {
        return;
    }
    m_imeiSerials.removeAt(index);
    m_services.notify();
}

std::optional<qint64> ProductSaveGroup::resolveLabelId(const SaveJson &value) {
    const SaveJson *label = &value;
    // The label may come as one object or as a list of them, of which the first counts: [{"id":
    // 7}, {"id": 9}] gives 7. An empty list, a first element that is no object, or a bare number
    // or text gives no id.
    if (value.is_array()) {
        if (value.empty() || !value.front().is_object()) {
            return std::nullopt;
        }
        label = &value.front();
    } else if (!value.is_object()) {
        return std::nullopt;
    }
    const SaveJson &id = savedValueAt(*label, "id");
    if (id.is_null()) {
        return std::nullopt;
    }
    // Read through the text form, so an id sent as a number and one sent as a text take the same
    // path.
    return rules::parseWholeText(rules::textForm(id));
}

std::optional<StockListDatum> ProductSaveGroup::stockRowFromReply(const SaveJson &data,
                                                                  const SaveJson &payload,
                                                                  QString *error) {
    // A caller may pass no error text; the reasons then go into this local, so the checks below
    // can write through why without testing it.
    QString unused;
    QString *why = error != nullptr ? error : &unused;
    const SaveJson &stock = savedValueAt(data, "stock");
    const auto at = [&stock](const char *key) -> const SaveJson & {
        return savedValueAt(stock, key);
    };
    StockListDatum row;

    // The checks run in order and stop at the first failure, so why names the first bad field.
    // Fields read this way must have the right kind when present; those read with the tolerant and
    // lenient readers further down do not make the row fail.
    if (!readSavedWhole(firstSavedValue({&at("id"), &at("stock_id")}), row.stock_id, "stock.id",
                        why) ||
        !readSavedWhole(at("variant_id"), row.variant_id, "stock.variant_id", why) ||
        !readSavedWhole(firstSavedValue({&at("product_type"), &savedValueAt(data, "product_type")}),
                        row.product_type, "product_type", why)) {
        return std::nullopt;
    }
    row.productId = rules::tolerantWhole(at("product_id"));
    // The name in the reply's data goes first, then the one that was sent, then the stock
    // object's. So a reply that leaves the name out still gives the row the name the user saved.
    row.product_name =
        savedText(firstSavedValue({&savedValueAt(data, "product_name"),
                                   &savedValueAt(payload, "product_name"), &at("product_name")}))
            .value_or(QString());
    row.menu_label_id =
        resolveLabelId(at("label").is_null() ? savedValueAt(data, "label") : at("label"));
    row.shop_id =
        rules::tolerantWhole(firstSavedValue({&savedValueAt(data, "shop_id"), &at("shop_id")}));
    const SaveJson &tracking =
        firstSavedValue({&at("tracking_type"), &savedValueAt(data, "tracking_type")});
    if (!tracking.is_null() && !tracking.is_string()) {
        *why = QStringLiteral("tracking_type: a text is due, found ") + rules::kindName(tracking);
        return std::nullopt;
    }
    row.tracking_type = savedText(tracking);
    row.unit_type = savedText(at("unit_type")).value_or(QStringLiteral("Piece"));

    // Each price is kept twice: as the text the server sent and as a Decimal for sums. A missing
    // price becomes "0", so it parses as zero.
    const QString sale = savedText(at("sale_price")).value_or(QStringLiteral("0"));
    row.CustomsalePrice = sale;
    row.salePrice = Decimal::parse(QStringView(sale));
    const QString purchase = savedText(at("purchase_price")).value_or(QStringLiteral("0"));
    row.CustomsalepurchasePrice = purchase;
    row.purchasePrice = Decimal::parse(QStringView(purchase));
    // A purchase price that is there but cannot be parsed refuses the whole row, and the caller
    // then reloads the list from the server.
    if (!row.purchasePrice) {
        *why = QStringLiteral("stock.purchase_price: not a number");
        return std::nullopt;
    }
    row.mrp = rules::lenientDecimal(at("mrp")).value_or(Decimal());
    row.gst_percent = rules::lenientDecimal(at("gst_percent")).value_or(Decimal());
    row.sale_discount = savedText(at("sale_discount")).value_or(QStringLiteral("0"));
    row.wholesale_price = savedText(at("wholesale_price"));
    if (const auto barcode = savedText(at("barcode"))) {
        row.barcode = barcode->toStdString();
    }
    row.hsn = savedText(at("hsn"));
    row.min_wholesale_qty = rules::tolerantWhole(at("min_wholesale_qty")).value_or(0);
    row.low_stock_alert = rules::tolerantWhole(at("low_stock_alert")).value_or(0);
    row.qty_on_hand =
        savedText(firstSavedValue({&at("qty_on_hand"), &at("qty")})).value_or(QStringLiteral("0"));
    row.food_type = rules::tolerantWhole(at("food_type"));
    row.is_inventory_manage = rules::tolerantWhole(at("is_inventory_manage"));
    row.iskot_allow = rules::tolerantWhole(at("iskot_allow"));
    if (!readSavedList(firstSavedValue({&at("units"), &savedValueAt(data, "units")}), row.units,
                       "units", why) ||
        !readSavedList(firstSavedValue({&at("batches"), &savedValueAt(data, "batches")}),
                       row.batches, "batches", why) ||
        !readSavedList(firstSavedValue({&at("imei"), &savedValueAt(data, "imei")}), row.imei,
                       "imei", why)) {
        return std::nullopt;
    }
    row.thumbnail =
        savedText(firstSavedValue({&at("thumbnail"), &savedValueAt(data, "thumbnail")}));
    const SaveJson &images = firstSavedValue({&at("images"), &savedValueAt(data, "images")});
    if (!images.is_null() && !images.is_array()) {
        *why = QStringLiteral("images: a list is due, found ") + rules::kindName(images);
        return std::nullopt;
    }
    // Only null or a list gets this far, and null takes the empty list, so the loop then adds
    // nothing.
    for (const SaveJson &image : images.is_array() ? images : SaveJson::array()) {
        row.images.append(rules::textForm(image));
    }
    row.brand_id = 0;
    row.category_id = QStringLiteral("0");
    row.sub_category_id = 0;
    row.qtyController = QStringLiteral("0");
    return row;
}

void ProductSaveGroup::_updateStockPartial(QList<StockRow> &rows, const StockListDatum &stock) {
    // Without an id there is no telling which row to change. A list that does not hold the id is
    // left as it is too, so the caller can run this over both lists.
    if (!stock.stock_id) {
        return;
    }
    StockListDatum *row = nullptr;
    for (const StockRow &candidate : rows) {
        if (candidate->stock_id == stock.stock_id) {
            // The raw pointer reaches into the shared row, so the changes below show at once to
            // everyone who holds that row. It stays good because the list is not changed in this
            // method.
            row = candidate.get();
            break;
        }
    }
    if (row == nullptr) {
        return;
    }
    // Copies a field only when the saved row has it, so whatever the reply left out keeps the
    // value the list already showed instead of being blanked.
    const auto copy = [](auto &into, const auto &from) {
        if (from) {
            into = from;
        }
    };
    copy(row->product_name, stock.product_name);
    copy(row->brand_id, stock.brand_id);
    copy(row->category_id, stock.category_id);
    copy(row->sub_category_id, stock.sub_category_id);
    copy(row->purchasePrice, stock.purchasePrice);
    copy(row->stock_id, stock.stock_id);
    copy(row->productId, stock.productId);
    copy(row->CustomsalePrice, stock.CustomsalePrice);
    copy(row->CustomsalepurchasePrice, stock.CustomsalepurchasePrice);
    copy(row->variant_id, stock.variant_id);
    copy(row->menu_label_id, stock.menu_label_id);
    copy(row->unit_type, stock.unit_type);
    copy(row->sale_discount, stock.sale_discount);
    copy(row->wholesale_price, stock.wholesale_price);
    copy(row->min_wholesale_qty, stock.min_wholesale_qty);
    copy(row->low_stock_alert, stock.low_stock_alert);
    copy(row->is_low_stock, stock.is_low_stock);
    copy(row->hsn, stock.hsn);
    copy(row->tracking_type, stock.tracking_type);
    copy(row->qty_on_hand, stock.qty_on_hand);
    copy(row->food_type, stock.food_type);
    copy(row->is_inventory_manage, stock.is_inventory_manage);
    copy(row->iskot_allow, stock.iskot_allow);
    // An empty list is taken as nothing told, since a reply without the key also reads as an empty
    // list; the row then keeps its own. The same goes for the batches, serials and images below.
    if (!stock.units.isEmpty()) {
        row->units = stock.units;
    }
    if (!stock.batches.isEmpty()) {
        // The whole row is copied before its batches are replaced, because carryBatchLines needs
        // the row both as it was and as it is now. Taking the copy after the assignment would lose
        // the old batches.
        const StockListDatum before = *row;
        row->batches = stock.batches;
        carryBatchLines(before, *row);
    }
    if (!stock.imei.isEmpty()) {
        row->imei = stock.imei;
    }
    if (stock.thumbnail && !stock.thumbnail->isEmpty()) {
        row->thumbnail = stock.thumbnail;
    }
    if (!stock.images.isEmpty()) {
        row->images = stock.images;
    }
}

void ProductSaveGroup::StockAdd(QObject *context, bool isEdit, const SaveJson &payload,
                                const std::optional<QString> &thumbnail,
                                const std::optional<QStringList> &selectedMedia,
                                Completion<StockAddResult> fn) {
    const Completion<StockAddResult> done(context, std::move(fn));
    // Every way out must run this once. A path that hands over to send or to settle leaves the
    // loading open on purpose, as the one that takes over closes it at its own end.
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    FormData form;
    addMapFields(form, payload);
    if (thumbnail) {
        form.addFile(QStringLiteral("thumbnail"), *thumbnail);
    }
    if (selectedMedia) {
        for (const QString &path : *selectedMedia) {
            // The thumbnail goes once, as the thumbnail.
            if (!thumbnail || path != *thumbnail) {
                form.addFile(QStringLiteral("images"), path);
            }
        }
    }
    // The reply may come after the screen is gone; the QPointer is null by then, where the bare
    // pointer would dangle.
    const QPointer<QObject> screen(context);
    const quint64 scope = m_services.scopeGeneration();
    // Taken before anything is sent, because the stock ids known at this moment are what later
    // tells a newly made product from those that were there already.
    const UnsettledProduct product = unsettledProductOf(isEdit, payload);
    // A save whose reply said nothing is looked for in the stock list first: there, it ends
    // as saved; not there, send (if any) sends this one.
    auto settle = [this, screen, payload, closeLoading, scope, done](
                      const UnsettledProduct &unsettled, std::function<void()> send) {
        findUnsettledProduct(unsettled, [this, screen, payload, closeLoading, scope, done, send](
                                            WriteLanding landing, const StockRow &found) {
            // The business was changed while the list was read. The lists and the remembered save
            // now belong to another one, so this ends without touching them and reports nothing
            // saved.
            if (!m_services.inScope(scope)) {
                closeLoading();
                done({});
                return;
            }
            // A clear answer, either way, closes the question. On unknown it stays, so the next
            // Save of this product checks again instead of sending a possible duplicate.
            if (landing != WriteLanding::unknown) {
                m_unsettledProduct.reset();
            }
            if (landing == WriteLanding::landed) {
                closeLoading();
                StockAddResult result;
                result.saved = true;
                // The row found in the stock list stands in for the reply that never came, and is
                // folded into the lists just as a normal reply's row would be.
                foldSavedRow(*found, result.row);
                m_imeiSerials = {};
                m_services.snackBar(screen.data(), kProductLanded);
                m_services.notify();
                done(result);
                return;
            }
            // An empty send is false here. It is passed when the check follows a lost reply, so a
            // save that did not land is only reported and the user decides; with a real send the
            // new save goes out now, with the loading still open.
            if (landing == WriteLanding::notLanded && send) {
                send();
                return;
            }
            closeLoading();
            m_services.snackBar(screen.data(), landing == WriteLanding::notLanded
                                                   ? kProductNotLanded
                                                   : kProductStillUnknown);
            m_services.notify();
            done({});
        });
    };
    auto send = [this, context, isEdit, form, screen, payload, closeLoading, scope, product, settle,
                 done] {
        m_services.sendForm(
            QStringLiteral("StockAdd Api"), context, isEdit ? HttpMethod::patch : HttpMethod::post,
            form,
            isEdit ? QStringLiteral("product/stock/meta") : QStringLiteral("product/add-stock"),
            [this, screen, payload, closeLoading, scope, product, settle,
             done](const ApiReply &reply) {
                if (m_services.inScope(scope) && !reply.answered) {
                    // Remembered before the check starts, so that if the check itself gets no
                    // answer the question is still there for the next Save.
                    m_unsettledProduct = product;
                    m_services.snackBar(screen.data(), kProductUnknown);
                    settle(product, {});
                    return;
                }
                closeLoading();
                if (!m_services.inScope(scope)) {
                    // Saved, or not, for the business left: its lists are gone from here.
                    done({});
                    return;
                }
                applyStockAdd(reply, screen.data(), payload, done);
            });
    };
    // The same save is told by its kind, stock id and name. Prices are not compared: pressing Save
    // again on the same item with another price still asks about the earlier save first.
    if (m_unsettledProduct && m_unsettledProduct->isEdit == product.isEdit &&
        m_unsettledProduct->stockId == product.stockId &&
        m_unsettledProduct->name == product.name) {
        m_services.snackBar(screen.data(), kProductChecking);
        // The remembered save is looked for, not the new one: it holds the prices that were sent
        // then and the stock ids known before that sending. A snapshot made now could already hold
        // the new product's id, which would make it look as if it had not landed.
        settle(*m_unsettledProduct, send);
        return;
    }
    m_unsettledProduct.reset();  // another save leaves the earlier question behind
    send();
}

ProductSaveGroup::UnsettledProduct ProductSaveGroup::unsettledProductOf(
    bool isEdit, const SaveJson &payload) const {
    UnsettledProduct product;
    product.isEdit = isEdit;
    // Trimmed here because findUnsettledProduct compares it with the trimmed names of the rows; a
    // trailing space typed in the form would otherwise never match.
    product.name = savedText(savedValueAt(payload, "product_name")).value_or(QString()).trimmed();
    product.stockId = rules::lenientWhole(savedValueAt(payload, "stock_id"));
    product.salePrice = rules::lenientDecimal(savedValueAt(payload, "sale_price"));
    product.purchasePrice = rules::lenientDecimal(savedValueAt(payload, "purchase_price"));
    // Both lists are read, as a filtered display and the full list may hold different rows. An id
    // missing from this set would let an old product of the same name pass for the new one.
    for (const QList<StockRow> *rows : {&m_owner.displayedStockList(), &m_owner.stockList()}) {
        for (const StockRow &row : *rows) {
            if (row && row->stock_id) {
                product.knownStockIds.insert(*row->stock_id);
            }
        }
    }
    return product;
}

void ProductSaveGroup::readStockRows(const SaveJson &filter, Completion<StockRows> done) {
    // The filter comes first and the paging, shop and type keys are written over it, so a caller
    // cannot change them. One page of up to 1000 rows is asked for, and rows beyond it are not
    // looked at.
    SaveJson params = filter.is_object() ? filter : SaveJson::object();
    params["limit"] = "1000";
    params["page"] = "1";
    params["shop_id"] = BusinessServices::utf8(m_owner.selectedBusinessId());
    const QString posType = m_owner.stockListPosType();
    params["pos_type"] = posType.isEmpty() ? std::string("1") : BusinessServices::utf8(posType);
    m_services.send(QStringLiteral("StockAdd check Api"), HttpMethod::get, params,
                    QStringLiteral("product/stock/list"), [done](const ApiReply &reply) {
                        // No answer, a refusal, a reply that does not parse and one without data
                        // all become nullopt, which callers read as unknown. An empty list is
                        // different: it is a real answer that nothing was found.
                        if (!reply.answered || !reply.isTrue("status")) {
                            done(std::nullopt);
                            return;
                        }
                        rules::ReadResult<StockListModel> model =
                            StockListModel::fromJson(reply.json);
                        if (!model || !model.value().data) {
                            done(std::nullopt);
                            return;
                        }
                        done(model.value().data->data);
                    });
}

void ProductSaveGroup::findUnsettledProduct(const UnsettledProduct &product,
                                            std::function<void(WriteLanding, StockRow)> found) {
    readStockRows(SaveJson{{"search", BusinessServices::utf8(product.name)}},
                  [product, found](const StockRows &rows) {
                      if (!rows) {
                          found(WriteLanding::unknown, nullptr);
                          return;
                      }
                      const auto same = [](const std::optional<Decimal> &sent,
                                           const rules::PackedDecimal &held) {
                          // A price that was not sent has nothing to disprove, so it matches. One
                          // that was sent needs an equal price on the row; a row without a price
                          // does not match.
                          return !sent || (held && *held == *sent);
                      };
                      for (const StockRow &row : *rows) {
                          // The search may bring other products, so the name is compared again in
                          // full, case included. Rows without a stock id cannot be told apart and
                          // are skipped.
                          if (!row || !row->stock_id ||
                              row->product_name.value_or(QString()).trimmed() != product.name) {
                              continue;
                          }
                          // A change is there when the row holds what was sent; a new
                          // product is a row this device did not know.
                          const bool landed =
                              product.isEdit ? row->stock_id == product.stockId &&
                                                   same(product.salePrice, row->salePrice) &&
                                                   same(product.purchasePrice, row->purchasePrice)
                                             : !product.knownStockIds.contains(*row->stock_id);
                          if (landed) {
                              found(WriteLanding::landed, row);
                              return;
                          }
                      }
                      // The list was read and no row fits, which is a firm no. The lost read above
                      // gives unknown instead, so that nothing is sent again on a guess.
                      found(WriteLanding::notLanded, nullptr);
                  });
}

void ProductSaveGroup::applyStockAdd(const ApiReply &reply, QObject *screen,
                                     const SaveJson &payload, Completion<StockAddResult> done) {
    StockAddResult result;
    // Reached for an answered reply without content; nothing is known to be saved, so the result
    // goes out with saved still false.
    if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
        showWarning(QStringLiteral("Empty response from server"));
        m_services.notify();
        done(result);
        return;
    }
    const bool status = reply.isTrue("status");
    // The choice between the two makes a value of its own, which the const reference keeps alive
    // to the end of the method. The same holds for data below.
    const SaveJson &messageValue =
        reply.isObject() ? savedValueAt(reply.json, "message") : SaveJson();
    const QString message = savedText(messageValue).value_or(QStringLiteral("Unknown error"));
    const SaveJson &data = reply.isObject() ? savedValueAt(reply.json, "data") : SaveJson();
    if (!status) {
        m_services.snackBar(screen, message);
    } else if (data.is_null()) {
        m_services.snackBar(screen, message);
        // The server took the save but sent no row back, so saved is true while the result's row
        // stays null; callers must allow for that pair.
        result.saved = true;
        m_services.notify();
    } else {
        QString error;
        // A row that cannot be read does not undo the save: both branches end with saved true, but
        // only a readable one gives the result a row and empties the typed serials.
        std::optional<StockListDatum> saved = stockRowFromReply(data, payload, &error);
        if (saved) {
            foldSavedRow(std::move(*saved), result.row);
            m_imeiSerials = {};
            m_services.notify();
            m_services.snackBar(screen, message);
        } else {
            qCDebug(lcProductSave).noquote() << "Stock Model Parsing Error: " + error;
            m_services.snackBar(screen, error);
            // The product was saved; the lists learn it from the server instead.
            m_owner.getStock_list(false, QStringLiteral("1"), m_owner.selectedBusinessId());
        }
        result.saved = true;
        m_services.notify();
    }
    m_services.notify();
    done(result);
}

void ProductSaveGroup::foldSavedRow(StockListDatum saved, StockRow &result) {
    CatalogueGroup &lists = m_owner;
    const StockRow existing =
        saved.stock_id ? lists.displayedRowWithStockId(*saved.stock_id) : nullptr;
    // A row already on display is changed in place and handed back as the same object, so carts
    // and screens that hold it see the new values. Putting a new object in its place would leave
    // them with the old one.
    if (existing) {
        _updateStockPartial(lists.m_displayedStockList, saved);
        _updateStockPartial(lists.m_stockList, saved);
        result = existing;
        return;
    }
    // One shared object goes to the front of both lists, so a later change through either is seen
    // in both.
    result = std::make_shared<StockListDatum>(std::move(saved));
    lists.m_displayedStockList.prepend(result);
    lists.m_stockList.prepend(result);
}

void ProductSaveGroup::BatchStockAdd(QObject *context, const SaveJson &payload,
                                     const StockRow &stock, Completion<StockRow> fn) {
    const Completion<StockRow> done(context, std::move(fn));
    const std::function<void()> closeLoading = m_services.openLoading(context);
    m_services.notify();
    const QPointer<QObject> screen(context);
    const quint64 scope = m_services.scopeGeneration();
    // The saved batches onto every row of the item; done gets stock.
    auto give = [this, screen, stock, done](const QList<Batch> &batches, const QString &message) {
        // Rows are matched by stock id, or by product id where a row has no stock id: stock id 15
        // gives "15", and a row with just product id 40 gives "40".
        const auto keyText = [](const StockListDatum &row) {
            return row.stock_id    ? QString::number(*row.stock_id)
                   : row.productId ? QString::number(*row.productId)
                                   : QString();
        };
        const QString wanted = keyText(*stock);
        const auto onto = [&batches](StockListDatum &row) {
            // The copy keeps the old batches for carryBatchLines, which is given the row before
            // and after the change.
            const StockListDatum before = row;
            row.batches = batches;
            carryBatchLines(before, row);
        };
        for (const QList<StockRow> *rows : {&m_owner.displayedStockList(), &m_owner.stockList()}) {
            for (const StockRow &row : *rows) {
                // The caller's own row is left out here and changed once after the loops, whether
                // or not a list holds it. Changing it twice would hand carryBatchLines the new
                // batches as the old ones.
                if (row != stock && keyText(*row) == wanted) {
                    onto(*row);
                }
            }
        }
        onto(*stock);
        m_services.snackBar(screen.data(), message);
        m_services.notify();
        done(stock);
    };
    auto failed = [this, done] {
        // Ends the save with a null row, the sign that nothing may be used from it. It does not
        // close the loading, so each caller does that first.
        m_services.notify();
        done(nullptr);
    };
    // A save whose reply said nothing is looked for in the item's batches first: there, it
    // ends as saved; not there, send (if any) sends this one.
    auto settle = [this, screen, payload, stock, closeLoading, scope, give,
                   failed](std::function<void()> send) {
        findUnsettledBatches(payload, stock,
                             [this, screen, closeLoading, scope, give, failed, send](
                                 WriteLanding landing, QList<Batch> batches) {
                                 // Checked before anything else, as the lists and the remembered
                                 // stock id belong to the business that was left.
                                 if (!m_services.inScope(scope)) {
                                     closeLoading();
                                     failed();
                                     return;
                                 }
                                 if (landing != WriteLanding::unknown) {
                                     m_unsettledBatchStock.reset();
                                 }
                                 // Only a firm no lets the waiting save go out, and its own reply
                                 // then closes the loading. On unknown it is held back, since the
                                 // earlier batch may be there already.
                                 if (landing == WriteLanding::notLanded && send) {
                                     send();
                                     return;
                                 }
                                 closeLoading();
                                 if (landing == WriteLanding::landed) {
                                     // The batches come from the stock list just read, so they
                                     // also hold what other devices changed in the meantime.
                                     give(batches, kBatchLanded);
                                     return;
                                 }
                                 m_services.snackBar(screen.data(),
                                                     landing == WriteLanding::notLanded
                                                         ? kBatchNotLanded
                                                         : kBatchStillUnknown);
                                 failed();
                             });
    };
    auto send = [this, screen, stock, payload, closeLoading, scope, give, failed, settle] {
        m_services.send(
            QStringLiteral("BatchStockAdd Api"), HttpMethod::patch, payload,
            QStringLiteral("product/stock/meta"),
            [this, screen, stock, payload, closeLoading, scope, give, failed,
             settle](const ApiReply &reply) {
                // The question is kept under the stock id, so it can be asked only for an item
                // that has one; without it, a lost reply goes on to the checks below.
                if (m_services.inScope(scope) && !reply.answered && stock && stock->stock_id) {
                    m_unsettledBatchStock = *stock->stock_id;
                    m_services.snackBar(screen.data(), kBatchUnknown);
                    settle({});
                    return;
                }
                closeLoading();
                if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
                    showWarning(QStringLiteral("Empty response from server"));
                    failed();
                    return;
                }
                const QString message = reply.isObject()
                                            ? savedText(savedValueAt(reply.json, "message"))
                                                  .value_or(QStringLiteral("Unknown error"))
                                            : QStringLiteral("Unknown error");
                const SaveJson &data =
                    reply.isObject() ? savedValueAt(reply.json, "data") : SaveJson();
                QList<Batch> batches;
                QString error;
                // Each branch that does not return falls through to failed at the end, so a
                // refusal, an unreadable list and a missing batch all finish the same way. The
                // test for stock must come before the later branches, which dereference it.
                if (!reply.isTrue("status") || data.is_null() || !stock) {
                    m_services.snackBar(screen.data(), message);
                } else if (!readSavedList(savedValueAt(savedValueAt(data, "stock"), "batches"),
                                          batches, "batches", &error)) {
                    qCDebug(lcProductSave).noquote() << "BatchStockAdd parse error: " + error;
                } else if (!keptNewBatches(payload, stock->batches, batches)) {
                    // A success that does not hold the batch is no save: nothing goes on
                    // the bill, and the user hears of it.
                    m_services.snackBar(screen.data(),
                                        QStringLiteral("The new batch was not saved by the "
                                                       "server. Check the item's batches "
                                                       "before adding it again."));
                } else {
                    give(batches, message);
                    return;
                }
                failed();
            });
    };
    // The stock id alone decides, whatever batches this payload holds. The earlier question is
    // settled first, and send is passed along so this save goes out if the batches are not found.
    if (stock && stock->stock_id && m_unsettledBatchStock == stock->stock_id) {
        m_services.snackBar(screen.data(), kBatchChecking);
        settle(send);
        return;
    }
    m_unsettledBatchStock.reset();  // another item leaves the earlier question behind
    send();
}

void ProductSaveGroup::findUnsettledBatches(const SaveJson &payload, const StockRow &stock,
                                            std::function<void(WriteLanding, QList<Batch>)> found) {
    // The caller must give a row with a stock id, since both are dereferenced without a test. The
    // ids only narrow the search; a missing one is sent as an empty text.
    SaveJson filter = SaveJson::object();
    filter["product_id"] = stock->productId ? std::to_string(*stock->productId) : std::string();
    filter["variant_id"] = stock->variant_id ? std::to_string(*stock->variant_id) : std::string();
    const qint64 wanted = *stock->stock_id;
    // Copied now, because the shared row may get other batches while the request runs. The check
    // would then take a new batch for an old one and report it as missing.
    const QList<Batch> before = stock->batches;
    readStockRows(filter, [payload, wanted, before, found](const StockRows &rows) {
        if (!rows) {
            found(WriteLanding::unknown, {});
            return;
        }
        for (const StockRow &row : *rows) {
            if (row && row->stock_id == wanted) {
                // There when the item's batches hold every new batch that was sent.
                if (keptNewBatches(payload, before, row->batches)) {
                    found(WriteLanding::landed, row->batches);
                } else {
                    found(WriteLanding::notLanded, {});
                }
                return;
            }
        }
        // The item itself was not in the answer, which says nothing about its batches. Reporting
        // notLanded here would let a waiting save go out and perhaps make the batch twice.
        found(WriteLanding::unknown, {});
    });
}

}  // namespace business
