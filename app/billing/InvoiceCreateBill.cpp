/*
 * Edits one sales bill, new or saved, on a single page: date, party, items, footer sections and
 * totals. The constructor builds the frame; start-up then runs from the event loop, waits for its
 * loads and fills the footer. The cart lives in the shared AddBusinesProvider, the footer's inputs
 * in text controllers and m_s. Changes ask for a rebuild, which syncs the lines, computes the
 * totals and tells the footer sections to redraw. Those sections, the pickers and saving come from
 * saleBillHooks(), and the page copes with a hook that is not set.
 */
#include "billing/InvoiceCreateBill.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "billing/BillDiscountRule.h"
#include "billing/PartyContactText.h"
#include "billing/SaleBillHooks.h"
#include "billing/SaleCartLine.h"
#include "billing/SaleCodeScan.h"
#include "billing/SaleScannerBox.h"
#include "billview/figures/BillFigures.h"
#include "billview/figures/TaxMode.h"
#include "catalogue/productform/ProductFormTaxSlabs.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Nodata.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/text/ShopClock.h"
#include "core/theme/ThemeNotifier.h"
#include "state/AddBusinesProvider.h"
#include "state/CommonProvider.h"
#include "state/business/CartFigures.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"

namespace {

const QString kEditorRupee = QStringLiteral("\u20B9 ");
// The cart folds away only once it is longer than this.
constexpr qsizetype kFoldFromLines = 6;

QLabel *editorText(const QString &text, int pixelSize, bool bold, QWidget *parent,
                   const QString &name = {}) {
    auto *label = new QLabel(text, parent);
    if (!name.isEmpty()) {
        label->setObjectName(name);
    }
    // A name that holds angle brackets is shown as typed and not read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    return label;
}

QWidget *editorDivider(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background:rgba(133,133,151,0.2)"));
    return line;
}

// A figure row: the caption at the start, the amount at the end.
QWidget *editorFigureRow(const QString &caption, const QString &valueName, bool bold,
                         QLabel **value, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    // bold raises both texts from 14 to 16 pixels but changes the weight of the caption only, as
    // the amount is bold either way. The amount's label goes back through value, so that rebuild()
    // can rewrite it.
    layout->addWidget(editorText(caption, bold ? 16 : 14, bold, row), 1);
    *value = editorText(QString(), bold ? 16 : 14, true, row, valueName);
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(*value);
    return row;
}

QString editorDateText(const QDateTime &at) {
    return at.date().toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

// The order of the steps matters. The controllers come before DiscountAfterTaxFields, which takes
// two of them. The footer notifier, the discount fields and the scanner come before buildFrame(),
// whose sections receive this editor. rebuild() comes after it, as it writes to the labels made
// there.
InvoiceCreateBill::InvoiceCreateBill(PageType, bool isEdit, std::optional<QString> orderId, bool,
                                     bool, QWidget *parent)
    : QWidget(parent),
      m_business(*appContainer().read(addBusinesProvider)),
      m_isEdit(isEdit),
      m_orderId(std::move(orderId)) {
    setObjectName(QStringLiteral("InvoiceCreateBill"));
    m_utr = new TextEditingController({}, this);
    m_discountPct = new TextEditingController({}, this);
    m_discountAmt = new TextEditingController({}, this);
    m_roundOff = new TextEditingController({}, this);
    m_received = new TextEditingController({}, this);
    m_notes = new TextEditingController({}, this);
    // Each edit restarts this timer, so a burst of changes leads to one recalculation, 400 ms
    // after the last of them.
    m_discountTimer = new QTimer(this);
    m_discountTimer->setSingleShot(true);
    m_discountTimer->setInterval(400);
    connect(m_discountTimer, &QTimer::timeout, this,
            &InvoiceCreateBill::_calculateDiscountAndTaxes);

    m_footerNotifier = new BillFooterNotifier(this);
    m_discount = new DiscountAfterTaxFields(
        m_discountPct, m_discountAmt, [this] { return _computeGrandTotalBeforeDiscountAfterTax(); },
        this);
    connect(m_discount, &DiscountAfterTaxFields::changed, this, &InvoiceCreateBill::requestRebuild);
    connect(m_roundOff, &TextEditingController::changed, this, &InvoiceCreateBill::requestRebuild);
    connect(m_received, &TextEditingController::changed, this, &InvoiceCreateBill::requestRebuild);
    connect(&m_business, &AddBusinesProvider::changed, this, &InvoiceCreateBill::requestRebuild);

    m_scan = new SaleCodeScan(m_business, this);
    buildFrame();
    rebuild();
    // Delayed until control returns to the event loop, so the caller can place the editor and
    // connect to startupFinished before start-up runs.
    QTimer::singleShot(0, this, &InvoiceCreateBill::runStartup);
}

InvoiceCreateBill::InvoiceCreateBill(const BillEditorArgs &args, QWidget *parent)
    : InvoiceCreateBill(PageType::SalesInvoice, args.isEdit, args.orderId, false, false, parent) {}

// The child objects still exist while this body runs; QWidget's own destructor deletes them
// afterwards.
InvoiceCreateBill::~InvoiceCreateBill() {
    m_scan->close();
}

// When the window's width is not known (NaN), the editor's own width decides.
bool InvoiceCreateBill::isNarrow() const {
    const qreal width = Responsive::windowWidth(this);
    return std::isnan(width) ? Responsive::isMobile(qreal(this->width()))
                             : Responsive::isMobile(width);
}

// --- Frame --------------------------------------------------------------------------

void InvoiceCreateBill::buildFrame() {
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("editorContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    // Party.
    auto *party = new QWidget(content);
    party->setObjectName(QStringLiteral("partyRow"));
    auto *partyLayout = new QHBoxLayout(party);
    partyLayout->setContentsMargins(0, 0, 0, 0);
    auto *partyTexts = new QVBoxLayout;
    m_partyName = editorText(QString(), 15, true, party, QStringLiteral("partyName"));
    m_partyContact = editorText(QString(), 12, false, party, QStringLiteral("partyContact"));
    partyTexts->addWidget(m_partyName);
    partyTexts->addWidget(m_partyContact);
    partyLayout->addLayout(partyTexts, 1);
    m_partyButton = new QPushButton(party);
    m_partyButton->setObjectName(QStringLiteral("partyButton"));
    m_partyButton->setFixedSize(90, 30);
    // A lighter indigo on the dark ground: the light one does not read there.
    const auto partyButtonLook = [button = m_partyButton] {
        button->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid %1;border-radius:15px;color:%1;background:"
                           "transparent}")
                .arg(appIsDark ? QStringLiteral("#9FA8DA") : QStringLiteral("#3F51B5")));
    };
    partyButtonLook();
    ThemeNotifier::follow(m_partyButton, partyButtonLook);
    connect(m_partyButton, &QPushButton::clicked, this, &InvoiceCreateBill::openPartyPicker);
    partyLayout->addWidget(m_partyButton);
    column->addWidget(party);
    column->addWidget(editorDivider(content));
    column->addWidget(new SaleScannerBox(*m_scan, content));

    // Items.
    auto *card = new QFrame(content);
    card->setObjectName(QStringLiteral("itemCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(14);
    auto *head = new QHBoxLayout;
    m_foldArrow = new QPushButton(card);
    m_foldArrow->setObjectName(QStringLiteral("foldArrow"));
    m_foldArrow->setFlat(true);
    m_foldArrow->setFixedSize(24, 24);
    connect(m_foldArrow, &QPushButton::clicked, this, [this] {
        m_s._itemsExpanded = !m_s._itemsExpanded;
        rebuild();
    });
    head->addWidget(m_foldArrow);
    m_itemsTitle = editorText(QString(), 14, true, card, QStringLiteral("itemsTitle"));
    head->addWidget(m_itemsTitle, 1);
    m_addItems = new QPushButton(QStringLiteral("+"), card);
    m_addItems->setObjectName(QStringLiteral("addItems"));
    m_addItems->setFixedSize(30, 30);
    connect(m_addItems, &QPushButton::clicked, this, &InvoiceCreateBill::openItemList);
    head->addWidget(m_addItems);
    cardLayout->addLayout(head);
    m_linesBox = new QWidget(card);
    m_linesLayout = new QVBoxLayout(m_linesBox);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(14);
    cardLayout->addWidget(m_linesBox);
    m_empty = new Nodata(NodataParams{.message = QStringLiteral("No items added yet")}, card);
    m_empty->setObjectName(QStringLiteral("noItems"));
    cardLayout->addWidget(m_empty);
    cardLayout->addWidget(editorDivider(card));
    m_subtotalRow =
        editorFigureRow(QStringLiteral("Items Subtotal:"), QStringLiteral("itemsSubtotalValue"),
                        false, &m_subtotalValue, card);
    cardLayout->addWidget(m_subtotalRow);
    column->addWidget(card);

    // The footer sections come from their owner; a missing one is left out.
    const SaleBillHooks &hooks = saleBillHooks();
    if (hooks.chargesSection) {
        if (QWidget *section = hooks.chargesSection(*this)) {
            column->addWidget(section);
        }
    }
    column->addWidget(editorFigureRow(QStringLiteral("Total"), QStringLiteral("totalValue"), false,
                                      &m_totalValue, content));
    // Sections are built while the frame is half done. One like BillPaymentSection asks its host
    // for the net total in its constructor, when the net total label and the save button do not
    // exist yet. What a section calls while being built must therefore not lead straight into
    // rebuild().
    if (hooks.paymentSections) {
        if (QWidget *section = hooks.paymentSections(*this)) {
            column->addWidget(section);
        }
    }
    column->addWidget(editorFigureRow(QStringLiteral("Net Total"), QStringLiteral("netTotalValue"),
                                      true, &m_netTotalValue, content));
    if (hooks.notesSection) {
        if (QWidget *section = hooks.notesSection(*this)) {
            column->addWidget(section);
        }
    }
    column->addStretch(1);
    m_scroll->setWidget(content);
    m_root->addWidget(m_scroll, 1);
    // The scroll area fills the editor with the light window colour otherwise.
    ThemePalette::followGround(this);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(16, 8, 16, 12);
    m_saveButton = new QPushButton(QStringLiteral("Save Bill"), m_bottomBar);
    m_saveButton->setObjectName(QStringLiteral("saveBill"));
    m_saveButton->setMinimumHeight(44);
    m_saveButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-radius:10px;background:#3F51B5;color:white;font-weight:700}"
        "QPushButton:disabled{background:#B0B5D9}"));
    // The guard keeps a second click from starting another save while one is running. The hook is
    // looked up at the click and not when the button is built, so one that is set later is still
    // used.
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        if (m_s._isSaving) {
            return;
        }
        if (const auto &save = saleBillHooks().saveOrGenerate) {
            save(*this);
        }
    });
    bar->addWidget(m_saveButton);
    m_root->addWidget(m_bottomBar);

    relayoutForWidth();
}

// Runs on each resize but replaces the header only when the width crosses between narrow and wide.
// The date button belongs to the header and is made anew with it; the date itself is kept in
// m_s._billDate, so the new button shows the same day.
void InvoiceCreateBill::relayoutForWidth() {
    const bool narrow = isNarrow();
    if (m_laidOutNarrow == narrow) {
        return;
    }
    m_laidOutNarrow = narrow;
    if (m_header) {
        m_root->removeWidget(m_header);
        m_header->deleteLater();
        m_header = nullptr;
    }
    // Both layouts carry the date control, so an edited bill keeps its date on the desktop
    // unless the user picks another.
    m_dateButton = new QPushButton;
    m_dateButton->setObjectName(QStringLiteral("billDate"));
    m_dateButton->setFlat(true);
    m_dateButton->setCursor(Qt::PointingHandCursor);
    // The date's own style sheet fixes its palette when polished: the ink is named.
    ThemePalette::followStyle(m_dateButton, [] {
        return QStringLiteral(
                   "QPushButton{border:1px solid #C9C9D6;border-radius:8px;"
                   "padding:4px 10px;font-size:14px;color:%1}")
            .arg(ThemePalette::ink().name());
    });
    connect(m_dateButton, &QPushButton::clicked, this, &InvoiceCreateBill::openDatePicker);
    // A saved bill opened again is edited, not created.
    const QString title = TranslateX::tr(m_isEdit ? QStringLiteral("editbillinvoice")
                                                  : QStringLiteral("createbillinvoice"));
    if (narrow) {
        CustomAppBarParams params;
        params.title = title;
        params.title_center = false;
        params.actions = {m_dateButton};
        m_header = new CustomAppBar(new CustomBackButton(), std::move(params), this);
    } else {
        m_header = new QWidget(this);
        auto *row = new QHBoxLayout(m_header);
        row->setContentsMargins(16, 12, 16, 4);
        row->addWidget(editorText(title, 18, true, m_header), 1);
        row->addWidget(editorText(QStringLiteral("Bill Date"), 13, false, m_header));
        m_dateButton->setParent(m_header);
        row->addWidget(m_dateButton);
    }
    m_header->setObjectName(QStringLiteral("editorHeader"));
    m_root->insertWidget(0, m_header);
    m_addItems->setVisible(narrow);
    m_dateButton->setText(editorDateText(m_s._billDate));
}

void InvoiceCreateBill::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayoutForWidth();
}

// --- Start-up -----------------------------------------------------------------------

void InvoiceCreateBill::runStartup() {
    m_scan->startup();
    m_business.setBillMode(1);
    if (!m_isEdit) {
        // Nothing of an abandoned cart survives into a new bill: batch lines, serials,
        // typed prices, units, charges and an abandoned edit's state go too.
        m_business.clearBillCart();
        m_business.setDefaultCashParty();
    }
    const QString businessId =
        m_business.selectedBusiness() && m_business.selectedBusiness()->business_id
            ? QString::number(*m_business.selectedBusiness()->business_id)
            : QString();
    QPointer<InvoiceCreateBill> self(this);
    // The count starts at one for this function itself, and the joined() at the end gives that one
    // back. Without it, a load that completes at once could reach zero before the next load is
    // counted. With all three loads it goes 1, 2, 3, 4 and then down to 0, where afterLoads() runs
    // once.
    auto pending = std::make_shared<int>(1);
    const auto joined = [self, pending] {
        if (--*pending == 0 && self) {
            self->afterLoads();
        }
    };
    ++*pending;
    // The result flag is ignored here and in the loads below, so one that reports failure still
    // counts down and does not hold up the editor.
    m_business.getinvoiceSettings(businessId, this, QStringLiteral("1"),
                                  Completion<bool>(this, [joined](bool) { joined(); }));
    ProductFormTaxSlabs &slabs = ProductFormTaxSlabs::instance();
    if (slabs.slabs().isEmpty()) {
        ++*pending;
        slabs.ensureLoaded(this, Completion<bool>(this, [joined](bool) { joined(); }));
    }
    CommonProvider &common = *appContainer().read(commonProvider);
    if (common.paymentMethods().isEmpty()) {
        ++*pending;
        common.getpayment_method_list(this, Completion<bool>(this, [joined](bool) { joined(); }));
    }
    joined();
}

// A new bill gets a default account and cleared footer inputs; a saved one gets its inputs from
// the loaded details, and then its item subtotal is computed again. Both paths end with a discount
// sync and a rebuild. startupFinished goes out last, so that listeners find the page filled.
void InvoiceCreateBill::afterLoads() {
    CommonProvider &common = *appContainer().read(commonProvider);
    if (!m_isEdit) {
        if (const auto account = saletotals::_pickDefaultMethod(common.paymentMethods())) {
            _applyPaymentMethod(*account);
        }
        m_utr->clear();
        m_s._discountAfterTaxOpen = false;
        m_discount->clear();
        m_s._roundOffOn = false;
        m_roundOff->clear();
        m_received->clear();
        m_notes->clear();
    } else {
        m_utr->clear();
        applyEditedBill();
        m_business.calulate_item_subtotal();
    }
    _calculateDiscountAndTaxes();
    // The list is still empty after the first load, so it is asked for again without waiting, and
    // the editor opens meanwhile.
    if (common.paymentMethods().isEmpty()) {
        common.getpayment_method_list(this);
    }
    m_startupDone = true;
    rebuild();
    Q_EMIT startupFinished();
}

// Copies the saved bill into the footer's inputs. If the details, their data or the bill itself is
// missing, it returns early and leaves the inputs as they are.
void InvoiceCreateBill::applyEditedBill() {
    const std::optional<BillDetailsModel> &details = m_business.billDetails();
    if (!details || !details->data || !details->data->bill) {
        return;
    }
    const Bill &bill = *details->data->bill;
    m_s._editBusinessGstin = bill.bussiness_gst_number.value_or(QString());
    m_s._editGstType = BillFigures::jsonText(bill.gst_type);
    // gstMode() reads the GSTIN and GST type stored just above, so it has to come after them.
    m_s._gstMode = gstMode();
    m_s._editBillId = bill.id ? std::optional<QString>(QString::number(*bill.id)) : std::nullopt;
    // The bill keeps the day it was made unless the user picks another.
    if (bill.invoice_date) {
        m_s._billDate = QDateTime(bill.invoice_date->date(), m_s._billDate.time());
    }
    const Decimal discount = BillFigures::readNumber(bill.discount_value.value_or("0"));
    // An amount above zero opens the section and fills its field; zero or a missing value closes
    // it and empties the field. Round-off and received amount follow the same rule below, so a
    // bill with 50 off and nothing received opens the first and not the last.
    m_s._discountAfterTaxOpen = discount > Decimal();
    // The stored discount is an amount, and stays that amount.
    m_discount->setAmount(discount > Decimal() ? _fmt(discount) : QString());
    const Decimal roundOff = BillFigures::readNumber(bill.roundoff_amount.value_or("0"));
    m_s._roundOffOn = roundOff > Decimal();
    // Only a text other than "+" turns the addition off; a type that is not a text, such as null,
    // counts as an addition.
    m_s._roundOffAdd =
        !bill.roundoff_type.is_string() || bill.roundoff_type.get<std::string>() == "+";
    m_roundOff->setText(roundOff > Decimal() ? _fmt(roundOff) : QString());
    const Decimal received = bill.received_amount.value_or(Decimal());
    m_s._receivedOn = received > Decimal();
    m_received->setText(received > Decimal() ? _fmt(received) : QString());
    m_notes->setText(bill.note.value_or(QString()));

    // Works on a copy: the charges are matched against the loaded tax slabs for their GST rates
    // and then stored back. This is why start-up waits for the slabs before it comes here.
    QList<AdditionalChargeItem> charges = m_business.additionalCharges();
    saletotals::matchPendingGstRates(charges, ProductFormTaxSlabs::instance().slabs());
    m_s._chargesOpen = !charges.isEmpty();
    m_business.setAdditionalCharges(std::move(charges));

    CommonProvider &common = *appContainer().read(commonProvider);
    // Only the first payment counts, and it is applied when its mode is in the loaded list.
    // Otherwise the method already in m_s stays.
    const auto applyPayment = [this, &common, &bill] {
        if (bill.payments.isEmpty() || !bill.payments.first().payment_mode_id) {
            return;
        }
        const qint64 mode = *bill.payments.first().payment_mode_id;
        for (const PaymentMethodResult &account : common.paymentMethods()) {
            if (account.id == mode) {
                _applyPaymentMethod(account);
                return;
            }
        }
    };
    applyPayment();
}

// --- Header values ------------------------------------------------------------------

bool InvoiceCreateBill::_isWalkIn() const {
    // The walk-in party is the one with id 0. No party, or a party without an id, does not count
    // as walk-in.
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    return party && party->id == 0;
}

// An account without an id changes the name but leaves the previous id in place. The name must be
// formed just as in billpayment::modeNameOf(), because the payment section compares the two.
void InvoiceCreateBill::_applyPaymentMethod(const PaymentMethodResult &account) {
    if (account.id) {
        m_s._paymentMethodId = *account.id;
    }
    m_s._paymentModeName = account.name ? account.name->toLower() : QStringLiteral("cash");
}

// Changes the day and keeps the time of day. An invalid date, or the day already set, is ignored.
void InvoiceCreateBill::setBillDate(const QDate &date) {
    if (!date.isValid() || date == m_s._billDate.date()) {
        return;
    }
    m_s._billDate = QDateTime(date, m_s._billDate.time());
    if (m_dateButton) {
        m_dateButton->setText(editorDateText(m_s._billDate));
    }
}

// The dialog answers later, when the editor may be gone, so the answer goes through a guarded
// pointer. An empty answer leaves the date unchanged.
void InvoiceCreateBill::openDatePicker() {
    QPointer<InvoiceCreateBill> self(this);
    showAppDatePicker(this, m_s._billDate.date(), QDate(2015, 8, 1), ShopClock::today(),
                      Completion<std::optional<QDate>>([self](std::optional<QDate> picked) {
                          if (self && picked) {
                              self->setBillDate(*picked);
                          }
                      }));
}

// Without the hook the button does nothing. The chosen party is stored in the provider before the
// panel is popped, so it is in place when the editor shows again.
void InvoiceCreateBill::openPartyPicker() {
    const auto &make = saleBillHooks().partyPicker;
    if (!make) {
        return;
    }
    QPointer<InvoiceCreateBill> self(this);
    QWidget *picker = make([self](const PartyListDatum &party) {
        if (!self) {
            return;
        }
        self->m_business.setSelectedParty(party);
        appContainer().read(panelNavProvider)->pop();
    });
    appContainer().read(panelNavProvider)->push(QStringLiteral("Partypage"), picker);
}

void InvoiceCreateBill::openItemList() {
    if (const auto &make = saleBillHooks().invoiceProductList) {
        appContainer()
            .read(panelNavProvider)
            ->push(QStringLiteral("gotoInvoiceProductList"), make());
    }
}

// --- Figures ------------------------------------------------------------------------

Decimal InvoiceCreateBill::_lineTotalFor(const StockListDatum &row) const {
    return saletotals::_lineTotalFor(m_business, row);
}

// Adds the lines up anew from the provider's stock list. netTotal() and the discount's base go
// through here, while rebuild() draws from the subtotal the provider holds.
Decimal InvoiceCreateBill::_calculateSubtotal() const {
    return saletotals::_calculateSubtotal(m_business, m_business.stockList());
}

Decimal InvoiceCreateBill::calculateTaxes(const Decimal &itemsSubtotal) const {
    return saletotals::calculateTaxes(itemsSubtotal, m_business.additionalCharges());
}

// The discount fields hold this as a function and not as a number, so they can ask for the base as
// it stands after any change to lines or charges.
Decimal InvoiceCreateBill::_computeGrandTotalBeforeDiscountAfterTax() const {
    return calculateTaxes(_calculateSubtotal());
}

Decimal InvoiceCreateBill::appliedDiscount() const {
    return m_discount->applied();
}

// More than a calculation: it also stores the grand total in m_s, from where rebuild() draws the
// Total row. netBeforeFloor() takes the same inputs and stores nothing.
Decimal InvoiceCreateBill::_computeFinalTotal(const Decimal &grandTotal) {
    m_s._lastGrandTotal = grandTotal;
    return saletotals::_computeFinalTotal(grandTotal, {m_discount->appliedText(), m_s._roundOffOn,
                                                       m_s._roundOffAdd, m_roundOff->text()});
}

Decimal InvoiceCreateBill::netTotal() {
    return _computeFinalTotal(calculateTaxes(_calculateSubtotal()));
}

Decimal InvoiceCreateBill::netBeforeFloor() {
    return saletotals::netBeforeFloor(
        calculateTaxes(_calculateSubtotal()),
        {m_discount->appliedText(), m_s._roundOffOn, m_s._roundOffAdd, m_roundOff->text()});
}

void InvoiceCreateBill::_syncDiscountAfterTax() {
    if (!m_s._discountAfterTaxOpen) {
        return;
    }
    m_discount->resync();
}

// Hands out the addresses of the editor's own flags, so a section that writes through them changes
// the state at once, with no setter and no signal. The section has to call footerChanged() itself,
// and the pointers hold only while the editor lives.
BillFooterFlags InvoiceCreateBill::footerFlags() {
    return {&m_s._chargesOpen, &m_s._discountAfterTaxOpen, &m_s._roundOffOn, &m_s._roundOffAdd,
            &m_s._receivedOn};
}

// Syncs the discount at once and also starts the timer, which syncs again when the edits pause.
void InvoiceCreateBill::footerChargesEdited() {
    _onDiscountInputChanged();
    _syncDiscountAfterTax();
}

void InvoiceCreateBill::_calculateDiscountAndTaxes() {
    _syncDiscountAfterTax();
}

void InvoiceCreateBill::_onDiscountInputChanged() {
    m_discountTimer->start();
}

// --- Drawing ------------------------------------------------------------------------

void InvoiceCreateBill::requestRebuild() {
    m_rebuildCall.request();
}

// A GSTIN stored with the edited bill goes ahead of the selected business's, so the bill is judged
// by the number it was made with. The business's own number is used only when that one is blank.
QString InvoiceCreateBill::gstMode() const {
    QString business = m_s._editBusinessGstin;
    if (business.trimmed().isEmpty() && m_business.selectedBusiness()) {
        business = m_business.selectedBusiness()->gst_no.value_or(QString());
    }
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    const QString partyGstin = party ? party->gst_number.value_or(QString()) : QString();
    return taxmode::isInterState(business, partyGstin, m_s._editGstType) ? saletotals::kIgst
                                                                         : saletotals::kCgstSgst;
}

// The order is fixed. The tax mode is set first, because the lines read it through their context;
// the discount is resynced before the net, which takes it off. The redrawn signal goes out last,
// when the footer sections can read finished values.
void InvoiceCreateBill::rebuild() {
    m_rebuildCall.done();
    // The party may have changed: its lines' tax labels follow it.
    m_s._gstMode = gstMode();
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    m_partyName->setText(party ? party->party_name.value_or(QString()) : QString());
    m_partyContact->setText(partyContactText(party));
    m_partyButton->setText(party ? QStringLiteral("+ Change") : QStringLiteral("+ Add New"));
    if (m_dateButton) {
        m_dateButton->setText(editorDateText(m_s._billDate));
    }

    syncLines();
    // The side not typed follows the base, so what is shown is what is taken off.
    m_discount->resync();

    const Decimal grand = calculateTaxes(m_business.subtotal());
    // Has to come before the Total label is set, as this call stores the _lastGrandTotal shown
    // there.
    const Decimal net = _computeFinalTotal(grand);
    m_subtotalValue->setText(kEditorRupee + _fmt(m_business.subtotal()));
    m_totalValue->setText(kEditorRupee + _fmt(m_s._lastGrandTotal));
    m_netTotalValue->setText(kEditorRupee + _fmt(net));
    m_saveButton->setEnabled(!m_s._isSaving && bool(saleBillHooks().saveOrGenerate));
    Q_EMIT m_footerNotifier->redrawn();
}

void InvoiceCreateBill::syncLines() {
    const QList<StockRow> items = m_business.billItems();
    // Five items hide the arrow, six show it.
    const bool foldable = items.size() >= kFoldFromLines;
    m_foldArrow->setVisible(foldable);
    m_foldArrow->setText(m_s._itemsExpanded ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"));
    m_itemsTitle->setText(QStringLiteral("ITEMS(%1)").arg(items.size()));

    // Lines are kept per row, so a quantity being typed keeps its field and focus.
    QHash<const StockListDatum *, SaleCartLine *> kept;
    kept.reserve(items.size());
    qsizetype position = 0;
    for (const StockRow &row : items) {
        // take() removes the line from the old map, so what is left there after the loop are the
        // lines whose rows have gone from the cart. Rows are matched by address: a row replaced by
        // a new object gets a new line.
        SaleCartLine *line = m_lineByRow.take(row.get());
        if (line == nullptr) {
            QPointer<InvoiceCreateBill> self(this);
            SaleCartLine::Context context;
            // The line asks for the mode when it needs it, so a change of party reaches lines that
            // already exist. The fixed answer serves a line that asks after the editor is gone.
            context.gstMode = [self] { return self ? self->m_s._gstMode : saletotals::kCgstSgst; };
            context.batchChanged = [self] {
                if (self) {
                    self->_calculateDiscountAndTaxes();
                }
            };
            line = new SaleCartLine(m_business, row, std::move(context), m_linesBox);
        } else {
            line->refresh();
        }
        line->setPosition(position);
        // Only lines out of place are moved. With A, B, C shown and B taken from the cart, A stays
        // at 0 and C moves from 2 to 1, which pushes B behind it until the loop below removes it.
        // A new line has index -1 and is inserted the same way.
        if (m_linesLayout->indexOf(line) != position) {
            m_linesLayout->removeWidget(line);
            m_linesLayout->insertWidget(int(position), line);
        }
        kept.insert(row.get(), line);
        ++position;
    }
    for (SaleCartLine *gone : std::as_const(m_lineByRow)) {
        m_linesLayout->removeWidget(gone);
        // Hidden at once because deleteLater() waits for the event loop, and the line would stay
        // in sight until then.
        gone->hide();
        gone->deleteLater();
    }
    m_lineByRow = std::move(kept);

    // A folded card shows neither the lines nor the empty notice. The subtotal and the bar with
    // the save button depend on the items alone, so folding does not hide them.
    m_linesBox->setVisible(m_s._itemsExpanded && !items.isEmpty());
    m_empty->setVisible(m_s._itemsExpanded && items.isEmpty());
    m_subtotalRow->setVisible(!items.isEmpty());
    m_bottomBar->setVisible(!items.isEmpty());
}

// Reads the layout and not m_lineByRow, because a hash has no order and the result should follow
// the lines as they stand on the page.
QList<SaleCartLine *> InvoiceCreateBill::lines() const {
    QList<SaleCartLine *> shown;
    for (int i = 0; i < m_linesLayout->count(); ++i) {
        if (auto *line = qobject_cast<SaleCartLine *>(m_linesLayout->itemAt(i)->widget())) {
            shown.append(line);
        }
    }
    return shown;
}
