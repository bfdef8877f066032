#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

#include "models/PartyListModel.h"
#include "models/StockListModel.h"

class QWidget;

// What the purchase bill editor opens that other parts build, and its clock. Every member
// has a default (purchaseBillHooks): the item list comes from the registry, a line's batch
// and serial sheets are the entry pages of new batches and numbers (PurchaseStockEntry),
// the price sheet is this library's, the supplier comes from the full-window party picker,
// and the attachment from the system's file dialog. Tests replace any of them.
struct PurchaseBillHooks {
    // The item picker (purchase page type, item-picking mode, a back button), pushed on the
    // panel stack as "gotoInvoiceProductList".
    std::function<QWidget *()> invoiceProductList;
    std::function<void(QWidget *context, const StockRow &row)> openBatchSheet;
    std::function<void(QWidget *context, const StockRow &row)> openSerialSheet;
    // The price sheet of a line (its position among the lines), or of one of its batches.
    std::function<void(QWidget *context, qsizetype position, const StockRow &row,
                       const Batch *batch)>
        openPriceSheet;
    // The supplier picker; done gets the chosen party, or nothing when the user went back.
    std::function<void(QWidget *context,
                       std::function<void(const std::optional<PartyListDatum> &)> done)>
        pickSupplier;
    // A file for "Attach Document": done gets its path, or nothing when cancelled.
    std::function<void(QWidget *context, std::function<void(const std::optional<QString> &)> done)>
        pickAttachment;
    // The bill date picker (first day 1 August 2015, last today); done gets the day or none.
    std::function<void(QWidget *context, const QDate &initial,
                       std::function<void(const std::optional<QDate> &)> done)>
        pickDate;
    // The moment of saving, whose time of day the bill carries.
    std::function<QDateTime()> clock;
};

PurchaseBillHooks &purchaseBillHooks();
void resetPurchaseBillHooks();
