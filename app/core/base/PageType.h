#pragma once

#include <QString>

// Which bill or report a shared screen serves.
enum class PageType {
    POS,  // the point-of-sale context of the bill listing, intro screen and registration
    SalesInvoice,
    PurchaseInvoice,
    SaleReport,
    PurchaseReport,
    SaleReturnReport,
    PurchaseReturnReport,
    ExpenseReport,  // a report kind with a fixed body, which no screen opens yet
};

// "PageType." and the value's name.
QString toString(PageType type);
