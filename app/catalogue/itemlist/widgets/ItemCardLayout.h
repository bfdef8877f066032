#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include "catalogue/itemlist/rules/ItemListRules.h"

class QPainter;

// Where the parts of a list card or grid tile sit, and what a point of it means. One
// layout serves painting and hit testing, so a tap lands where the part is drawn.
namespace itemlist {

enum class CardHit {
    None,
    Card,  // a tile's body
    Add,
    Minus,
    Plus,
    QuantityField,
    UnitChip,
    Edit,
    Checkbox,
    BatchMinus,
    BatchPlus,
    BatchUnit,
    AddItem,
};

struct CardPoint {
    CardHit hit = CardHit::None;
    qsizetype batch = -1;  // index into the item's batches for the batch parts
};

struct CardContext {
    StockType mode = StockType::StockAdd;
    bool grid = false;
    qint64 quantity = 0;  // the cart quantity of the item
    QColor theme;
};

inline constexpr int kListCardHeight = 104;
inline constexpr int kBatchLineHeight = 44;
inline constexpr int kAddItemHeight = 40;

// Height of a list card with its batch lines.
int listCardHeight(const StockListDatum &item, const CardContext &context);

QRect cardPartRect(const QRect &card, const StockListDatum &item, const CardContext &context,
                   CardHit part, qsizetype batch = -1);
CardPoint cardHitAt(const QRect &card, const StockListDatum &item, const CardContext &context,
                    const QPoint &point);

void paintCard(QPainter &painter, const QRect &card, const StockListDatum &item,
               const CardContext &context, const QImage *picture);

}  // namespace itemlist
