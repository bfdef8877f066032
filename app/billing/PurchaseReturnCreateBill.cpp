/*
 * Draws and edits a purchase return: supplier, original purchase bill, returned lines, charges,
 * discount, round-off and notes, with a button that saves the debit note. The editor's own choices
 * sit in m_s, while the supplier, the charges and the items of a fetched bill come from the shared
 * business state. A change to either asks for a redraw through requestRebuild or linesChanged, and
 * rebuild then writes both into the labels. Line widgets are made again only when m_lineRowsStale
 * is set, so a change to the lines has to go through linesChanged. Data is gathered in order: a
 * supplier, then one of its bills, then that bill's items.
 */
#include "billing/PurchaseReturnCreateBill.h"
#include "billing/BillFooterWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "billing/BillDiscountRule.h"
#include "billing/BillEditorFrame.h"
#include "billing/BillFooterSections.h"
#include "billing/OriginalPurchaseBillPickerSheet.h"
#include "billing/PurchaseReturnSave.h"
#include "billing/SaleTotals.h"
#include "billview/figures/BillFigures.h"
#include "components/Nodata.h"
#include "components/QuantityField.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/text/QuantityEntry.h"
#include "core/text/ShopClock.h"
#include "core/theme/ThemeNotifier.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "state/business/CartFigures.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/AppRoutes.h"
#include "ui/Dialogs.h"
#include "ui/Util.h"

namespace {

const QString kReturnRupee = QStringLiteral("\u20B9");

// Reads the theme at the moment of the call. Widgets that stay call it inside a followStyle
// lambda; line rows call it directly and are made again on a theme change.
QString returnCardFill() {
    return appIsDark ? QStringLiteral("#1E1E1E") : QStringLiteral("#FFFFFF");
}

// The ink of the cards' texts: a style sheet on a card sets its labels' palette, so the
// editor's own ink does not reach them.
QString returnInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#212121");
}

// The indigo of the return's controls, lighter on the dark ground so it reads there.
QString returnIndigo() {
    return appIsDark ? QStringLiteral("#9FA8DA") : QStringLiteral("#3F51B5");
}

QLabel *returnText(const QString &text, int pixelSize, bool bold, QWidget *parent,
                   const QString &name = {}) {
    return billfooter::text(text, pixelSize, bold ? QFont::Bold : QFont::Normal, parent, name);
}

// The name serves as object name and as the QFrame#name selector, and the two must match or the
// border is lost. A bare QFrame rule would not do: QLabel is itself a QFrame, so each text on the
// card would get a border too.
QFrame *returnCard(const QString &name, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // The name is captured by copy, so the lambda stays valid after this function has returned.
    ThemePalette::followStyle(card, [name] {
        return QStringLiteral(
                   "QFrame#%1{border:1px solid #E0E0E8;border-radius:12px;"
                   "background:%2} QLabel{color:%3}")
            .arg(name, returnCardFill(), returnInk());
    });
    return card;
}

// Creates the figure's label empty and hands it back through value, which must not be null; the
// caller keeps it as a member and rebuild fills in the amount. The label belongs to the row
// through its Qt parent.
QWidget *returnFigureRow(const QString &caption, const QString &valueName, bool bold,
                         QLabel **value, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(returnText(caption, bold ? 16 : 14, bold, row), 1);
    *value = returnText(QString(), bold ? 16 : 14, bold, row, valueName);
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(*value);
    return row;
}

// The quantity between the step buttons of a batch: at least two digits for a whole
// number (05), the cart's form for a fraction.
QString batchQtyText(const Decimal &qty) {
    // A whole number equals its own rounding to no decimals: 5 takes the padded form, while 2.5
    // rounds to another number and keeps its fraction.
    if (qty.rounded(0) == qty) {
        return quantityentry::padded(qty.truncated());
    }
    return business::cartfigures::quantityText(qty);
}

// Treats missing text, blanks and the literal word null alike as no value, so callers need one
// check only. Other text comes back trimmed: " 12 " gives "12".
std::optional<QString> billFieldText(const std::optional<QString> &text) {
    if (!text) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null")) {
        return std::nullopt;
    }
    return trimmed;
}

// A key that is absent from a QVariantMap yields an invalid variant, so a missing entry and an
// empty one both end as no value. A number is accepted as well: 42 becomes "42".
std::optional<QString> pickedText(const QVariant &value) {
    if (!value.isValid() || value.isNull()) {
        return std::nullopt;
    }
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// The order of the steps matters. The text controllers exist before the discount fields and the
// prefill use them, and the frame exists before the first rebuild, which writes to its labels
// without checking them for null.
PurchaseReturnCreateBill::PurchaseReturnCreateBill(const BillEditorArgs &args, QWidget *parent)
    : QWidget(parent),
      m_business(*appContainer().read(addBusinesProvider)),
      m_orderId(args.orderId) {
    setObjectName(QStringLiteral("PurchaseReturnCreateBill"));
    m_discountPct = new TextEditingController({}, this);
    m_discountAmt = new TextEditingController({}, this);
    m_roundOff = new TextEditingController({}, this);
    m_received = new TextEditingController({}, this);
    m_notes = new TextEditingController({}, this);
    m_footerNotifier = new BillFooterNotifier(this);
    // The base is passed as a function and not as a number, so the discount fields can ask for the
    // current lines and charges after these have changed.
    m_discount = new DiscountAfterTaxFields(
        m_discountPct, m_discountAmt, [this] { return _baseBeforeDiscount(); }, this);
    m_discount->setPercentBounded(true);

    // Runs before the changed signals are connected, so filling the fields asks for no redraw
    // through them; the rebuild further down shows the result.
    _prefillForEdit();

    connect(m_discount, &DiscountAfterTaxFields::changed, this,
            &PurchaseReturnCreateBill::requestRebuild);
    connect(m_roundOff, &TextEditingController::changed, this,
            &PurchaseReturnCreateBill::requestRebuild);
    connect(&m_business, &AddBusinesProvider::changed, this,
            &PurchaseReturnCreateBill::requestRebuild);
    buildFrame();
    // The dark ground and its ink, else the light window colour fills the editor.
    ThemePalette::followGround(this);
    // The line rows bake the theme in: a theme change makes them anew.
    ThemeNotifier::follow(this, [this] { linesChanged(); });
    rebuild();
    // Runs from the event loop once the constructor has returned, which gives the creator time to
    // connect to startupFinished. With this as context, the call is dropped if the editor is
    // deleted first.
    QTimer::singleShot(0, this, &PurchaseReturnCreateBill::runStartup);
}

PurchaseReturnCreateBill::~PurchaseReturnCreateBill() = default;

// --- Opening ------------------------------------------------------------------------

void PurchaseReturnCreateBill::_prefillForEdit() {
    // Taken before the early return below, so the lines are filled even when the business state
    // holds no bill details.
    m_s.lines =
        purchasereturn::linesFromBillItems(m_business.billItemRows(), m_business.stockList());
    // Charges already in the business state open their section, so amounts that count in the total
    // are in view.
    m_s.chargesOpen = !m_business.additionalCharges().isEmpty();
    const std::optional<BillDetailsModel> &details = m_business.billDetails();
    // Without a loaded bill the lines and the charges flag above are kept, and the rest stays at
    // its defaults.
    if (!details || !details->data || !details->data->bill) {
        return;
    }
    const Bill &bill = *details->data->bill;
    if (const std::optional<QString> ref = billFieldText(rules::textFormOrNone(bill.ref_bill_id))) {
        m_s.purchaseBillId = ref;
        // The reference is a bill id, but items are fetched by order id, so the bill list is
        // searched for the matching row. If the bill is not in the list, or its order id is blank,
        // purchaseOrderId stays empty.
        for (const InvoiceBill &row : m_business.billList()) {
            if (row.id && QString::number(*row.id) == *ref) {
                m_s.purchaseOrderId = billFieldText(row.order_id);
                break;
            }
        }
        // The order id is preferred for the label. Reference 57 with order id A9 reads "Bill #A9";
        // with no order id found it reads "Bill #57".
        m_s.purchaseBillLabel =
            QStringLiteral("Bill #") + m_s.purchaseOrderId.value_or(*m_s.purchaseBillId);
    }
    // Only the day comes from the bill; the time of day already in m_s is kept.
    if (bill.invoice_date && bill.invoice_date->date().isValid()) {
        m_s.returnDate = QDateTime(bill.invoice_date->date(), m_s.returnDate.time());
    }
    const Decimal discount = BillFigures::readNumber(billFieldText(bill.discount_value));
    if (discount > Decimal()) {
        m_s.discountOpen = true;
        // The stored discount is an amount and stays one: the percent field starts empty.
        m_discount->setAmount(saletotals::_fmt(discount));
    }
    // The sign is stored apart from the amount, so only an amount above zero switches the
    // round-off on. An amount of 0.40 with type "+" sets roundOffAdd; with another type
    // roundOffAdd becomes false.
    const Decimal roundOff = BillFigures::readNumber(billFieldText(bill.roundoff_amount));
    if (roundOff > Decimal()) {
        m_s.roundOffOn = true;
        // The type is checked first because get<std::string> throws on a JSON value that is not a
        // string.
        m_s.roundOffAdd =
            bill.roundoff_type.is_string() && bill.roundoff_type.get<std::string>() == "+";
        m_roundOff->setText(saletotals::_fmt(roundOff));
    }
    if (const std::optional<QString> note = billFieldText(bill.note)) {
        m_notes->setText(*note);
    }
}

void PurchaseReturnCreateBill::runStartup() {
    m_business.setBillMode(4);
    // An order id means that an existing return is being edited, and its data in the business
    // state must stay. Only an editor opened without one calls forgetAbandonedEdit.
    if (!m_orderId) {
        m_business.forgetAbandonedEdit();
    }
    loadPurchaseBillsIfEmpty(m_business, this);
    // Set before the redraw and the signal, so code that reacts to either already finds the
    // startup done.
    m_startupDone = true;
    rebuild();
    Q_EMIT startupFinished();
}

// --- Frame --------------------------------------------------------------------------

void PurchaseReturnCreateBill::buildFrame() {
    // Builds the fixed widgets once. Texts that change are created empty and kept as members for
    // rebuild. The figures stand in the order of the sum: subtotal, charges, total, discount,
    // round-off, net total.
    const BillEditorFrame frame =
        makeBillEditorFrame(this, {.title = QStringLiteral("Purchase Return"),
                                   .dateButton = QStringLiteral("returnDate"),
                                   .header = QStringLiteral("editorHeader"),
                                   .content = QStringLiteral("editorContent"),
                                   .spacing = 10});
    QVBoxLayout *root = frame.root;
    m_dateButton = frame.dateButton;
    connect(m_dateButton, &QPushButton::clicked, this, &PurchaseReturnCreateBill::openDatePicker);
    QWidget *content = frame.content;
    QVBoxLayout *column = frame.column;

    // Supplier.
    QFrame *supplier = returnCard(QStringLiteral("supplierCard"), content);
    auto *supplierRow = new QHBoxLayout(supplier);
    supplierRow->setContentsMargins(14, 10, 14, 10);
    auto *supplierTexts = new QVBoxLayout;
    m_supplierName = returnText(QString(), 15, true, supplier, QStringLiteral("supplierName"));
    m_supplierContact =
        returnText(QString(), 12, false, supplier, QStringLiteral("supplierContact"));
    supplierTexts->addWidget(m_supplierName);
    supplierTexts->addWidget(m_supplierContact);
    supplierRow->addLayout(supplierTexts, 1);
    auto *change = new QPushButton(QStringLiteral("Change"), supplier);
    change->setObjectName(QStringLiteral("changeSupplier"));
    change->setFixedSize(84, 30);
    // One arg call fills both %1 places, so the border and the text share the same indigo.
    ThemePalette::followStyle(change, [] {
        return QStringLiteral(
                   "QPushButton{border:1px solid %1;border-radius:15px;color:%1;background:"
                   "transparent}")
            .arg(returnIndigo());
    });
    connect(change, &QPushButton::clicked, this, &PurchaseReturnCreateBill::openSupplierPicker);
    supplierRow->addWidget(change);
    column->addWidget(supplier);

    // The purchase bill.
    auto *billCard = new QPushButton(content);
    billCard->setObjectName(QStringLiteral("purchaseBillCard"));
    billCard->setCursor(Qt::PointingHandCursor);
    // A QPushButton takes its size hint from its own text and not from a layout placed in it, so
    // the minimum height makes room for the two lines.
    billCard->setMinimumHeight(58);
    ThemePalette::followStyle(billCard, [] {
        return QStringLiteral(
                   "QPushButton{border:1px solid #E0E0E8;border-radius:"
                   "12px;background:%1;text-align:left} QLabel{color:%2}")
            .arg(returnCardFill(), returnInk());
    });
    auto *billRow = new QHBoxLayout(billCard);
    billRow->setContentsMargins(14, 8, 14, 8);
    auto *billTexts = new QVBoxLayout;
    QLabel *caption = returnText(QStringLiteral("Original Purchase Bill No."), 12, false, billCard);
    m_billLabel = returnText(QString(), 14, true, billCard, QStringLiteral("purchaseBillLabel"));
    billTexts->addWidget(caption);
    billTexts->addWidget(m_billLabel);
    billRow->addLayout(billTexts, 1);
    QLabel *arrow = returnText(QStringLiteral("\u25BE"), 16, false, billCard);
    billRow->addWidget(arrow);
    // The labels lie on top of the button. With this attribute mouse events pass them by, so a
    // press on the text is a press on the card.
    for (QLabel *label : {caption, m_billLabel, arrow}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    connect(billCard, &QPushButton::clicked, this,
            &PurchaseReturnCreateBill::_pickOriginalBillThenFetchItems);
    column->addWidget(billCard);

    // Returned items.
    QFrame *items = returnCard(QStringLiteral("itemsCard"), content);
    auto *itemsColumn = new QVBoxLayout(items);
    itemsColumn->setContentsMargins(14, 10, 14, 10);
    itemsColumn->setSpacing(8);
    auto *itemsHead = new QHBoxLayout;
    m_itemsTitle = returnText(QString(), 14, true, items, QStringLiteral("itemsTitle"));
    itemsHead->addWidget(m_itemsTitle, 1);
    auto *addItem = new QPushButton(QStringLiteral("+ Add Item"), items);
    addItem->setObjectName(QStringLiteral("addItem"));
    addItem->setFlat(true);
    addItem->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(addItem, [] {
        return QStringLiteral("QPushButton{color:%1;border:none;font-weight:600}")
            .arg(returnIndigo());
    });
    // Lines come from a purchase bill only, so this button opens the same bill picker as the card
    // above. Picking the current bill again reloads its lines and replaces the quantities and
    // ticks set so far.
    connect(addItem, &QPushButton::clicked, this,
            &PurchaseReturnCreateBill::_pickOriginalBillThenFetchItems);
    itemsHead->addWidget(addItem);
    itemsColumn->addLayout(itemsHead);
    m_linesBox = new QWidget(items);
    m_linesLayout = new QVBoxLayout(m_linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(8);
    itemsColumn->addWidget(m_linesBox);
    m_empty = new Nodata({.message = QStringLiteral("No items added yet")}, items);
    m_empty->setObjectName(QStringLiteral("noItems"));
    itemsColumn->addWidget(m_empty);
    column->addWidget(items);

    column->addWidget(returnFigureRow(QStringLiteral("Subtotal"), QStringLiteral("subtotalValue"),
                                      false, &m_subtotalValue, content));
    column->addWidget(new BillChargesSection(*this, content));
    column->addWidget(returnFigureRow(QStringLiteral("Total"), QStringLiteral("totalValue"), true,
                                      &m_totalValue, content));
    column->addWidget(new BillDiscountSection(*this, content));
    column->addWidget(new BillRoundOffSection(*this, content));
    column->addWidget(returnFigureRow(QStringLiteral("Net Total"), QStringLiteral("netTotalValue"),
                                      true, &m_netTotalValue, content));
    column->addWidget(new BillNotesSection(*this, content));
    column->addStretch(1);

    // Goes into the frame's root and not into the content column, so the save button stays apart
    // from the cards.
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 12);
    m_saveButton = new QPushButton(QStringLiteral("Save Debit Note"), bottom);
    m_saveButton->setObjectName(QStringLiteral("saveDebitNote"));
    m_saveButton->setMinimumHeight(44);
    m_saveButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-radius:10px;background:#3F51B5;color:white;font-weight:700}"));
    connect(m_saveButton, &QPushButton::clicked, this, [this] { _saveDebitNote(*this); });
    bottomRow->addWidget(m_saveButton);
    root->addWidget(bottom);
}

void PurchaseReturnCreateBill::rebuildLineRows() {
    // Empties the layout until takeAt returns null. The old row may hold the very button whose
    // click led here, so it is hidden at once and left to deleteLater instead of being destroyed
    // on the spot. takeAt hands over the layout item, which does not own the widget, so the item
    // is deleted separately.
    while (QLayoutItem *item = m_linesLayout->takeAt(0)) {
        if (QWidget *gone = item->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < m_s.lines.size(); ++i) {
        const PurchaseReturnLineItem &line = m_s.lines.at(i);
        auto *row = new QFrame(m_linesBox);
        row->setObjectName(QStringLiteral("returnLine"));
        // Keyed by stock id and position, as the rows of a list are.
        row->setProperty("lineKey", (line.stockId ? QString::number(*line.stockId) : QString()) +
                                        QLatin1Char('_') + QString::number(i));
        row->setStyleSheet(
            QStringLiteral("QFrame#returnLine{border:1px solid #EEEEF2;border-radius:10px;"
                           "background:%1} QLabel{color:%2}")
                .arg(appIsDark ? QStringLiteral("#262626") : QStringLiteral("#FAFAFD"),
                     returnInk()));
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(12, 8, 12, 8);
        rowColumn->setSpacing(6);
        auto *top = new QHBoxLayout;
        QLabel *name = returnText(line.productName, 14, true, row, QStringLiteral("lineName"));
        name->setWordWrap(false);
        top->addWidget(name, 1);
        auto *remove = new QPushButton(QStringLiteral("\u2715"), row);
        remove->setObjectName(QStringLiteral("removeLine"));
        remove->setFixedSize(24, 24);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral(
            "QPushButton{border:none;color:#E53935;font-size:14px;font-weight:700}"));
        connect(remove, &QPushButton::clicked, this, [this, i] { removeLine(i); });
        top->addWidget(remove);
        rowColumn->addLayout(top);

        // Each line is drawn as one of three kinds. IMEI tracking is tested first, so a line that
        // is tracked both ways shows its units and not its batches.
        if (line.isImeiTracked()) {
            auto *box = new QFrame(row);
            box->setObjectName(QStringLiteral("imeiBox"));
            box->setStyleSheet(
                QStringLiteral("QFrame#imeiBox{border:1px solid #E0E0E8;border-radius:8px;"
                               "background:%1}")
                    .arg(returnCardFill()));
            auto *boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(8, 4, 8, 4);
            qsizetype chosen = 0;
            for (qsizetype u = 0; u < line.imeiLines.size(); ++u) {
                const PurchaseReturnImeiLine &unit = line.imeiLines.at(u);
                chosen += unit.selected ? 1 : 0;
                auto *unitRow = new QHBoxLayout;
                auto *check = new QCheckBox(box);
                check->setObjectName(QStringLiteral("imeiCheck"));
                // Set before toggled is connected, otherwise drawing a ticked unit would look like
                // a user's click and ask for yet another redraw.
                check->setChecked(unit.selected);
                connect(check, &QCheckBox::toggled, this,
                        [this, i, u](bool on) { setImeiSelected(i, u, on); });
                unitRow->addWidget(check);
                auto *number = new QLabel(box);
                // Rich text is needed for the bold number, so the number is escaped: a serial
                // containing < or & would otherwise be read as markup.
                number->setTextFormat(Qt::RichText);
                number->setText(QStringLiteral("IMEI/Serial Number: <b>") +
                                unit.imeiNumber.toHtmlEscaped() + QStringLiteral("</b>"));
                unitRow->addWidget(number, 1);
                boxColumn->addLayout(unitRow);
            }
            rowColumn->addWidget(box);
            // The count was gathered while the unit rows were made: with 2 of 5 units ticked the
            // text starts "2 of 5 selected". It does not update by itself, so a tick has to make
            // the row again.
            rowColumn->addWidget(returnText(QStringLiteral("%1 of %2 selected \u00B7 \u20B9%3 each")
                                                .arg(chosen)
                                                .arg(line.imeiLines.size())
                                                .arg(saletotals::_fmt(line.rate)),
                                            12, false, row, QStringLiteral("imeiSummary")));
        } else if (line.isBatchTracked()) {
            for (qsizetype b = 0; b < line.batchLines.size(); ++b) {
                const PurchaseReturnBatchLine &batch = line.batchLines.at(b);
                auto *batchRow = new QHBoxLayout;
                auto *texts = new QVBoxLayout;
                texts->addWidget(
                    returnText(QStringLiteral("#") + batch.batchNumber.value_or(QString()), 13,
                               true, row, QStringLiteral("batchNumber")));
                texts->addWidget(returnText(business::cartfigures::quantityText(batch.returnQty) +
                                                QLatin1Char(' ') + batch.unit.value_or(QString()) +
                                                QStringLiteral(" \u00D7 \u20B9") +
                                                saletotals::_fmt(batch.price),
                                            12, false, row, QStringLiteral("batchSummary")));
                batchRow->addLayout(texts, 1);
                auto *stepper =
                    new QuantityField(QuantityField::Entry::Shown,
                                      {.minus = QStringLiteral("batchMinus"),
                                       .quantity = QStringLiteral("batchQty"),
                                       .plus = QStringLiteral("batchPlus")},
                                      {.step = 28, .textWidth = 34, .textPixelSize = 14}, row);
                stepper->setQuantityText(batchQtyText(batch.returnQty));
                // Only the sign of the step is passed on; how far the quantity moves, or whether
                // it moves at all, is settled in purchasereturn::stepBatch.
                connect(stepper, &QuantityField::stepped, this,
                        [this, i, b](int by) { stepBatchLine(i, b, by > 0); });
                batchRow->addWidget(stepper);
                rowColumn->addLayout(batchRow);
            }
        } else {
            auto *plainRow = new QHBoxLayout;
            plainRow->addWidget(returnText(kReturnRupee + saletotals::_fmt(line.rate), 13, false,
                                           row, QStringLiteral("lineRate")),
                                1);
            auto *stepper =
                new QuantityField(QuantityField::Entry::Shown,
                                  {.minus = QStringLiteral("plainMinus"),
                                   .quantity = QStringLiteral("plainQty"),
                                   .plus = QStringLiteral("plainPlus")},
                                  {.step = 28, .textWidth = 34, .textPixelSize = 14}, row);
            // A plain line's quantity is shown without padding: 5 stays "5" here, while a batch
            // shows "05".
            stepper->setQuantityText(QString::number(line.returnQty));
            connect(stepper, &QuantityField::stepped, this,
                    [this, i](int by) { stepPlainLine(i, by > 0); });
            plainRow->addWidget(stepper);
            rowColumn->addLayout(plainRow);
            rowColumn->addWidget(
                returnText(QStringLiteral("Purchased qty: ") + QString::number(line.purchasedQty),
                           12, false, row, QStringLiteral("purchasedQty")));
        }
        m_linesLayout->addWidget(row);
    }
    // Cleared once all rows stand. Later redraws leave these widgets alone until linesChanged sets
    // the flag again.
    m_lineRowsStale = false;
}

// --- Drawing ------------------------------------------------------------------------

void PurchaseReturnCreateBill::requestRebuild() {
    // User edits and changes of the business state come through here; the constructor and
    // runStartup call rebuild directly.
    m_rebuildCall.request();
}

void PurchaseReturnCreateBill::rebuild() {
    // Closes the pending request at the start and not at the end, so a request made while drawing
    // is not wiped out by this redraw.
    m_rebuildCall.done();
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    // No supplier and a supplier without a name both show "Select Supplier". Without a contact
    // number the contact line is hidden, so the bare "+91 " written to it is not seen.
    const QString name = party ? party->party_name.value_or(QString()) : QString();
    m_supplierName->setText(name.isEmpty() ? QStringLiteral("Select Supplier") : name);
    const QString contact = party ? party->contact_number.value_or(QString()) : QString();
    m_supplierContact->setVisible(!contact.isEmpty());
    m_supplierContact->setText(QStringLiteral("+91 ") + contact);
    m_billLabel->setText(m_s.purchaseBillLabel.value_or(QStringLiteral("Select Bill No.")));
    m_dateButton->setText(m_s.returnDate.date().toString(QStringLiteral("dd/MM/yyyy")));
    m_itemsTitle->setText(QStringLiteral("Returned Items (%1)").arg(m_s.lines.size()));
    // A change that touches only figures, such as a typed round-off, keeps the existing row
    // widgets.
    if (m_lineRowsStale) {
        rebuildLineRows();
    }
    m_linesBox->setVisible(!m_s.lines.isEmpty());
    m_empty->setVisible(m_s.lines.isEmpty());

    // The side not typed follows the base, so what is shown is what is taken off.
    m_discount->resync();
    const Decimal subtotal = _subtotal();
    m_subtotalValue->setText(kReturnRupee + QLatin1Char(' ') + saletotals::_fmt(subtotal));
    m_totalValue->setText(kReturnRupee + QLatin1Char(' ') +
                          saletotals::_fmt(subtotal + _additionalChargesTotal()));
    // Depends on the resync above: the discount is worked out from the text of the percent and
    // amount fields, which must match the current base by now.
    m_netTotalValue->setText(kReturnRupee + QLatin1Char(' ') + saletotals::_fmt(_grandTotal()));
    // Sent last, so a listener finds the labels and discount fields already up to date.
    Q_EMIT m_footerNotifier->redrawn();
}

// Has to follow a change to m_s.lines. With requestRebuild alone the totals would be right, but
// the old rows would stay, with buttons that hold outdated positions.
void PurchaseReturnCreateBill::linesChanged() {
    m_lineRowsStale = true;
    requestRebuild();
}

// --- Figures ------------------------------------------------------------------------

Decimal PurchaseReturnCreateBill::_subtotal() const {
    return purchasereturn::_subtotal(m_s.lines);
}

Decimal PurchaseReturnCreateBill::_additionalChargesTotal() const {
    // Charges are read from the business state at each call and not copied into m_s, so an edit
    // made there counts in the next figure.
    return purchasereturn::_additionalChargesTotal(m_business.additionalCharges());
}

Decimal PurchaseReturnCreateBill::_baseBeforeDiscount() const {
    // Charges are part of the base the discount works on: lines of 1000 and charges of 50 give
    // 1050, so 10 percent is 105 and not 100.
    return _subtotal() + _additionalChargesTotal();
}

Decimal PurchaseReturnCreateBill::_discountAmount(const Decimal &base) const {
    // The same base serves to work out the discount and to cap it, so the caller must pass the
    // base from which the discount is then taken off.
    return billdiscount::cappedDiscount(
        billdiscount::appliedDiscount(m_discount->form(), m_discountPct->text(),
                                      m_discountAmt->text(), base, true),
        base);
}

Decimal PurchaseReturnCreateBill::_grandTotal() const {
    // The base is read once for both the discount and the net, so the two rest on the same figure.
    // The discount is passed on as text made by _fmt, so the net total starts from the discount in
    // its written form.
    const Decimal base = _baseBeforeDiscount();
    return saletotals::netBeforeFloor(base, {saletotals::_fmt(_discountAmount(base)),
                                             m_s.roundOffOn, m_s.roundOffAdd, m_roundOff->text()});
}

BillFooterFlags PurchaseReturnCreateBill::footerFlags() {
    // Points straight into m_s, so a footer section can switch a flag in place; the pointers hold
    // only while the editor lives. The entries are filled by position and must keep the order of
    // the struct's fields. Writing through them does not redraw by itself.
    return {&m_s.chargesOpen, &m_s.discountOpen, &m_s.roundOffOn, &m_s.roundOffAdd,
            &m_s.receivedOn};
}

void PurchaseReturnCreateBill::footerChargesEdited() {
    // An edited charge shifts the discount base, so the discount side that follows the base is
    // renewed right away. The totals are not redrawn here.
    m_discount->resync();
}

// --- Supplier, bill and lines -------------------------------------------------------

void PurchaseReturnCreateBill::openSupplierPicker() {
    // The answer may arrive after the editor is gone; the guarded pointer is null by then and the
    // choice is dropped.
    QPointer<PurchaseReturnCreateBill> self(this);
    AppRoutes::gotoPartyListScreen(
        this, Completion<QVariant>([self](const QVariant &picked) {
            // The type is tested first because value() on a variant of another type gives a
            // default party, and changeSupplier would then clear the bill and lines for it.
            if (self && picked.metaType() == QMetaType::fromType<PartyListDatum>()) {
                self->changeSupplier(picked.value<PartyListDatum>());
            }
        }));
}

// A return belongs to one supplier's bill, so the chosen bill and its lines go, even when the same
// supplier is picked again. Discount, round-off, notes and date are not touched here.
void PurchaseReturnCreateBill::changeSupplier(const PartyListDatum &party) {
    m_business.setSelectedParty(party);
    m_s.purchaseOrderId.reset();
    m_s.purchaseBillId.reset();
    m_s.purchaseBillLabel.reset();
    m_s.lines.clear();
    linesChanged();
}

void PurchaseReturnCreateBill::_pickOriginalBillThenFetchItems() {
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    // The picker needs the supplier's id, so a party without one is refused just like no party at
    // all.
    if (!party || !party->id) {
        Util::showSnackBar(this, QStringLiteral("Please select a Supplier first"));
        return;
    }
    // Copied out because party refers into the business state, which can change while the sheet is
    // open.
    const qint64 supplierId = *party->id;
    QPointer<PurchaseReturnCreateBill> self(this);
    Util::AdaptiveSheetOptions options;
    options.maxDialogWidth = 520;
    Util::showAdaptiveSheet(
        this,
        [supplierId](QWidget *parent) {
            return new OriginalPurchaseBillPickerSheet(supplierId, parent);
        },
        Completion<QVariant>([self](const QVariant &picked) {
            // A sheet closed without a choice brings no map, so the bill and the lines stay as
            // they were.
            if (self && picked.typeId() == QMetaType::QVariantMap) {
                self->choosePurchaseBill(picked.toMap());
            }
        }),
        options);
}

void PurchaseReturnCreateBill::choosePurchaseBill(const QVariantMap &picked) {
    const std::optional<QString> orderId = pickedText(picked.value(QStringLiteral("orderId")));
    const std::optional<QString> id = pickedText(picked.value(QStringLiteral("id")));
    // Another order clears the lines at once, so goods of the old bill do not stand under the new
    // label while the fetch runs or if it fails. For the same order they stay until the fetch
    // replaces them.
    if (orderId != m_s.purchaseOrderId) {
        m_s.lines.clear();
        linesChanged();
    }
    m_s.purchaseOrderId = orderId;
    m_s.purchaseBillId = id;
    // Order id A7 with id 31 reads "Bill #A7". Without an order id it reads "Bill #31", and the
    // fetch below then stops with a message.
    m_s.purchaseBillLabel = QStringLiteral("Bill #") + orderId.value_or(id.value_or(QString()));
    // Needed for the same order too: linesChanged was not called then, yet the label may have
    // changed.
    requestRebuild();
    _fetchItems();
}

void PurchaseReturnCreateBill::_fetchItems() {
    // Items are fetched by order id alone, so a bill known only by its id ends here.
    // itemsFetched(false) is still sent, so a listener gets an answer on this path as well.
    if (!m_s.purchaseOrderId) {
        Util::showSnackBar(this, QStringLiteral("Please select a bill first"));
        Q_EMIT itemsFetched(false);
        return;
    }
    const LoadingHandle loading = showLoading(this);
    QPointer<PurchaseReturnCreateBill> self(this);
    // No context: the dialog closes even when the editor went meanwhile.
    m_business.getgetbill(*m_s.purchaseOrderId, nullptr, Completion<bool>([self, loading](bool ok) {
        hideLoading(loading);
        if (!self) {
            return;
        }
        if (!ok) {
            // The business state has told why; the lines stay.
            Q_EMIT self->itemsFetched(false);
            return;
        }
        // The completion brings only success or failure; the items themselves are read from the
        // business state, where the fetch has put them.
        AddBusinesProvider &business = self->m_business;
        self->m_s.lines =
            purchasereturn::linesFromBillItems(business.billItemRows(), business.stockList());
        self->linesChanged();
        // A bill without items still counts as fetched: the user gets a message, and
        // itemsFetched(true) follows.
        if (self->m_s.lines.isEmpty()) {
            Util::showSnackBar(self, QStringLiteral("No items found on this bill"));
        }
        Q_EMIT self->itemsFetched(true);
    }));
}

void PurchaseReturnCreateBill::stepPlainLine(qsizetype line, bool up) {
    if (line < 0 || line >= m_s.lines.size()) {
        return;
    }
    // stepPlain either changes the line in place or returns the reason why not. The rows are made
    // again in both cases, so the stepper shows the line's real quantity after a refusal too.
    if (const std::optional<QString> refusal = purchasereturn::stepPlain(m_s.lines[line], up)) {
        Util::showSnackBar(this, *refusal);
    }
    linesChanged();
}

void PurchaseReturnCreateBill::stepBatchLine(qsizetype line, qsizetype batch, bool up) {
    // The line is checked before its batches are looked at: the conditions stop at the first one
    // that holds, so at(line) is not reached with a position out of range.
    if (line < 0 || line >= m_s.lines.size() || batch < 0 ||
        batch >= m_s.lines.at(line).batchLines.size()) {
        return;
    }
    if (const std::optional<QString> refusal =
            purchasereturn::stepBatch(m_s.lines[line].batchLines[batch], up)) {
        Util::showSnackBar(this, *refusal);
    }
    linesChanged();
}

void PurchaseReturnCreateBill::setImeiSelected(qsizetype line, qsizetype unit, bool selected) {
    if (line < 0 || line >= m_s.lines.size() || unit < 0 ||
        unit >= m_s.lines.at(line).imeiLines.size()) {
        return;
    }
    m_s.lines[line].imeiLines[unit].selected = selected;
    // The rows are made again for a single tick because the count under the units is fixed text.
    linesChanged();
}

void PurchaseReturnCreateBill::removeLine(qsizetype line) {
    if (line < 0 || line >= m_s.lines.size()) {
        return;
    }
    // Removing the last line brings back the empty state but keeps the chosen bill, so picking
    // that bill again restores its lines.
    m_s.lines.removeAt(line);
    linesChanged();
}

// --- Date ---------------------------------------------------------------------------

void PurchaseReturnCreateBill::setReturnDate(const QDate &date) {
    // An invalid date is ignored and the earlier one stays.
    if (!date.isValid()) {
        return;
    }
    // Only the day is replaced: a return at 14:30 stays at 14:30 on the new day.
    m_s.returnDate = QDateTime(date, m_s.returnDate.time());
    requestRebuild();
}

void PurchaseReturnCreateBill::openDatePicker() {
    QPointer<PurchaseReturnCreateBill> self(this);
    // The picker opens on the current return date and gets the shop's today as its later limit.
    // Closing it without a choice brings no date, and the old one stays.
    showAppDatePicker(this, m_s.returnDate.date(), QDate(2015, 8, 1), ShopClock::today(),
                      Completion<std::optional<QDate>>([self](std::optional<QDate> picked) {
                          if (self && picked) {
                              self->setReturnDate(*picked);
                          }
                      }));
}
