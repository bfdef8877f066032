#pragma once

#include "models/BillInvoiceListModel.h"
#include "models/ProductListModel.h"
#include "models/StockListModel.h"
#include "models/rules/Node.h"

// The records of the big lists read straight from the parser's index: the rows and what
// they nest. Each reads by its own schema, as from a tree; readInto reads into a default
// record where it lies (a list's new element).
namespace rules {

template <>
struct NodeRecord<StockListDatum> {
    static ReadResult<StockListDatum> read(const Node &node);
    static bool readInto(const Node &node, StockListDatum &record, ReadError &error);
};
template <>
struct NodeRecord<Unit> {
    static ReadResult<Unit> read(const Node &node);
    static bool readInto(const Node &node, Unit &record, ReadError &error);
};
template <>
struct NodeRecord<Batch> {
    static ReadResult<Batch> read(const Node &node);
    static bool readInto(const Node &node, Batch &record, ReadError &error);
};
template <>
struct NodeRecord<ImeiDatum> {
    static ReadResult<ImeiDatum> read(const Node &node);
    static bool readInto(const Node &node, ImeiDatum &record, ReadError &error);
};
template <>
struct NodeRecord<StockLabel> {
    static ReadResult<StockLabel> read(const Node &node);
    static bool readInto(const Node &node, StockLabel &record, ReadError &error);
};
template <>
struct NodeRecord<InvoiceBill> {
    static ReadResult<InvoiceBill> read(const Node &node);
    static bool readInto(const Node &node, InvoiceBill &record, ReadError &error);
};
template <>
struct NodeRecord<ProductListDatum> {
    static ReadResult<ProductListDatum> read(const Node &node);
    static bool readInto(const Node &node, ProductListDatum &record, ReadError &error);
};
template <>
struct NodeRecord<Variant> {
    static ReadResult<Variant> read(const Node &node);
    static bool readInto(const Node &node, Variant &record, ReadError &error);
};

}  // namespace rules
