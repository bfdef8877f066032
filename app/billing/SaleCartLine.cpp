/*
 * Shows one cart row as a widget and turns clicks and typing on it into changes of that row. The
 * constructor builds the fixed parts once; refresh() then fills them from the row and makes the
 * serial and batch lines anew. Handlers write no label themselves: they pass the shared row to the
 * business state or open a sheet through the sale bill hooks, and new values show at the next
 * refresh(), which this class calls only from its constructor. Plain rows step their quantity
 * directly, serial rows go through the serial sheet, and batch rows step each batch line on its
 * own.
 */
#include "billing/SaleCartLine.h"
#include "billing/BatchLineRow.h"
#include "billing/BatchUnitChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "billing/SaleBillHooks.h"
#include "billing/SaleTotals.h"
#include "components/QuantityField.h"
#include "core/i18n/TranslateX.h"
#include "state/AddBusinesProvider.h"
#include "state/business/BatchLines.h"
#include "ui/AppRoutes.h"
#include "ui/Util.h"

namespace {

const QString kLineRupee = QStringLiteral("\u20B9");

// The caller sets the text; the parent owns the button.
QPushButton *cartLineLink(QWidget *parent) {
    auto *link = new QPushButton(parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(
        QStringLiteral("QPushButton{border:none;background:transparent;font-weight:600;padding:0;"
                       "text-align:left}"));
    return link;
}

// The size goes to setPixelSize, so 14 means 14 pixels, not points.
QLabel *cartLineText(const QString &name, int pointSize, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(pointSize);
    label->setFont(font);
    return label;
}

// The chosen unit's short name, else the row's unit type.
QString cartLineUnitText(const StockListDatum &row) {
    // A chosen unit without a short name gives an empty text; the unit type steps in only when no
    // unit is chosen at all.
    if (const Unit *unit = business::BillCartGroup::chosenUnit(row)) {
        return unit->unitShortName.value_or(QString());
    }
    return row.unit_type.value_or(QString());
}

}  // namespace

SaleCartLine::SaleCartLine(AddBusinesProvider &state, StockRow row, Context context,
                           QWidget *parent)
    : QFrame(parent), m_state(state), m_row(std::move(row)), m_context(std::move(context)) {
    setObjectName(QStringLiteral("cartLine"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector names the class, so the border and background stay on this frame and do not
    // spread to the labels and buttons inside it.
    setStyleSheet(QStringLiteral(
        "SaleCartLine{background:#FFFFFF;border:1px solid #E4E4EC;border-radius:10px}"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);

    auto *top = new QHBoxLayout;
    m_name = cartLineText(QStringLiteral("lineName"), 14, this);
    QFont bold = m_name->font();
    bold.setWeight(QFont::DemiBold);
    m_name->setFont(bold);
    // Product names are shown literally. With the label's default format, a name that looks like
    // markup would be rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    top->addWidget(m_name, 1);
    // A desktop has no swipe: the line's delete sits at its end.
    m_remove = new QPushButton(QStringLiteral("\u2715"), this);
    m_remove->setObjectName(QStringLiteral("removeLine"));
    m_remove->setToolTip(QStringLiteral("Remove"));
    m_remove->setFixedSize(22, 22);
    m_remove->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;border-radius:11px;background:#FDECEC;color:#D32F2F}"));
    connect(m_remove, &QPushButton::clicked, this, [this] { m_state.removeCartRow(m_row); });
    top->addWidget(m_remove);
    layout->addLayout(top);

    // This box and the batch box below live as long as the widget; only the lines in them are
    // replaced. Each is hidden while it has no line, so it takes no room in the layout.
    m_serialBox = new QWidget(this);
    m_serialLayout = new QVBoxLayout(m_serialBox);
    m_serialLayout->setContentsMargins(0, 0, 0, 0);
    m_serialLayout->setSpacing(2);
    layout->addWidget(m_serialBox);

    m_controls = new QWidget(this);
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    m_price = cartLineLink(m_controls);
    m_price->setObjectName(QStringLiteral("linePrice"));
    // A null batch tells the hook that the row's own price was clicked; a batch line passes its
    // batch instead.
    connect(m_price, &QPushButton::clicked, this, [this] { openPriceSheet(nullptr); });
    controls->addWidget(m_price);
    controls->addStretch(1);
    m_quantity = new QuantityField(QuantityField::Entry::Typed,
                                   {.minus = QStringLiteral("qtyMinus"),
                                    .quantity = QStringLiteral("qtyField"),
                                    .plus = QStringLiteral("qtyPlus"),
                                    .unit = QStringLiteral("unitChip")},
                                   {.step = 20, .field = QSize(50, 30)}, m_controls);
    // Only the sign of the step counts: a positive value is one stepUp(), zero or less one
    // stepDown().
    connect(m_quantity, &QuantityField::stepped, this,
            [this](int by) { by > 0 ? stepUp() : stepDown(); });
    connect(m_quantity, &QuantityField::typed, this, &SaleCartLine::onQuantityEdited);
    connect(m_quantity, &QuantityField::submitted, this, &SaleCartLine::onQuantitySubmitted);
    connect(m_quantity, &QuantityField::pickRequested, this, &SaleCartLine::openSerialSheet);
    connect(m_quantity, &QuantityField::unitRequested, this, &SaleCartLine::openUnitChoice);
    controls->addWidget(m_quantity);
    layout->addWidget(m_controls);

    m_gstIncl = cartLineText(QStringLiteral("gstIncl"), 12, this);
    layout->addWidget(m_gstIncl);

    m_batchBox = new QWidget(this);
    m_batchLayout = new QVBoxLayout(m_batchBox);
    m_batchLayout->setContentsMargins(0, 0, 0, 0);
    m_batchLayout->setSpacing(4);
    layout->addWidget(m_batchBox);

    m_gstBreakdown = cartLineText(QStringLiteral("gstBreakdown"), 11, this);
    m_gstBreakdown->setStyleSheet(QStringLiteral("color:#858597"));
    m_gstBreakdown->setWordWrap(true);
    layout->addWidget(m_gstBreakdown);

    // Has to stay last: refresh() writes through the widget pointers set above, which are null
    // until then.
    refresh();
}

QLineEdit *SaleCartLine::quantityField() const {
    return m_quantity->field();
}

// The comparison is exact. A row that is neither this nor a batch row is counted by its plain
// quantity.
bool SaleCartLine::isSerialRow() const {
    return m_row->tracking_type == QLatin1String("imei_serial");
}

bool SaleCartLine::isBatchRow() const {
    return m_row->tracking_type == QLatin1String("batch");
}

// The fixed widgets are rewritten in place, but the serial and batch lines are deleted and made
// again, so no pointer to one of those lines may be kept across a call.
void SaleCartLine::refresh() {
    const StockListDatum &row = *m_row;
    m_name->setText(row.product_name.value_or(QStringLiteral("Unknown Item")));

    // Batch rows are priced and counted by their batch lines alone; one without any (an
    // edited bill whose reply carried no batch details) by its own quantity, shown here.
    m_controls->setVisible(!business::hasBatchLines(row));
    m_price->setText(QStringLiteral(" ") + kLineRupee + saletotals::_fmt(m_state.rowPrice(row)));
    m_quantity->setQuantityText(row.qtyController);
    // Serial rows count their chosen serials: the sheet sets the quantity.
    m_quantity->setPicked(isSerialRow());
    // Only the value 1 shows the unit. The flag passed to setUnit() below tells the field whether
    // the row has units to choose from.
    m_quantity->setUnitVisible(row.is_inventory_manage == 1);
    m_quantity->setUnit(cartLineUnitText(row), !row.units.isEmpty());

    const bool taxed = saletotals::showsGstLabels(row);
    m_gstIncl->setVisible(taxed);
    m_gstBreakdown->setVisible(taxed);
    if (taxed) {
        // A row that shows GST labels but has no rate is labelled with a rate of 0.
        const Decimal rate = row.gst_percent.value_or(Decimal());
        m_gstIncl->setText(saletotals::gstInclLabel(rate));
        // The mode is asked for at each refresh and not stored, so a change of it on the bill
        // shows here only after another refresh(). Without a callback the label falls back to CGST
        // + SGST.
        m_gstBreakdown->setText(saletotals::_buildItemGstLabel(
            rate, m_state.rowPrice(row),
            m_context.gstMode ? m_context.gstMode() : saletotals::kCgstSgst));
    }
    rebuildSerials();
    rebuildBatches();
}

void SaleCartLine::rebuildSerials() {
    // takeAt() hands over the layout item but does not delete the widget it holds, so both have to
    // be deleted here.
    while (QLayoutItem *item = m_serialLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    bool any = false;
    for (const ImeiDatum &serial : m_row->imei) {
        if (!serial.isSelected) {
            continue;
        }
        any = true;
        auto *line = new QWidget(m_serialBox);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *text = cartLineText(QStringLiteral("serialLine"), 12, line);
        text->setTextFormat(Qt::RichText);
        // The serial is escaped because the label renders rich text: in a serial such as A<B the
        // "<" could otherwise be read as the start of a tag.
        text->setText(QStringLiteral("\u25CF IMEI/Serial Number: <b>") +
                      serial.cutomimeino.toHtmlEscaped() + QStringLiteral("</b>"));
        layout->addWidget(text, 1);
        auto *edit = cartLineLink(line);
        edit->setObjectName(QStringLiteral("serialEdit"));
        edit->setText(QStringLiteral("\u270E"));
        // Each pencil opens the same sheet for the whole row, not for the serial beside it.
        connect(edit, &QPushButton::clicked, this, &SaleCartLine::openSerialSheet);
        layout->addWidget(edit);
        m_serialLayout->addWidget(line);
    }
    m_serialBox->setVisible(any);
}

void SaleCartLine::rebuildBatches() {
    while (QLayoutItem *item = m_batchLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    bool any = false;
    if (isBatchRow()) {
        // The index i counts all the row's batches, not just the lines drawn. With selected
        // quantities 0, 3 and 2, two lines appear and they carry the indexes 1 and 2, so the
        // handlers below reach the right batch.
        for (int i = 0; i < m_row->batches.size(); ++i) {
            const Batch &batch = m_row->batches.at(i);
            const qint64 qty = batch.selectedQty.value_or(0);
            if (qty <= 0) {
                continue;
            }
            any = true;
            auto *line = new BatchLineRow(batch, *m_row,
                                          {.times = QStringLiteral(" * "), .step = 20}, m_batchBox);
            // The batch is looked up when the price is clicked, not when the line is drawn,
            // because the list may have changed in between; an index past its end is ignored.
            connect(line, &BatchLineRow::priceRequested, this, [this, i] {
                if (i < m_row->batches.size()) {
                    openPriceSheet(&m_row->batches.at(i));
                }
            });
            connect(line, &BatchLineRow::stepped, this,
                    [this, i](int by) { _changeBatchQty(i, by); });
            connect(line, &BatchLineRow::unitRequested, this,
                    [this, i] { openBatchUnitChoice(i); });
            m_batchLayout->addWidget(line);
        }
    }
    m_batchBox->setVisible(any);
}

void SaleCartLine::onQuantityEdited(qint64 quantity) {
    // Empty is 0, which takes the line out at once.
    m_state.setBillQtyOfRow(m_row, Decimal::fromWhole(quantity));
}

// Submitting an empty field or 0 changes nothing here, unlike onQuantityEdited(), which passes the
// 0 on. Submitting 5 sets 5 again even if typing has already done so.
void SaleCartLine::onQuantitySubmitted(std::optional<qint64> quantity) {
    if (quantity.value_or(0) > 0) {
        m_state.setBillQtyOfRow(m_row, Decimal::fromWhole(*quantity));
    }
}

// A serial row's quantity follows its chosen serials, so a step down cannot tell which one to
// drop; the sheet lets the user decide.
void SaleCartLine::stepDown() {
    if (isSerialRow()) {
        openSerialSheet();
        return;
    }
    m_state.updateqtyOfRow(m_row, false);
}

void SaleCartLine::stepUp() {
    if (isSerialRow()) {
        // With 2 of 3 serials chosen there is still one to pick, so only the sheet opens. With 3
        // of 3 the state is asked for one step up first, and then the sheet opens. all_of is true
        // for an empty list, so a row without serials takes the second path.
        const bool allChosen =
            std::all_of(m_row->imei.cbegin(), m_row->imei.cend(),
                        [](const ImeiDatum &serial) { return serial.isSelected; });
        if (allChosen) {
            m_state.updateqtyOfRow(m_row, true);
        }
        openSerialSheet();
        return;
    }
    m_state.updateqtyOfRow(m_row, true);
}

void SaleCartLine::openUnitChoice() {
    // Only the product form and the unit list load the business's units: a fresh session
    // has none until the picker asks.
    if (m_state.businessUnits().isEmpty()) {
        // A click during a running load is dropped and does not start a second one.
        if (m_state.unitListLoading()) {
            return;
        }
        // The answer may come after the cart has dropped this line, hence the guarded pointer. On
        // success showUnitChoice() is called rather than this method again, so an empty unit list
        // cannot set off load after load.
        QPointer<SaleCartLine> self(this);
        m_state.getunit_list(this, Completion<bool>(this, [self](bool ok) {
                                 if (!self) {
                                     return;
                                 }
                                 if (ok) {
                                     self->showUnitChoice();
                                 } else {
                                     Util::showSnackBar(self,
                                                        QStringLiteral("Could not load the units"));
                                 }
                             }));
        return;
    }
    showUnitChoice();
}

// The picker offers the business's product units, not the row's own, so the user can pick one the
// item lacks; chooseBusinessUnit() settles that afterwards.
void SaleCartLine::showUnitChoice() {
    QList<UniListDatum> units;
    for (const UniListDatum &unit : m_state.businessUnits()) {
        if (unit.is_for_product) {
            units.append(unit);
        }
    }
    const Unit *chosen = business::BillCartGroup::chosenUnit(*m_row);
    std::optional<UniListDatum> preselected;
    // Nothing is preselected when the chosen unit has no id or is not among the product units.
    if (chosen && chosen->unitId) {
        for (const UniListDatum &unit : units) {
            if (unit.id == chosen->unitId) {
                preselected = unit;
                break;
            }
        }
    }
    QPointer<SaleCartLine> self(this);
    AppRoutes::gotoAllDropdown<UniListDatum>(
        this, units, [](const UniListDatum &unit) { return unit.unit_name.value_or(QString()); },
        [self](const UniListDatum &picked) {
            if (self) {
                self->chooseBusinessUnit(picked);
            }
        },
        preselected, TranslateX::tr(QStringLiteral("selectunit")));
}

bool SaleCartLine::chooseBusinessUnit(const UniListDatum &picked) {
    // picked.id is tested first because two missing ids would compare equal, and a unit without an
    // id would then be taken as the match.
    const auto own =
        std::find_if(m_row->units.cbegin(), m_row->units.cend(),
                     [&picked](const Unit &u) { return picked.id && u.unitId == picked.id; });
    if (own == m_row->units.cend()) {
        Util::showSnackBar(this, QStringLiteral("This unit is not configured for this item"));
        return false;
    }
    m_state.selectUnitOfRow(m_row, *own);
    return true;
}

void SaleCartLine::openBatchUnitChoice(int batchIndex) {
    ::openBatchUnitChoice(this, m_state, m_row, batchIndex);
}

// Steps one batch and then brings the row's totals and the bill's discounts up to date. The index
// comes from a line drawn earlier, so it is checked against the present list.
void SaleCartLine::_changeBatchQty(int batchIndex, int delta) {
    if (batchIndex < 0 || batchIndex >= m_row->batches.size()) {
        return;
    }
    Batch &batch = m_row->batches[batchIndex];
    // An expired batch is stepped neither up nor down.
    if (batch.is_expired == 1) {
        return;
    }
    const Unit *unit = nullptr;
    // The batch stores its unit as a short name, so the match is by text and the first hit wins.
    // In a row with Pcs as base and Box, a batch set to Box steps in Box, and one with no name or
    // an unknown name steps in Pcs. Without a base the first unit is used; without units, a null
    // pointer is passed on.
    for (const Unit &candidate : m_row->units) {
        if (batch.selectedUnitName && candidate.unitShortName == batch.selectedUnitName) {
            unit = &candidate;
            break;
        }
    }
    if (unit == nullptr) {
        const auto base = std::find_if(m_row->units.cbegin(), m_row->units.cend(),
                                       [](const Unit &u) { return u.isBase == 1; });
        unit = base != m_row->units.cend() ? &*base
               : m_row->units.isEmpty()    ? nullptr
                                           : &m_row->units.first();
    }
    // Keep the row alive across the state's notifications, which may rebuild the cart.
    const StockRow row = m_row;
    // Copied as well, since the callback runs after those notifications.
    const Context context = m_context;
    m_state.changeBatchQty(batch, delta, unit, *row);
    // The order matters: first the batch quantity, then the row's totals, then the callback, so
    // the discounts are derived again only after the totals have been synced.
    m_state.syncItemTotals(*row);
    if (context.batchChanged) {
        context.batchChanged();
    }
}

// Does nothing while no hook is set.
void SaleCartLine::openSerialSheet() {
    if (const auto &open = saleBillHooks().openSerialSheet) {
        open(this, m_row);
    }
}

// The batch pointer leads into the row's own list, so it is good only until that list changes. The
// position is 0 until setPosition() is called.
void SaleCartLine::openPriceSheet(const Batch *batch) {
    if (const auto &open = saleBillHooks().openPriceSheet) {
        open(this, m_position, m_row, batch);
    }
}
