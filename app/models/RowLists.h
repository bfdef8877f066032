#pragma once

#include <array>
#include <string_view>

#include "models/BillInvoiceListModel.h"
#include "models/NodeRecords.h"
#include "models/ProductListModel.h"
#include "models/StockListModel.h"
#include "models/rules/RowStream.h"

// The replies that come with thousands of rows, and where their rows sit. Each list's rule
// is the one its schema reads it with; none of the other keys of these replies looks at the
// list, so the rest reads alike with the list left empty.
namespace rules {

template <>
struct RowList<StockListModel> {
    static constexpr std::array<std::string_view, 2> path{"data", "data"};
    using Rule = SharedListOf<StockListDatum>;
    // Only called once "data" read as an object, so the block is there.
    static Rule::Value &rows(StockListModel &model) { return model.data->data; }
};

template <>
struct RowList<BillInvoiceListModel> {
    static constexpr std::array<std::string_view, 2> path{"data", "bills"};
    using Rule = ListOf<InvoiceBill>;
    static Rule::Value &rows(BillInvoiceListModel &model) { return model.data->bills; }
};

template <>
struct RowList<ProductListModel> {
    static constexpr std::array<std::string_view, 1> path{"data"};
    using Rule = ListOf<ProductListDatum>;
    static Rule::Value &rows(ProductListModel &model) { return model.data; }
};

}  // namespace rules
