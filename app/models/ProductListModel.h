#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "models/rules/ReadResult.h"

// The business's catalogue. Most numbers of a product row go through the tolerant whole
// reader (ProductListModel::parseInt); its two prices keep their paise.

// One variant of a catalogue product; its numbers are strict whole numbers, its prices
// strict decimals.
struct Variant {
    std::optional<qint64> id{};
    std::optional<qint64> productId{};
    std::optional<QString> variant_name{};
    std::optional<QString> sku{};
    std::optional<Decimal> unit_price{};  // paise kept
    std::optional<Decimal> purchasePrice{};
    std::optional<qint64> current_stock{};
    std::optional<qint64> status{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};

    static rules::ReadResult<Variant> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct ProductListDatum {
    std::optional<qint64> product_id{};     // falls back to `id` when the reply has none
    std::optional<QString> product_name{};  // falls back to `name`
    std::optional<qint64> id{};
    rules::Json added_by{};
    std::optional<qint64> user_id{};
    std::optional<QString> name{};
    std::optional<QString> slug{};
    std::optional<QString> product_type{};
    std::optional<QString> category_id{};
    std::optional<QString> sub_category_id{};
    std::optional<QString> sub_sub_category_id{};
    rules::Json brand_id{};
    std::optional<QString> unit{};
    std::optional<qint64> min_qty{};
    std::optional<qint64> refundable{};
    rules::Json images{};
    rules::Json thumbnail{};
    std::optional<qint64> variant_product{};
    std::optional<Decimal> unit_price{};     // sale price, paise kept
    std::optional<Decimal> purchasePrice{};  // paise kept
    std::optional<QString> tax{};
    rules::Json tax_type{};
    std::optional<QString> tax_model{};
    std::optional<QString> discount{};
    std::optional<QString> discount_type{};
    QList<Variant> variants{};
    std::optional<qint64> current_stock{};
    std::optional<qint64> minimum_order_qty{};
    std::optional<QString> details{};
    std::optional<qint64> status{};
    rules::Json code{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    std::optional<qint64> approved_status{};
    rules::Json approved_by{};
    std::optional<DateTime> product_created_at{};
    std::optional<qint64> variant_id{};
    std::optional<QString> variant_name{};
    std::optional<QString> variant_sku{};
    std::optional<QString> variant_unit{};
    std::optional<qint64> is_variant{};

    static rules::ReadResult<ProductListDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// Nothing in a product row points into the row itself, so a list of them grows by moving
// its bytes (a page of thousands is read into one list that grows as it goes).
Q_DECLARE_TYPEINFO(ProductListDatum, Q_RELOCATABLE_TYPE);

struct ProductListPagination {
    std::optional<qint64> page{};
    std::optional<qint64> limit{};
    std::optional<qint64> total{};

    static rules::ReadResult<ProductListPagination> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

struct ProductListModel {
    std::optional<bool> success{};
    QList<ProductListDatum> data{};  // in server order
    std::optional<ProductListPagination> pagination{};

    // Any decoded value as a whole number: whole numbers as they are, fractions cut toward
    // zero, texts read as whole or decimal numbers; everything else none. Never fails.
    static std::optional<qint64> parseInt(const rules::Json &value);

    static rules::ReadResult<ProductListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The element type of the brand lists the business state keeps; they are never filled.
struct BrandlistDatum {};
