#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// One page of a business's sellable stock. Besides the server's fields, the records carry
// the cart state that bill entry keeps in them; it is never read and (except the typed
// number of a serial unit) never written.

// One sale or purchase unit (packaging level) of a stock row; also a batch's per-unit price.
struct Unit {
    std::optional<Decimal> mrp{};
    std::optional<qint64> isBase{};  // is_base: 1 for the base unit
    std::optional<qint64> unitId{};
    std::optional<qint64> base_qty{};
    std::optional<QString> unitName{};
    std::optional<qint64> allow_sale{};
    std::optional<qint64> allow_purchase{};
    std::optional<qint64> conversionQty{};  // base units in one of this unit
    std::optional<qint64> parent_unit_id{};
    std::optional<Decimal> salePrice{};
    std::optional<Decimal> purchasePrice{};
    std::optional<qint64> is_default_sale{};
    std::optional<QString> unitShortName{};
    std::optional<qint64> is_default_purchase{};
    std::optional<qint64> order{};  // unit_order

    bool selected = false;  // the unit chosen for the row in the cart

    static rules::ReadResult<Unit> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct Batch {
    std::optional<Decimal> mrp{};
    std::optional<qint64> batch_id{};
    std::optional<DateTime> mfg_date{};
    std::optional<qint64> qty_sold{};
    std::optional<qint64> is_expired{};
    std::optional<Decimal> salePrice{};  // of one base unit
    std::optional<DateTime> expiry_date{};
    std::optional<QString> batch_number{};
    std::optional<qint64> qty_received{};
    QList<Unit> unit_pricing{};             // the entry whose unit_id is a unit carries its prices
    std::optional<qint64> qty_remaining{};  // in base units
    std::optional<qint64> days_to_expiry{};
    std::optional<Decimal> purchasePrice{};
    std::optional<qint64> is_expiring_soon{};
    std::optional<qint64> received_unit_id{};

    // Cart state, none while the batch is not in the cart.
    std::optional<qint64> selectedQty{};  // counted in the chosen unit
    std::optional<QString> selectedUnitName{};
    std::optional<Decimal> selectedPrice{};  // of one chosen unit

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
    std::optional<qint64> id{};
    std::optional<QString> color_code{};
    std::optional<QString> labelName{};

    static rules::ReadResult<StockLabel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct StockListDatum {
    std::optional<qint64> stock_id{};  // identifies the item in the cart and in bills
    std::optional<qint64> shop_id{};
    std::optional<qint64> variant_id{};
    std::optional<qint64> menu_label_id{};
    std::optional<QString> pos_type{};
    std::optional<qint64> brand_id{};
    std::optional<QString> category_id{};
    std::optional<qint64> sub_category_id{};
    std::optional<qint64> stock_product_id{};
    std::optional<QString> description{};
    std::optional<QString> tracking_type{};  // "none", "batch", "imei_serial"
    std::optional<qint64> food_type{};       // 1 vegetarian, 2 non-vegetarian
    std::optional<qint64> product_type{};    // 1 goods, 2 service
    QList<ImeiDatum> imei{};
    std::optional<QString> qty_on_hand{};  // a decimal written as text
    rules::Json barcode{};
    std::optional<QString> unit_type{};
    QList<QString> images{};
    std::optional<qint64> purchase_price_type{};  // 1 with tax, 2 without
    // The working prices bill entry prices with, replaced when a unit is chosen.
    std::optional<QString> CustomsalePrice{};
    std::optional<QString> CustomsalepurchasePrice{};
    std::optional<qint64> sale_price_type{};
    std::optional<QString> sale_discount{};
    std::optional<Decimal> mrp{};
    std::optional<Decimal> salePrice{};
    std::optional<Decimal> purchasePrice{};
    std::optional<QString> wholesale_price{};
    QList<Unit> units{};
    std::optional<qint64> min_wholesale_qty{};
    std::optional<Decimal> gst_percent{};
    std::optional<Decimal> gstAmount{};
    std::optional<Decimal> cess_percent{};
    std::optional<qint64> low_stock_alert{};
    std::optional<qint64> is_low_stock{};
    std::optional<DateTime> last_updated{};
    std::optional<QString> variant_name{};
    std::optional<QString> sku{};
    std::optional<QString> hsn{};
    std::optional<qint64> productId{};
    std::optional<QString> product_name{};
    QList<StockLabel> label{};
    QList<Batch> batches{};
    std::optional<QString> thumbnail{};
    std::optional<qint64> is_inventory_manage{};  // 1 tracked, 2 not
    std::optional<qint64> iskot_allow{};          // 1 printed on kitchen order tickets

    // Cart state. The row is a bill line while qtyController reads as a whole number above 0.
    QString qtyController = QStringLiteral("0");
    std::optional<bool> isSelected = false;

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
