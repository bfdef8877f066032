/*
 * Computes the money figures of a purchase bill and names its attachments. Amounts build upward: a
 * price and a quantity give a line, the lines give the subtotal, and _grandTotal takes the
 * discount and round-off from the base it is handed. The functions keep no state and read the rows
 * as they stand.
 */
#include "billing/PurchaseTotals.h"

#include <QStringList>

#include "billview/figures/BillFigures.h"
#include "state/business/BatchLines.h"
#include "state/business/CartFigures.h"

namespace purchasetotals {

namespace {

QString purchaseExtensionOf(const QString &path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1).toLower();
}

}  // namespace

QString _fmt(const Decimal &x) {
    return BillFigures::_fmt(x);
}

Decimal _effectivePrice(const StockListDatum &row) {
    // A typed 0 or negative price counts as not typed, so the catalogue price applies.
    const Decimal typed = BillFigures::readNumber(
        row.CustomsalepurchasePrice ? row.CustomsalepurchasePrice->trimmed() : QString());
    if (typed > Decimal()) {
        return typed;
    }
    return row.purchasePrice.value_or(Decimal());
}

Decimal quantityOf(const StockListDatum &row) {
    return business::cartfigures::quantityOrZero(row.qtyController);
}

Decimal lineAmount(const StockListDatum &row) {
    // A batch line counts at the prices of its batches, as they are shown and saved
    // (the save sends each batch's price and their mean as the line's rate).
    if (business::hasBatchLines(row)) {
        return business::batchLinesAmount(row);
    }
    const Decimal quantity = quantityOf(row);
    return quantity.isZero() ? Decimal() : BillFigures::lineAt(_effectivePrice(row), quantity);
}

Decimal _subtotal(const QList<StockRow> &rows) {
    Decimal sum;
    for (const StockRow &row : rows) {
        // Most rows of a large catalogue are not on the bill.
        if (row->qtyController != QLatin1String("0")) {
            sum += lineAmount(*row);
        }
    }
    return sum;
}

Decimal _additionalChargesTotal(const QList<AdditionalChargeItem> &charges) {
    Decimal sum;
    for (const AdditionalChargeItem &charge : charges) {
        sum += charge.total();
    }
    return sum;
}

Decimal _grandTotal(const Decimal &base, const Decimal &discount, const RoundOff &roundOff) {
    // The floor must come after the cap: base -50 with no discount ends at 0, while the reverse
    // order would cap it back to -50. Base 500 less 620 is -120, held at 0; a minus round-off of
    // 0.50 then gives -0.50.
    Decimal t = base - discount;
    if (t > base) {
        t = base;
    }
    if (t.isNegative()) {
        t = Decimal();
    }
    if (roundOff.open) {
        const Decimal r = BillFigures::readNumber(roundOff.text.trimmed());
        t = roundOff.plus ? t + r : t - r;
    }
    return t.rounded(2);
}

bool _isImagePath(const QString &path) {
    static const QStringList kImages{QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                     QStringLiteral("png"),  QStringLiteral("heic"),
                                     QStringLiteral("webp"), QStringLiteral("gif"),
                                     QStringLiteral("bmp")};
    return kImages.contains(purchaseExtensionOf(path));
}

QString _fileTypeLabel(const QString &path) {
    const QString extension = purchaseExtensionOf(path);
    if (extension == QLatin1String("pdf")) {
        return QStringLiteral("PDF Document");
    }
    if (extension == QLatin1String("doc") || extension == QLatin1String("docx")) {
        return QStringLiteral("Word Document");
    }
    if (_isImagePath(path)) {
        return QStringLiteral("Image");
    }
    // Other kinds show their extension, "xlsx" as "XLSX"; a path without a dot gives an empty
    // label.
    return extension.toUpper();
}

QString fileNameOf(const QString &path) {
    // With no separator both searches give -1, so the cut starts at 0 and the whole path is the
    // name.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

}  // namespace purchasetotals
