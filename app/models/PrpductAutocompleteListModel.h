#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One product suggestion for the product form.
struct ProductAutocompDatum {
    std::optional<qint64> product_id{};
    std::optional<qint64> variant_id{};
    std::optional<QString> product_name{};
    // Read from hsn_code, else hsn; written as hsn, so a written suggestion reads back.
    std::optional<QString> hsn{};
    std::optional<QString> thumbnail{};
    // Read from sale_price, else selling_price; written as selling_price.
    std::optional<QString> selling_price{};
    std::optional<QString> name{};  // display name, preferred over product_name
    std::optional<QString> type{};
    rules::Json sku{};      // as sent
    rules::Json barcode{};  // as sent
    std::optional<QString> purchase_price{};

    static rules::ReadResult<ProductAutocompDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The suggestions reply. Strict, except the HSN code, selling price and thumbnail, which
// take any value's text form.
struct PrpductAutocompleteListModel {
    std::optional<bool> status{};
    std::optional<QString> message{};
    QList<ProductAutocompDatum> data{};

    static rules::ReadResult<PrpductAutocompleteListModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
