#include "StockListModel.h"

#include "models/NodeRecords.h"
#include "models/rules/Schema.h"

using namespace rules;

namespace {

constexpr auto kUnit = schema(
    field<LenientDecimal>("mrp", &Unit::mrp), field<Whole>("is_base", &Unit::isBase),
    field<Whole>("unit_id", &Unit::unitId), field<Whole>("base_qty", &Unit::base_qty),
    field<SharedText>("unit_name", &Unit::unitName), field<Whole>("allow_sale", &Unit::allow_sale),
    field<LenientDecimal>("sale_price", &Unit::salePrice),
    field<Whole>("allow_purchase", &Unit::allow_purchase),
    field<Whole>("conversion_qty", &Unit::conversionQty),
    field<Whole>("parent_unit_id", &Unit::parent_unit_id),
    field<LenientDecimal>("purchase_price", &Unit::purchasePrice),
    field<Whole>("is_default_sale", &Unit::is_default_sale),
    field<SharedText>("unit_short_name", &Unit::unitShortName),
    field<Whole>("is_default_purchase", &Unit::is_default_purchase),
    field<Whole>("unit_order", &Unit::order));

constexpr auto kBatch =
    schema(field<LenientDecimal>("mrp", &Batch::mrp), field<Whole>("batch_id", &Batch::batch_id),
           field<DayDate>("mfg_date", &Batch::mfg_date), field<Whole>("qty_sold", &Batch::qty_sold),
           field<Whole>("is_expired", &Batch::is_expired),
           field<LenientDecimal>("sale_price", &Batch::salePrice),
           field<DayDate>("expiry_date", &Batch::expiry_date),
           field<Text>("batch_number", &Batch::batch_number),
           field<Whole>("qty_received", &Batch::qty_received),
           field<ListOf<Unit>>("unit_pricing", &Batch::unit_pricing),
           field<Whole>("qty_remaining", &Batch::qty_remaining),
           field<Whole>("days_to_expiry", &Batch::days_to_expiry),
           field<LenientDecimal>("purchase_price", &Batch::purchasePrice),
           field<Whole>("is_expiring_soon", &Batch::is_expiring_soon),
           field<Whole>("received_unit_id", &Batch::received_unit_id));

constexpr auto kImeiDatum =
    schema(field<Whole>("id", &ImeiDatum::id), field<Text>("imei_number", &ImeiDatum::imei_number),
           custom<ImeiDatum>(
               "cutomimeino",
               [](const auto &, ImeiDatum &record, ReadError &) {
                   record.cutomimeino = record.imei_number.value_or(QString());
                   return true;
               },
               [](const ImeiDatum &record) { return toJson(record.cutomimeino); }),
           field<Any>("serial_number", &ImeiDatum::serial_number),
           field<Text>("batch_number", &ImeiDatum::batch_number),
           field<Any>("purchase_date", &ImeiDatum::purchase_date),
           field<Any>("warranty_expiry", &ImeiDatum::warranty_expiry),
           field<SharedText>("status", &ImeiDatum::status),
           field<Any>("sold_in_bill_id", &ImeiDatum::sold_in_bill_id),
           field<IsoDate>("createdAt", &ImeiDatum::createdAt));

constexpr auto kStockLabel = schema(field<SoftWholeFromText>("id", &StockLabel::id),
                                    field<SharedText>("color_code", &StockLabel::color_code),
                                    field<SharedText>("label_name", &StockLabel::labelName));

// Labels arrive as objects or as bare ids (numbers or texts); a bare id that is no whole
// number gives a label without an id.
template <class Row>
bool readLabels(const Row &row, StockListDatum &record, ReadError &error) {
    const auto &value = valueAt(row, "label");
    record.label.clear();
    if (value.is_null()) {
        return true;
    }
    if (!value.is_array()) {
        error = ReadError(QStringLiteral("a list is due, found ") + kindName(value));
        error.inKey("label");
        return false;
    }
    qsizetype index = 0;
    return forEachElement(value, [&](const auto &element) {
        if (element.is_object()) {
            auto label = detail::readObject<StockLabel>(element);
            if (!label) {
                error = label.error();
                error.atIndex(index).inKey("label");
                return false;
            }
            record.label.append(std::move(label).value());
        } else {
            record.label.append(StockLabel{parseWholeText(textForm(element)), {}, {}});
        }
        ++index;
        return true;
    });
}

// The working price: its own key, or the plain price when the server sent none.
template <std::optional<QString> StockListDatum::*Member, class Row>
bool readWorkingPrice(const Row &row, StockListDatum &record, ReadError &error,
                      std::string_view own, std::string_view fallback) {
    const std::string_view key = valueAt(row, own).is_null() ? fallback : own;
    return readKey<SharedText>(row, key, record.*Member, error);
}

constexpr auto kStockListDatum = schema(
    field<Whole>("stock_id", &StockListDatum::stock_id),
    field<Whole>("shop_id", &StockListDatum::shop_id),
    field<WholeFromText>("variant_id", &StockListDatum::variant_id),
    field<WholeFromText>("menu_label_id", &StockListDatum::menu_label_id),
    field<Whole>("brand_id", &StockListDatum::brand_id),
    field<SharedText>("category_id", &StockListDatum::category_id),
    field<SoftWholeFromText>("sub_category_id", &StockListDatum::sub_category_id),
    field<ListOf<ImeiDatum>>("imei", &StockListDatum::imei),
    field<SharedText>("pos_type", &StockListDatum::pos_type),
    field<Whole>("stock_product_id", &StockListDatum::stock_product_id),
    field<Text>("description", &StockListDatum::description),
    field<SharedText>("tracking_type", &StockListDatum::tracking_type),
    field<Whole>("food_type", &StockListDatum::food_type),
    field<Whole>("product_type", &StockListDatum::product_type),
    field<SharedText>("qty_on_hand", &StockListDatum::qty_on_hand),
    field<Any>("barcode", &StockListDatum::barcode),
    field<ListOf<Unit>>("units", &StockListDatum::units),
    field<DecimalFromText>("gstAmount", &StockListDatum::gstAmount),
    field<SharedText>("unit_type", &StockListDatum::unit_type),
    field<LenientDecimal>("purchase_price", &StockListDatum::purchasePrice),
    field<Whole>("purchase_price_type", &StockListDatum::purchase_price_type),
    field<LenientDecimal>("sale_price", &StockListDatum::salePrice),
    field<TextList>("images", &StockListDatum::images),
    custom<StockListDatum>(
        "CustomsalePrice",
        [](const auto &row, StockListDatum &record, ReadError &error) {
            return readWorkingPrice<&StockListDatum::CustomsalePrice>(
                row, record, error, "CustomsalePrice", "sale_price");
        },
        [](const StockListDatum &record) { return Text::write(record.CustomsalePrice); }),
    custom<StockListDatum>(
        "CustomsalepurchasePrice",
        [](const auto &row, StockListDatum &record, ReadError &error) {
            return readWorkingPrice<&StockListDatum::CustomsalepurchasePrice>(
                row, record, error, "CustomsalepurchasePrice", "purchase_price");
        },
        [](const StockListDatum &record) { return Text::write(record.CustomsalepurchasePrice); }),
    field<Whole>("sale_price_type", &StockListDatum::sale_price_type),
    field<SharedText>("sale_discount", &StockListDatum::sale_discount),
    field<LenientDecimal>("mrp", &StockListDatum::mrp),
    field<SharedText>("wholesale_price", &StockListDatum::wholesale_price),
    field<Whole>("min_wholesale_qty", &StockListDatum::min_wholesale_qty),
    field<DecimalFromText>("gst_percent", &StockListDatum::gst_percent),
    field<DecimalFromText>("cess_percent", &StockListDatum::cess_percent),
    custom<StockListDatum>(
        "label",
        [](const auto &row, StockListDatum &record, ReadError &error) {
            return readLabels(row, record, error);
        },
        [](const StockListDatum &record) { return ListOf<StockLabel>::write(record.label); }),
    field<Whole>("low_stock_alert", &StockListDatum::low_stock_alert),
    field<Whole>("is_low_stock", &StockListDatum::is_low_stock),
    field<IsoDate>("last_updated", &StockListDatum::last_updated),
    field<SharedText>("variant_name", &StockListDatum::variant_name),
    field<Text>("sku", &StockListDatum::sku), field<SharedText>("hsn", &StockListDatum::hsn),
    field<Whole>("product_id", &StockListDatum::productId),
    field<LenientWhole>("is_inventory_manage", &StockListDatum::is_inventory_manage),
    field<LenientWhole>("iskot_allow", &StockListDatum::iskot_allow),
    field<Text>("product_name", &StockListDatum::product_name),
    field<Text>("thumbnail", &StockListDatum::thumbnail),
    field<ListOf<Batch>>("batches", &StockListDatum::batches));

constexpr auto kStockListPagination =
    schema(field<Whole>("total", &StockListPagination::total),
           field<Whole>("page", &StockListPagination::page),
           field<Whole>("limit", &StockListPagination::limit),
           field<Whole>("total_pages", &StockListPagination::total_pages));

constexpr auto kStockListData =
    schema(field<SharedListOf<StockListDatum>>("data", &StockListData::data),
           field<ObjectOf<StockListPagination>>("pagination", &StockListData::pagination));

constexpr auto kStockListModel =
    schema(field<Flag>("status", &StockListModel::status),
           field<Text>("message", &StockListModel::message),
           field<ObjectOf<StockListData>>("data", &StockListModel::data));

}  // namespace

ReadResult<Unit> Unit::fromJson(const Json &json) {
    return readRecord<Unit>(json, kUnit);
}
ReadResult<Unit> NodeRecord<Unit>::read(const Node &node) {
    return readRecord<Unit>(node, kUnit);
}
bool NodeRecord<Unit>::readInto(const Node &node, Unit &record, ReadError &error) {
    return readRecordInto(node, kUnit, record, error);
}
Json Unit::toJson() const {
    return writeRecord(*this, kUnit);
}

ReadResult<Batch> Batch::fromJson(const Json &json) {
    return readRecord<Batch>(json, kBatch);
}
ReadResult<Batch> NodeRecord<Batch>::read(const Node &node) {
    return readRecord<Batch>(node, kBatch);
}
bool NodeRecord<Batch>::readInto(const Node &node, Batch &record, ReadError &error) {
    return readRecordInto(node, kBatch, record, error);
}
Json Batch::toJson() const {
    return writeRecord(*this, kBatch);
}

ReadResult<ImeiDatum> ImeiDatum::fromJson(const Json &json) {
    return readRecord<ImeiDatum>(json, kImeiDatum);
}
ReadResult<ImeiDatum> NodeRecord<ImeiDatum>::read(const Node &node) {
    return readRecord<ImeiDatum>(node, kImeiDatum);
}
bool NodeRecord<ImeiDatum>::readInto(const Node &node, ImeiDatum &record, ReadError &error) {
    return readRecordInto(node, kImeiDatum, record, error);
}
Json ImeiDatum::toJson() const {
    return writeRecord(*this, kImeiDatum);
}

ReadResult<StockLabel> StockLabel::fromJson(const Json &json) {
    return readRecord<StockLabel>(json, kStockLabel);
}
ReadResult<StockLabel> NodeRecord<StockLabel>::read(const Node &node) {
    return readRecord<StockLabel>(node, kStockLabel);
}
bool NodeRecord<StockLabel>::readInto(const Node &node, StockLabel &record, ReadError &error) {
    return readRecordInto(node, kStockLabel, record, error);
}
Json StockLabel::toJson() const {
    return writeRecord(*this, kStockLabel);
}

ReadResult<StockListDatum> StockListDatum::fromJson(const Json &json) {
    return readRecord<StockListDatum>(json, kStockListDatum);
}
ReadResult<StockListDatum> NodeRecord<StockListDatum>::read(const Node &node) {
    return readRecord<StockListDatum>(node, kStockListDatum);
}
bool NodeRecord<StockListDatum>::readInto(const Node &node, StockListDatum &record,
                                          ReadError &error) {
    return readRecordInto(node, kStockListDatum, record, error);
}
Json StockListDatum::toJson() const {
    return writeRecord(*this, kStockListDatum);
}

ReadResult<StockListPagination> StockListPagination::fromJson(const Json &json) {
    return readRecord<StockListPagination>(json, kStockListPagination);
}
Json StockListPagination::toJson() const {
    return writeRecord(*this, kStockListPagination);
}

ReadResult<StockListData> StockListData::fromJson(const Json &json) {
    return readRecord<StockListData>(json, kStockListData);
}
Json StockListData::toJson() const {
    return writeRecord(*this, kStockListData);
}

ReadResult<StockListModel> StockListModel::fromJson(const Json &json) {
    return readRecord<StockListModel>(json, kStockListModel);
}
Json StockListModel::toJson() const {
    return writeRecord(*this, kStockListModel);
}
