#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/rules/DateTime.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"
#include "models/rules/Packed.h"
#include "models/rules/ReadResult.h"

// The business's catalogue. Most numbers of a product row go through the tolerant whole
// reader (ProductListModel::parseInt); its two prices keep their paise.

// One variant of a catalogue product; its numbers are strict whole numbers, its prices
// strict decimals. Held packed as the stock rows are (rules/Packed.h).
struct Variant {
    std::optional<QString> sku{};
    rules::TextRef variant_name{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    rules::PackedWhole id{};
    rules::PackedWhole productId{};
    rules::PackedDecimal unit_price{};  // paise kept
    rules::PackedDecimal purchasePrice{};
    rules::PackedWhole current_stock{};
    rules::PackedWhole status{};

    static rules::ReadResult<Variant> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// A catalogue page brings thousands of rows: their numbers, prices and the texts that rows
// repeat (kinds, units, categories, tax) are held packed (rules/Packed.h), the names and
// other own texts as texts of their own.
struct ProductListDatum {
    std::optional<QString> product_name{};  // falls back to `name`
    std::optional<QString> name{};
    std::optional<QString> slug{};
    std::optional<QString> details{};
    std::optional<QString> variant_sku{};
    rules::Json added_by{};
    rules::Json brand_id{};
    rules::Json images{};
    rules::Json thumbnail{};
    rules::Json tax_type{};
    rules::Json code{};
    rules::Json approved_by{};
    QList<Variant> variants{};
    std::optional<DateTime> createdAt{};
    std::optional<DateTime> updatedAt{};
    std::optional<DateTime> product_created_at{};
    rules::TextRef product_type{};
    rules::TextRef category_id{};
    rules::TextRef sub_category_id{};
    rules::TextRef sub_sub_category_id{};
    rules::TextRef unit{};
    rules::TextRef tax{};
    rules::TextRef tax_model{};
    rules::TextRef discount{};
    rules::TextRef discount_type{};
    rules::TextRef variant_name{};
    rules::TextRef variant_unit{};
    rules::PackedDecimal unit_price{};     // sale price, paise kept
    rules::PackedDecimal purchasePrice{};  // paise kept
    rules::PackedWhole product_id{};       // falls back to `id` when the reply has none
    rules::PackedWhole id{};
    rules::PackedWhole user_id{};
    rules::PackedWhole min_qty{};
    rules::PackedWhole refundable{};
    rules::PackedWhole variant_product{};
    rules::PackedWhole current_stock{};
    rules::PackedWhole minimum_order_qty{};
    rules::PackedWhole status{};
    rules::PackedWhole approved_status{};
    rules::PackedWhole variant_id{};
    rules::PackedWhole is_variant{};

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
