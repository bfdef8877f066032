/*
 * Draws the items of a purchase bill and turns the user's edits into calls on the business state.
 * PurchaseItemsCard asks AddBusinesProvider for the bill's stock rows and gives each a
 * PurchaseItemRow widget, which it keeps across refreshes for as long as the row stays on the
 * bill. A row widget reads its texts from the shared stock row, sends quantity, unit and removal
 * changes to the state, and shows the outcome when refresh() runs again. Serial, batch and price
 * sheets, and the product list, open through purchaseBillHooks(); a hook that is not set leaves
 * the click without effect.
 */
#include "billing/PurchaseItemsCard.h"
#include "billing/BatchLineRow.h"
#include "billing/BatchUnitChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "billing/BillEditorFrame.h"
#include "billing/PurchaseBillHooks.h"
#include "billing/PurchaseTotals.h"
#include "billing/SaleTotals.h"
#include "components/Nodata.h"
#include "components/QuantityField.h"
#include "components/ThemePalette.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "state/AddBusinesProvider.h"
#include "state/business/BatchLines.h"
#include "state/business/CartFigures.h"
#include "ui/AppRoutes.h"
#include "ui/PanelNavigationProvider.h"

namespace {

const QString kPurchaseRupee = QStringLiteral("\u20B9");

// A flat link in the editors' indigo, or in the theme's ink where plain.
QPushButton *purchaseRowLink(const QString &text, const QString &name, QWidget *parent,
                             bool plain = false) {
    auto *link = new QPushButton(text, parent);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    // The colour is worked out inside the lambda, so each evaluation reads the ink of that moment
    // instead of one fixed when the link was built.
    ThemePalette::followStyle(link, [plain] {
        return QStringLiteral(
                   "QPushButton{border:none;background:transparent;"
                   "font-weight:600;padding:0;text-align:left;color:%1}")
            .arg(plain ? ThemePalette::ink().name() : billEditorIndigo());
    });
    return link;
}

// The label starts empty and in plain text, so a product name holding markup characters appears as
// written. A caller that wants markup must switch the format itself and escape its data, as
// rebuildSerials() does.
QLabel *purchaseRowText(const QString &name, int pixelSize, QWidget *parent, bool bold = false) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    return label;
}

// The unit shown for the line: the chosen unit's short name, else the row's unit type.
QString purchaseRowUnitText(const StockListDatum &row) {
    // A chosen unit without a short name gives an empty text; it does not fall back to the row's
    // unit type. That fallback is for rows with no chosen unit.
    if (const Unit *unit = business::BillCartGroup::chosenUnit(row)) {
        return unit->unitShortName.value_or(QString());
    }
    return row.unit_type.value_or(QString());
}

// Takes the first item until takeAt() returns null. The layout does not own its widgets, so both
// the widget and its layout item have to be deleted here. The widgets are gone on return, so
// nothing may hold a pointer to a line across a rebuild.
void clearPurchaseLayout(QVBoxLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

}  // namespace

// --- One row ------------------------------------------------------------------------

PurchaseItemRow::PurchaseItemRow(AddBusinesProvider &state, StockRow row, QWidget *parent)
    : QFrame(parent), m_state(state), m_row(std::move(row)) {
    setObjectName(QStringLiteral("purchaseLine"));
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        return QStringLiteral(
                   "PurchaseItemRow{background:%1;border:1px solid #E4E4EC;"
                   "border-radius:10px} QLabel{color:%2}")
            .arg(ThemePalette::role(QPalette::Base).name(), ThemePalette::ink().name());
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    m_name = purchaseRowText(QStringLiteral("lineName"), 14, this, true);
    top->addWidget(m_name, 1);
    // A desktop has no swipe: the red close icon takes the line off.
    auto *remove = new QPushButton(QStringLiteral("\u2715"), this);
    remove->setObjectName(QStringLiteral("removeLine"));
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setFixedSize(22, 22);
    remove->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;border-radius:11px;background:#FDECEC;color:#D32F2F}"));
    // The local copy of the handle holds the stock row for the whole call, whatever the removal
    // does to the bill's own list.
    connect(remove, &QPushButton::clicked, this, [this] {
        const StockRow keep = m_row;
        m_state.removeCartRow(keep);
    });
    top->addWidget(remove);
    layout->addLayout(top);

    m_serialBox = new QWidget(this);
    m_serialBox->setObjectName(QStringLiteral("serialBox"));
    m_serialBox->setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(m_serialBox, [] {
        return QStringLiteral("#serialBox{background:%1;border-radius:6px}")
            .arg(ThemePalette::role(QPalette::AlternateBase).name());
    });
    m_serialLayout = new QVBoxLayout(m_serialBox);
    m_serialLayout->setContentsMargins(8, 6, 8, 6);
    m_serialLayout->setSpacing(2);
    layout->addWidget(m_serialBox);
    m_addSerial = purchaseRowLink(QStringLiteral("Add IMEI/Serial Number"),
                                  QStringLiteral("addSerial"), this);
    connect(m_addSerial, &QPushButton::clicked, this, &PurchaseItemRow::openSerialSheet);
    layout->addWidget(m_addSerial);

    m_controls = new QWidget(this);
    auto *controlsColumn = new QVBoxLayout(m_controls);
    controlsColumn->setContentsMargins(0, 0, 0, 0);
    controlsColumn->setSpacing(2);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(6);
    m_price = purchaseRowLink(QString(), QStringLiteral("linePrice"), m_controls, true);
    // A null batch asks for the price of the row itself; the batch lines pass their own batch to
    // the same method.
    connect(m_price, &QPushButton::clicked, this, [this] { openPriceSheet(nullptr); });
    controls->addWidget(m_price);
    controls->addStretch(1);
    m_quantity = new QuantityField(QuantityField::Entry::Typed,
                                   {.minus = QStringLiteral("qtyMinus"),
                                    .quantity = QStringLiteral("qtyField"),
                                    .plus = QStringLiteral("qtyPlus"),
                                    .unit = QStringLiteral("unitChip")},
                                   {.step = 22, .field = QSize(50, 28)}, m_controls);
    // Just the sign of the step is used, since the state's row calls take a direction and not an
    // amount.
    connect(m_quantity, &QuantityField::stepped, this,
            [this](int by) { by > 0 ? stepUp() : stepDown(); });
    connect(m_quantity, &QuantityField::typed, this, &PurchaseItemRow::onQuantityEdited);
    connect(m_quantity, &QuantityField::submitted, this, &PurchaseItemRow::onQuantitySubmitted);
    connect(m_quantity, &QuantityField::pickRequested, this, &PurchaseItemRow::openSerialSheet);
    connect(m_quantity, &QuantityField::unitRequested, this, &PurchaseItemRow::openUnitChoice);
    controls->addWidget(m_quantity);
    controlsColumn->addLayout(controls);
    m_onHand = purchaseRowText(QStringLiteral("onHand"), 11, m_controls);
    ThemePalette::followStyle(m_onHand, [] {
        return QStringLiteral("color:%1")
            .arg(ThemePalette::readable(QColor(0x85, 0x85, 0x97)).name());
    });
    m_onHand->setAlignment(Qt::AlignRight);
    controlsColumn->addWidget(m_onHand);
    m_amount = purchaseRowText(QStringLiteral("lineAmount"), 11, m_controls);
    ThemePalette::followStyle(m_amount, [] {
        return QStringLiteral("color:%1")
            .arg(ThemePalette::readable(QColor(0x85, 0x85, 0x97)).name());
    });
    m_amount->setAlignment(Qt::AlignRight);
    controlsColumn->addWidget(m_amount);
    layout->addWidget(m_controls);

    m_gstIncl = purchaseRowText(QStringLiteral("gstIncl"), 12, this);
    ThemePalette::followStyle(m_gstIncl, [] {
        return QStringLiteral("color:%1")
            .arg(ThemePalette::readable(QColor(0x2E, 0x7D, 0x32)).name());
    });
    layout->addWidget(m_gstIncl);

    m_batchBox = new QWidget(this);
    m_batchLayout = new QVBoxLayout(m_batchBox);
    m_batchLayout->setContentsMargins(0, 0, 0, 0);
    m_batchLayout->setSpacing(6);
    layout->addWidget(m_batchBox);
    m_addBatch =
        purchaseRowLink(QStringLiteral("Add Batch Details"), QStringLiteral("addBatch"), this);
    connect(m_addBatch, &QPushButton::clicked, this, &PurchaseItemRow::openBatchSheet);
    layout->addWidget(m_addBatch);

    // This has to stay last: refresh() uses the widgets built above without checking them for
    // null.
    refresh();
}

QLineEdit *PurchaseItemRow::quantityField() const {
    return m_quantity->field();
}

// The row kinds come from an exact, case-sensitive match on tracking_type. A row that matches
// neither this nor isBatchRow() is handled as a plain quantity line.
bool PurchaseItemRow::isSerialRow() const {
    return m_row->tracking_type == QLatin1String("imei_serial");
}

bool PurchaseItemRow::isBatchRow() const {
    return m_row->tracking_type == QLatin1String("batch");
}

// Rereads everything from the shared stock row, so it can be called any number of times. The fixed
// widgets are updated in place, while the serial and batch lines are thrown away and built again.
void PurchaseItemRow::refresh() {
    const StockListDatum &row = *m_row;
    m_name->setText(row.product_name.value_or(QStringLiteral("Unknown Item")));

    // A batch row is counted by its batch lines; one without any is on the bill by its own
    // quantity (an edited purchase whose reply carried no batch details) and shows it.
    const bool byBatches = business::hasBatchLines(row);
    // Price, quantity, stock and amount all sit inside m_controls, so a row counted by batches
    // hides them together and leaves those figures to its batch lines.
    m_controls->setVisible(!byBatches);
    // The amount is meant for a batch row that has no batch lines yet; plain and serial rows do
    // not show it, though its text is set for them too.
    m_amount->setVisible(isBatchRow() && !byBatches);
    m_amount->setText(QStringLiteral("Amount: ") + kPurchaseRupee +
                      purchasetotals::_fmt(purchasetotals::lineAmount(row)));
    m_price->setText(QStringLiteral(" ") + kPurchaseRupee +
                     purchasetotals::_fmt(purchasetotals::_effectivePrice(row)));
    m_quantity->setQuantityText(row.qtyController);
    // Serial rows count their chosen serials: the sheet sets the quantity.
    m_quantity->setPicked(isSerialRow());
    const QString unit = purchaseRowUnitText(row);
    // The chip appears if there is a name to show or a list to choose from, but it can be picked
    // only with a list. With no units and the unit type "pcs" it is a fixed label; with neither it
    // is hidden.
    m_quantity->setUnitVisible(!unit.isEmpty() || !row.units.isEmpty());
    m_quantity->setUnit(unit, !row.units.isEmpty());
    const QString onHand = row.qty_on_hand.value_or(QString()).trimmed();
    // A missing or blank stock figure falls back to the line's own quantity, and to one if that
    // cannot be read. With qty_on_hand blank and a quantity text of "3", the label is built from
    // 3.
    m_onHand->setText(QStringLiteral("In stock: ") +
                      (onHand.isEmpty() ? business::cartfigures::quantityText(
                                              business::cartfigures::lineQuantity(row.qtyController)
                                                  .value_or(Decimal::fromWhole(1)))
                                        : onHand));

    const bool taxed = saletotals::showsGstLabels(row);
    m_gstIncl->setVisible(taxed);
    if (taxed) {
        m_gstIncl->setText(saletotals::gstInclLabel(row.gst_percent.value_or(Decimal())));
    }
    rebuildSerials();
    rebuildBatches();
}

// Lists the selected serials of a serial row. Afterwards such a row shows either the box with its
// lines or the "Add IMEI/Serial Number" link, never both; other kinds of row show neither.
void PurchaseItemRow::rebuildSerials() {
    clearPurchaseLayout(m_serialLayout);
    bool any = false;
    if (isSerialRow()) {
        for (const ImeiDatum &serial : m_row->imei) {
            if (!serial.isSelected) {
                continue;
            }
            any = true;
            auto *line = new QWidget(m_serialBox);
            auto *layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *text = purchaseRowText(QStringLiteral("serialLine"), 12, line);
            // The bold number needs rich text, which is why the serial is escaped below: without
            // that, a "<" or "&" in it would be read as markup.
            text->setTextFormat(Qt::RichText);
            text->setText(QStringLiteral("\u25CF IMEI/Serial Number: <b>") +
                          serial.cutomimeino.toHtmlEscaped() + QStringLiteral("</b>"));
            layout->addWidget(text, 1);
            m_serialLayout->addWidget(line);
        }
        // One edit link serves all the lines. It lives in the same layout, so the next
        // clearPurchaseLayout() removes it with them.
        if (any) {
            QPushButton *edit = purchaseRowLink(QStringLiteral("\u270E"),
                                                QStringLiteral("serialEdit"), m_serialBox);
            connect(edit, &QPushButton::clicked, this, &PurchaseItemRow::openSerialSheet);
            m_serialLayout->addWidget(edit, 0, Qt::AlignRight);
        }
    }
    m_serialBox->setVisible(any);
    m_addSerial->setVisible(isSerialRow() && !any);
}

// Builds a line for each batch with a quantity above zero; a missing quantity counts as zero. As
// with serials, the box and the add link take turns on a batch row and are both hidden elsewhere.
void PurchaseItemRow::rebuildBatches() {
    clearPurchaseLayout(m_batchLayout);
    bool any = false;
    if (isBatchRow()) {
        // The index counts the whole batch list, not the visible lines, because the handlers below
        // use it to find the batch again. With quantities 0, 4, 0 and 2, two lines appear and
        // carry the indexes 1 and 3.
        for (int i = 0; i < m_row->batches.size(); ++i) {
            const Batch &batch = m_row->batches.at(i);
            const qint64 qty = batch.selectedQty.value_or(0);
            if (qty <= 0) {
                continue;
            }
            any = true;
            auto *line = new BatchLineRow(batch, *m_row,
                                          {.times = QStringLiteral(" \u00D7 "),
                                           .step = 22,
                                           .numberColour = billEditorIndigo(),
                                           .mutedExpiry = true},
                                          m_batchBox);
            // The handler captures the index and not the loop's reference, which could dangle once
            // the list changes. The bound is checked at click time, as the list may have become
            // shorter since the line was built.
            connect(line, &BatchLineRow::priceRequested, this, [this, i] {
                if (i < m_row->batches.size()) {
                    openPriceSheet(&m_row->batches.at(i));
                }
            });
            connect(line, &BatchLineRow::stepped, this, [this, i](int by) { stepBatch(i, by); });
            connect(line, &BatchLineRow::unitRequested, this,
                    [this, i] { openBatchUnitChoice(i); });
            m_batchLayout->addWidget(line);
        }
    }
    m_batchBox->setVisible(any);
    m_addBatch->setVisible(isBatchRow() && !any);
}

void PurchaseItemRow::onQuantityEdited(qint64 quantity) {
    // Empty is 0, which takes the line off at once.
    const StockRow keep = m_row;
    m_state.setBillQtyOfRow(keep, Decimal::fromWhole(quantity));
}

void PurchaseItemRow::onQuantitySubmitted(std::optional<qint64> quantity) {
    // An unreadable text counts one.
    const qint64 submitted = quantity.value_or(1);
    // Zero or less is not sent from here, so submitting cannot remove a line; a missing value has
    // already become 1 above and is sent as such.
    if (submitted > 0) {
        const StockRow keep = m_row;
        m_state.setBillQtyOfRow(keep, Decimal::fromWhole(submitted));
    }
}

// A bare count cannot tell which serial should go, so a serial row opens its sheet and leaves the
// quantity alone.
void PurchaseItemRow::stepDown() {
    if (isSerialRow()) {
        openSerialSheet();
        return;
    }
    const StockRow keep = m_row;
    m_state.updateqtyOfRow(keep, false);
}

// A plain or batch row just goes up one step. A serial row ends at the sheet: with 1 of 2 serials
// selected nothing changes before it opens, while with 2 of 2 selected a third entry is added
// first and the state is told to step up. An empty list counts as fully taken, since 0 equals 0.
void PurchaseItemRow::stepUp() {
    const StockRow keep = m_row;
    if (!isSerialRow()) {
        m_state.updateqtyOfRow(keep, true);
        return;
    }
    const auto chosen = std::count_if(keep->imei.cbegin(), keep->imei.cend(),
                                      [](const ImeiDatum &serial) { return serial.isSelected; });
    // Every listed serial is taken: a new, empty entry for the sheet to fill.
    if (chosen == keep->imei.size()) {
        ImeiDatum entry;
        entry.id = 0;
        entry.isSelected = true;
        // This writes to the shared stock row itself, so the entry is there for the state and the
        // sheet as well. It must come before the calls below, which work on the same row.
        keep->imei.prepend(entry);
        m_state.updateqtyOfRow(keep, true);
    }
    if (const auto &open = purchaseBillHooks().openSerialSheet) {
        open(this, keep);
    }
}

void PurchaseItemRow::openUnitChoice() {
    if (m_row->units.isEmpty()) {
        return;
    }
    // The current unit is optional: without one the list opens with nothing preselected.
    const Unit *chosen = business::BillCartGroup::chosenUnit(*m_row);
    // The pick handler captures the row handle and the state's address instead of this widget, so
    // a choice still reaches the right row if the widget has been removed by then. The state has
    // to outlive the list.
    const StockRow row = m_row;
    AddBusinesProvider *state = &m_state;
    AppRoutes::gotoAllDropdown<Unit>(
        this, m_row->units, [](const Unit &unit) { return unit.unitName.value_or(QString()); },
        [row, state](const Unit &picked) { state->selectUnitOfRow(row, picked); },
        chosen ? std::optional<Unit>(*chosen) : std::nullopt, QStringLiteral("Select Unit"),
        [](const Unit &unit) {
            // Each choice shows its purchase price and short name: a price printed as 40 with the
            // unit "kg" reads "₹ 40/-kg". A missing price is shown as a default Decimal.
            return QStringLiteral("\u20B9 ") + unit.purchasePrice.value_or(Decimal()).toString() +
                   QStringLiteral("/-") + unit.unitShortName.value_or(QString());
        });
}

// The leading :: selects the free function; an unqualified call would find this member, which
// takes different parameters.
void PurchaseItemRow::openBatchUnitChoice(int batchIndex) {
    ::openBatchUnitChoice(this, m_state, m_row, batchIndex);
}

// Changes one batch's quantity in the unit it is counted in. The unit is the one whose short name
// the batch has selected, else the first base unit, else null. With units "pcs" (base) and "box",
// a batch set to "box" uses box, and one set to an unlisted name uses pcs.
void PurchaseItemRow::stepBatch(int batchIndex, int delta) {
    if (batchIndex < 0 || batchIndex >= m_row->batches.size()) {
        return;
    }
    const StockRow row = m_row;
    // A reference into the shared row, so the state's change lands on the bill's own batch and not
    // on a copy.
    Batch &batch = row->batches[batchIndex];
    const Unit *unit = nullptr;
    for (const Unit &candidate : row->units) {
        // The first test matters because two empty optionals compare equal: without it, a batch
        // with no selected unit would match a unit that has no short name instead of falling
        // through to the base unit.
        if (batch.selectedUnitName && candidate.unitShortName == batch.selectedUnitName) {
            unit = &candidate;
            break;
        }
    }
    if (unit == nullptr) {
        for (const Unit &candidate : row->units) {
            if (candidate.isBase == 1) {
                unit = &candidate;
                break;
            }
        }
    }
    m_state.changeBatchQty(batch, delta, unit, *row);
}

void PurchaseItemRow::openSerialSheet() {
    if (const auto &open = purchaseBillHooks().openSerialSheet) {
        open(this, m_row);
    }
}

void PurchaseItemRow::openBatchSheet() {
    if (const auto &open = purchaseBillHooks().openBatchSheet) {
        open(this, m_row);
    }
}

// The sheet also gets the row's place on the bill, which is as recent as the card's last
// refresh(). A batch pointer leads into the row's own list and is good only while that list is
// unchanged.
void PurchaseItemRow::openPriceSheet(const Batch *batch) {
    if (const auto &open = purchaseBillHooks().openPriceSheet) {
        open(this, m_position, m_row, batch);
    }
}

// --- The card -----------------------------------------------------------------------

PurchaseItemsCard::PurchaseItemsCard(AddBusinesProvider &state, QWidget *parent)
    : QFrame(parent), m_state(state) {
    setObjectName(QStringLiteral("purchasedItems"));
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        return QStringLiteral(
                   "PurchaseItemsCard{background:%1;border:1px solid #E4E4EC;"
                   "border-radius:12px} QLabel{color:%2}")
            .arg(ThemePalette::role(QPalette::AlternateBase).name(), ThemePalette::ink().name());
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    m_title = purchaseRowText(QStringLiteral("purchasedTitle"), 14, this, true);
    head->addWidget(m_title, 1);
    QPushButton *add =
        purchaseRowLink(QStringLiteral("+ Add Item"), QStringLiteral("addItem"), this);
    connect(add, &QPushButton::clicked, this, &PurchaseItemsCard::openItemList);
    head->addWidget(add);
    column->addLayout(head);
    m_empty = new Nodata(NodataParams{.message = QStringLiteral("No items purchased yet")}, this);
    m_empty->setObjectName(QStringLiteral("noPurchasedItems"));
    column->addWidget(m_empty);
    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    column->addWidget(m_rowsBox);
    // Fills the card from the bill as it stands, so an editor opened on existing lines shows them
    // without waiting for a change.
    refresh();
}

void PurchaseItemsCard::openItemList() {
    // The page is made only on a click, and the navigation is left untouched if no maker is set.
    if (const auto &make = purchaseBillHooks().invoiceProductList) {
        appContainer()
            .read(panelNavProvider)
            ->push(QStringLiteral("gotoInvoiceProductList"), make());
    }
}

// Matches the row widgets to the bill's current lines by the address of the stock row. Reusing a
// widget keeps its input field alive while the user types. If the widgets are A, B, C and the bill
// is now C, A, then C moves to the front, A is already in second place, and B is left over and
// removed.
void PurchaseItemsCard::refresh() {
    const QList<StockRow> items = m_state.billItems();
    m_title->setText(QStringLiteral("Purchased Items (%1)").arg(items.size()));
    QHash<const StockListDatum *, PurchaseItemRow *> kept;
    kept.reserve(items.size());
    qsizetype position = 0;
    for (const StockRow &row : items) {
        // Taking the entry out of the old map is what marks the line as still present; whatever
        // remains there after the loop has left the bill.
        PurchaseItemRow *line = m_rowByStock.take(row.get());
        if (line == nullptr) {
            line = new PurchaseItemRow(m_state, row, m_rowsBox);
        } else {
            line->refresh();
        }
        line->setPosition(position);
        // A new widget has index -1 and so is always inserted. Earlier places are already settled,
        // so a line in the right place is not touched.
        if (m_rowsLayout->indexOf(line) != position) {
            m_rowsLayout->removeWidget(line);
            m_rowsLayout->insertWidget(int(position), line);
        }
        kept.insert(row.get(), line);
        ++position;
    }
    // The layout drops the widget and hide() clears it from view at once, but deletion waits for
    // the event loop. That way a refresh reached from a row's own signal does not destroy the
    // sender while its handler is running.
    for (PurchaseItemRow *gone : std::as_const(m_rowByStock)) {
        m_rowsLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Replaces the map only after the leftovers are dealt with; from here it holds just the lines
    // on the bill.
    m_rowByStock = std::move(kept);
    m_empty->setVisible(items.isEmpty());
    m_rowsBox->setVisible(!items.isEmpty());
}

// Reads the layout and not m_rowByStock, because a hash has no order and callers get the rows as
// they appear on the bill.
QList<PurchaseItemRow *> PurchaseItemsCard::rows() const {
    QList<PurchaseItemRow *> shown;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (auto *line = qobject_cast<PurchaseItemRow *>(m_rowsLayout->itemAt(i)->widget())) {
            shown.append(line);
        }
    }
    return shown;
}
