/*
 * Works out where each part of an item card lies, which part a point falls on, and how the card is
 * painted, for both list rows and grid tiles. The three share one geometry: cardPartRect turns a
 * part into a rectangle, the hit test asks it for the candidates of the current mode, and the
 * painter draws the controls into the same rectangles, so a moved control moves its tap area with
 * it. Nothing is stored between calls. The caller must therefore pass the same card, item and
 * context to hit testing as to painting, with a card height that matches listCardHeight.
 */
#include "catalogue/itemlist/widgets/ItemCardLayout.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "catalogue/itemlist/rules/BatchPickerRules.h"
#include "catalogue/itemlist/rules/QuantityRules.h"
#include "components/ThemePalette.h"
#include "core/text/QuantityEntry.h"
#include "state/business/BillCartGroup.h"

namespace itemlist {

namespace {

using business::BillCartGroup;

// Inset of the picture, the batch lines and the "+ Add Item" button from the card's sides.
constexpr int kCardPad = 10;
constexpr int kPicture = 64;
constexpr int kTilePicture = 70;

QString cardNameText(const StockListDatum &item) {
    QString name = item.product_name.value_or(QString());
    if (item.variant_name && !item.variant_name->isEmpty()) {
        name += QLatin1Char(' ') + *item.variant_name;
    }
    return name;
}

// Parts without a value are left out and the rest joined by two spaces, so a gap never shows: an
// item with stock and HSN but no GST reads like "Qty: 5 Pcs  HSN: 1234". A batch-tracked item gets
// no "Buy", as its prices differ by batch.
QString cardInfoText(const StockListDatum &item) {
    QStringList parts;
    const bool batch = isBatchTracked(item);
    // priceShown has to turn down an absent price, because the optional is read without another
    // test on the next line.
    if (const auto buy = purchasePriceText(item); !batch && priceShown(buy)) {
        parts << QStringLiteral("Buy: ₹") + *buy + unitSuffix(item);
    }
    if (const auto figure = stockFigure(item)) {
        parts << QStringLiteral("Qty: ") + *figure + QLatin1Char(' ') +
                     item.unit_type.value_or(QString());
    }
    if (item.gst_percent && !item.gst_percent->isZero()) {
        parts << QStringLiteral("GST: @") + item.gst_percent->toString();
    }
    // Blanks alone count as no HSN, but a real one is printed as stored, not trimmed.
    if (item.hsn && !item.hsn->trimmed().isEmpty()) {
        parts << QStringLiteral("HSN: ") + *item.hsn;
    }
    return parts.join(QStringLiteral("  "));
}

// The arrow marks a unit that was found among the item's units; without one the plain unit type
// stands there with no arrow.
QString unitChipText(const StockListDatum &item) {
    if (const Unit *unit = BillCartGroup::chosenUnit(item)) {
        return unit->unitShortName.value_or(QString()) + QStringLiteral(" ▾");
    }
    return item.unit_type.value_or(QString());
}

bool unitChipShown(const StockListDatum &item) {
    return item.is_inventory_manage != 2;
}

// The controls' column of a list card: right edge, vertically centred on the top part.
QRect controlsArea(const QRect &card, const CardContext &context) {
    // A tile's controls are a strip along its bottom edge, 6 in from each side.
    if (context.grid) {
        return QRect(card.left() + 6, card.bottom() - 36, card.width() - 12, 30);
    }
    // Centred on the top part rather than on the whole card, so the controls stay put when batch
    // lines make the row taller. The column is 180 wide and ends 11 short of the card's right
    // pixel.
    const QRect top(card.left(), card.top(), card.width(), kListCardHeight);
    return QRect(top.right() - 190, top.center().y() - 16, 180, 32);
}

QRect batchLineRect(const QRect &card, qsizetype line) {
    return QRect(card.left() + kCardPad,
                 card.top() + kListCardHeight + int(line) * kBatchLineHeight,
                 card.width() - 2 * kCardPad, kBatchLineHeight);
}

// An invalid border colour means no outline. The text takes the painter's current font, so set it
// before the call, and the pen is left at textColor afterwards.
void drawPill(QPainter &painter, const QRect &rect, const QColor &fill, const QColor &border,
              const QColor &textColor, const QString &text, qreal radius = 8) {
    QPainterPath path;
    // Half a pixel in on each side puts the one-pixel outline on pixel centres: a rect from 10
    // with width 20 is traced from 10.5 to 29.5, which keeps the line sharp and inside the rect.
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    if (border.isValid()) {
        painter.setPen(border);
        painter.drawPath(path);
    }
    painter.setPen(textColor);
    painter.drawText(rect, Qt::AlignCenter, text);
}

}  // namespace

// Tiles have one height per mode. A row grows only while adding, for a batch-tracked item already
// in the bill: with two batch lines it is the top part, two line heights and the strip for "+ Add
// Item".
int listCardHeight(const StockListDatum &item, const CardContext &context) {
    if (context.grid) {
        return gridTileHeight(context.mode);
    }
    if (context.mode != StockType::StockAdd || !isBatchTracked(item) || context.quantity < 1) {
        return kListCardHeight;
    }
    // Must agree with the offsets in batchLineRect and the AddItem case of cardPartRect, or the
    // lower controls would fall outside the card and cardHitAt would turn their taps down.
    return kListCardHeight + int(batchLines(item).size()) * kBatchLineHeight + kAddItemHeight;
}

// A part that the item or context does not have gives a null rect. That contains no point, so
// callers can test for a hit without first asking whether the part exists. The batch argument is
// an index into item.batches and matters to the three batch parts alone.
QRect cardPartRect(const QRect &card, const StockListDatum &item, const CardContext &context,
                   CardHit part, qsizetype batch) {
    const QRect controls = controlsArea(card, context);
    const bool stepper = addSectionFor(item, context.quantity) == AddSection::Stepper;
    switch (part) {
        case CardHit::Add:
            return context.grid ? controls : QRect(controls.right() - 90, controls.top(), 90, 32);
        case CardHit::Edit:
            return context.grid ? controls : QRect(controls.right() - 70, controls.top(), 70, 32);
        // On a tile the box sits in the top right corner; in a row it is centred in the controls'
        // height, with 5 above and below its 22.
        case CardHit::Checkbox:
            return context.grid ? QRect(card.right() - 28, card.top() + 6, 22, 22)
                                : QRect(controls.right() - 26, controls.top() + 5, 22, 22);
        case CardHit::Minus:
        case CardHit::QuantityField:
        case CardHit::Plus: {
            if (!stepper) {
                return QRect();
            }
            // In a row the stepper is followed by the unit chip; on a tile it fills the width.
            const QRect box =
                context.grid ? controls : QRect(controls.left(), controls.top(), 110, 32);
            // The middle takes what the division leaves over: a box of 110 gives 36 for minus, 38
            // for the field and 36 for plus, with no gap or overlap between the tap areas.
            const int third = box.width() / 3;
            if (part == CardHit::Minus) {
                return QRect(box.left(), box.top(), third, box.height());
            }
            if (part == CardHit::Plus) {
                return QRect(box.right() - third + 1, box.top(), third, box.height());
            }
            return QRect(box.left() + third, box.top(), box.width() - 2 * third, box.height());
        }
        case CardHit::UnitChip:
            if (!stepper || context.grid || !unitChipShown(item)) {
                return QRect();
            }
            // Starts 6 after the 110 wide stepper and ends flush with the controls: 116 + 64 =
            // 180.
            return QRect(controls.left() + 116, controls.top(), 64, 32);
        case CardHit::BatchMinus:
        case CardHit::BatchPlus:
        case CardHit::BatchUnit: {
            const QList<qsizetype> lines = batchLines(item);
            const qsizetype line = lines.indexOf(batch);
            if (context.grid || line < 0 || context.mode != StockType::StockAdd) {
                return QRect();
            }
            // The quantity is not looked at here. While it is below 1 the card ends at the top
            // part, so these rects lie under the card and the bounds check in cardHitAt rules them
            // out.
            const QRect row = batchLineRect(card, line);
            const int middle = row.center().x();
            // The two 28 wide buttons stand around the row's middle, at -50 and +22, which leaves
            // room between them for the batch quantity.
            if (part == CardHit::BatchMinus) {
                return QRect(middle - 50, row.top() + 8, 28, 28);
            }
            if (part == CardHit::BatchPlus) {
                return QRect(middle + 22, row.top() + 8, 28, 28);
            }
            return QRect(row.right() - 80, row.top() + 8, 80, 28);
        }
        case CardHit::AddItem: {
            if (context.grid || context.mode != StockType::StockAdd || !isBatchTracked(item) ||
                context.quantity < 1) {
                return QRect();
            }
            // The strip begins below the last batch line, the same sum as in listCardHeight
            // without kAddItemHeight.
            const int top =
                card.top() + kListCardHeight + int(batchLines(item).size()) * kBatchLineHeight;
            return QRect(card.right() - kCardPad - 110, top + 6, 110, 28);
        }
        case CardHit::Card:
            return card;
        case CardHit::None:
            break;
    }
    return QRect();
}

CardPoint cardHitAt(const QRect &card, const StockListDatum &item, const CardContext &context,
                    const QPoint &point) {
    // Needed before the parts are tried, since the rects of a collapsed row's batch lines still
    // exist below the card, over whatever is drawn there.
    if (!card.contains(point)) {
        return {};
    }
    if (context.mode == StockType::StockAdd) {
        for (const qsizetype batch : batchLines(item)) {
            for (CardHit part : {CardHit::BatchMinus, CardHit::BatchPlus, CardHit::BatchUnit}) {
                if (cardPartRect(card, item, context, part, batch).contains(point)) {
                    // Hands back the index in item.batches, not the line number, so the caller can
                    // reach the batch directly. Parts that belong to no batch return -1.
                    return {part, batch};
                }
            }
        }
        if (cardPartRect(card, item, context, CardHit::AddItem).contains(point)) {
            return {CardHit::AddItem, -1};
        }
        switch (addSectionFor(item, context.quantity)) {
            case AddSection::AddButton:
                if (cardPartRect(card, item, context, CardHit::Add).contains(point)) {
                    return {CardHit::Add, -1};
                }
                break;
            // "Added" is a label, not a button: a tap on it falls through to the end and counts as
            // a tap on the tile, or as none in a row.
            case AddSection::AddedLabel:
                break;
            case AddSection::Stepper:
                for (CardHit part :
                     {CardHit::Minus, CardHit::QuantityField, CardHit::Plus, CardHit::UnitChip}) {
                    if (cardPartRect(card, item, context, part).contains(point)) {
                        return {part, -1};
                    }
                }
                break;
        }
    } else if (context.mode == StockType::StockEdit) {
        if (cardPartRect(card, item, context, CardHit::Edit).contains(point)) {
            return {CardHit::Edit, -1};
        }
    } else if (cardPartRect(card, item, context, CardHit::Checkbox).contains(point)) {
        return {CardHit::Checkbox, -1};
    }
    // A tile answers as a whole outside its controls; a row does not react there.
    return {context.grid ? CardHit::Card : CardHit::None, -1};
}

// A null or empty picture is allowed and gives a grey box with the name's first letter. Pen, font,
// brush and opacity change many times on the way, and the closing restore hands the painter back
// as it came.
void paintCard(QPainter &painter, const QRect &card, const StockListDatum &item,
               const CardContext &context, const QImage *picture) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor theme = context.theme.isValid() ? context.theme : QColor(0x1f, 0x6f, 0xeb);
    const QColor faint = QColor(theme.red(), theme.green(), theme.blue(), 60);
    // A white card with black writing in light; the dark theme's field surface and ink in
    // dark, read as the card is painted.
    const QColor fill = ThemePalette::themed(Qt::white, QPalette::Base);
    const QColor ink = ThemePalette::themed(Qt::black, QPalette::Text);
    const QColor muted = ThemePalette::readableOn(QColor(0x55, 0x55, 0x55), {fill});
    // Writing on the card uses this accent, matched to the card's surface, while outlines and
    // solid fills keep the theme colour itself.
    const QColor accent = ThemePalette::readableOn(theme, {fill});
    // The tags' writing on their faint tint of the accent.
    const qreal a = faint.alphaF();
    // The faint tint is half transparent, so its colour as seen has to be mixed by hand before an
    // ink can be matched to it. Alpha 60 of 255 is about 0.235: a red of 31 over a white 255 gives
    // about 7 + 195 = 202.
    const QColor tinted = QColor::fromRgbF(float(theme.redF() * a + fill.redF() * (1 - a)),
                                           float(theme.greenF() * a + fill.greenF() * (1 - a)),
                                           float(theme.blueF() * a + fill.blueF() * (1 - a)));
    const QColor tagInk = ThemePalette::readableOn(theme, {tinted});
    // The inset of 2 leaves room for the thicker outline of a tile that is in the bill. Mind which
    // one an offset starts from: text and picture go by body, the controls and batch lines by
    // card.
    const QRect body = card.adjusted(2, 2, -2, -2);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(body), 10, 10);
    painter.fillPath(outline, fill);
    painter.setPen(QPen(context.grid && context.quantity > 0 ? theme : faint,
                        context.grid && context.quantity > 0 ? 2 : 1));
    painter.drawPath(outline);

    QFont base = painter.font();
    QFont bold = base;
    bold.setBold(true);
    QFont small = base;
    // A font of 9 points becomes 7.5 and one of 7 stops at 6. A font set in pixels reports -1
    // points and ends at 6 too.
    small.setPointSizeF(std::max(6.0, base.pointSizeF() - 1.5));

    const int pictureSize = context.grid ? kTilePicture : kPicture;
    const QRect pictureRect =
        context.grid
            ? QRect(body.center().x() - pictureSize / 2, body.top() + 8, pictureSize, pictureSize)
            : QRect(body.left() + kCardPad, body.top() + 12, pictureSize, pictureSize);
    if (picture != nullptr && !picture->isNull()) {
        // The image is stretched to the square, so one that is not square comes out distorted
        // unless the caller has cropped it.
        painter.drawImage(pictureRect, *picture);
    } else {
        painter.fillRect(pictureRect,
                         ThemePalette::themed(QColor(0xee, 0xee, 0xee), QPalette::AlternateBase));
        painter.setPen(ThemePalette::themed(QColor(0x99, 0x99, 0x99), QPalette::PlaceholderText));
        painter.drawText(pictureRect, Qt::AlignCenter, cardNameText(item).left(1).toUpper());
    }
    if (showLowStock(item)) {
        // Lies over the lower edge of the picture, so it takes no space from the name below.
        const QRect badge(pictureRect.left(), pictureRect.bottom() - 14, pictureRect.width(), 16);
        painter.setFont(small);
        drawPill(painter, badge, QColor(0xd3, 0x2f, 0x2f), QColor(), Qt::white,
                 QStringLiteral("Low Stock"), 4);
    }
    // Other values draw no mark.
    if (item.food_type == 1 || item.food_type == 2) {
        const QColor mark =
            item.food_type == 1 ? QColor(0x2e, 0x7d, 0x32) : QColor(0xc6, 0x28, 0x28);
        const QRect square = context.grid ? QRect(body.left() + 6, body.top() + 6, 12, 12)
                                          : QRect(pictureRect.right() + 8, body.top() + 16, 12, 12);
        painter.setPen(mark);
        painter.drawRect(square);
        painter.setBrush(mark);
        painter.drawEllipse(square.adjusted(3, 3, -3, -3));
        // Without this reset the outlines drawn later by drawPill would be filled with the mark's
        // colour, over their own fill.
        painter.setBrush(Qt::NoBrush);
    }

    const QString name = cardNameText(item);
    const auto sale = salePriceText(item);
    if (context.grid) {
        painter.setFont(bold);
        const QRect nameRect(body.left() + 6, pictureRect.bottom() + 4, body.width() - 12, 18);
        painter.setPen(ink);
        painter.drawText(nameRect, Qt::AlignHCenter | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, nameRect.width()));
        painter.setFont(base);
        // The running top of the next line: with no price the stock line moves up by 18 into its
        // place.
        int y = nameRect.bottom() + 2;
        if (sale && !sale->isEmpty()) {
            painter.setPen(accent);
            painter.drawText(QRect(body.left() + 6, y, body.width() - 12, 18), Qt::AlignCenter,
                             QStringLiteral("₹") + *sale);
            y += 18;
        }
        if (const auto figure = stockFigure(item)) {
            painter.setFont(small);
            painter.setPen(ThemePalette::readableOn(QColor(0x66, 0x66, 0x66), {fill}));
            painter.drawText(QRect(body.left() + 6, y, body.width() - 12, 16), Qt::AlignCenter,
                             QStringLiteral("Qty: ") + *figure + QLatin1Char(' ') +
                                 item.unit_type.value_or(QString()));
        }
        const QString tag = isBatchTracked(item)    ? QStringLiteral("Batch")
                            : isSerialTracked(item) ? QStringLiteral("Serial")
                                                    : QString();
        // While picking items for barcodes the checkbox takes this corner, and the tag would lie
        // under it.
        if (!tag.isEmpty() && context.mode != StockType::GenerateBarcode) {
            painter.setFont(small);
            drawPill(painter, QRect(body.right() - 48, body.top() + 6, 44, 16), faint, QColor(),
                     tagInk, tag, 4);
        }
    } else {
        // The 26 keep a column for the food mark, which covers 8 to 19 past the picture, whether
        // or not the item has one, so names line up from row to row.
        const int left = pictureRect.right() + 26;
        // Text stops 8 before the controls' column, even where the mode's control is narrower. A
        // card 400 wide at x 0 has its controls at 209 and its text at 101, leaving 209 - 101 - 8
        // = 100.
        const int width = controlsArea(card, context).left() - left - 8;
        painter.setFont(bold);
        painter.setPen(ink);
        painter.drawText(QRect(left, body.top() + 10, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(name, Qt::ElideRight, width));
        painter.setFont(base);
        int y = body.top() + 32;
        // A batch-tracked row has no single price; each batch line shows its own. The info text
        // then starts 20 higher.
        if (!isBatchTracked(item) && priceShown(sale)) {
            painter.setPen(accent);
            painter.drawText(QRect(left, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("₹") + *sale + unitSuffix(item));
            y += 20;
        }
        painter.setFont(small);
        painter.setPen(muted);
        painter.drawText(QRect(left, y, width, 32), Qt::AlignLeft | Qt::TextWordWrap,
                         cardInfoText(item));
        const QString tag = isSerialTracked(item)  ? QStringLiteral("Serialized")
                            : isBatchTracked(item) ? QStringLiteral("Batch")
                                                   : QString();
        if (!tag.isEmpty()) {
            drawPill(painter, QRect(left, body.top() + kListCardHeight - 24, 70, 16), faint,
                     QColor(), tagInk, tag, 4);
        }
    }

    // The mode's controls.
    painter.setFont(base);
    if (context.mode == StockType::StockEdit) {
        drawPill(painter, cardPartRect(card, item, context, CardHit::Edit), fill, theme, accent,
                 QStringLiteral("Edit"));
    } else if (context.mode == StockType::GenerateBarcode) {
        const QRect box = cardPartRect(card, item, context, CardHit::Checkbox);
        // An item whose selection was never set counts as not selected.
        const bool on = item.isSelected.value_or(false);
        drawPill(painter, box, on ? theme : fill, theme, Qt::white,
                 on ? QStringLiteral("✓") : QString(), 4);
    } else {
        switch (addSectionFor(item, context.quantity)) {
            case AddSection::AddButton:
                drawPill(painter, cardPartRect(card, item, context, CardHit::Add), theme, QColor(),
                         Qt::white, QStringLiteral("Add"));
                break;
            case AddSection::AddedLabel:
                painter.setPen(ThemePalette::readableOn(QColor(0x2e, 0x7d, 0x32), {fill}));
                // Takes the place of the "Add" button, so the card looks the same in layout before
                // and after.
                painter.drawText(cardPartRect(card, item, context, CardHit::Add), Qt::AlignCenter,
                                 QStringLiteral("Added"));
                break;
            case AddSection::Stepper: {
                const QRect minus = cardPartRect(card, item, context, CardHit::Minus);
                const QRect plus = cardPartRect(card, item, context, CardHit::Plus);
                const QRect field = cardPartRect(card, item, context, CardHit::QuantityField);
                // The union of the outer two also spans the field between them, which gives one
                // outline around the whole stepper.
                drawPill(painter, minus.united(plus), fill, theme, accent, QString());
                painter.setPen(accent);
                painter.drawText(minus, Qt::AlignCenter, QStringLiteral("−"));
                painter.drawText(plus, Qt::AlignCenter, QStringLiteral("+"));
                painter.setPen(ink);
                // Shows the row's entry text as it stands, while context.quantity decides whether
                // there is a stepper at all.
                painter.drawText(field, Qt::AlignCenter, item.qtyController);
                // The rect is null on tiles and for items that show no unit chip.
                if (const QRect chip = cardPartRect(card, item, context, CardHit::UnitChip);
                    !chip.isNull()) {
                    drawPill(painter, chip, faint, QColor(), tagInk, unitChipText(item));
                }
                break;
            }
        }
    }

    // The batch lines under a row in the bill.
    if (!context.grid && context.mode == StockType::StockAdd && isBatchTracked(item) &&
        context.quantity > 0) {
        // Stays null when no unit is selected, and sellingUnitText is then asked with that null.
        const Unit *unit = nullptr;
        for (const Unit &candidate : item.units) {
            if (candidate.selected) {
                unit = &candidate;
                break;
            }
        }
        const QString unitText = sellingUnitText(item, unit);
        painter.setPen(faint);
        painter.drawLine(body.left() + kCardPad, body.top() + kListCardHeight - 2,
                         body.right() - kCardPad, body.top() + kListCardHeight - 2);
        for (const qsizetype index : batchLines(item)) {
            const Batch &batch = item.batches.at(index);
            // The place in batchLines, as cardPartRect works it out too; a different order here
            // would put a batch's text beside another batch's buttons.
            const qsizetype line = batchLines(item).indexOf(index);
            const QRect row = batchLineRect(card, line);
            // An expired batch is faded, its buttons included, but cardHitAt still reports taps on
            // them, so it is for the caller to decide what they do.
            painter.setOpacity(batch.is_expired == 1 ? 0.55 : 1.0);
            painter.setFont(bold);
            painter.setPen(ink);
            painter.drawText(QRect(row.left(), row.top() + 4, row.width() / 3, 18),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             batch.batch_number.value_or(QString()));
            painter.setFont(small);
            painter.setPen(muted);
            // The quantity received and the batch's price, not what is being sold: a missing
            // quantity reads 0 and a missing price 0.00.
            painter.drawText(QRect(row.left(), row.top() + 22, row.width() / 3 + 40, 18),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(batch.qty_received.value_or(0)) + QLatin1Char(' ') +
                                 unitText + QStringLiteral(" * ₹") +
                                 (batch.selectedPrice ? batch.selectedPrice->rounded(2).toString()
                                                      : QStringLiteral("0.00")));
            painter.setFont(base);
            const QRect minus = cardPartRect(card, item, context, CardHit::BatchMinus, index);
            const QRect plus = cardPartRect(card, item, context, CardHit::BatchPlus, index);
            drawPill(painter, minus, fill, theme, accent, QStringLiteral("−"), 14);
            drawPill(painter, plus, fill, theme, accent, QStringLiteral("+"), 14);
            painter.setPen(ink);
            painter.drawText(
                QRect(minus.right(), minus.top(), plus.left() - minus.right(), minus.height()),
                Qt::AlignCenter, quantityentry::padded(batch.selectedQty.value_or(0)));
            // A batch may count in a unit of its own; without one it shows the row's selling unit.
            // The arrow appears only if the item has units to choose from.
            const QString chip = batch.selectedUnitName ? *batch.selectedUnitName : unitText;
            drawPill(painter, cardPartRect(card, item, context, CardHit::BatchUnit, index), faint,
                     QColor(), tagInk, item.units.isEmpty() ? chip : chip + QStringLiteral(" ▾"));
            // Opacity stays with the painter, so without this an expired last batch would fade the
            // "+ Add Item" button as well.
            painter.setOpacity(1.0);
        }
        drawPill(painter, cardPartRect(card, item, context, CardHit::AddItem),
                 QColor(0x2e, 0x7d, 0x32), QColor(), Qt::white, QStringLiteral("+ Add Item"), 14);
    }

    painter.restore();
}

}  // namespace itemlist
