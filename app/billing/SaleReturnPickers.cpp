/*
 * Lets the user choose a sale bill and then the items of a bill that come back, as two sheets that
 * close their NavRoute with the choice. The bill sheet filters the business state's list by
 * selected party and search text, keeps the result in m_shown, and turns a tapped row into ids by
 * its position there. The item sheet joins bill items with stock data and the current return lines
 * once, in its constructor. After that a position in m_enriched is the shared key of the ticks,
 * the quantities and the cards. Filtering hides cards without touching that state, and confirming
 * turns the ticked positions into return lines.
 */
#include "billing/SaleReturnPickers.h"
#include "billing/BillFooterWidgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

namespace {

QLabel *saleReturnPickerText(const QString &text, int pixelSize, bool bold, QWidget *parent,
                             const QString &name = {}) {
    // Bold text is drawn at DemiBold weight, and an omitted name is passed on as an empty string.
    return billfooter::text(text, pixelSize, bold ? QFont::DemiBold : QFont::Normal, parent, name);
}

QLineEdit *saleReturnPickerSearch(const QString &hint, const QString &name, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setClearButtonEnabled(true);
    field->setMinimumHeight(38);
    field->setStyleSheet(QStringLiteral(
        "QLineEdit{border:1px solid #D6D6DE;border-radius:19px;padding:0 14px;font-size:13px}"));
    return field;
}

// The sheet's height: a share of the window it opens over.
int saleReturnPickerHeight(const QWidget *context, double share) {
    // Without a context widget the height falls back to 800, so a share of 0.75 gives 600. The
    // window is measured once, when the sheet is built, and a later resize does not change the
    // minimum height.
    const QWidget *window = context ? context->window() : nullptr;
    const int height = window ? window->height() : 800;
    return int(height * share);
}

QWidget *saleReturnPickerHandle(QWidget *parent) {
    auto *handle = new QWidget(parent);
    handle->setFixedSize(40, 4);
    handle->setAttribute(Qt::WA_StyledBackground);
    handle->setStyleSheet(QStringLiteral("background:#C9C9D6;border-radius:2px"));
    return handle;
}

// The party name is a JSON value, so it is read as a string only after the type check; null or a
// number gives an empty name.
QString saleReturnPickerPartyName(const InvoiceBill &bill) {
    return bill.party_name.is_string() ? QString::fromStdString(bill.party_name.get<std::string>())
                                       : QString();
}

QWidget *saleReturnBillRow(const InvoiceBill &bill, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("billRow"));
    // The row widget covers its list item, so clicks have to pass through it to the list below.
    // Without this the list would not report itemClicked for the row.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(4, 4, 4, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The condition groups as (order_id or id): one of the two is enough for the full title, and a
    // bill with neither shows just "Bill #".
    const QString title =
        bill.order_id || bill.id ? salereturn::billPickerTitle(bill) : QStringLiteral("Bill #");
    texts->addWidget(saleReturnPickerText(title, 14, true, row, QStringLiteral("billTitle")));
    texts->addWidget(saleReturnPickerText(saleReturnPickerPartyName(bill), 12, false, row,
                                          QStringLiteral("billParty")));
    line->addLayout(texts, 1);
    // A bill without a total shows the rupee sign alone.
    line->addWidget(
        saleReturnPickerText(QStringLiteral("\u20B9") + bill.total_amount.value_or(QString()), 14,
                             true, row, QStringLiteral("billAmount")));
    return row;
}

// A card that toggles its tick when tapped anywhere outside its controls.
class SaleReturnItemCard final : public QFrame {
public:
    explicit SaleReturnItemCard(std::function<void()> tapped, QWidget *parent)
        : QFrame(parent), m_tapped(std::move(tapped)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The check box and buttons accept their own mouse events, while plain labels let them through
    // to the card. Qt sends the release to where the press began, so the rect check drops a press
    // that was dragged off the card before release.
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            m_tapped();
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_tapped;
};

}  // namespace

// --- Bill picker --------------------------------------------------------------------

OriginalBillPickerSheet::OriginalBillPickerSheet(QWidget *parent)
    : QWidget(parent), m_business(*appContainer().read(addBusinesProvider)) {
    // m_business is a reference to the shared provider, so the sheet reads live state and holds no
    // copy of the bill list apart from the rows in m_shown.
    setObjectName(QStringLiteral("OriginalBillPickerSheet"));
    setMinimumHeight(saleReturnPickerHeight(parent, 0.75));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(10);
    column->addWidget(saleReturnPickerHandle(this), 0, Qt::AlignHCenter);
    column->addWidget(saleReturnPickerText(QStringLiteral("Select Bill"), 16, true, this));
    m_search = saleReturnPickerSearch(QStringLiteral("Search bill no. or party"),
                                      QStringLiteral("billSearch"), this);
    column->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("billList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(
        QStringLiteral("QListWidget::item{border-bottom:1px solid rgba(133,133,151,0.2);"
                       "padding:8px 4px}"));
    column->addWidget(m_list, 1);
    m_empty = saleReturnPickerText(QString(), 13, false, this, QStringLiteral("billListEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty, 1);

    // refilter reads the search field, the list and the empty label, so all three must exist
    // before these connections are made.
    connect(m_search, &QLineEdit::textChanged, this, &OriginalBillPickerSheet::refilter);
    // The row number is the link back to the bill: list rows and m_shown are filled in the same
    // order, and pick relies on that.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pick(m_list->row(item)); });
    // The list follows the business state, so rows appear when a load arrives.
    connect(&m_business, &AddBusinesProvider::changed, this, &OriginalBillPickerSheet::refilter);
    // A list of other kinds only (the purchases a purchase save reloads) holds nothing to
    // return: the business's own list is asked for, as for an empty one.
    const QList<InvoiceBill> &held = m_business.billList();
    // none_of is also true for an empty list, so one test covers both "nothing loaded" and "no
    // bill of type 1".
    if (std::none_of(held.cbegin(), held.cend(),
                     [](const InvoiceBill &bill) { return bill.bill_type == 1; })) {
        business::BillListQuery query;
        const std::optional<MybusinessDatum> &current = m_business.selectedBusiness();
        // With no selected business, or one without a business_id, the query goes out with an
        // empty id.
        query.business_id =
            current && current->business_id ? QString::number(*current->business_id) : QString();
        // The changed signal is connected before this request, so bills that arrive during or
        // after the call reach refilter.
        m_business.getgetbilllist(query, this);
    }
    // Shows what is already held without waiting for a load, and gives the empty label its first
    // text.
    refilter();
}

// Both keys are present in the map even when the bill lacks the value; a missing one is an invalid
// QVariant. The id is turned into text, so 42 becomes "42", while order_id keeps its own type.
QVariantMap OriginalBillPickerSheet::choiceOf(const InvoiceBill &bill) {
    QVariantMap choice;
    choice.insert(QStringLiteral("orderId"), bill.order_id ? QVariant(*bill.order_id) : QVariant());
    choice.insert(QStringLiteral("id"), bill.id ? QVariant(QString::number(*bill.id)) : QVariant());
    return choice;
}

// Collects the pickable bills in the state's order, compares them with the rows on screen and
// rebuilds the list only on a difference. It runs on each search edit and each change of the
// business state, so it has to be cheap when nothing relevant moved.
void OriginalBillPickerSheet::refilter() {
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    const QString search = m_search->text();
    QList<InvoiceBill> shown;
    for (const InvoiceBill &bill : m_business.billList()) {
        if (salereturn::billPickable(bill, party, search)) {
            shown.append(bill);
        }
    }
    const auto sameRows = [&shown, this] {
        // The size check comes first so that the loop can index both lists with one counter.
        // Comparing the widget's own count as well forces a rebuild if it is out of step with
        // m_shown.
        if (shown.size() != m_shown.size() || m_list->count() != m_shown.size()) {
            return false;
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const InvoiceBill &a = shown.at(i);
            const InvoiceBill &b = m_shown.at(i);
            // Bills are compared position by position, so the same bills in another order count as
            // a change. This keeps the row numbers used by pick matched to m_shown.
            if (a.id != b.id || a.order_id != b.order_id || a.total_amount != b.total_amount) {
                return false;
            }
        }
        return true;
    };
    // The business state notifies for much else: rows are made again only when they change.
    if (!sameRows()) {
        // sameRows looks at shown by reference, so it must run before this move; from here on
        // m_shown is the list to read.
        m_shown = std::move(shown);
        m_list->clear();
        for (const InvoiceBill &bill : std::as_const(m_shown)) {
            auto *item = new QListWidgetItem(m_list);
            // An item widget does not give its list item a size, so the row height of 56 is set by
            // hand.
            item->setSizeHint(QSize(0, 56));
            m_list->setItemWidget(item, saleReturnBillRow(bill, m_list));
        }
    }
    const bool walkIn = salereturn::isWalkInParty(party);
    // The text is refreshed even when the rows stay the same, since the selected party may have
    // changed between two empty results.
    m_empty->setText(walkIn ? QStringLiteral("No cash sale bills found")
                            : QStringLiteral("No bills found for this party"));
    // The list and the label have the same stretch in the column and opposite visibility, so one
    // of them fills the space at a time.
    m_list->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
}

// QListWidget::row gives -1 for an item it does not hold, which the range check turns into no
// action. A sheet that is not inside a route ignores the tap.
void OriginalBillPickerSheet::pick(int row) {
    if (row < 0 || row >= m_shown.size()) {
        return;
    }
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(choiceOf(m_shown.at(row)));
    }
}

// --- Item sheet ---------------------------------------------------------------------

SelectItemsFromBillSheet::SelectItemsFromBillSheet(const QString &billLabel,
                                                   const QList<BillItem> &items,
                                                   const QList<ReturnLineItem> &currentLines,
                                                   const QList<StockRow> &stock, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("SelectItemsFromBillSheet"));
    setMinimumHeight(saleReturnPickerHeight(parent, 0.88));

    // Both indexes are built once from the stock rows and looked up by stock id for each item,
    // instead of searching the stock list again and again.
    const salereturn::TrackingIndex tracking = salereturn::trackingIndex(stock);
    const salereturn::CategoryIndex categories = salereturn::categoryIndex(stock);
    QHash<qint64, qint64> lineQty;
    for (const ReturnLineItem &line : currentLines) {
        // The first line of a stock id wins. If the return holds two lines for stock 7 with
        // quantities 2 and 5, the sheet starts at 2.
        if (line.stockId && !lineQty.contains(*line.stockId)) {
            lineQty.insert(*line.stockId, line.returnQty);
        }
    }
    QSet<qint64> seenIds;
    // Items without a category have no id to put in the set, so a separate flag remembers them.
    // Category ids 3, none, 3, 5 give the options 3, none, 5, in the order first met.
    bool seenNone = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const BillItem &item = items.at(i);
        EnrichedReturnItem entry;
        entry.billItem = item;
        if (item.stock_id) {
            entry.categoryId = categories.value(*item.stock_id);
            entry.trackingType = tracking.value(*item.stock_id);
        }
        const bool known = entry.categoryId ? seenIds.contains(*entry.categoryId) : seenNone;
        if (!known) {
            if (entry.categoryId) {
                seenIds.insert(*entry.categoryId);
            } else {
                seenNone = true;
            }
            m_categories.append(CategoryOption{entry.categoryId});
        }
        // The item lands at index i, the same key used for m_ticked and m_qty below. The list must
        // not be reordered or shortened later, because the card handlers hold these indexes.
        m_enriched.append(entry);
        // Items already on the return open ticked with the return's quantity. The others,
        // including items without a stock id, open unticked with the billed quantity, ready for a
        // single tap.
        const bool onReturn = item.stock_id && lineQty.contains(*item.stock_id);
        m_ticked.insert(i, onReturn);
        m_qty.insert(
            i, onReturn ? lineQty.value(*item.stock_id) : salereturn::sheetQuantity(item.qty));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(10);
    column->addWidget(saleReturnPickerHandle(this), 0, Qt::AlignHCenter);
    column->addWidget(saleReturnPickerText(QStringLiteral("Select Items From ") + billLabel, 16,
                                           true, this, QStringLiteral("itemSheetTitle")));
    m_search =
        saleReturnPickerSearch(QStringLiteral("Search item"), QStringLiteral("itemSearch"), this);
    column->addWidget(m_search);
    m_chips = new QWidget(this);
    m_chips->setObjectName(QStringLiteral("categoryChips"));
    m_chips->setFixedHeight(36);
    // Constructing the layout with m_chips as parent installs it there; rebuildChips later fetches
    // it through m_chips->layout() and refills it.
    new QHBoxLayout(m_chips);
    m_chips->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_listBox = new QWidget(scroll);
    m_listLayout = new QVBoxLayout(m_listBox);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(8);
    for (qsizetype i = 0; i < m_enriched.size(); ++i) {
        // Cards are appended in item order so that m_cards and m_enriched share positions.
        // paintCard reads m_cards, so it can run only after the append, which is why makeCard does
        // not paint.
        m_cards.append(makeCard(i));
        m_listLayout->addWidget(m_cards.last().frame);
    }
    m_empty = saleReturnPickerText(QStringLiteral("No items found"), 13, false, m_listBox,
                                   QStringLiteral("itemsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_listLayout->addWidget(m_empty);
    // The stretch takes the spare height, so a few visible cards stay at the top instead of
    // spreading out.
    m_listLayout->addStretch(1);
    scroll->setWidget(m_listBox);
    column->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("itemSheetCancel"));
    cancel->setMinimumHeight(42);
    cancel->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid #3F51B5;border-radius:10px;color:#3F51B5;"
                       "background:transparent}"));
    // Closes without a value, which differs from confirming with nothing ticked: that hands back
    // an empty list.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    auto *add = new QPushButton(QStringLiteral("Add Selected Items"), this);
    add->setObjectName(QStringLiteral("addSelectedItems"));
    add->setMinimumHeight(42);
    add->setStyleSheet(QStringLiteral(
        "QPushButton{border-radius:10px;background:#3F51B5;color:white;font-weight:700}"));
    connect(add, &QPushButton::clicked, this, &SelectItemsFromBillSheet::_confirm);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(add, 1);
    column->addLayout(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &SelectItemsFromBillSheet::refilter);
    rebuildChips();
    // Paints the cards for the first time as well as applying the filters, so it must come after
    // they are all made.
    refilter();
}

// Builds the widgets for item i and wires them to that position. The handlers write m_ticked or
// m_qty and then call paintCard, so the widgets show the state and do not hold it.
SelectItemsFromBillSheet::Card SelectItemsFromBillSheet::makeCard(qsizetype i) {
    const EnrichedReturnItem &entry = m_enriched.at(i);
    const BillItem &item = entry.billItem;
    Card card;
    // A tap on the card has no new value to pass on, so the handler flips the stored tick; the
    // check box below reports its own new state instead.
    card.frame = new SaleReturnItemCard(
        [this, i] {
            m_ticked[i] = !m_ticked.value(i);
            paintCard(i);
        },
        m_listBox);
    card.frame->setObjectName(QStringLiteral("returnItemCard"));
    auto *row = new QHBoxLayout(card.frame);
    row->setContentsMargins(10, 8, 10, 8);
    card.check = new QCheckBox(card.frame);
    card.check->setObjectName(QStringLiteral("itemTick"));
    // clicked is emitted for user clicks and not for setChecked, so the repaint in paintCard does
    // not come back into this handler.
    connect(card.check, &QCheckBox::clicked, this, [this, i](bool on) {
        m_ticked[i] = on;
        paintCard(i);
    });
    row->addWidget(card.check);
    auto *texts = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    const QString name = item.product_name.value_or(QString());
    nameRow->addWidget(saleReturnPickerText(name.isEmpty() ? QStringLiteral("Item") : name, 14,
                                            true, card.frame, QStringLiteral("itemName")));
    QLabel *tag = saleReturnPickerText(entry.categoryLabel, 10, false, card.frame);
    tag->setStyleSheet(QStringLiteral("background:#EEEEF2;border-radius:6px;padding:1px 6px"));
    nameRow->addWidget(tag);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    const qint64 billed = salereturn::sheetQuantity(item.qty);
    texts->addWidget(saleReturnPickerText(QStringLiteral("Qty billed: ") + QString::number(billed),
                                          12, false, card.frame, QStringLiteral("qtyBilled")));
    auto *priceRow = new QHBoxLayout;
    const Decimal rate = item.rate.value_or(Decimal());
    const Decimal gst = item.gst_pct.value_or(Decimal());
    // The price shown includes tax: gst_pct is a percentage, scaled by 0.01. A rate of 100 with 18
    // percent gives 100 + 100 * 18 * 0.01 = 118. A missing rate or percentage counts as zero.
    const Decimal unitPrice = rate + rate * gst * Decimal::fromUnits(1, 2);
    priceRow->addWidget(
        saleReturnPickerText(QStringLiteral("\u20B9") + salereturn::money(unitPrice), 13, true,
                             card.frame, QStringLiteral("itemPrice")));
    // An empty trackingType equals neither text, so an item without tracking data gets the plus
    // and minus buttons, as does any other tracking value.
    const bool batch = entry.trackingType == QLatin1String("batch");
    const bool serial = entry.trackingType == QLatin1String("imei_serial");
    if (batch || serial) {
        // Tracked items get a tag in place of the buttons. Their card.qty stays null, and the
        // quantity set in the constructor is the one they keep.
        QLabel *kind = saleReturnPickerText(
            batch ? QStringLiteral("Batch tracked") : QStringLiteral("Serial tracked"), 10, false,
            card.frame, QStringLiteral("trackingTag"));
        kind->setStyleSheet(
            QStringLiteral("color:#3F51B5;border:1px solid #3F51B5;border-radius:6px;"
                           "padding:1px 6px"));
        priceRow->addWidget(kind);
        priceRow->addStretch(1);
    } else {
        priceRow->addStretch(1);
        auto *minus = new QPushButton(QStringLiteral("\u2212"), card.frame);
        minus->setObjectName(QStringLiteral("sheetMinus"));
        minus->setFixedSize(28, 28);
        card.qty =
            saleReturnPickerText(QString(), 13, true, card.frame, QStringLiteral("sheetQty"));
        card.qty->setMinimumWidth(24);
        card.qty->setAlignment(Qt::AlignCenter);
        auto *plus = new QPushButton(QStringLiteral("+"), card.frame);
        plus->setObjectName(QStringLiteral("sheetPlus"));
        plus->setFixedSize(28, 28);
        connect(minus, &QPushButton::clicked, this, [this, i] { step(i, -1); });
        connect(plus, &QPushButton::clicked, this, [this, i] { step(i, 1); });
        priceRow->addWidget(minus);
        priceRow->addWidget(card.qty);
        priceRow->addWidget(plus);
    }
    texts->addLayout(priceRow);
    row->addLayout(texts, 1);
    return card;
}

void SelectItemsFromBillSheet::paintCard(qsizetype i) {
    const Card &card = m_cards.at(i);
    const bool on = m_ticked.value(i);
    card.check->setChecked(on);
    // The selector names the card, so the border is not inherited by the labels and buttons inside
    // it.
    card.frame->setStyleSheet(
        QStringLiteral("#returnItemCard{border:%1;border-radius:10px}")
            .arg(on ? QStringLiteral("1.5px solid #3F51B5") : QStringLiteral("1px solid #D6D6DE")));
    // Null for batch and serial items, which have no quantity label.
    if (card.qty) {
        card.qty->setText(QString::number(m_qty.value(i)));
    }
}

// stepSheet decides the new quantity from the current one, the billed one and the direction, and
// may add a message. The quantity it returns is stored even when there is a message.
void SelectItemsFromBillSheet::step(qsizetype i, int by) {
    const qint64 billed = salereturn::sheetQuantity(m_enriched.at(i).billItem.qty);
    const salereturn::StepResult result = salereturn::stepSheet(m_qty.value(i), billed, by);
    m_qty[i] = result.quantity;
    // Using either button selects the item, also when the step was refused, so a quantity the user
    // has touched is part of the return.
    m_ticked[i] = true;
    if (result.refusal) {
        Util::showSnackBar(this, *result.refusal);
    }
    paintCard(i);
}

QList<qsizetype> SelectItemsFromBillSheet::listed() const {
    QList<qsizetype> out;
    const QString search = m_search->text();
    for (qsizetype i = 0; i < m_enriched.size(); ++i) {
        const EnrichedReturnItem &entry = m_enriched.at(i);
        // An unset filter lets every category through. With a filter set, an item without a
        // category does not match, because an empty optional differs from one that holds a value.
        if ((!m_filter || entry.categoryId == m_filter) &&
            salereturn::itemMatches(entry.billItem, search)) {
            out.append(i);
        }
    }
    return out;
}

void SelectItemsFromBillSheet::setCategoryFilter(std::optional<qint64> filter) {
    // Set first, because both calls below read m_filter: one to highlight the chip, the other to
    // choose the cards.
    m_filter = filter;
    rebuildChips();
    refilter();
}

// Hides cards instead of removing them, so ticks and quantities survive a search or a category
// change and positions stay valid.
void SelectItemsFromBillSheet::refilter() {
    const QList<qsizetype> shown = listed();
    QSet<qsizetype> visible(shown.cbegin(), shown.cend());
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        paintCard(i);
        m_cards.at(i).frame->setVisible(visible.contains(i));
    }
    m_empty->setVisible(shown.isEmpty());
}

QPushButton *SelectItemsFromBillSheet::_categoryChip(const QString &label, bool selected) {
    auto *chip = new QPushButton(label, m_chips);
    chip->setObjectName(QStringLiteral("categoryChip"));
    chip->setCheckable(true);
    // The look is fixed when the chip is made. A click changes the filter, which replaces the
    // whole row, so the highlight comes from m_filter and not from the button's own toggling.
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(
        selected ? QStringLiteral("QPushButton{border-radius:14px;background:#3F51B5;color:white;"
                                  "padding:4px 12px}")
                 : QStringLiteral("QPushButton{border:1px solid #D6D6DE;border-radius:14px;"
                                  "background:transparent;padding:4px 12px}"));
    return chip;
}

void SelectItemsFromBillSheet::rebuildChips() {
    QLayout *row = m_chips->layout();
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // This often runs inside the clicked signal of one of these chips, so deleting it at
            // once would destroy the sender while it is still emitting. It is hidden now because
            // the deletion waits for the event loop.
            widget->deleteLater();
        }
        delete item;
    }
    // One category gives nothing to choose between, so the row disappears. The old chips are
    // already cleared by then.
    m_chips->setVisible(m_categories.size() > 1);
    if (m_categories.size() <= 1) {
        return;
    }
    QPushButton *all = _categoryChip(QStringLiteral("All"), !m_filter);
    connect(all, &QPushButton::clicked, this, [this] { setCategoryFilter(std::nullopt); });
    row->addWidget(all);
    for (const CategoryOption &option : std::as_const(m_categories)) {
        // Two empty optionals are equal, so with no filter the option without an id is highlighted
        // together with "All".
        QPushButton *chip = _categoryChip(option.categoryLabel, m_filter == option.categoryId);
        const std::optional<qint64> id = option.categoryId;
        connect(chip, &QPushButton::clicked, this, [this, id] { setCategoryFilter(id); });
        row->addWidget(chip);
    }
    // addStretch belongs to the box layout and not to QLayout, hence the cast. The stretch keeps
    // the chips to the left and is taken out by the loop above on the next rebuild.
    if (auto *line = qobject_cast<QHBoxLayout *>(row)) {
        line->addStretch(1);
    }
}

// Goes through all items in bill order and ignores the search and category filter, so a ticked
// item that is hidden at the moment is still returned.
QList<ReturnLineItem> SelectItemsFromBillSheet::selectedLines() const {
    QList<ReturnLineItem> lines;
    for (qsizetype i = 0; i < m_enriched.size(); ++i) {
        if (m_ticked.value(i)) {
            const EnrichedReturnItem &entry = m_enriched.at(i);
            lines.append(
                ReturnLineItem::fromBillItem(entry.billItem, entry.trackingType, m_qty.value(i)));
        }
    }
    return lines;
}

void SelectItemsFromBillSheet::_confirm() {
    if (NavRoute *route = NavRoute::of(this)) {
        // The result travels as a QList<ReturnLineItem> inside a QVariant, so the receiver has to
        // read it back as exactly that type.
        route->close(QVariant::fromValue(selectedLines()));
    }
}
