/*
 * Shows the editor for a sale return: the user picks an earlier sale bill, chooses which of its
 * items come back, and sees the amounts worked out for a credit note. The return itself is held in
 * m_s, while the party, the extra charges and the loaded bill sit in the shared business provider.
 * Picking a bill loads it, takes over its party, charges, discount and round-off, then opens the
 * item sheet, whose answer is merged into the lines. Edits change that state first and then ask
 * for a redraw; rebuild() turns the state into widgets, so code that adds, removes or replaces
 * lines must call linesChanged() before it.
 */
#include "billing/SaleReturnCreateBill.h"
#include "billing/BillFooterWidgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "billing/BillDiscountRule.h"
#include "billing/BillEditorFrame.h"
#include "billing/BillFooterSections.h"
#include "billing/PartyContactText.h"
#include "billing/SaleReturnPickers.h"
#include "billing/SaleReturnTally.h"
#include "billing/SaleTotals.h"
#include "billview/figures/BillFigures.h"
#include "components/QuantityField.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/ProviderContainer.h"
#include "core/text/QuantityEntry.h"
#include "core/text/ShopClock.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/AppRoutes.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/Util.h"

namespace {

const QString kSaleReturnRupee = QStringLiteral("\u20B9 ");
// Serves both as the list of accepted values and as the order of the buttons in the refund sheet.
// Values are matched in lower case; only the display raises the first letter.
const QStringList kSaleRefundMethods{QStringLiteral("cash"), QStringLiteral("upi"),
                                     QStringLiteral("card"), QStringLiteral("due")};

QLabel *saleReturnText(const QString &text, int pixelSize, bool bold, QWidget *parent,
                       const QString &name = {}) {
    return billfooter::text(text, pixelSize, bold ? QFont::DemiBold : QFont::Normal, parent, name);
}

QPushButton *saleReturnOutlineButton(const QString &text, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(28);
    // The style is handed over as a function and not as a finished string, so that the indigo is
    // asked for anew whenever the style is made again.
    ThemePalette::followStyle(button, [] {
        return QStringLiteral(
                   "QPushButton{border:1px solid %1;border-radius:14px;color:%1;"
                   "background:transparent;padding:0 12px}")
            .arg(billEditorIndigo());
    });
    return button;
}

QFrame *saleReturnCard(const QString &name, QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    // A card's style sheet fixes its labels' palette as it is polished: the ink is named
    // here so that a theme change reaches them.
    ThemePalette::followStyle(card, [name] {
        // The border is tied to the object name because QLabel is itself a QFrame: a rule on the
        // bare type would draw a border round each label in the card too. The name must therefore
        // be the one set on the card above.
        return QStringLiteral("#%1{border:1px solid #E0E0E8;border-radius:12px} QLabel{color:%2}")
            .arg(name, ThemePalette::ink().name());
    });
    return card;
}

// Hands the value label back through value, which must not be null. The label starts empty,
// belongs to the row, and is filled by rebuild() through the pointer the editor keeps.
QWidget *saleReturnFigureRow(const QString &caption, const QString &valueName, bool bold,
                             QLabel **value, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(saleReturnText(caption, bold ? 16 : 14, bold, row), 1);
    *value = saleReturnText(QString(), bold ? 16 : 14, bold, row, valueName);
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(*value);
    return row;
}

// For display only: "upi" becomes "Upi", and empty text comes back as it is. The stored method
// keeps its lower-case form.
QString saleReturnFirstUpper(const QString &text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Folds JSON null and empty text into nullopt, so callers have a single test for a missing value.
// Strings are taken as they are, without quotes; other JSON types go through rules::textForm().
std::optional<QString> saleReturnJsonText(const rules::Json &value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : rules::textForm(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A text field's value, taken over from the controller when it is set from code too.
void saleReturnSetText(TextEditingController *controller, const QString &text) {
    // Equal text is not written a second time, which spares the controller a set that changes
    // nothing.
    if (controller->text() != text) {
        controller->setText(text);
    }
}

}  // namespace

// One line of the return: the product, and by kind its serial ticks, batch steppers or
// quantity stepper. It holds no figures: the editor hands it the line on each redraw.
class SaleReturnLineRow final : public QFrame {
public:
    // Builds the widgets for just one of the three kinds, tested in the order serial, batch,
    // plain. The kind, the product name, the number of sub-rows and the line's index are all fixed
    // here, so a row cannot be reused for another line or another position; the editor has to make
    // new rows instead. The labels for figures start blank and are filled by the refresh() call at
    // the end.
    SaleReturnLineRow(SaleReturnCreateBill &editor, qsizetype index, const ReturnLineItem &line,
                      QWidget *parent)
        : QFrame(parent) {
        setObjectName(QStringLiteral("returnLine"));
        setStyleSheet(QStringLiteral("#returnLine{border:1px solid #E6E6EE;border-radius:10px}"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 8, 8, 10);
        column->setSpacing(6);
        auto *top = new QHBoxLayout;
        top->addWidget(saleReturnText(line.productName, 14, true, this, QStringLiteral("lineName")),
                       1);
        auto *remove = new QPushButton(QStringLiteral("\u2715"), this);
        remove->setObjectName(QStringLiteral("lineRemove"));
        remove->setFixedSize(24, 24);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setStyleSheet(QStringLiteral(
            "QPushButton{border:none;border-radius:12px;background:#FDECEA;color:#E53935}"));
        // The timer's context is the editor and not this row: the removal still runs if the row is
        // gone by then, and is dropped if the editor is.
        connect(remove, &QPushButton::clicked, this, [&editor, index] {
            // On a later turn: the row goes with the line.
            QTimer::singleShot(0, &editor, [&editor, index] { editor.removeLine(index); });
        });
        top->addWidget(remove);
        column->addLayout(top);

        if (line.isImeiTracked()) {
            auto *box = new QFrame(this);
            box->setObjectName(QStringLiteral("imeiBox"));
            box->setStyleSheet(
                QStringLiteral("#imeiBox{background:rgba(63,81,181,0.06);border-radius:8px}"));
            auto *rows = new QVBoxLayout(box);
            rows->setContentsMargins(8, 4, 8, 4);
            for (qsizetype s = 0; s < line.imeiLines.size(); ++s) {
                auto *tickRow = new QHBoxLayout;
                auto *tick = new QCheckBox(box);
                tick->setObjectName(QStringLiteral("imeiTick"));
                // Listens to clicked and not toggled, since refresh() calls setChecked(), which
                // emits toggled but not clicked. A redraw therefore does not come back as a user's
                // choice.
                connect(tick, &QCheckBox::clicked, this,
                        [&editor, index, s](bool on) { editor.setImeiSelected(index, s, on); });
                m_ticks.append(tick);
                tickRow->addWidget(tick);
                auto *number = new QLabel(box);
                // Rich text is needed for the bold number, so the number is escaped first: one
                // holding "<" or "&" is shown as written instead of being read as markup.
                number->setTextFormat(Qt::RichText);
                number->setText(QStringLiteral("IMEI/Serial Number: <b>") +
                                line.imeiLines.at(s).imeiNumber.toHtmlEscaped() +
                                QStringLiteral("</b>"));
                tickRow->addWidget(number, 1);
                rows->addLayout(tickRow);
            }
            column->addWidget(box);
            m_summary = saleReturnText(QString(), 12, false, this, QStringLiteral("imeiSummary"));
            column->addWidget(m_summary);
        } else if (line.isBatchTracked()) {
            for (qsizetype b = 0; b < line.batchLines.size(); ++b) {
                auto *batchRow = new QHBoxLayout;
                auto *texts = new QVBoxLayout;
                texts->setSpacing(1);
                texts->addWidget(saleReturnText(
                    QStringLiteral("#") + line.batchLines.at(b).batchNumber.value_or(QString()), 13,
                    true, this, QStringLiteral("batchNumber")));
                QLabel *info =
                    saleReturnText(QString(), 12, false, this, QStringLiteral("batchInfo"));
                m_batchInfo.append(info);
                texts->addWidget(info);
                batchRow->addLayout(texts, 1);
                auto *stepper = new QuantityField(QuantityField::Entry::Shown,
                                                  {.minus = QStringLiteral("batchMinus"),
                                                   .quantity = QStringLiteral("batchQty"),
                                                   .plus = QStringLiteral("batchPlus")},
                                                  {.step = 28}, this);
                // The stepper reports only by how much to move. The editor decides on the new
                // quantity, and the field shows it once refresh() runs.
                connect(stepper, &QuantityField::stepped, this,
                        [&editor, index, b](int by) { editor.stepBatch(index, b, by); });
                m_batchQty.append(stepper);
                batchRow->addWidget(stepper);
                column->addLayout(batchRow);
            }
        } else {
            auto *priceRow = new QHBoxLayout;
            m_price = saleReturnText(QString(), 13, true, this, QStringLiteral("linePrice"));
            priceRow->addWidget(m_price, 1);
            m_qty = new QuantityField(QuantityField::Entry::Shown,
                                      {.minus = QStringLiteral("lineMinus"),
                                       .quantity = QStringLiteral("lineQty"),
                                       .plus = QStringLiteral("linePlus")},
                                      {.step = 28}, this);
            connect(m_qty, &QuantityField::stepped, this,
                    [&editor, index](int by) { editor.stepLine(index, by); });
            priceRow->addWidget(m_qty);
            column->addLayout(priceRow);
            m_max = saleReturnText(QString(), 11, false, this, QStringLiteral("maxReturnable"));
            column->addWidget(m_max);
        }
        refresh(line);
    }

    // Writes the line's current values into the existing widgets. The line must be of the kind the
    // row was built for, because each branch uses pointers that only the matching branch of the
    // constructor has set. The loops stop at the shorter of the two lists, so a differing count of
    // serials or batches does not run past the end.
    void refresh(const ReturnLineItem &line) {
        if (line.isImeiTracked()) {
            for (qsizetype s = 0; s < m_ticks.size() && s < line.imeiLines.size(); ++s) {
                m_ticks.at(s)->setChecked(line.imeiLines.at(s).selected);
            }
            // Reads like "2 of 5 selected", followed by the price of one piece with GST, not the
            // sum for the ticked ones.
            m_summary->setText(QStringLiteral("%1 of %2 selected \u00B7 \u20B9")
                                   .arg(line.selectedImeiCount())
                                   .arg(line.imeiLines.size()) +
                               salereturn::money(line.withGst(line.rate)) +
                               QStringLiteral(" each"));
        } else if (line.isBatchTracked()) {
            for (qsizetype b = 0; b < m_batchQty.size() && b < line.batchLines.size(); ++b) {
                const ReturnBatchLine &batch = line.batchLines.at(b);
                m_batchInfo.at(b)->setText(QString::number(batch.returnQty) + QLatin1Char(' ') +
                                           batch.unit.value_or(QString()) +
                                           QStringLiteral(" \u00D7 \u20B9") +
                                           salereturn::money(line.withGst(batch.price)));
                m_batchQty.at(b)->setQuantityText(quantityentry::padded(batch.returnQty));
            }
        } else {
            m_price->setText(QStringLiteral("\u20B9") + salereturn::money(line.withGst(line.rate)));
            m_qty->setQuantityText(QString::number(line.returnQty));
            // The billed quantity shown here is the same figure stepLine() passes on as the limit
            // for a step.
            m_max->setText(QStringLiteral("Max returnable: ") + QString::number(line.billedQty));
        }
    }

private:
    // Filled for serial-tracked lines only; position s belongs to imeiLines[s], the index the
    // tick's handler sends to the editor.
    QList<QCheckBox *> m_ticks;
    // Null unless the line is serial-tracked.
    QLabel *m_summary = nullptr;
    // Runs in step with m_batchQty: position b in both belongs to batchLines[b]. Both stay empty
    // for the other kinds.
    QList<QLabel *> m_batchInfo;
    QList<QuantityField *> m_batchQty;
    // This pointer and the two after it are set only for a line that is neither serial- nor
    // batch-tracked, and stay null otherwise.
    QLabel *m_price = nullptr;
    QuantityField *m_qty = nullptr;
    QLabel *m_max = nullptr;
};

// The controllers, the notifier and the discount fields must exist before buildFrame(), because
// the footer sections made there are given this editor to work with. The first rebuild() then
// draws the still unfilled state. Changes to the discount, the round-off or the business state ask
// for a redraw; the notes and received controllers are not connected to one here.
SaleReturnCreateBill::SaleReturnCreateBill(bool isEdit, std::optional<QString> billId,
                                           QWidget *parent)
    : QWidget(parent),
      m_business(*appContainer().read(addBusinesProvider)),
      m_isEdit(isEdit),
      m_billId(std::move(billId)) {
    setObjectName(QStringLiteral("SaleReturnCreateBill"));
    m_discountPct = new TextEditingController({}, this);
    m_discountAmt = new TextEditingController({}, this);
    m_roundOff = new TextEditingController({}, this);
    m_notes = new TextEditingController({}, this);
    m_received = new TextEditingController({}, this);
    m_footerNotifier = new BillFooterNotifier(this);
    // The subtotal is given as a function, so the discount fields work with the lines as they are
    // at that moment and not with the sum at construction.
    m_discount = new DiscountAfterTaxFields(
        m_discountPct, m_discountAmt, [this] { return _subtotal(); }, this);
    m_discount->setPercentBounded(true);
    connect(m_discount, &DiscountAfterTaxFields::changed, this,
            &SaleReturnCreateBill::requestRebuild);
    connect(m_roundOff, &TextEditingController::changed, this,
            &SaleReturnCreateBill::requestRebuild);
    connect(&m_business, &AddBusinesProvider::changed, this, &SaleReturnCreateBill::requestRebuild);
    buildFrame();
    rebuild();
    // Start-up waits for the next turn of the event loop, which lets the creator connect to
    // startupFinished() before it is emitted. With this as context, the call is dropped if the
    // editor is destroyed first.
    QTimer::singleShot(0, this, &SaleReturnCreateBill::runStartup);
}

// The order id in the arguments becomes m_billId, which afterBillLoaded() hands to the return
// tally when editing.
SaleReturnCreateBill::SaleReturnCreateBill(const BillEditorArgs &args, QWidget *parent)
    : SaleReturnCreateBill(args.isEdit, args.orderId, parent) {}

SaleReturnCreateBill::~SaleReturnCreateBill() = default;

// --- Frame --------------------------------------------------------------------------

void SaleReturnCreateBill::buildFrame() {
    // Builds the fixed widgets once and leaves the value labels empty for rebuild() to fill. Order
    // counts here: each widget lands in the column in the order it is added, so the figures read
    // subtotal, charges, total, discount, round-off, net total.
    const BillEditorFrame frame =
        makeBillEditorFrame(this, {.title = QStringLiteral("Sale Return"),
                                   .dateButton = QStringLiteral("returnDate"),
                                   .header = QStringLiteral("returnHeader"),
                                   .content = QStringLiteral("returnContent"),
                                   .spacing = 10});
    QVBoxLayout *root = frame.root;
    m_dateButton = frame.dateButton;
    connect(m_dateButton, &QPushButton::clicked, this, &SaleReturnCreateBill::openDatePicker);
    QWidget *content = frame.content;
    QVBoxLayout *column = frame.column;

    // Party and refund method.
    QFrame *partyCard = saleReturnCard(QStringLiteral("partyCard"), content);
    auto *partyColumn = new QVBoxLayout(partyCard);
    partyColumn->setContentsMargins(12, 10, 12, 10);
    auto *partyRow = new QHBoxLayout;
    auto *partyTexts = new QVBoxLayout;
    m_partyName = saleReturnText(QString(), 15, true, partyCard, QStringLiteral("partyName"));
    m_partyContact =
        saleReturnText(QString(), 12, false, partyCard, QStringLiteral("partyContact"));
    partyTexts->addWidget(m_partyName);
    partyTexts->addWidget(m_partyContact);
    partyRow->addLayout(partyTexts, 1);
    QPushButton *partyChange =
        saleReturnOutlineButton(QStringLiteral("Change"), QStringLiteral("partyChange"), partyCard);
    connect(partyChange, &QPushButton::clicked, this, &SaleReturnCreateBill::openPartyPicker);
    partyRow->addWidget(partyChange);
    partyColumn->addLayout(partyRow);
    auto *refundRow = new QHBoxLayout;
    refundRow->addWidget(saleReturnText(QStringLiteral("Payment Method"), 13, false, partyCard));
    m_refundName = saleReturnText(QString(), 13, true, partyCard, QStringLiteral("refundMethod"));
    refundRow->addWidget(m_refundName, 1);
    QPushButton *refundChange = saleReturnOutlineButton(QStringLiteral("Change"),
                                                        QStringLiteral("refundChange"), partyCard);
    connect(refundChange, &QPushButton::clicked, this, &SaleReturnCreateBill::openRefundSheet);
    refundRow->addWidget(refundChange);
    partyColumn->addLayout(refundRow);
    column->addWidget(partyCard);

    // The sale bill being returned.
    auto *billCard = new QPushButton(content);
    billCard->setObjectName(QStringLiteral("originalBillCard"));
    billCard->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it. Without this height the two lines of labels could be squeezed.
    billCard->setMinimumHeight(58);
    ThemePalette::followStyle(billCard, [] {
        return QStringLiteral(
                   "#originalBillCard{border:1px solid #E0E0E8;border-radius:12px;"
                   "background:transparent;text-align:left} QLabel{color:%1}")
            .arg(ThemePalette::ink().name());
    });
    auto *billRow = new QHBoxLayout(billCard);
    billRow->setContentsMargins(12, 6, 12, 6);
    auto *billTexts = new QVBoxLayout;
    billTexts->setSpacing(2);
    QLabel *caption = saleReturnText(QStringLiteral("Original Sale Bill No."), 11, false, billCard);
    // Mouse events pass through the label, so a click on the text counts as a click on the card
    // button beneath it.
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    billTexts->addWidget(caption);
    m_billLabel = saleReturnText(QString(), 14, true, billCard, QStringLiteral("saleBillLabel"));
    m_billLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    billTexts->addWidget(m_billLabel);
    billRow->addLayout(billTexts, 1);
    QLabel *arrow = saleReturnText(QStringLiteral("\u25BE"), 16, false, billCard);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    billRow->addWidget(arrow);
    connect(billCard, &QPushButton::clicked, this,
            &SaleReturnCreateBill::_pickOriginalBillThenSelectItems);
    column->addWidget(billCard);

    // Returned items.
    QFrame *itemsCard = saleReturnCard(QStringLiteral("itemsCard"), content);
    auto *itemsColumn = new QVBoxLayout(itemsCard);
    itemsColumn->setContentsMargins(12, 10, 12, 10);
    auto *itemsHead = new QHBoxLayout;
    m_itemsHeading = saleReturnText(QString(), 14, true, itemsCard, QStringLiteral("itemsHeading"));
    itemsHead->addWidget(m_itemsHeading, 1);
    auto *addItem = new QPushButton(QStringLiteral("+ Add Item"), itemsCard);
    addItem->setObjectName(QStringLiteral("addItem"));
    addItem->setFlat(true);
    addItem->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(addItem, [] {
        return QStringLiteral("QPushButton{color:%1;font-weight:600;border:none}")
            .arg(billEditorIndigo());
    });
    // With an order id at hand the bill's items are already in m_s and can be offered at once.
    // Otherwise a bill has to be picked first; this is also the way for an edited return, since
    // _prefillForEdit() sets a bill id but no order id.
    connect(addItem, &QPushButton::clicked, this, [this] {
        if (m_s.saleOrderId) {
            _openSelectItemsSheet();
        } else {
            _pickOriginalBillThenSelectItems();
        }
    });
    itemsHead->addWidget(addItem);
    itemsColumn->addLayout(itemsHead);
    m_linesBox = new QWidget(itemsCard);
    m_linesLayout = new QVBoxLayout(m_linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(8);
    itemsColumn->addWidget(m_linesBox);
    m_empty = saleReturnText(QStringLiteral("No items added yet"), 13, false, itemsCard,
                             QStringLiteral("itemsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(40);
    itemsColumn->addWidget(m_empty);
    column->addWidget(itemsCard);

    // Figures and the sections between them.
    column->addWidget(saleReturnFigureRow(QStringLiteral("Subtotal"),
                                          QStringLiteral("subtotalValue"), false, &m_subtotalValue,
                                          content));
    column->addWidget(new BillChargesSection(*this, content));
    column->addWidget(saleReturnFigureRow(QStringLiteral("Total"), QStringLiteral("totalValue"),
                                          true, &m_totalValue, content));
    column->addWidget(new BillDiscountSection(*this, content));
    column->addWidget(new BillRoundOffSection(*this, content));
    column->addWidget(saleReturnFigureRow(QStringLiteral("Net Total"),
                                          QStringLiteral("netTotalValue"), true, &m_netTotalValue,
                                          content));
    column->addWidget(new BillNotesSection(*this, content));
    column->addStretch(1);

    // The bar is added to root and not to the content column, so it stays apart from the cards and
    // from the stretch that ends them.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("returnBottomBar"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 8, 16, 12);
    auto *save = new QPushButton(QStringLiteral("Save Credit Note"), bar);
    save->setObjectName(QStringLiteral("saveCreditNote"));
    save->setMinimumHeight(44);
    save->setStyleSheet(QStringLiteral(
        "QPushButton{border-radius:10px;background:#3F51B5;color:white;font-weight:700}"));
    connect(save, &QPushButton::clicked, this, &SaleReturnCreateBill::_saveCreditNote);
    barRow->addWidget(save);
    root->addWidget(bar);
}

// --- Start-up -----------------------------------------------------------------------

void SaleReturnCreateBill::runStartup() {
    // Runs once, from the constructor's timer. An edit is filled from what the business state
    // already holds, while a new return starts with the default cash party. The flag and the
    // redraw both come before the signal, so listeners find the editor complete.
    m_business.setBillMode(2);
    if (m_isEdit) {
        _prefillForEdit();
    } else {
        m_business.forgetAbandonedEdit();
        // Charges left in the business state count until a bill is picked.
        m_business.setDefaultCashParty();
    }
    m_startupDone = true;
    rebuild();
    Q_EMIT startupFinished();
}

// Fetches nothing: the saved return's rows and details must already be in the business state. The
// lines are filled even when there are no details; the date, note, refund method and sale
// reference are then left as they are. The caller does the redraw.
void SaleReturnCreateBill::_prefillForEdit() {
    if (!m_business.selectedParty()) {
        m_business.setDefaultCashParty();
    }
    const salereturn::TrackingIndex tracking = salereturn::trackingIndex(m_business.stockList());
    QList<ReturnLineItem> lines;
    for (const BillItem &item : m_business.billItemRows()) {
        // A bill item does not say here how it is tracked, so the type is looked up by stock id.
        // An item without a stock id gets no type.
        const std::optional<QString> type =
            item.stock_id ? tracking.value(*item.stock_id) : std::nullopt;
        lines.append(ReturnLineItem::fromBillItem(item, type));
    }
    m_s.lines = std::move(lines);
    linesChanged();
    const std::optional<BillDetailsModel> &details = m_business.billDetails();
    if (details && details->data && details->data->bill) {
        const Bill &bill = *details->data->bill;
        _prefillChargesFromBill(bill);
        // The saved return keeps its day, note, refund method and the sale it refers to.
        if (bill.invoice_date) {
            // Only the day is taken from the bill; the time of day stays. With returnDate at 3 May
            // 14:20 and an invoice date of 28 April, the result is 28 April 14:20.
            m_s.returnDate = QDateTime(bill.invoice_date->date(), m_s.returnDate.time());
        }
        saleReturnSetText(m_notes, bill.note.value_or(QString()));
        // Trimmed and lowered before the lookup, so " UPI " is found as "upi". A status outside
        // the list leaves the current refund method in place.
        const QString method = bill.payment_status.value_or(QString()).trimmed().toLower();
        if (kSaleRefundMethods.contains(method)) {
            m_s.refundMethod = method;
        }
        const std::optional<QString> ref = saleReturnJsonText(bill.ref_bill_id);
        // A reference of "0" counts as none, just like a null or empty one, and leaves bill id and
        // label untouched.
        if (ref && *ref != QLatin1String("0")) {
            m_s.saleBillId = ref;
            // Named as the bill picker names it.
            QString label = QStringLiteral("Bill #") + *ref;
            // The reference is text and the listed id a number, so they are compared as text: "17"
            // matches id 17. If no listed bill matches, the label stays "Bill #17".
            for (const InvoiceBill &listed : m_business.billList()) {
                if (listed.id && QString::number(*listed.id) == *ref) {
                    label = salereturn::billPickerTitle(listed);
                    break;
                }
            }
            m_s.saleBillLabel = label;
        }
    }
    // Looks at the charges in the business state itself, so the section also opens when there were
    // no bill details and _prefillChargesFromBill() did not run.
    m_s.chargesOpen = !m_business.additionalCharges().isEmpty();
}

// Shared by the edit prefill and by a freshly picked bill. It replaces discount, round-off and
// charges as a whole, so nothing of an earlier bill stays behind. Only amounts above zero are
// written and open their section.
void SaleReturnCreateBill::_prefillChargesFromBill(const Bill &bill) {
    const Decimal discount = BillFigures::readNumber(bill.discount_value.value_or(QString()));
    const QString type = saleReturnJsonText(bill.discount_type).value_or(QString());
    // Cleared before the test on the amount, so a bill without a discount also wipes the one shown
    // for the bill before it.
    m_discount->clear();
    m_s.discountOpen = discount > Decimal();
    if (discount > Decimal()) {
        if (type == QLatin1String("percent") || type == QLatin1String("percentage")) {
            // Set as if typed: the percentage is the side that decides.
            m_discountPct->setText(salereturn::money(discount));
        } else {
            // Any other type, a missing one included, is treated as a flat amount.
            m_discount->setAmount(salereturn::money(discount));
        }
    }
    const Decimal roundOff = BillFigures::readNumber(bill.roundoff_amount.value_or(QString()));
    m_roundOff->clear();
    m_s.roundOffOpen = roundOff > Decimal();
    // Plus is set only when the type is exactly "+". A missing type compares unequal and so gives
    // minus.
    m_s.roundOffPlus = saleReturnJsonText(bill.roundoff_type) == QStringLiteral("+");
    if (roundOff > Decimal()) {
        m_roundOff->setText(salereturn::money(roundOff));
    }
    QList<AdditionalChargeItem> charges;
    charges.reserve(bill.extra_charges.size());
    for (const ExtraCharge &extra : bill.extra_charges) {
        AdditionalChargeItem charge;
        charge.name = extra.charge_name.value_or(QString());
        // The amount is text and may hold the word "null"; that becomes an empty field, so the
        // user does not see the word as an amount.
        charge.amountText = extra.amount == QLatin1String("null") ? QString() : extra.amount;
        charges.append(std::move(charge));
    }
    // Must be read before the next line, which moves the list away and leaves nothing reliable to
    // test.
    m_s.chargesOpen = !charges.isEmpty();
    m_business.setAdditionalCharges(std::move(charges));
}

// --- Picking the bill and its items -------------------------------------------------

void SaleReturnCreateBill::_pickOriginalBillThenSelectItems() {
    // Guards the whole span from opening the sheet to the end of the load, so a second click
    // cannot start a second pick. Each way out of the callbacks with a living editor has to reset
    // the flag, or the bill card stays dead.
    if (m_picking) {
        return;
    }
    m_picking = true;
    // Sheet and load finish later, perhaps after the editor is destroyed. The callbacks hold a
    // QPointer, which turns null then, and test it before they touch a member.
    QPointer<SaleReturnCreateBill> self(this);
    Util::showAdaptiveSheet(
        this, [](QWidget *parent) { return new OriginalBillPickerSheet(parent); },
        Completion<QVariant>([self](const QVariant &answer) {
            if (!self) {
                return;
            }
            // An answer that is not a map, such as that of a dismissed sheet, turns into an empty
            // map here. Both ids are then missing and the test on the key below ends the pick.
            const QVariantMap choice = answer.toMap();
            const QVariant orderValue = choice.value(QStringLiteral("orderId"));
            const QVariant idValue = choice.value(QStringLiteral("id"));
            const QString orderId = orderValue.isNull() ? QString() : orderValue.toString();
            const std::optional<QString> id =
                idValue.isNull() ? std::nullopt : std::optional<QString>(idValue.toString());
            // The order id is preferred, the bill id is the fallback: an empty orderId with id
            // "88" loads by "88". With neither there is nothing to load.
            const QString key = !orderId.isEmpty() ? orderId : id.value_or(QString());
            if (answer.typeId() != QMetaType::QVariantMap || key.isEmpty() ||
                !Navigator::isMounted(self)) {
                self->m_picking = false;
                return;
            }
            const LoadingHandle loading = showLoading(self);
            // No context: the dialog closes even when the editor has gone meanwhile.
            self->m_business.getgetbill(key, nullptr,
                                        Completion<bool>([self, loading, orderId, id](bool loaded) {
                                            hideLoading(loading);
                                            if (!self) {
                                                return;
                                            }
                                            // Released before the outcome is looked at, so the
                                            // user can pick again after a failed load.
                                            self->m_picking = false;
                                            // A failed load leaves the return as it was: its lines,
                                            // ids and label.
                                            if (loaded && Navigator::isMounted(self)) {
                                                self->afterBillLoaded(orderId, id);
                                            }
                                        }));
        }));
}

void SaleReturnCreateBill::afterBillLoaded(const QString &orderId,
                                           const std::optional<QString> &id) {
    // A load can report success and still leave no bill in the state. Returning here, before the
    // first change, keeps the present return whole.
    const std::optional<BillDetailsModel> &details = m_business.billDetails();
    if (!details || !details->data || !details->data->bill) {
        return;
    }
    // An empty order id is stored as nullopt, which makes "+ Add Item" ask for a bill again
    // instead of reusing this one.
    const std::optional<QString> chosen =
        orderId.isEmpty() ? std::nullopt : std::optional<QString>(orderId);
    // Only now that the new bill is here do the old bill's lines go.
    if ((!m_s.saleOrderId || chosen != m_s.saleOrderId) && !m_s.lines.isEmpty()) {
        // Picking the same order again keeps the lines already chosen. When no order id was held
        // before, the lines go in any case, because two bills without an order id cannot be told
        // apart by it.
        m_s.lines.clear();
        linesChanged();
    }
    // Set only after the comparison above, which needs the previous order id.
    m_s.saleOrderId = chosen;
    m_s.saleBillId = id;
    const Bill &loaded = *details->data->bill;
    // The number printed on the bill, as the picker showed it; older bills by their order id.
    const QString printed = loaded.invoice_id.trimmed();
    // Takes the first that is there of printed number, order id and bill id. An invoice_id of "
    // A-7 " gives "Bill #A-7"; a blank one with order id 52 gives "Bill #52".
    m_s.saleBillLabel = QStringLiteral("Bill #") + (!printed.isEmpty() ? printed
                                                    : chosen           ? *chosen
                                                                       : id.value_or(QString()));
    // What this app's saved returns of the bill took back is no longer offered.
    const QList<BillItem> sold = m_business.billItemRows();
    m_s.saleBillItems = salereturn::withoutReturned(
        sold, SaleReturnTally::instance().returnedFrom(id.value_or(QString()),
                                                       m_isEdit ? m_billId : std::nullopt));
    // Tells a bill emptied by earlier returns from one that had no items at all: three rows sold
    // and none left gives true, no rows sold gives false. _openSelectItemsSheet() chooses its
    // message by this.
    m_s.allReturned = !sold.isEmpty() && m_s.saleBillItems.isEmpty();

    const Bill &bill = *details->data->bill;
    const std::optional<QString> name = saleReturnJsonText(bill.party_name);
    const std::optional<QString> contact = saleReturnJsonText(bill.contact_number);
    // A name or a contact number alone is enough to make a party out of the bill; with neither,
    // the cash party is used. This replaces whatever party was selected before the pick.
    if (name || contact) {
        PartyListDatum party;
        party.id = rules::tolerantWhole(bill.party_id).value_or(0);
        party.party_name = name;
        party.contact_number = contact;
        party.gst_number = saleReturnJsonText(bill.gst_number);
        party.address = saleReturnJsonText(bill.address);
        m_business.setSelectedParty(std::move(party));
    } else {
        m_business.setDefaultCashParty();
    }
    // Must come before the share is recorded below, since that reads back the texts this call puts
    // into the discount and round-off fields.
    _prefillChargesFromBill(bill);
    // A flat discount and a round-off belong to the whole sale: the return takes the share
    // of the lines it brings back (a percentage already applies to them alone).
    SaleReturnCreateBillState::SaleShare share;
    // Adds up all items of the sale, not the reduced saleBillItems: the discount was given on the
    // whole bill, so the whole bill is what the returned part is measured against.
    for (const BillItem &item : bill.bill_items) {
        share.itemsWorth += BillFigures::_lineAmount(item, true);
    }
    const QString discountType =
        saleReturnJsonText(bill.discount_type).value_or(QString()).trimmed().toLower();
    // A percentage discount leaves share.discount unset here, because it already follows the
    // returned lines by itself and must not be scaled a second time.
    if (discountType != QLatin1String("percent") && discountType != QLatin1String("percentage")) {
        share.discount = BillFigures::readNumber(bill.discount_value.value_or(QString()));
        // Read back from the field instead of being formatted again, so that applySaleShare()
        // later compares with exactly the text the field holds.
        share.discountWritten = m_discountAmt->text();
    }
    share.roundOff = BillFigures::readNumber(bill.roundoff_amount.value_or(QString()));
    share.roundOffWritten = m_roundOff->text();
    m_s.saleShare = share;
    // Redraws first, so the header, party and shares of the new bill are in place behind the sheet
    // that opens next.
    rebuild();
    _openSelectItemsSheet();
}

// Offers the items left in m_s.saleBillItems, which afterBillLoaded() fills. It can be opened
// again for the same bill, as the present lines are passed to the sheet and its answer is merged
// into them.
void SaleReturnCreateBill::_openSelectItemsSheet() {
    const QList<BillItem> &items = m_s.saleBillItems;
    if (items.isEmpty()) {
        Util::showSnackBar(this, m_s.allReturned
                                     ? QStringLiteral("Every item of this bill is already returned")
                                     : QStringLiteral("No items found on this bill"));
        return;
    }
    const QString label = m_s.saleBillLabel.value_or(QString());
    // The sheet is given copies of the lines, items and stock, so changes to the editor's state
    // while it is open do not reach into it.
    const QList<ReturnLineItem> current = m_s.lines;
    const QList<StockRow> stock = m_business.stockList();
    QPointer<SaleReturnCreateBill> self(this);
    Util::showAdaptiveSheet(
        this,
        [label, items, current, stock](QWidget *parent) {
            return new SelectItemsFromBillSheet(label, items, current, stock, parent);
        },
        Completion<QVariant>([self](const QVariant &answer) {
            // A sheet closed without a choice gives a value of another type, and an empty list
            // means nothing was chosen. In both cases the lines stay as they are.
            if (!self || !answer.canConvert<QList<ReturnLineItem>>()) {
                return;
            }
            const QList<ReturnLineItem> returned = answer.value<QList<ReturnLineItem>>();
            if (returned.isEmpty()) {
                return;
            }
            salereturn::mergeLines(self->m_s.lines, returned);
            // Needed even if the merge leaves the number of lines the same: syncLineRows() notices
            // a changed count by itself, but not changed contents.
            self->linesChanged();
            self->_refreshDiscountAmt();
            self->rebuild();
        }));
}

void SaleReturnCreateBill::_refreshDiscountAmt() {
    m_discount->resync();
}

// --- Lines --------------------------------------------------------------------------

void SaleReturnCreateBill::stepLine(qsizetype line, int by) {
    // The index comes from a row and dates from when that row was built, so one that no longer
    // fits the list is ignored.
    if (line < 0 || line >= m_s.lines.size()) {
        return;
    }
    ReturnLineItem &item = m_s.lines[line];
    // The answer carries either a refusal to show or a new quantity. After a refusal the quantity
    // is left alone and no redraw is asked for.
    const salereturn::StepResult result = salereturn::stepPlain(item.returnQty, item.billedQty, by);
    if (result.refusal) {
        Util::showSnackBar(this, *result.refusal);
        return;
    }
    item.returnQty = result.quantity;
    requestRebuild();
}

void SaleReturnCreateBill::stepBatch(qsizetype line, qsizetype batch, int by) {
    // The tests run from left to right: the batch list is read only once the line index is known
    // to be in range.
    if (line < 0 || line >= m_s.lines.size() || batch < 0 ||
        batch >= m_s.lines.at(line).batchLines.size()) {
        return;
    }
    ReturnBatchLine &entry = m_s.lines[line].batchLines[batch];
    const salereturn::StepResult result =
        salereturn::stepBatch(entry.returnQty, entry.billedQty, by);
    if (result.refusal) {
        Util::showSnackBar(this, *result.refusal);
        return;
    }
    entry.returnQty = result.quantity;
    requestRebuild();
}

void SaleReturnCreateBill::setImeiSelected(qsizetype line, qsizetype serial, bool selected) {
    // A line without serials has an empty list, so every serial index is turned away here.
    if (line < 0 || line >= m_s.lines.size() || serial < 0 ||
        serial >= m_s.lines.at(line).imeiLines.size()) {
        return;
    }
    m_s.lines[line].imeiLines[serial].selected = selected;
    requestRebuild();
}

void SaleReturnCreateBill::removeLine(qsizetype line) {
    if (line < 0 || line >= m_s.lines.size()) {
        return;
    }
    m_s.lines.removeAt(line);
    linesChanged();
    rebuild();
}

void SaleReturnCreateBill::applySaleShare() {
    if (!m_s.saleShare) {
        return;
    }
    SaleReturnCreateBillState::SaleShare &share = *m_s.saleShare;
    const Decimal returned = _subtotal();
    // The field follows the lines only while it still holds the text last written here. If that
    // was "25" and the user types "30", the two differ and the typed amount is kept, whatever
    // happens to the lines.
    if (share.discount > Decimal() && m_discountAmt->text() == share.discountWritten) {
        const QString text =
            salereturn::money(salereturn::shareOf(share.discount, returned, share.itemsWorth));
        // Writing only a differing text matters because the fields' change signals ask for another
        // redraw, and that redraw comes back here. The next pass finds equal text and the cycle
        // ends.
        if (text != m_discountAmt->text()) {
            m_discount->setAmount(text);
        }
        share.discountWritten = m_discountAmt->text();
    }
    if (share.roundOff > Decimal() && m_roundOff->text() == share.roundOffWritten) {
        const QString text =
            salereturn::money(salereturn::shareOf(share.roundOff, returned, share.itemsWorth));
        if (text != m_roundOff->text()) {
            m_roundOff->setText(text);
        }
        // Remembers the field's own text, which is what the next call compares with to see whether
        // the user has typed.
        share.roundOffWritten = m_roundOff->text();
    }
}

// Only sets a mark; the rows are replaced at the next rebuild(). Call it after adding, removing,
// replacing or reordering lines. A changed quantity or tick does not need it, since refresh()
// covers those.
void SaleReturnCreateBill::linesChanged() {
    m_rowsStale = true;
}

void SaleReturnCreateBill::syncLineRows() {
    // Either makes all rows anew or updates them in place. In-place updates keep the widgets the
    // user is working with, so they are used whenever the lines themselves are the same.
    if (m_rowsStale || m_rows.size() != m_s.lines.size()) {
        for (SaleReturnLineRow *row : std::as_const(m_rows)) {
            m_linesLayout->removeWidget(row);
            // Deletion waits for the event loop, because a signal from the row may still be
            // running. Hiding it at once keeps the old row from showing beside its replacement
            // until then.
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        m_rows.reserve(m_s.lines.size());
        for (qsizetype i = 0; i < m_s.lines.size(); ++i) {
            auto *row = new SaleReturnLineRow(*this, i, m_s.lines.at(i), m_linesBox);
            m_linesLayout->addWidget(row);
            m_rows.append(row);
        }
        m_rowsStale = false;
        // The new rows have already filled themselves in their constructor, so no refresh is
        // needed.
        return;
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_rows.at(i)->refresh(m_s.lines.at(i));
    }
}

// --- Header values ------------------------------------------------------------------

void SaleReturnCreateBill::setReturnDate(const QDate &date) {
    // An invalid date is ignored. A valid one replaces the day and keeps the time of day already
    // in the return.
    if (!date.isValid()) {
        return;
    }
    m_s.returnDate = QDateTime(date, m_s.returnDate.time());
    rebuild();
}

// Accepts only the exact lower-case entries of the list: "upi" is taken, "UPI" is ignored without
// a message.
void SaleReturnCreateBill::setRefundMethod(const QString &method) {
    if (kSaleRefundMethods.contains(method)) {
        m_s.refundMethod = method;
        rebuild();
    }
}

void SaleReturnCreateBill::openDatePicker() {
    QPointer<SaleReturnCreateBill> self(this);
    // Closing the picker without a date gives an empty optional, which leaves the return date
    // alone.
    showAppDatePicker(this, m_s.returnDate.date(), QDate(2015, 8, 1), ShopClock::today(),
                      Completion<std::optional<QDate>>([self](std::optional<QDate> picked) {
                          if (self && picked) {
                              self->setReturnDate(*picked);
                          }
                      }));
}

void SaleReturnCreateBill::openPartyPicker() {
    QPointer<SaleReturnCreateBill> self(this);
    AppRoutes::gotoPartyListScreen(
        this, Completion<QVariant>([self](const QVariant &answer) {
            if (!self) {
                return;
            }
            if (answer.canConvert<PartyListDatum>()) {
                self->m_business.setSelectedParty(answer.value<PartyListDatum>());
            }
            // Redrawn even when no party was chosen, so the name and contact shown match whatever
            // the business state holds on return from the list.
            self->rebuild();
        }));
}

void SaleReturnCreateBill::openRefundSheet() {
    QPointer<SaleReturnCreateBill> self(this);
    Util::showAdaptiveSheet(
        this,
        [](QWidget *parent) {
            auto *sheet = new QWidget(parent);
            sheet->setObjectName(QStringLiteral("refundMethodSheet"));
            auto *column = new QVBoxLayout(sheet);
            column->setContentsMargins(16, 16, 16, 16);
            for (const QString &method : kSaleRefundMethods) {
                auto *row = new QPushButton(saleReturnFirstUpper(method), sheet);
                row->setObjectName(QStringLiteral("refund_") + method);
                row->setFlat(true);
                row->setMinimumHeight(40);
                row->setStyleSheet(QStringLiteral("QPushButton{text-align:left;font-size:14px}"));
                // The route is closed with the lower-case method and not with the button's text,
                // because setRefundMethod() would refuse "Cash".
                QObject::connect(row, &QPushButton::clicked, sheet, [sheet, method] {
                    if (NavRoute *route = NavRoute::of(sheet)) {
                        route->close(method);
                    }
                });
                column->addWidget(row);
            }
            return sheet;
        },
        Completion<QVariant>([self](const QVariant &answer) {
            // Only a string counts as a choice, so a sheet closed without one changes nothing.
            if (self && answer.typeId() == QMetaType::QString) {
                self->setRefundMethod(answer.toString());
            }
        }));
}

// --- Figures ------------------------------------------------------------------------

Decimal SaleReturnCreateBill::_subtotal() const {
    // Summed anew from the lines on each call. No copy is kept, so a changed quantity counts even
    // before its row is redrawn.
    return salereturn::subtotal(m_s.lines);
}

// Both totals use this figure and not the raw value of the discount fields, so they take off the
// same amount, held against the present subtotal.
Decimal SaleReturnCreateBill::appliedDiscount() const {
    return billdiscount::cappedDiscount(m_discount->applied(), _subtotal());
}

Decimal SaleReturnCreateBill::_additionalChargesTotal() const {
    return saletotals::chargesTotal(m_business.additionalCharges());
}

// Passes the round-off as closed and empty, so the "Total" row stands before rounding;
// _grandTotal() passes the real flag, sign and text for the "Net Total" row.
Decimal SaleReturnCreateBill::shownTotal() const {
    return salereturn::shownTotal(
        {_subtotal(), appliedDiscount(), _additionalChargesTotal(), false, false, QString()});
}

Decimal SaleReturnCreateBill::_grandTotal() const {
    return salereturn::grandTotal({_subtotal(), appliedDiscount(), _additionalChargesTotal(),
                                   m_s.roundOffOpen, m_s.roundOffPlus, m_roundOff->text()});
}

QList<rules::Json> SaleReturnCreateBill::_returnProductsForApi() const {
    return salereturn::returnProductsForApi(m_s.lines);
}

bool SaleReturnCreateBill::footerWalkIn() const {
    return salereturn::isWalkInParty(m_business.selectedParty());
}

// Hands out pointers into m_s, so the footer sections read and change the editor's own flags. They
// are good only as long as the editor lives. The order is that of BillFooterFlags' fields, and the
// last one has no counterpart in a return.
BillFooterFlags SaleReturnCreateBill::footerFlags() {
    return {&m_s.chargesOpen, &m_s.discountOpen, &m_s.roundOffOpen, &m_s.roundOffPlus, nullptr};
}

void SaleReturnCreateBill::footerChargesEdited() {
    m_discount->resync();
}

// --- Drawing ------------------------------------------------------------------------

void SaleReturnCreateBill::requestRebuild() {
    // The way in for small edits and change signals. Code that has just replaced a larger part of
    // the state calls rebuild() directly instead.
    m_rebuildCall.request();
}

// Brings every widget in line with the state and can be called at any time after buildFrame(). It
// starts by telling m_rebuildCall that the redraw is done, so a request made during the redraw,
// for instance by a field written in applySaleShare(), comes after that and is not wiped out.
void SaleReturnCreateBill::rebuild() {
    m_rebuildCall.done();
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    // "Select Party" stands for no party at all; a party without a name shows a blank label
    // instead.
    m_partyName->setText(party ? party->party_name.value_or(QString())
                               : QStringLiteral("Select Party"));
    const QString contact = partyContactText(party);
    m_partyContact->setText(contact.isEmpty() ? QString() : QStringLiteral("+91 ") + contact);
    m_partyContact->setVisible(!contact.isEmpty());
    m_refundName->setText(saleReturnFirstUpper(m_s.refundMethod));
    m_dateButton->setText(m_s.returnDate.date().toString(QStringLiteral("dd/MM/yyyy")));
    m_billLabel->setText(m_s.saleBillLabel.value_or(QStringLiteral("Select Bill No.")));
    m_itemsHeading->setText(QStringLiteral("Returned Items (%1)").arg(m_s.lines.size()));

    syncLineRows();
    // Comes before the discount fields are matched and before the totals are written, because it
    // may change the discount and round-off texts they are worked out from.
    applySaleShare();
    m_linesBox->setVisible(!m_s.lines.isEmpty());
    m_empty->setVisible(m_s.lines.isEmpty());
    // The side not typed follows the subtotal, so what is shown is what is taken off.
    m_discount->resync();

    m_subtotalValue->setText(kSaleReturnRupee + salereturn::money(_subtotal()));
    m_totalValue->setText(kSaleReturnRupee + salereturn::money(shownTotal()));
    m_netTotalValue->setText(kSaleReturnRupee + salereturn::money(_grandTotal()));
    // Sent last, so the footer sections redraw from settled fields and flags.
    Q_EMIT m_footerNotifier->redrawn();
}
