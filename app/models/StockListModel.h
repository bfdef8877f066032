#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "models/rules/Packed.h"
#include "models/rules/ReadResult.h"

// One page of a business's sellable stock. Besides the server's fields, the records carry
// the cart state that bill entry keeps in them; it is never read and (except the typed
// number of a serial unit) never written.

// One sale or purchase unit (packaging level) of a stock row; also a batch's per-unit price.
struct Unit {
    rules::PackedDecimal mrp{};
    rules::PackedWhole isBase{};  // is_base: 1 for the base unit
    rules::PackedWhole unitId{};
    rules::PackedWhole base_qty{};
    rules::TextRef unitName{};
    rules::PackedWhole allow_sale{};
    rules::PackedWhole allow_purchase{};
    rules::PackedWhole conversionQty{};  // base units in one of this unit
    rules::PackedWhole parent_unit_id{};
    rules::PackedDecimal salePrice{};
    rules::PackedDecimal purchasePrice{};
    rules::PackedWhole is_default_sale{};
    rules::TextRef unitShortName{};
    rules::PackedWhole is_default_purchase{};
    rules::PackedWhole order{};  // unit_order

    bool selected = false;  // the unit chosen for the row in the cart

    static rules::ReadResult<Unit> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct Batch {
    rules::PackedDecimal mrp{};
    rules::PackedWhole batch_id{};
    std::optional<DateTime> mfg_date{};
    rules::PackedWhole qty_sold{};
    rules::PackedWhole is_expired{};
    rules::PackedDecimal salePrice{};  // of one base unit
    std::optional<DateTime> expiry_date{};
    std::optional<QString> batch_number{};
    rules::PackedWhole qty_received{};
    QList<Unit> unit_pricing{};          // the entry whose unit_id is a unit carries its prices
    rules::PackedWhole qty_remaining{};  // in base units
    rules::PackedWhole days_to_expiry{};
    rules::PackedDecimal purchasePrice{};
    rules::PackedWhole is_expiring_soon{};
    rules::PackedWhole received_unit_id{};

    // Cart state, none while the batch is not in the cart.
    rules::PackedWhole selectedQty{};  // counted in the chosen unit
    std::optional<QString> selectedUnitName{};
    rules::PackedDecimal selectedPrice{};  // of one chosen unit

    static rules::ReadResult<Batch> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One serial unit of a stock row. Screens also make units for numbers typed by hand
// (id 0, empty cutomimeino, selected).
struct ImeiDatum {
    std::optional<qint64> id{};
    std::optional<QString> imei_number{};
    rules::Json serial_number{};
    std::optional<QString> batch_number{};
    rules::Json purchase_date{};
    rules::Json warranty_expiry{};
    std::optional<QString> status{};
    rules::Json sold_in_bill_id{};
    std::optional<DateTime> createdAt{};

    bool isSelected = false;
    QString cutomimeino{};  // the number as typed; starts as imei_number

    static rules::ReadResult<ImeiDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// One colour label of a stock row.
struct StockLabel {
    rules::PackedWhole id{};
    rules::TextRef color_code{};
    rules::TextRef labelName{};

    static rules::ReadResult<StockLabel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The row keeps its fields packed (rules/Packed.h): 20,000 of them stay within a few
// megabytes. The searched fields come first, so that a search's walk over the rows reads
// one stretch of each.
struct StockListDatum {
    std::optional<QString> product_name{};
    std::optional<QString> sku{};
    rules::TextRef variant_name{};
    rules::TextRef hsn{};
    rules::Json barcode{};

    QList<Unit> units{};
    QList<Batch> batches{};
    QList<ImeiDatum> imei{};
    QList<StockLabel> label{};
    QList<QString> images{};
    std::optional<DateTime> last_updated{};

    rules::TextRef pos_type{};
    rules::TextRef category_id{};
    rules::TextRef description{};
    rules::TextRef tracking_type{};  // "none", "batch", "imei_serial"
    rules::TextRef qty_on_hand{};    // a decimal written as text
    rules::TextRef unit_type{};
    rules::TextRef thumbnail{};
    // The working prices bill entry prices with, replaced when a unit is chosen.
    rules::TextRef CustomsalePrice{};
    rules::TextRef CustomsalepurchasePrice{};
    rules::TextRef sale_discount{};
    rules::TextRef wholesale_price{};

    // Cart state. The row is a bill line while qtyController reads as a whole number above 0.
    QString qtyController = QStringLiteral("0");

    rules::PackedDecimal mrp{};
    rules::PackedDecimal salePrice{};
    rules::PackedDecimal purchasePrice{};
    rules::PackedDecimal gst_percent{};
    rules::PackedDecimal gstAmount{};
    rules::PackedDecimal cess_percent{};

    rules::PackedWhole stock_id{};  // identifies the item in the cart and in bills
    rules::PackedWhole shop_id{};
    rules::PackedWhole variant_id{};
    rules::PackedWhole menu_label_id{};
    rules::PackedWhole brand_id{};
    rules::PackedWhole sub_category_id{};
    rules::PackedWhole stock_product_id{};
    rules::PackedWhole productId{};
    rules::PackedWhole food_type{};            // 1 vegetarian, 2 non-vegetarian
    rules::PackedWhole product_type{};         // 1 goods, 2 service
    rules::PackedWhole purchase_price_type{};  // 1 with tax, 2 without
    rules::PackedWhole sale_price_type{};
    rules::PackedWhole min_wholesale_qty{};
    rules::PackedWhole low_stock_alert{};
    rules::PackedWhole is_low_stock{};
    rules::PackedWhole is_inventory_manage{};  // 1 tracked, 2 not
    rules::PackedWhole iskot_allow{};          // 1 printed on kitchen order tickets

    std::optional<bool> isSelected = false;  // cart state

    static rules::ReadResult<StockListDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The business state keeps one row in several lists at once (the full list and the filtered
// one); rows are shared so that cart state set through one list shows in all of them.
using StockRow = std::shared_ptr<StockListDatum>;

struct StockListPagination {
    std::optional<qint64> total{};
    std::optional<qint64> page{};
    std::optional<qint64> limit{};
    std::optional<qint64> total_pages{};

    static rules::ReadResult<StockListPagination> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct StockListData {
    QList<StockRow> data{};  // in server order
    std::optional<StockListPagination> pagination{};

    static rules::ReadResult<StockListData> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct StockListModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    std::optional<StockListData> data{};

    static rules::ReadResult<StockListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
