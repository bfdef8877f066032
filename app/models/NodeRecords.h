#pragma once

#include "models/BillInvoiceListModel.h"
#include "models/ProductListModel.h"
#include "models/StockListModel.h"
#include "models/rules/Node.h"

// The records of the big lists read straight from the parser's index: the rows and what
// they nest. Each reads by its own schema, as from a tree.
namespace rules {

template <>
struct NodeRecord<StockListDatum> {
    static ReadResult<StockListDatum> read(const Node &node);
};
template <>
struct NodeRecord<Unit> {
    static ReadResult<Unit> read(const Node &node);
};
template <>
struct NodeRecord<Batch> {
    static ReadResult<Batch> read(const Node &node);
};
template <>
struct NodeRecord<ImeiDatum> {
    static ReadResult<ImeiDatum> read(const Node &node);
};
template <>
struct NodeRecord<StockLabel> {
    static ReadResult<StockLabel> read(const Node &node);
};
template <>
struct NodeRecord<InvoiceBill> {
    static ReadResult<InvoiceBill> read(const Node &node);
};
template <>
struct NodeRecord<ProductListDatum> {
    static ReadResult<ProductListDatum> read(const Node &node);
};
template <>
struct NodeRecord<Variant> {
    static ReadResult<Variant> read(const Node &node);
};

}  // namespace rules
