/*
 * Runs the purchase bill editor: it draws the cart held by the shared business state and keeps the
 * date, discount, round-off, notes and attachment itself. The constructor prefills, connects,
 * builds and draws; runStartup() follows from the event loop and empties the cart for a new bill.
 * Changes to the cart, discount or round-off request a rebuild, which works out the figures
 * afresh, as no total is stored. Saving uses the same figure functions, so the request matches the
 * screen. Pickers and entry pages are reached through the replaceable hooks.
 */
#include "billing/PurchaseInvoiceCreateBill.h"
#include "billing/BillFooterWidgets.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "billing/BillDiscountRule.h"
#include "billing/BillEditorFrame.h"
#include "billing/BillFooterSections.h"
#include "billing/PurchaseBillHooks.h"
#include "billing/PurchaseBillSave.h"
#include "billing/PurchaseItemsCard.h"
#include "billing/PurchaseScanRules.h"
#include "billing/PurchaseTotals.h"
#include "billing/SaleCodeScan.h"
#include "billing/SaleScanHooks.h"
#include "billing/SaleScannerBox.h"
#include "billview/figures/BillFigures.h"
#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/ProviderContainer.h"
#include "core/text/ShopClock.h"
#include "core/theme/MaterialIcons.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Util.h"

namespace {

const QString kPurchaseFigureRupee = QStringLiteral("\u20B9 ");

QLabel *purchaseEditorText(const QString &text, int pixelSize, bool bold, QWidget *parent,
                           const QString &name = {}) {
    return billfooter::text(text, pixelSize, bold ? QFont::DemiBold : QFont::Normal, parent, name);
}

// A card of the theme's field surface (white in light) with rounded corners around
// content; its labels are named the theme's ink, as the card's style sheet fixes their
// palette when it is polished.
QFrame *purchaseCard(QWidget *parent, const QString &name) {
    // The style uses the object name as its selector, so the border and background stay on this
    // card and off the widgets inside it; only the label colour is meant to reach the children.
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    // The name is captured by copy because the style function outlives this call, where a
    // reference to the parameter would dangle. The colours are read inside the function, so each
    // call picks up the current palette.
    ThemePalette::followStyle(card, [name] {
        return QStringLiteral(
                   "#%1{background:%2;border:1px solid #E4E4EC;border-radius:12px}"
                   " QLabel{color:%3}")
            .arg(name, ThemePalette::role(QPalette::Base).name(), ThemePalette::ink().name());
    });
    return card;
}

// One figure row in a bordered card: the label on the left, the amount on the right.
QWidget *purchaseTotalRow(const QString &label, const QString &valueName, bool bold, QLabel **value,
                          QWidget *parent) {
    QFrame *card = purchaseCard(parent, valueName + QStringLiteral("Row"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(purchaseEditorText(label, bold ? 15 : 14, bold, card), 1);
    *value = purchaseEditorText(QString(), bold ? 15 : 14, bold, card, valueName);
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(*value);
    return card;
}

// The attachment box: a click anywhere on it picks a file.
class PurchaseAttachBox final : public QFrame {
public:
    PurchaseAttachBox(std::function<void()> onTap, QWidget *parent)
        : QFrame(parent), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("attachBox"));
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        ThemePalette::followStyle(this, [] {
            return QStringLiteral(
                       "#attachBox{background:%1;border:1px dashed #B8B8C8;"
                       "border-radius:10px} QLabel{color:%2}")
                .arg(ThemePalette::role(QPalette::Base).name(), ThemePalette::ink().name());
        });
    }
    Q_DISABLE_COPY_MOVE(PurchaseAttachBox)

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Qt sends the release to the widget that was pressed, even when the pointer has left it.
        // The rectangle test therefore lets the user cancel a click by dragging off the box.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_onTap) {
            m_onTap();
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

// The order of the steps matters. The controllers come first because the prefill writes into them,
// the scanner exists before the frame that shows it, and the frame precedes the first rebuild(),
// which writes to labels that buildFrame() creates.
PurchaseInvoiceCreateBill::PurchaseInvoiceCreateBill(bool isEdit, std::optional<QString> billId,
                                                     QWidget *parent)
    : QWidget(parent),
      m_business(*appContainer().read(addBusinesProvider)),
      m_isEdit(isEdit),
      m_billId(std::move(billId)) {
    setObjectName(QStringLiteral("PurchaseInvoiceCreateBill"));
    m_invoiceNumber = new TextEditingController({}, this);
    m_discountPct = new TextEditingController({}, this);
    m_discountAmt = new TextEditingController({}, this);
    m_roundOff = new TextEditingController({}, this);
    m_notes = new TextEditingController({}, this);
    m_unusedReceived = new TextEditingController({}, this);
    m_footerNotifier = new BillFooterNotifier(this);

    m_scan = new SaleCodeScan(m_business, this);
    m_scan->setMatchHandler([this](const QString &code) { _handleScannedCode(code); });

    if (m_isEdit) {
        _prefillForEdit();
    }
    // The two discount fields follow each other only once the saved values are in.
    m_discount = new DiscountAfterTaxFields(
        m_discountPct, m_discountAmt, [this] { return _baseBeforeDiscount(); }, this);
    m_discount->setPercentBounded(true);
    // The prefill wrote the saved amount into the controller before this link existed, so the
    // amount is handed over again here.
    if (m_isEdit && !m_discountAmt->text().isEmpty()) {
        m_discount->setAmount(m_discountAmt->text());
    }
    // Connected after the prefill, so putting the saved values in asks for no redraw before the
    // labels exist.
    connect(m_discount, &DiscountAfterTaxFields::changed, this,
            &PurchaseInvoiceCreateBill::requestRebuild);
    connect(m_roundOff, &TextEditingController::changed, this,
            &PurchaseInvoiceCreateBill::requestRebuild);
    connect(&m_business, &AddBusinesProvider::changed, this,
            &PurchaseInvoiceCreateBill::requestRebuild);

    buildFrame();
    rebuild();
    // Deferring gives the caller time to connect to startupFinished, and keeps the cart from being
    // changed inside a constructor. The call is dropped if the editor is destroyed first.
    QTimer::singleShot(0, this, &PurchaseInvoiceCreateBill::runStartup);
}

// The order id of the arguments serves as the bill id, which _savePurchaseBill() later sends with
// the request.
PurchaseInvoiceCreateBill::PurchaseInvoiceCreateBill(const BillEditorArgs &args, QWidget *parent)
    : PurchaseInvoiceCreateBill(args.isEdit, args.orderId, parent) {}

// The scanner is a child object, so without this it would run on until the base destructor deletes
// the children, when the members its match handler uses are already gone.
PurchaseInvoiceCreateBill::~PurchaseInvoiceCreateBill() {
    // Timers and the camera go; the business state's bill stays as it is.
    m_scan->close();
}

// --- Start-up -----------------------------------------------------------------------

void PurchaseInvoiceCreateBill::runStartup() {
    m_business.setBillMode(3);
    // An edited bill skips the clearing. Nothing in this editor loads its lines or supplier, so
    // whatever the business state holds for them must survive.
    if (!m_isEdit) {
        // Nothing of an abandoned cart survives into a new purchase: quantities, typed
        // prices, units, batch lines, serials, an abandoned edit, the charges, the subtotal.
        m_business.clearBillCart();
        m_business.setSelectedParty(std::nullopt);
    }
    // The flag and the redraw come before the signal, so a listener finds the screen finished.
    m_startupDone = true;
    rebuild();
    Q_EMIT startupFinished();
}

void PurchaseInvoiceCreateBill::_prefillForEdit() {
    // Stands before the early return, so existing charges open their section even when no bill
    // details are at hand.
    m_s._chargesOpen = !m_business.additionalCharges().isEmpty();
    const std::optional<BillDetailsModel> &details = m_business.billDetails();
    // If any layer is missing, the details, their data or the bill, the fields keep their
    // defaults.
    if (!details || !details->data || !details->data->bill) {
        return;
    }
    const Bill &bill = *details->data->bill;
    // A text that is blank or "null" counts as none.
    const auto textOf = [](const std::optional<QString> &value) -> std::optional<QString> {
        if (!value) {
            return std::nullopt;
        }
        const QString trimmed = value->trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String("null")) {
            return std::nullopt;
        }
        return trimmed;
    };
    // Only the day is taken from the bill; the time of day already in m_s stays. A missing or
    // invalid date changes nothing.
    if (bill.invoice_date && bill.invoice_date->date().isValid()) {
        m_s._billDate = QDateTime(bill.invoice_date->date(), m_s._billDate.time());
    }
    const Decimal discount =
        BillFigures::readNumber(textOf(bill.discount_value).value_or(QString()));
    // The saved value is treated as an amount of money, so it goes into the amount field and the
    // percent is left to m_discount. A value of zero or less keeps the section closed.
    if (discount > Decimal()) {
        m_s._discountOpen = true;
        m_discountAmt->setText(purchasetotals::_fmt(discount));
    }
    const Decimal roundOff =
        BillFigures::readNumber(textOf(bill.roundoff_amount).value_or(QString()));
    if (roundOff > Decimal()) {
        m_s._roundOffOpen = true;
        // The type is a JSON value that need not be a string, and get<std::string>() throws on
        // other kinds, so is_string() has to be tested first. Anything other than "+" counts as
        // minus.
        m_s._roundOffPlus =
            bill.roundoff_type.is_string() && bill.roundoff_type.get<std::string>() == "+";
        m_roundOff->setText(purchasetotals::_fmt(roundOff));
    }
    if (const std::optional<QString> note = textOf(bill.note)) {
        m_notes->setText(*note);
    }
    // The supplier's invoice number is not kept with the bill here: the field starts empty.
}

// --- Frame --------------------------------------------------------------------------

void PurchaseInvoiceCreateBill::buildFrame() {
    // Runs once, from the constructor. The cards stand in the order of the sum: subtotal, charges,
    // total, discount, round-off, net total. The amount labels start empty and are filled by
    // rebuild().
    const BillEditorFrame frame =
        makeBillEditorFrame(this, {.title = QStringLiteral("Purchase"),
                                   .dateButton = QStringLiteral("billDate"),
                                   .header = QStringLiteral("editorHeader"),
                                   .content = QStringLiteral("purchaseContent"),
                                   .spacing = 12});
    QVBoxLayout *root = frame.root;
    m_dateButton = frame.dateButton;
    connect(m_dateButton, &QPushButton::clicked, this, &PurchaseInvoiceCreateBill::openDatePicker);
    QWidget *content = frame.content;
    QVBoxLayout *column = frame.column;

    HeadingTextFormFieldParams numberParams;
    numberParams.headingtext = QStringLiteral("Supplier Invoice No.");
    numberParams.showhinttext = false;
    auto *number =
        new HeadingTextFormField(m_invoiceNumber, QString(), std::move(numberParams), content);
    number->setObjectName(QStringLiteral("supplierInvoiceNo"));
    column->addWidget(number);

    column->addWidget(buildSupplierSection(content));

    column->addWidget(
        purchaseEditorText(QStringLiteral("Add Items via Barcode Scan"), 14, true, content));
    // The box only borrows the scanner by reference; the editor owns it and closes it in its
    // destructor.
    column->addWidget(new SaleScannerBox(*m_scan, content, false));
    m_items = new PurchaseItemsCard(m_business, content);
    column->addWidget(m_items);

    column->addWidget(buildAttachDocumentSection(content));

    column->addWidget(purchaseTotalRow(QStringLiteral("Subtotal"), QStringLiteral("subtotalValue"),
                                       false, &m_subtotalValue, content));
    QFrame *charges = purchaseCard(content, QStringLiteral("chargesCard"));
    auto *chargesLayout = new QVBoxLayout(charges);
    chargesLayout->setContentsMargins(12, 0, 12, 4);
    chargesLayout->addWidget(new BillChargesSection(*this, charges));
    column->addWidget(charges);
    column->addWidget(purchaseTotalRow(QStringLiteral("Total"), QStringLiteral("totalValue"), true,
                                       &m_totalValue, content));
    QFrame *discount = purchaseCard(content, QStringLiteral("discountCard"));
    auto *discountLayout = new QVBoxLayout(discount);
    discountLayout->setContentsMargins(12, 0, 12, 4);
    discountLayout->addWidget(new BillDiscountSection(*this, discount));
    column->addWidget(discount);
    QFrame *roundOff = purchaseCard(content, QStringLiteral("roundOffCard"));
    auto *roundOffLayout = new QVBoxLayout(roundOff);
    roundOffLayout->setContentsMargins(12, 0, 12, 4);
    roundOffLayout->addWidget(new BillRoundOffSection(*this, roundOff));
    column->addWidget(roundOff);
    column->addWidget(purchaseTotalRow(QStringLiteral("Net Total"), QStringLiteral("netTotalValue"),
                                       true, &m_netTotalValue, content));

    QFrame *notes = purchaseCard(content, QStringLiteral("notesCard"));
    auto *notesLayout = new QVBoxLayout(notes);
    notesLayout->setContentsMargins(12, 0, 12, 8);
    notesLayout->addWidget(new BillNotesSection(*this, notes));
    column->addWidget(notes);
    column->addStretch(1);

    // Added to the root layout and not to the content column, so the button stays below the
    // content as a bar of its own.
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("bottomBar"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(16, 8, 16, 12);
    m_saveButton = new QPushButton(QStringLiteral("Save Purchase Bill"), bottom);
    m_saveButton->setObjectName(QStringLiteral("savePurchaseBill"));
    m_saveButton->setMinimumHeight(44);
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-radius:10px;background:#3F51B5;color:white;font-weight:700}"));
    connect(m_saveButton, &QPushButton::clicked, this,
            &PurchaseInvoiceCreateBill::_savePurchaseBill);
    bottomRow->addWidget(m_saveButton);
    root->addWidget(bottom);
}

// Both labels start empty and are filled by rebuild(), which hides the contact when there is no
// number. The texts take the spare width, so the button keeps its fixed size.
QWidget *PurchaseInvoiceCreateBill::buildSupplierSection(QWidget *parent) {
    QFrame *card = purchaseCard(parent, QStringLiteral("supplierCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_supplierName = purchaseEditorText(QString(), 15, true, card, QStringLiteral("supplierName"));
    m_supplierContact =
        purchaseEditorText(QString(), 12, false, card, QStringLiteral("supplierContact"));
    texts->addWidget(m_supplierName);
    texts->addWidget(m_supplierContact);
    row->addLayout(texts, 1);
    auto *change = new QPushButton(QStringLiteral("Change"), card);
    change->setObjectName(QStringLiteral("changeSupplier"));
    change->setFixedSize(84, 30);
    change->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(change, [] {
        return QStringLiteral(
                   "QPushButton{border:1px solid %1;border-radius:15px;color:%1;"
                   "background:transparent}")
            .arg(billEditorIndigo());
    });
    connect(change, &QPushButton::clicked, this, &PurchaseInvoiceCreateBill::_changeSupplier);
    row->addWidget(change);
    return card;
}

// Builds both faces of the box, the prompt and the preview, in one layout; refreshAttachment()
// then shows one and hides the other.
QWidget *PurchaseInvoiceCreateBill::buildAttachDocumentSection(QWidget *parent) {
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(
        purchaseEditorText(QStringLiteral("Attach Document (Optional)"), 14, true, section));
    auto *box = new PurchaseAttachBox([this] { _pickAttachment(); }, section);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);

    m_attachEmpty = new QWidget(box);
    auto *emptyRow = new QHBoxLayout(m_attachEmpty);
    emptyRow->setContentsMargins(0, 12, 0, 12);
    emptyRow->addStretch(1);
    auto *camera =
        new MaterialIcon(QStringLiteral("camera_alt"), 22,
                         ThemePalette::readable(QColor(0x85, 0x85, 0x97)), m_attachEmpty);
    // The colour is worked out again inside the function, so it does not stay at the value
    // computed when the icon was made.
    camera->followThemeColor([] { return ThemePalette::readable(QColor(0x85, 0x85, 0x97)); });
    emptyRow->addWidget(camera);
    emptyRow->addWidget(purchaseEditorText(
        QStringLiteral("Tap to attach bill or damaged item photo"), 13, false, m_attachEmpty));
    emptyRow->addStretch(1);
    boxLayout->addWidget(m_attachEmpty);

    m_attachPreview = new QWidget(box);
    m_attachPreview->setObjectName(QStringLiteral("attachPreview"));
    auto *preview = new QVBoxLayout(m_attachPreview);
    preview->setContentsMargins(0, 0, 0, 0);
    preview->setSpacing(4);
    auto *pictureRow = new QHBoxLayout;
    m_attachPicture = new QLabel(m_attachPreview);
    m_attachPicture->setObjectName(QStringLiteral("attachPicture"));
    m_attachPicture->setFixedHeight(90);
    m_attachPicture->setAlignment(Qt::AlignCenter);
    m_attachPicture->setAttribute(Qt::WA_StyledBackground);
    pictureRow->addWidget(m_attachPicture, 1);
    auto *remove = new QPushButton(QStringLiteral("\u2715"), m_attachPreview);
    remove->setObjectName(QStringLiteral("removeAttachment"));
    remove->setFixedSize(22, 22);
    remove->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;border-radius:11px;background:#424242;color:white}"));
    // The button lies inside the clickable box but takes its own mouse events, so removing the
    // file does not also open the file picker.
    connect(remove, &QPushButton::clicked, this, [this] { setAttachment(std::nullopt); });
    pictureRow->addWidget(remove, 0, Qt::AlignTop);
    preview->addLayout(pictureRow);
    m_attachType =
        purchaseEditorText(QString(), 12, true, m_attachPreview, QStringLiteral("attachType"));
    preview->addWidget(m_attachType);
    m_attachName =
        purchaseEditorText(QString(), 12, false, m_attachPreview, QStringLiteral("attachName"));
    preview->addWidget(m_attachName);
    boxLayout->addWidget(m_attachPreview);
    column->addWidget(box);
    // Has to come after all the preview's labels are made, because it writes to them.
    refreshAttachment();
    return section;
}

void PurchaseInvoiceCreateBill::refreshAttachment() {
    const bool has = m_s._attachment.has_value();
    m_attachEmpty->setVisible(!has);
    m_attachPreview->setVisible(has);
    if (!has) {
        return;
    }
    const QString &path = *m_s._attachment;
    QPixmap picture;
    // A file with a picture's name that fails to load falls through to the document icon, so the
    // preview is not left blank.
    if (purchasetotals::_isImagePath(path) && picture.load(path)) {
        // Before the first layout the label has no useful width yet, so at least 200 is assumed.
        const int width = std::max(m_attachPicture->width(), 200);
        // Cropped to fill the width, 90 high.
        picture = picture.scaled(QSize(width, 90), Qt::KeepAspectRatioByExpanding,
                                 Qt::SmoothTransformation);
        // Cuts equal strips from both sides of the overhang. For a width of 200, a 400 by 300
        // picture is scaled to 200 by 150 and loses 30 at the top and bottom; a 900 by 100 one
        // becomes 810 by 90 and is cut from x 305.
        picture =
            picture.copy((picture.width() - width) / 2, (picture.height() - 90) / 2, width, 90);
        // One label serves both cases, so each branch undoes the other: this one drops the grey
        // background, and the other drops the picture.
        m_attachPicture->setStyleSheet(QString());
        m_attachPicture->setPixmap(picture);
    } else {
        m_attachPicture->setPixmap(QPixmap());
        m_attachPicture->setStyleSheet(
            QStringLiteral("background:#EEEEEE;border-radius:6px;color:#757575"));
        // The text set next is a single code point of the icon font; in an ordinary font it would
        // not show as the icon.
        m_attachPicture->setFont(MaterialIcons::font(34));
        m_attachPicture->setText(QString(MaterialIcons::codepoint(QStringLiteral("description"))));
    }
    m_attachType->setText(purchasetotals::_fileTypeLabel(path));
    const QString name = purchasetotals::fileNameOf(path);
    m_attachName->setToolTip(name);
    // The lower bound of 160 keeps the name readable when the preview has not been laid out yet.
    // The tooltip holds the uncut name.
    m_attachName->setText(
        QFontMetrics(m_attachName->font())
            .elidedText(name, Qt::ElideRight, std::max(m_attachPreview->width() - 8, 160)));
}

// --- Header values ------------------------------------------------------------------

void PurchaseInvoiceCreateBill::setBillDate(const QDate &date) {
    // An invalid date is ignored, so the bill keeps the day it had and the button does not turn
    // blank.
    if (!date.isValid()) {
        return;
    }
    m_s._billDate = QDateTime(date, m_s._billDate.time());
    rebuild();
}

void PurchaseInvoiceCreateBill::openDatePicker() {
    const auto &pick = purchaseBillHooks().pickDate;
    // Calling an empty std::function throws, so a hook that was cleared simply makes the button do
    // nothing. The other pickers follow the same rule.
    if (!pick) {
        return;
    }
    // The answer may arrive after the editor has been closed. The weak pointer turns null then,
    // where a captured this would dangle.
    QPointer<PurchaseInvoiceCreateBill> self(this);
    pick(this, m_s._billDate.date(), [self](const std::optional<QDate> &picked) {
        if (self && picked) {
            self->setBillDate(*picked);
        }
    });
}

// Picking, removing and the clearing after a save all pass through here, so the preview stays in
// step with m_s. No rebuild is needed, as no figure depends on the attachment.
void PurchaseInvoiceCreateBill::setAttachment(std::optional<QString> path) {
    m_s._attachment = std::move(path);
    refreshAttachment();
}

void PurchaseInvoiceCreateBill::_pickAttachment() {
    const auto &pick = purchaseBillHooks().pickAttachment;
    if (!pick) {
        return;
    }
    QPointer<PurchaseInvoiceCreateBill> self(this);
    pick(this, [self](const std::optional<QString> &path) {
        // A cancelled or empty choice leaves the present attachment in place; taking it away needs
        // setAttachment() with nullopt.
        if (self && path && !path->isEmpty()) {
            self->setAttachment(*path);
        }
    });
}

void PurchaseInvoiceCreateBill::_changeSupplier() {
    const auto &pick = purchaseBillHooks().pickSupplier;
    if (!pick) {
        return;
    }
    QPointer<PurchaseInvoiceCreateBill> self(this);
    pick(this, [self](const std::optional<PartyListDatum> &party) {
        if (!self) {
            return;
        }
        // The lines stay; only the supplier changes.
        if (party) {
            // Reached only with a chosen party, so going back from the picker keeps the supplier
            // already selected.
            self->m_business.setSelectedParty(*party);
        }
        self->rebuild();
    });
}

// --- Scanning -----------------------------------------------------------------------

void PurchaseInvoiceCreateBill::_handleScannedCode(const QString &code) {
    // The pulse confirms that a code was read, before it is known whether the code matches
    // anything. The hook may be empty.
    if (const auto &pulse = saleScanHooks().mediumImpact) {
        pulse();
    }
    QPointer<PurchaseInvoiceCreateBill> self(this);
    codescan::PurchaseScanSheets sheets;
    // The editor and the hook are both tested when the page is about to open, not when the
    // callback is made, since either may have changed by then.
    sheets.openSerial = [self](const StockRow &row) {
        if (self && purchaseBillHooks().openSerialSheet) {
            purchaseBillHooks().openSerialSheet(self, row);
        }
    };
    sheets.openBatch = [self](const StockRow &row) {
        if (self && purchaseBillHooks().openBatchSheet) {
            purchaseBillHooks().openBatchSheet(self, row);
        }
    };
    // The scan rules work on the business state and reach the entry pages only through these
    // callbacks. They return the text for the user, empty when there is nothing to tell.
    const QString message = codescan::applyPurchaseScan(m_business, code, sheets);
    if (!message.isEmpty()) {
        Util::showSnackBar(this, message);
    }
}

// --- Figures ------------------------------------------------------------------------

Decimal PurchaseInvoiceCreateBill::_subtotal() const {
    return purchasetotals::_subtotal(m_business.displayedStockList());
}

Decimal PurchaseInvoiceCreateBill::_additionalChargesTotal() const {
    return purchasetotals::_additionalChargesTotal(m_business.additionalCharges());
}

// This is the sum the discount is worked out on. With lines of 1000.00 and charges of 50.00 it is
// 1050.00, so charges count towards the discount.
Decimal PurchaseInvoiceCreateBill::_baseBeforeDiscount() const {
    return _subtotal() + _additionalChargesTotal();
}

// The base comes in as an argument so that callers use the one they have already worked out. The
// net total and the saved discount both come through here and cannot drift apart.
Decimal PurchaseInvoiceCreateBill::_discountAmount(const Decimal &base) const {
    return billdiscount::appliedDiscount(m_discount->form(), m_discountPct->text(),
                                         m_discountAmt->text(), base, true);
}

// A base of 1050.00, a discount of 105.40 and an open round-off of 0.40 with plus chosen give
// 945.00. The open flag travels with the round-off text, so a closed section can be told from a
// typed amount.
Decimal PurchaseInvoiceCreateBill::_grandTotal() const {
    const Decimal base = _baseBeforeDiscount();
    return purchasetotals::_grandTotal(base, _discountAmount(base),
                                       {m_s._roundOffOpen, m_s._roundOffPlus, m_roundOff->text()});
}

// Gives out the addresses of the flags in m_s, so whoever holds them changes the editor's state in
// place; they are valid only while the editor lives. The values are matched by position, so
// swapping two of the same type would still compile.
BillFooterFlags PurchaseInvoiceCreateBill::footerFlags() {
    return {&m_s._chargesOpen, &m_s._discountOpen, &m_s._roundOffOpen, &m_s._roundOffPlus,
            &m_s._receivedOn};
}

// --- Drawing ------------------------------------------------------------------------

void PurchaseInvoiceCreateBill::requestRebuild() {
    // Only files a request; the drawing is done by rebuild(), which marks the request as met.
    // Signal handlers come here, while code that needs the screen updated at once calls rebuild()
    // directly.
    m_rebuildCall.request();
}

void PurchaseInvoiceCreateBill::rebuild() {
    // Marked first, so a request raised by something further down is not marked as met together
    // with this one.
    m_rebuildCall.done();
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    m_supplierName->setText(party ? party->party_name.value_or(QString())
                                  : QStringLiteral("Select Supplier"));
    const QString contact = party ? party->contact_number.value_or(QString()) : QString();
    m_supplierContact->setVisible(!contact.isEmpty());
    m_supplierContact->setText(QStringLiteral("+91 ") + contact);
    m_dateButton->setText(m_s._billDate.date().toString(QStringLiteral("dd/MM/yyyy")));

    m_items->refresh();
    // The side not typed follows the base, so what is shown is what is taken off.
    m_discount->resync();

    // The figures come after resync(), because that may rewrite the discount texts that
    // _grandTotal() reads. Taken earlier, the net total could rest on a discount for the old base.
    const Decimal base = _baseBeforeDiscount();
    m_subtotalValue->setText(kPurchaseFigureRupee + purchasetotals::_fmt(_subtotal()));
    m_totalValue->setText(kPurchaseFigureRupee + purchasetotals::_fmt(base));
    m_netTotalValue->setText(kPurchaseFigureRupee + purchasetotals::_fmt(_grandTotal()));
    // Sent last, so whoever listens finds the new figures already in place.
    Q_EMIT m_footerNotifier->redrawn();
}

// --- Save ---------------------------------------------------------------------------

void PurchaseInvoiceCreateBill::_savePurchaseBill() {
    purchasesave::PurchaseSaveValues v;
    // The values that refusal() tests are gathered first; the rest is read only once the bill has
    // been accepted.
    v.hasItems = !m_business.billItems().isEmpty();
    const std::optional<PartyListDatum> &party = m_business.selectedParty();
    v.hasSupplier = party.has_value();
    const Decimal base = _baseBeforeDiscount();
    v.discount = _discountAmount(base);
    v.netTotal = _grandTotal();
    if (const std::optional<QString> refused = purchasesave::refusal(v)) {
        Util::showSnackBar(this, *refused);
        return;
    }
    v.roundOffOpen = m_s._roundOffOpen;
    v.roundOffPlus = m_s._roundOffPlus;
    v.roundOffText = m_roundOff->text();
    v.billDate = m_s._billDate.date();
    const auto &clock = purchaseBillHooks().clock;
    // The day comes from the editor but the time from the moment of saving. With the clock hook
    // emptied, ShopClock is asked directly.
    v.savedAt = (clock ? clock() : ShopClock::now()).time();
    v.note = m_notes->text();
    v.billId = m_billId;
    const std::optional<MybusinessDatum> &business = m_business.selectedBusiness();
    v.businessId = business && business->id ? QString::number(*business->id) : QString();
    // The party can be used without a test because refusal() has already turned back a bill
    // without a supplier. This line must stay below that check.
    v.supplierId = party->id;
    v.invoiceNumber = m_invoiceNumber->text();
    v.attachment = m_s._attachment;
    v.panelNav = appContainer().read(panelNavProvider);
    v.taxParties = billrequest::taxPartiesOf(m_business);

    // Set before the call, so that a completion that runs at once still has the last word; set
    // afterwards, the flag could stay true for good.
    m_s._isSaving = true;
    QPointer<PurchaseInvoiceCreateBill> self(this);
    m_business.InvoiceAdd(purchasesave::purchaseRequest(v), this, Completion<bool>([self](bool ok) {
                              if (!self) {
                                  return;
                              }
                              self->m_s._isSaving = false;
                              if (ok) {
                                  // After a failure the number and the attachment stay, so the
                                  // user can try again without entering them anew. The cart and
                                  // the other fields are not touched here in either case.
                                  self->m_invoiceNumber->clear();
                                  self->setAttachment(std::nullopt);
                              }
                              // Comes last because a listener may close the editor in response;
                              // nothing after it may use self.
                              Q_EMIT self->saveFinished(ok);
                          }));
}
