#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/gateway/ApiReply.h"
#include "core/gateway/WriteLanding.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "state/business/ProductEntryRows.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// How a product save ended. saved: the server took the product (a reply row that could
// not be read does not undo that); row: the saved row as folded into the stock lists.
struct StockAddResult {
    bool saved = false;
    StockRow row;
};

// Saving a product of the catalogue (new or changed, with its pictures) and the batches
// of one stock item, folding what the server returns into the stock lists; and the
// product form's editable rows: packaging levels, batches, serials and picked pictures.
class ProductSaveGroup {
    Q_DISABLE_COPY_MOVE(ProductSaveGroup)

public:
    ProductSaveGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    const QList<ImeiEntry> &imeiSerials() const { return m_imeiSerials; }
    const QList<BatchEntry> &batches() const { return m_batches; }
    const QList<PackagingVariant> &packagingVariants() const { return m_packagingVariants; }
    qint64 imeiRowCounter() const { return m_imeiRowCounter; }
    const QStringList &productImages() const { return m_productImages; }
    const std::optional<QString> &productThumbnail() const { return m_productThumbnail; }

    // The form's writes; each tells the screens.
    void setImeiSerials(QList<ImeiEntry> rows);
    void setImeiSerialNumber(qsizetype index, const QString &number);
    void setImeiSerialError(qsizetype index, std::optional<QString> error);
    void setBatches(QList<BatchEntry> rows);
    void editBatch(qsizetype index, const std::function<void(BatchEntry &)> &edit);
    void setPackagingVariants(QList<PackagingVariant> rows);
    void editPackagingVariant(qsizetype index, const std::function<void(PackagingVariant &)> &edit);
    void setProductImages(QStringList paths);
    void setProductThumbnail(std::optional<QString> path);

    // POST product/add-stock (isEdit false) or PATCH product/stock/meta with the payload
    // as form fields, the thumbnail and the other picked pictures as files. A save whose
    // reply said nothing is looked for in the stock list (a new item: a row of its name this
    // device did not know; a change: the row holding the prices sent): there, it ends as
    // saved; not there, done gets nothing saved and the next save sends once; not told,
    // the next save of the item checks again before it sends.
    void StockAdd(QObject *context, bool isEdit, const nlohmann::ordered_json &payload,
                  const std::optional<QString> &thumbnail = std::nullopt,
                  const std::optional<QStringList> &selectedMedia = std::nullopt,
                  Completion<StockAddResult> done = {});
    // The batch page's save; done gets stock with its new batches, or null. A save whose
    // reply said nothing is looked for in the item's batches first, as StockAdd does.
    void BatchStockAdd(QObject *context, const nlohmann::ordered_json &payload,
                       const StockRow &stock, Completion<StockRow> done = {});

    // Appends a serial row (the value trimmed); a second empty row in a row is not added.
    void addRow(const QString &value = {});
    void removeRow(qsizetype index);

    // The saved row as the reply describes it (data and data.stock, the payload's name);
    // none with the reason when a value has the wrong kind.
    static std::optional<StockListDatum> stockRowFromReply(const nlohmann::ordered_json &data,
                                                           const nlohmann::ordered_json &payload,
                                                           QString *error);
    // Copies the saved row's fields that it has onto the first row of rows with its stock
    // id; lists and pictures only when not empty.
    static void _updateStockPartial(QList<StockRow> &rows, const StockListDatum &stock);
    // The menu label's id from a label value: a map's id, or the first map's of a list.
    static std::optional<qint64> resolveLabelId(const nlohmann::ordered_json &value);

    // True while a save's outcome is not known.
    bool hasUnsettledProductSave() const {
        return m_unsettledProduct.has_value() || m_unsettledBatchStock.has_value();
    }

private:
    // A product save whose reply said nothing.
    struct UnsettledProduct {
        bool isEdit = false;
        QString name;
        std::optional<qint64> stockId;
        std::optional<Decimal> salePrice;
        std::optional<Decimal> purchasePrice;
        QSet<qint64> knownStockIds;  // the rows this device held as it went out
    };
    using StockRows = std::optional<QList<StockRow>>;
    UnsettledProduct unsettledProductOf(bool isEdit, const nlohmann::ordered_json &payload) const;
    // The first page of the stock list with filter's keys; none when it was not read.
    void readStockRows(const nlohmann::ordered_json &filter, Completion<StockRows> done);
    void findUnsettledProduct(const UnsettledProduct &product,
                              std::function<void(WriteLanding, StockRow)> found);
    void findUnsettledBatches(const nlohmann::ordered_json &payload, const StockRow &stock,
                              std::function<void(WriteLanding, QList<Batch>)> found);
    void applyStockAdd(const ApiReply &reply, QObject *screen,
                       const nlohmann::ordered_json &payload, Completion<StockAddResult> done);
    void foldSavedRow(StockListDatum saved, StockRow &result);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    QList<ImeiEntry> m_imeiSerials;
    QList<BatchEntry> m_batches;
    QList<PackagingVariant> m_packagingVariants;
    qint64 m_imeiRowCounter = 0;
    QStringList m_productImages;
    std::optional<QString> m_productThumbnail;
    std::optional<UnsettledProduct> m_unsettledProduct;
    std::optional<qint64> m_unsettledBatchStock;  // the item of a batch save not settled
};

}  // namespace business
