/*
 * Gives each page type its qualified name as fixed text, spelled out by hand.
 */
#include "core/base/PageType.h"

QString toString(PageType type) {
    // With no default case, a compiler that checks enum switches can point out an enumerator added
    // to PageType but not here.
    switch (type) {
        case PageType::POS:
            return QStringLiteral("PageType.POS");
        case PageType::SalesInvoice:
            return QStringLiteral("PageType.SalesInvoice");
        case PageType::PurchaseInvoice:
            return QStringLiteral("PageType.PurchaseInvoice");
        case PageType::SaleReport:
            return QStringLiteral("PageType.SaleReport");
        case PageType::PurchaseReport:
            return QStringLiteral("PageType.PurchaseReport");
        case PageType::SaleReturnReport:
            return QStringLiteral("PageType.SaleReturnReport");
        case PageType::PurchaseReturnReport:
            return QStringLiteral("PageType.PurchaseReturnReport");
        case PageType::ExpenseReport:
            return QStringLiteral("PageType.ExpenseReport");
    }
    // A value outside the enumerators gives a null string, which callers can tell by isEmpty().
    return {};
}
