/*
 * Builds the sheet in which quantities are picked batch by batch for one stock item and then put
 * on the bill. The constructor lays out the lasting frame once; rebuild() empties and refills the
 * unit chips and batch cards and renews the totals. A step on a card goes through the business
 * state into the row's own batch, and the state's changed signal leads back to rebuild(), so the
 * widgets keep no quantities. The sheet itself remembers the chosen unit and, per batch, the unit
 * its quantity was stepped in, which a change of unit needs for converting. Batches entered on the
 * pushed page join the same row and are drawn the same way.
 */
#include "catalogue/itemlist/widgets/ItemBatchNo.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalogue/itemlist/rules/BatchPickerRules.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "state/business/ReceivedBatches.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/Util.h"

using namespace itemlist;
using business::BillCartGroup;

namespace {

// Worked out at each call instead of being kept, so the style functions and rebuild() use the
// accent as it stands then. A colour that does not parse falls back to a fixed blue.
QColor batchSheetTheme() {
    const QColor colour(appPrimaryColor);
    return colour.isValid() ? colour : QColor(0x1f, 0x6f, 0xeb);
}

// Rounds the text alone: rebuild() compares price and MRP before they are rounded.
QString batchMoney(const Decimal &value) {
    return QStringLiteral("₹") + value.rounded(2).toString();
}

// The parent owns the label and the layouts merely place it. Bold is set on the font, so the style
// text needs to carry just colour and size.
QLabel *batchLabel(const QString &text, QWidget *parent, bool bold = false,
                   const QString &style = {}) {
    auto *label = new QLabel(text, parent);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    if (!style.isEmpty()) {
        label->setStyleSheet(style);
    }
    return label;
}

}  // namespace

// The row must not be null, as it is dereferenced from the first lines on.
ItemBatchNo::ItemBatchNo(StockRow row, QWidget *parent)
    : QWidget(parent), m_state(*appContainer().read(addBusinesProvider)), m_row(std::move(row)) {
    setObjectName(QStringLiteral("ItemBatchNo"));
    // The unit comes back as a pointer into the row's own list, so subtracting the start of the
    // list gives its position: the third unit gives 2. A position stays usable if the list moves
    // in memory, where a kept pointer would not.
    if (const Unit *unit = initialSellingUnit(*m_row)) {
        m_unit = unit - m_row->units.constData();
    }
    // The row may already hold quantities when the sheet opens, so the record of their units is
    // seeded here. It takes m_unit and therefore has to follow the choice above.
    m_steppedIn = steppedUnitIndices(*m_row, m_unit);
    setStyleSheet(QStringLiteral("#ItemBatchNo{background:white;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);

    auto *header = new QHBoxLayout;
    header->addWidget(batchLabel(m_row->product_name.value_or(QString()), this, true), 1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &ItemBatchNo::closeSheet);
    header->addWidget(close);
    column->addLayout(header);

    auto *item = new QVBoxLayout;
    item->addWidget(
        batchLabel(QStringLiteral("🏷 ") + m_row->product_name.value_or(QString()), this, true));
    item->addWidget(batchLabel(QStringLiteral("🕒 Batch    Total stock: ") +
                                   m_row->qty_on_hand.value_or(QStringLiteral("0")),
                               this, false, QStringLiteral("color:#666;")));
    column->addLayout(item);

    m_chipsBox = new QWidget(this);
    auto *chipsColumn = new QVBoxLayout(m_chipsBox);
    chipsColumn->setContentsMargins(0, 4, 0, 4);
    // A purchase buys in the unit, a sale sells in it.
    QLabel *unitCaption =
        batchLabel(m_state.billMode() == 3 ? QStringLiteral("UNIT TO BUY IN")
                                           : QStringLiteral("UNIT TO SELL IN"),
                   m_chipsBox, true, QStringLiteral("color:#666;font-size:11px;"));
    unitCaption->setObjectName(QStringLiteral("unitCaption"));
    chipsColumn->addWidget(unitCaption);
    // The chips get a layout of their own because rebuild() empties it completely; the caption
    // sits outside it and survives.
    m_chips = new QHBoxLayout;
    chipsColumn->addLayout(m_chips);
    // An item without units has nothing to choose. chosenUnit() then gives null, and the cards and
    // totals work with that.
    m_chipsBox->setVisible(!m_row->units.isEmpty());
    column->addWidget(m_chipsBox);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *cardsBox = new QWidget(scroll);
    m_cards = new QVBoxLayout(cardsBox);
    m_cards->setSpacing(12);
    m_cards->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(cardsBox);
    // The stretch gives spare height to the scrolling cards, so the header and footer keep their
    // places however many batches there are.
    column->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    auto *qtyBox = new QVBoxLayout;
    qtyBox->addWidget(
        batchLabel(QStringLiteral("Total Qty"), this, false, QStringLiteral("color:#666;")));
    m_totalQty = batchLabel(QString(), this, true);
    // Takes a function and not a finished string, so the colour can be worked out again when the
    // accent changes.
    ThemePalette::followStyle(
        m_totalQty, [] { return QStringLiteral("color:%1;").arg(batchSheetTheme().name()); });
    m_totalQty->setObjectName(QStringLiteral("totalQty"));
    qtyBox->addWidget(m_totalQty);
    auto *amountBox = new QVBoxLayout;
    amountBox->addWidget(
        batchLabel(QStringLiteral("Amount"), this, false, QStringLiteral("color:#666;")));
    m_amount = batchLabel(QString(), this, true);
    m_amount->setObjectName(QStringLiteral("amount"));
    amountBox->addWidget(m_amount);
    footer->addLayout(qtyBox);
    footer->addSpacing(24);
    footer->addLayout(amountBox);
    footer->addStretch(1);
    column->addLayout(footer);
    m_addToBill = new QPushButton(QStringLiteral("Add to Bill"), this);
    m_addToBill->setObjectName(QStringLiteral("addToBill"));
    ThemePalette::followStyle(m_addToBill, [] {
        return QStringLiteral(
                   "QPushButton{background:%1;color:white;border:none;border-radius:10px;"
                   "padding:12px;font-weight:bold;}QPushButton:disabled{background:#c5cbd3;}")
            .arg(batchSheetTheme().name());
    });
    connect(m_addToBill, &QPushButton::clicked, this, &ItemBatchNo::onAddToBill);
    // A purchase brings batches the stock does not hold yet.
    if (m_state.billMode() == 3) {
        auto *newBatch = new QPushButton(QStringLiteral("+ New Batch"), this);
        newBatch->setObjectName(QStringLiteral("newBatch"));
        newBatch->setFlat(true);
        ThemePalette::followStyle(newBatch, [] {
            return QStringLiteral("QPushButton{color:%1;font-weight:bold;border:none;padding:6px;}")
                .arg(batchSheetTheme().name());
        });
        connect(newBatch, &QPushButton::clicked, this, &ItemBatchNo::openBatchEntry);
        column->addWidget(newBatch, 0, Qt::AlignLeft);
    }
    column->addWidget(m_addToBill);

    // Also catches changes made elsewhere in the business state. With the sheet as receiver, the
    // connection ends when the sheet is destroyed.
    connect(&m_state, &AddBusinesProvider::changed, this, &ItemBatchNo::rebuild);
    // The rows take the accent as they are made.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    // The first fill comes last, since rebuild() uses the chip and card layouts, both total labels
    // and the button without checking them.
    rebuild();
}

// Pushes the batch entry page and takes over its answer later, in the completion. Without a
// navigator nothing happens.
void ItemBatchNo::openBatchEntry() {
    Navigator *navigator = Navigator::of(this);
    if (navigator == nullptr) {
        return;
    }
    // Noted before the page opens, so that batches already present can be told from those
    // received. Batches without an id are left out: ids 11 and 12 plus one unsaved batch give a
    // set of two.
    QSet<qint64> before;
    for (const Batch &batch : m_row->batches) {
        if (batch.batch_id) {
            before.insert(*batch.batch_id);
        }
    }
    const StockRow row = m_row;
    // The answer may come after the sheet is gone, so the completion holds a guarded pointer and
    // its own copy of the row handle, not a bare this.
    const QPointer<ItemBatchNo> self(this);
    navigator->pushPage(
        QStringLiteral("AddBatchPage"),
        [row](QWidget *) {
            return ScreenRegistry::make(ScreenKey::AddBatchPage{row}, "ItemBatchNo New Batch");
        },
        Completion<QVariant>([self, row, before](const QVariant &answer) {
            // An answer that is not a stock row, such as an empty one from a page that was closed,
            // becomes a null row and ends the matter here.
            const StockRow saved =
                answer.canConvert<StockRow>() ? answer.value<StockRow>() : StockRow();
            if (!saved) {
                return;
            }
            // What was received comes in at its cost; the sheet counts it from there.
            AddBusinesProvider &state = *appContainer().read(addBusinesProvider);
            // Runs even if the sheet has been destroyed, which is why the state is read from the
            // container and not through the sheet.
            business::takeReceivedBatches(state, *saved, before);
            if (self) {
                // The row may now hold more batches, so the per-batch units are worked out afresh
                // before the cards are drawn.
                self->m_steppedIn = steppedUnitIndices(*self->m_row, self->m_unit);
                self->rebuild();
            }
        }));
}

// Looks the unit up at each call and gives null for a position outside the list, including an
// empty list. The pointer leads into the row's units, so use it at once and do not keep it across
// a change of that list.
const Unit *ItemBatchNo::chosenUnit() const {
    return m_unit >= 0 && m_unit < m_row->units.size() ? &m_row->units.at(m_unit) : nullptr;
}

// Choosing the current unit again stops here, so quantities are not converted a second time.
void ItemBatchNo::chooseUnit(qsizetype index) {
    if (index < 0 || index >= m_row->units.size() || index == m_unit) {
        return;
    }
    // Set before the conversion and the message, which both work with the new unit.
    m_unit = index;
    // The line keeps one unit: what was stepped in the old one moves to the new one.
    const int cleared = convertSteppedBatches(m_state, *m_row, m_unit, m_steppedIn);
    // With a carton of 12 pieces, 24 pieces make 2 cartons, but 30 make no whole number. The user
    // is told how many batches lost their quantity that way.
    if (cleared > 0) {
        Util::showSnackBar(
            this, QStringLiteral("%1 batch quantities do not make whole %2 and were cleared")
                      .arg(cleared)
                      .arg(sellingUnitText(*m_row, chosenUnit())));
    }
    // Called directly because the chosen unit belongs to the sheet: with nothing stepped yet, no
    // state change need follow, and the chips and prices must still be redrawn.
    rebuild();
}

// Replaces the chips and cards wholesale instead of updating them, so it may be called at any time
// after construction and as often as needed.
void ItemBatchNo::rebuild() {
    const QColor theme = batchSheetTheme();
    const Unit *unit = chosenUnit();
    const QString unitText = sellingUnitText(*m_row, unit);

    // A chip's own click can lead here, so its button must outlive the handler: deleteLater()
    // waits for the event loop, and hide() removes it from sight meanwhile. takeAt() hands over
    // the layout item, which is deleted by hand. The closing stretch has no widget, hence the
    // check. The cards below go the same way, as their step buttons may be the senders.
    while (QLayoutItem *chip = m_chips->takeAt(0)) {
        if (QWidget *gone = chip->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        delete chip;
    }
    // A packaging unit reads in the units it holds (ctn =12pcs), whichever unit is chosen.
    const QString heldIn = baseUnitText(*m_row);
    for (qsizetype i = 0; i < m_row->units.size(); ++i) {
        auto *chip = new QPushButton(unitChipLabel(m_row->units.at(i), heldIn), m_chipsBox);
        chip->setObjectName(QStringLiteral("unitChip_%1").arg(i));
        chip->setStyleSheet(
            i == m_unit ? QStringLiteral("QPushButton{background:%1;color:white;border:none;"
                                         "border-radius:14px;padding:5px 14px;}")
                              .arg(theme.name())
                        : QStringLiteral("QPushButton{background:white;color:#333;border:1px solid "
                                         "#bbb;border-radius:14px;padding:5px 14px;}"));
        connect(chip, &QPushButton::clicked, this, [this, i] { chooseUnit(i); });
        m_chips->addWidget(chip);
    }
    m_chips->addStretch(1);

    while (QLayoutItem *card = m_cards->takeAt(0)) {
        if (QWidget *gone = card->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        delete card;
    }
    QWidget *cardsParent = m_cards->parentWidget();
    // Cards follow the sorted order, while everything written back uses the position in the row's
    // list. The sorted pointers must lead into that list for the subtraction to hold: if the batch
    // stored third is shown first, its card is still batchCard_2.
    for (const Batch *batch : sortedBatches(*m_row)) {
        const qsizetype index = batch - m_row->batches.constData();
        const BatchState state = batchState(*batch);
        auto *card = new QFrame(cardsParent);
        card->setObjectName(QStringLiteral("batchCard_%1").arg(index));
        // The selector names this one card, because a plain QFrame rule would also put the border
        // around the labels inside it, which are frames too.
        card->setStyleSheet(
            QStringLiteral(
                "#batchCard_%1{border:1px solid %2;border-radius:10px;background:white;}")
                .arg(index)
                .arg(state == BatchState::Expired ? QStringLiteral("#d32f2f")
                                                  : QStringLiteral("#dde2ea")));
        auto *layout = new QVBoxLayout(card);
        auto *top = new QHBoxLayout;
        top->addWidget(
            batchLabel(QStringLiteral("#") + batch->batch_number.value_or(QString()), card, true),
            1);
        const QString chipColour = state == BatchState::Expired    ? QStringLiteral("#d32f2f")
                                   : state == BatchState::Expiring ? QStringLiteral("#ef6c00")
                                                                   : QStringLiteral("#2e7d32");
        auto *status = batchLabel(statusChipText(*batch), card, true,
                                  QStringLiteral("color:%1;").arg(chipColour));
        status->setObjectName(QStringLiteral("status"));
        top->addWidget(status);
        layout->addLayout(top);
        auto *middle = new QHBoxLayout;
        middle->addWidget(batchLabel(QStringLiteral("Exp: ") + expiryLabel(*batch), card, false,
                                     QStringLiteral("color:#666;")),
                          1);
        auto *avail =
            batchLabel(QString::number(BillCartGroup::availableQtyForBatch(*batch, unit)) +
                           QLatin1Char(' ') + unitText + QStringLiteral(" avail."),
                       card);
        avail->setObjectName(QStringLiteral("available"));
        middle->addWidget(avail);
        layout->addLayout(middle);
        // A purchase line is costed at the batch's purchase price: the card shows that.
        const Decimal price = m_state.batchLinePrice(*batch, unit, *m_row);
        auto *priceRow = new QHBoxLayout;
        priceRow->addWidget(
            batchLabel(batchMoney(price) + QStringLiteral("/ ") + unitText, card, true));
        // Both amounts are for the same unit, so they compare directly. The MRP appears struck out
        // just when it is higher: a price of 90 against 100 shows it, 100 against 100 does not.
        if (const auto mrp = BillCartGroup::mrpForBatch(*batch, unit); mrp && price < *mrp) {
            auto *mrpLabel = batchLabel(QStringLiteral("MRP ") + batchMoney(*mrp), card, false,
                                        QStringLiteral("color:#888;"));
            QFont struck = mrpLabel->font();
            struck.setStrikeOut(true);
            mrpLabel->setFont(struck);
            mrpLabel->setObjectName(QStringLiteral("mrp"));
            priceRow->addWidget(mrpLabel);
        }
        priceRow->addStretch(1);
        layout->addLayout(priceRow);
        // An expired batch gets a notice in place of the stepper, so its quantity cannot be
        // changed from the card. The card takes ownership of the opacity effect, which fades its
        // contents as well.
        if (state == BatchState::Expired) {
            layout->addWidget(batchLabel(QStringLiteral("⊘ Expired — cannot be added to bill"),
                                         card, false, QStringLiteral("color:#d32f2f;")));
            auto *faded = new QGraphicsOpacityEffect(card);
            faded->setOpacity(0.55);
            card->setGraphicsEffect(faded);
        } else {
            auto *stepper = new QHBoxLayout;
            stepper->addWidget(batchLabel(QStringLiteral("Qty in ") + unitText, card), 1);
            auto *minus = new QPushButton(QStringLiteral("−"), card);
            minus->setObjectName(QStringLiteral("minus"));
            auto *count = batchLabel(QString::number(batch->selectedQty.value_or(0)), card, true);
            count->setObjectName(QStringLiteral("count"));
            count->setMinimumWidth(28);
            count->setAlignment(Qt::AlignCenter);
            auto *plus = new QPushButton(QStringLiteral("+"), card);
            plus->setObjectName(QStringLiteral("plus"));
            for (QPushButton *button : {minus, plus}) {
                button->setFixedSize(30, 30);
                button->setStyleSheet(
                    QStringLiteral("QPushButton{border:1px solid %1;color:%1;border-radius:15px;"
                                   "background:white;font-weight:bold;}")
                        .arg(theme.name()));
            }
            // Keeps the position and not the batch, since the list can change between drawing and
            // clicking; the bounds check covers a list that has shrunk. The unit too is looked up
            // at the click. Nothing is redrawn here: that is left to the state's changed signal.
            const auto step = [this, index](int delta) {
                if (index < m_row->batches.size()) {
                    m_state.changeBatchQty(m_row->batches[index], delta, chosenUnit(), *m_row);
                    // The step counts in the chosen unit, whatever its name says.
                    m_steppedIn.resize(m_row->batches.size(), -1);
                    // Read after the change, so it reflects the quantity that resulted. A step
                    // that leaves 3 while unit 1 is chosen records 1; one that leaves 0 records
                    // -1, as no quantity remains to convert.
                    m_steppedIn[index] =
                        m_row->batches.at(index).selectedQty.value_or(0) > 0 ? m_unit : -1;
                }
            };
            connect(minus, &QPushButton::clicked, this, [step] { step(-1); });
            connect(plus, &QPushButton::clicked, this, [step] { step(1); });
            stepper->addWidget(minus);
            stepper->addWidget(count);
            stepper->addWidget(plus);
            layout->addLayout(stepper);
        }
        m_cards->addWidget(card);
    }
    // Pushes a short list of cards to the top instead of spreading them over the height.
    m_cards->addStretch(1);

    const qint64 total = totalQty(*m_row);
    m_totalQty->setText(QString::number(total) + QLatin1Char(' ') + unitText);
    m_amount->setText(batchMoney(totalAmount(*m_row)));
    // With nothing stepped there is nothing to add, so a click reaches onAddToBill() just when the
    // total is not zero.
    m_addToBill->setEnabled(total != 0);
}

// The quantities already sit on the row's batches, so the chosen unit is all that has to go with
// the row.
void ItemBatchNo::onAddToBill() {
    addBatchesToBill(m_state, *m_row, chosenUnit());
    closeSheet();
}

// Serves both the header's cross and the end of onAddToBill(). It does not itself reset what was
// stepped on the row. Outside a route it does nothing.
void ItemBatchNo::closeSheet() {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}
