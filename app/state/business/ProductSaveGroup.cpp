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

const SaveJson &savedValueAt(const SaveJson &object, const char *key) {
    return rules::valueAt(object, key);
}

// The first of the values that is there (not null).
const SaveJson &firstSavedValue(std::initializer_list<const SaveJson *> values) {
    static const SaveJson none;
    for (const SaveJson *value : values) {
        if (!value->is_null()) {
            return *value;
        }
    }
    return none;
}

std::optional<QString> savedText(const SaveJson &value) {
    return value.is_null() ? std::nullopt : std::optional<QString>(rules::textForm(value));
}

// A value the table wants as a whole number; false when it is there with another kind.
bool readSavedWhole(const SaveJson &value, rules::PackedWhole &into, const char *key,
                    QString *error) {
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
    QSet<qint64> known;
    for (const Batch &batch : before) {
        if (batch.batch_id) {
            known.insert(*batch.batch_id);
        }
    }
    QList<const Batch *> added;
    for (const Batch &batch : after) {
        if (!batch.batch_id || !known.contains(*batch.batch_id)) {
            added.append(&batch);
        }
    }
    qsizetype unnamed = 0;
    const SaveJson &sent = savedValueAt(payload, "batches");
    if (!sent.is_array()) {
        return true;
    }
    for (const SaveJson &entry : sent) {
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
        added.erase(found);
    }
    return added.size() >= unnamed;
}

}  // namespace

void ProductSaveGroup::setImeiSerials(QList<ImeiEntry> rows) {
    m_imeiSerials = std::move(rows);
    m_services.notify();
}

void ProductSaveGroup::setImeiSerialNumber(qsizetype index, const QString &number) {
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
    if (number.isEmpty() && !m_imeiSerials.isEmpty() &&
        m_imeiSerials.last().number.trimmed().isEmpty()) {
        return;
    }
    ImeiEntry row;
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
    return rules::parseWholeText(rules::textForm(id));
}

std::optional<StockListDatum> ProductSaveGroup::stockRowFromReply(const SaveJson &data,
                                                                  const SaveJson &payload,
                                                                  QString *error) {
    QString unused;
    QString *why = error != nullptr ? error : &unused;
    const SaveJson &stock = savedValueAt(data, "stock");
    const auto at = [&stock](const char *key) -> const SaveJson & {
        return savedValueAt(stock, key);
    };
    StockListDatum row;

    if (!readSavedWhole(firstSavedValue({&at("id"), &at("stock_id")}), row.stock_id, "stock.id",
                        why) ||
        !readSavedWhole(at("variant_id"), row.variant_id, "stock.variant_id", why) ||
        !readSavedWhole(firstSavedValue({&at("product_type"), &savedValueAt(data, "product_type")}),
                        row.product_type, "product_type", why)) {
        return std::nullopt;
    }
    row.productId = rules::tolerantWhole(at("product_id"));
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

    const QString sale = savedText(at("sale_price")).value_or(QStringLiteral("0"));
    row.CustomsalePrice = sale;
    row.salePrice = Decimal::parse(QStringView(sale));
    const QString purchase = savedText(at("purchase_price")).value_or(QStringLiteral("0"));
    row.CustomsalepurchasePrice = purchase;
    row.purchasePrice = Decimal::parse(QStringView(purchase));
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
    if (!stock.stock_id) {
        return;
    }
    StockListDatum *row = nullptr;
    for (const StockRow &candidate : rows) {
        if (candidate->stock_id == stock.stock_id) {
            row = candidate.get();
            break;
        }
    }
    if (row == nullptr) {
        return;
    }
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
    if (!stock.units.isEmpty()) {
        row->units = stock.units;
    }
    if (!stock.batches.isEmpty()) {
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
    const QPointer<QObject> screen(context);
    m_services.sendForm(
        QStringLiteral("StockAdd Api"), context, isEdit ? HttpMethod::patch : HttpMethod::post,
        form, isEdit ? QStringLiteral("product/stock/meta") : QStringLiteral("product/add-stock"),
        [this, screen, payload, closeLoading, scope = m_services.scopeGeneration(),
         done](const ApiReply &reply) {
            closeLoading();
            if (!m_services.inScope(scope)) {
                // Saved, or not, for the business left: its lists are gone from here.
                done({});
                return;
            }
            applyStockAdd(reply, screen.data(), payload, done);
        });
}

void ProductSaveGroup::applyStockAdd(const ApiReply &reply, QObject *screen,
                                     const SaveJson &payload, Completion<StockAddResult> done) {
    StockAddResult result;
    if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
        showWarning(QStringLiteral("Empty response from server"));
        m_services.notify();
        done(result);
        return;
    }
    const bool status = reply.isTrue("status");
    const SaveJson &messageValue =
        reply.isObject() ? savedValueAt(reply.json, "message") : SaveJson();
    const QString message = savedText(messageValue).value_or(QStringLiteral("Unknown error"));
    const SaveJson &data = reply.isObject() ? savedValueAt(reply.json, "data") : SaveJson();
    if (!status) {
        m_services.snackBar(screen, message);
    } else if (data.is_null()) {
        m_services.snackBar(screen, message);
        result.saved = true;
        m_services.notify();
    } else {
        QString error;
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
    if (existing) {
        _updateStockPartial(lists.m_displayedStockList, saved);
        _updateStockPartial(lists.m_stockList, saved);
        result = existing;
        return;
    }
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
    m_services.send(
        QStringLiteral("BatchStockAdd Api"), HttpMethod::patch, payload,
        QStringLiteral("product/stock/meta"),
        [this, screen, stock, payload, closeLoading, done](const ApiReply &reply) {
            closeLoading();
            StockRow result;
            if (reply.kind == ApiReply::Kind::Absent || reply.isEmptyText()) {
                showWarning(QStringLiteral("Empty response from server"));
            } else {
                const QString message = reply.isObject()
                                            ? savedText(savedValueAt(reply.json, "message"))
                                                  .value_or(QStringLiteral("Unknown error"))
                                            : QStringLiteral("Unknown error");
                const SaveJson &data =
                    reply.isObject() ? savedValueAt(reply.json, "data") : SaveJson();
                QList<Batch> batches;
                QString error;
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
                    const auto keyText = [](const StockListDatum &row) {
                        return row.stock_id    ? QString::number(*row.stock_id)
                               : row.productId ? QString::number(*row.productId)
                                               : QString();
                    };
                    const QString wanted = keyText(*stock);
                    const auto give = [&batches](StockListDatum &row) {
                        const StockListDatum before = row;
                        row.batches = batches;
                        carryBatchLines(before, row);
                    };
                    for (const QList<StockRow> *rows :
                         {&m_owner.displayedStockList(), &m_owner.stockList()}) {
                        for (const StockRow &row : *rows) {
                            if (row != stock && keyText(*row) == wanted) {
                                give(*row);
                            }
                        }
                    }
                    give(*stock);
                    result = stock;
                    m_services.snackBar(screen.data(), message);
                }
            }
            m_services.notify();
            done(result);
        });
}

}  // namespace business
