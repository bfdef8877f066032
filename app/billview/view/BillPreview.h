#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "billview/figures/BillFigures.h"

// One row of the on-screen receipt. The screen draws each kind in its own way; the cells
// are the texts of the row's columns, in order.
struct BillPreviewRow {
    enum class Kind {
        Title,
        Logo,  // cells: the picture's address
        BusinessName,
        BusinessLine,  // mobile, address, GST and legal lines
        Rule,
        Meta,         // label, value
        ItemHeading,  // Item, Qty, Price, Amt
        GstHeading,   // "GST @ 18.0%"
        ItemLine,     // name, quantity, price, amount
        ItemNote,     // HSN and serial numbers, small and bold
        BatchLine,    // batch text, quantity, price, amount
        Subtotal,
        GstTableHeading,
        GstTableRow,
        GstTableTotal,
        ExtraTitle,
        ExtraHeading,
        ExtraRow,
        ExtraTotal,
        Sum,       // label, value (gross total, discount, round off)
        NetTotal,  // label, value
        BalanceDue,
        Upi,  // cells: the payment link, the caption
        Note,
        TermsHeading,
        Term,
        Thanks,
        Keep,
        SolidRule,
        PoweredBy,
    };
    Kind kind;
    QStringList cells;

    bool operator==(const BillPreviewRow &) const = default;
};

// The receipt preview of the bill view, block by block. Built from the figures every
// output reads, so the screen, the thermal receipt and the PDFs show the same amounts.
class BillPreview {
public:
    // logoBase prefixes the bill's logo path (the server's base address).
    static QList<BillPreviewRow> rows(const BillFigures &figures, const QString &logoBase);

    // The item's GST rate as the headings write it: "18.0", "12.5".
    static QString plainRate(const std::optional<Decimal> &pct);
    // "dd-MMM-yyyy, " and the time as "h:mm am " when there is one; empty without a date.
    static QString dateValue(const Bill &bill);
    // The phone of the first business contact; none when the details are no list.
    static std::optional<QString> businessPhone(const std::optional<QString> &contactDetails);
    // Batch number, and the manufacture and expiry dates when the batch has them.
    static QString batchText(const InvoiceBatch &batch);
};
