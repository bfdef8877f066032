/*
 * Builds one batch line as a fixed picture of the batch: number, figures and optional expiry
 * stacked on the left, the quantity control on the right. The constructor reads everything once
 * and keeps no reference to the batch. Taps and steps leave only as signals, so the owner has to
 * change the batch and build the line anew for the new values to show.
 */
#include "billing/BatchLineRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "billview/figures/BillFigures.h"
#include "components/QuantityField.h"
#include "core/text/QuantityEntry.h"

namespace {

// Plain text keeps a unit name containing "<" or "&" from being read as markup.
QLabel *batchLineText(const QString &name, int pixelSize, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

}  // namespace

BatchLineRow::BatchLineRow(const Batch &batch, const StockListDatum &row, const Look &look,
                           QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("batchLine"));
    // A missing quantity counts as 0, both in the figures text and in the quantity field.
    const qint64 qty = batch.selectedQty.value_or(0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *number =
        new QPushButton(QStringLiteral("#") + batch.batch_number.value_or(QString()), this);
    number->setObjectName(QStringLiteral("batchNumber"));
    number->setFlat(true);
    number->setCursor(Qt::PointingHandCursor);
    // The colour goes in as one more declaration after text-align: "red" ends the rule with
    // "text-align:left;color:red}", while an empty colour adds nothing and the palette's ink
    // stays.
    number->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;"
                                         "font-weight:600;padding:0;text-align:left%1}")
                              .arg(look.numberColour.isEmpty()
                                       ? QString()
                                       : QStringLiteral(";color:") + look.numberColour));
    connect(number, &QPushButton::clicked, this, &BatchLineRow::priceRequested);
    texts->addWidget(number);
    QLabel *figures = batchLineText(QStringLiteral("batchFigures"), 12, this);
    // look.times brings its own spaces: 3, "box" and " × " give "3 box × ₹" followed by the price.
    // A missing price is formatted as a default Decimal.
    figures->setText(QString::number(qty) + QLatin1Char(' ') +
                     batch.selectedUnitName.value_or(QString()) + look.times +
                     QStringLiteral("\u20B9") +
                     BillFigures::_fmt(batch.selectedPrice.value_or(Decimal())));
    texts->addWidget(figures);
    // Without an expiry date no label is created, so the line takes no empty space for it.
    if (batch.expiry_date) {
        QLabel *expiry = batchLineText(QStringLiteral("batchExpiry"), 11, this);
        if (look.mutedExpiry) {
            expiry->setStyleSheet(QStringLiteral("color:#858597"));
        }
        // The fixed English locale keeps the month names the same whatever the system language;
        // the fifth of March starts "05 Mar".
        expiry->setText(QStringLiteral("Exp: ") +
                        QLocale(QLocale::English)
                            .toString(batch.expiry_date->date(), QStringLiteral("dd MMM yyyy")));
        texts->addWidget(expiry);
    }
    // The stretch gives the spare width to the texts, which pushes the quantity control to the
    // right edge.
    layout->addLayout(texts, 1);
    auto *quantity = new QuantityField(QuantityField::Entry::Shown,
                                       {.minus = QStringLiteral("batchMinus"),
                                        .quantity = QStringLiteral("batchQty"),
                                        .plus = QStringLiteral("batchPlus"),
                                        .unit = QStringLiteral("batchUnitChip")},
                                       {.step = look.step}, this);
    quantity->setQuantityText(quantityentry::padded(qty));
    // The batch's own unit wins, then the row's unit_type, then an empty text. The second argument
    // is true only when the row has units to choose from, the same condition under which
    // openBatchUnitChoice opens its page.
    quantity->setUnit(batch.selectedUnitName.value_or(row.unit_type.value_or(QString())),
                      !row.units.isEmpty());
    // Passed on without touching the shown number, which stays as built.
    connect(quantity, &QuantityField::stepped, this, &BatchLineRow::stepped);
    connect(quantity, &QuantityField::unitRequested, this, &BatchLineRow::unitRequested);
    layout->addWidget(quantity);
}
