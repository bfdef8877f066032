/*
 * Builds the editable sections of a bill's footer and keeps them in step with the bill editor
 * hosting them, which holds their state. Header taps, buttons and charge edits write through the
 * host's flags, its text controllers or the business state's charge list and then call
 * footerChanged(); the host's redrawn() signal runs refresh() in the sections connected to it. For
 * charges, discount and round-off, refresh() only copies state into widgets and must not call
 * footerChanged(), or one redraw could set off the next. The sections hold the host by reference,
 * so it has to outlive them.
 */
#include "billing/BillFooterSections.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "billing/BillFooterHost.h"
#include "billing/BillFooterWidgets.h"
#include "billing/SaleTotals.h"
#include "billview/figures/BillFigures.h"
#include "catalogue/productform/ProductFormTaxSlabs.h"
#include "components/TextEditingController.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/ScreenRegistry.h"

namespace {

// Entry 0 of each charge's drop-down; the slabs follow it, so slab i sits at entry i + 1.
const QString kNoSlab = QStringLiteral("None (0%)");

BillFooterSeams defaultBillFooterSeams() {
    BillFooterSeams seams;
    seams.openPaymentCollection = [](QWidget *context, std::function<void()> closed) {
        Util::AdaptiveSheetOptions options;
        options.maxDialogWidth = 560;  // the page's tiles are laid out for it
        Util::showAdaptiveSheet(
            context,
            [](QWidget *) {
                return ScreenRegistry::make(ScreenKey::PaymentCollection{}, "BillPaymentSection");
            },
            [closed](const QVariant &) { closed(); }, options);
    };
    return seams;
}

// The entry of the slab list a charge's slab is: its label first, else its rate; 0 none.
int chargeSlabEntry(const AdditionalChargeItem &charge, const QList<Result> &slabs) {
    // Zero has two meanings for the caller: no slab at all, as here, or a rate that matches no
    // entry, as at the end. showChargeSlab() tells them apart by gstPercent().
    if (!charge.slabPercent && !charge.slabLabel) {
        return 0;
    }
    // Labels are tried over the whole list before rates, since two slabs may share a rate. With
    // slabs "GST 5%" and "GST 18%", a charge labelled "GST 18%" matches at i = 1 and gives entry
    // 2.
    for (int i = 0; i < slabs.size(); ++i) {
        if (charge.slabLabel && slabs.at(i).label == charge.slabLabel) {
            return i + 1;
        }
    }
    // For a charge with a rate but no label, or with a label no slab has; the first slab of equal
    // rate wins.
    for (int i = 0; i < slabs.size(); ++i) {
        if (BillFigures::readNumber(slabs.at(i).gst_percent) == charge.gstPercent()) {
            return i + 1;
        }
    }
    return 0;
}

// The drop-down on the charge's entry. A rate kept from an edited bill that no slab has
// gets an entry after the slabs, showing the rate it is charged at.
void showChargeSlab(QComboBox *box, const AdditionalChargeItem &charge,
                    const QList<Result> &slabs) {
    int entry = chargeSlabEntry(charge, slabs);
    if (entry == 0 && charge.gstPercent() > Decimal()) {
        entry = int(slabs.size()) + 1;
        const QString kept =
            QStringLiteral("GST ") + saletotals::_fmt(charge.gstPercent()) + QLatin1Char('%');
        // With 3 slabs the box holds entries 0 to 3 and the kept rate goes to entry 4. After the
        // trimming, a count of 4 means the entry is still to be added; a count of 5 means it
        // exists and only its text is renewed. Repeated refreshes therefore don't pile up entries.
        while (box->count() > entry + 1) {
            box->removeItem(box->count() - 1);
        }
        if (box->count() == entry) {
            box->addItem(kept);
        } else {
            box->setItemText(entry, kept);
        }
    }
    // Setting the index from code doesn't emit activated(), the one signal rebuildRows() connects,
    // so showing a slab is not taken for choosing it.
    if (box->currentIndex() != entry) {
        box->setCurrentIndex(entry);
    }
}

QString chargeWithGstText(const AdditionalChargeItem &charge) {
    // The row leaves the cess out; the charge's total, which "Total" adds, has it.
    return QStringLiteral("\u20B9") + saletotals::_fmt(charge.amount() + charge.gstAmount());
}

}  // namespace

BillFooterSeams &billFooterSeams() {
    static BillFooterSeams seams = defaultBillFooterSeams();
    return seams;
}

void resetBillFooterSeams() {
    billFooterSeams() = defaultBillFooterSeams();
}

// --- Header -------------------------------------------------------------------------

BillSectionHeader::BillSectionHeader(const QString &title, bool withAdd, QWidget *parent)
    : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(8);
    m_icon = billfooter::text(QStringLiteral("+"), 16, QFont::DemiBold, this);
    m_icon->setFixedWidth(18);
    row->addWidget(m_icon);
    row->addWidget(billfooter::text(title, 14, QFont::DemiBold, this), 1);
    if (withAdd) {
        m_add = new QPushButton(QStringLiteral("+"), this);
        m_add->setObjectName(QStringLiteral("sectionAdd"));
        m_add->setFixedSize(22, 22);
        m_add->setStyleSheet(
            QStringLiteral("QPushButton{border:1px solid #3F51B5;border-radius:11px;color:#3F51B5;"
                           "background:transparent;font-weight:700}"));
        // The button takes its own mouse events, so a click on it asks for an entry without also
        // reaching mouseReleaseEvent() and toggling the section.
        connect(m_add, &QPushButton::clicked, this, &BillSectionHeader::addRequested);
        row->addWidget(m_add);
    }
    // Comes last because setOpen() works on m_icon and, where there is one, hides m_add.
    setOpen(false);
}

// Changes only the look. The open state itself is the host's, so a section that can open passes
// the flag in from its refresh().
void BillSectionHeader::setOpen(bool open, bool iconShown) {
    m_icon->setText(open ? QStringLiteral("\u25B2") : QStringLiteral("+"));
    QFont font = m_icon->font();
    font.setPixelSize(open ? 11 : 16);
    m_icon->setFont(font);
    m_icon->setVisible(iconShown);
    if (m_add) {
        m_add->setVisible(open);
    }
}

// A release outside the header is ignored, so dragging off before letting go cancels the tap. The
// labels pass their mouse events up, which makes the title tappable too. Slots of toggled() run
// before the base call, so they must not delete the header.
void BillSectionHeader::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT toggled();
    }
    QWidget::mouseReleaseEvent(event);
}

// --- Additional charges -------------------------------------------------------------

BillChargesSection::BillChargesSection(BillFooterHost &host, QWidget *parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("chargesSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new BillSectionHeader(QStringLiteral("Additional Charges"), true, this);
    m_header->setObjectName(QStringLiteral("chargesHeader"));
    column->addWidget(m_header);
    m_rowsBox = new QWidget(this);
    m_rows = new QVBoxLayout(m_rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    column->addWidget(m_rowsBox);

    // footerFlags() returns a copy of the struct, but its pointers lead to the host's own flags,
    // so the reference changes the host's state. The chargesOpen pointer must not be null.
    connect(m_header, &BillSectionHeader::toggled, this, [this] {
        bool &open = *m_host.footerFlags().chargesOpen;
        open = !open;
        // Opening an empty section starts the first charge at once. addCharge() already rebuilds,
        // refreshes and reports to the host, hence the return; going on would report twice.
        if (open && m_host.footerBusiness().additionalCharges().isEmpty()) {
            addCharge();
            return;
        }
        refresh();
        m_host.footerChanged();
    });
    connect(m_header, &BillSectionHeader::addRequested, this, &BillChargesSection::addCharge);
    connect(&m_host.footerNotifier(), &BillFooterNotifier::redrawn, this,
            &BillChargesSection::refresh);
    // The drop-downs get their entries when a row is built, so a new slab list needs new rows;
    // refresh() alone would pick an entry in boxes filled from the old list.
    connect(&ProductFormTaxSlabs::instance(), &ProductFormTaxSlabs::changed, this,
            &BillChargesSection::rebuildRows);
    rebuildRows();
}

// Takes a copy of the list, changes it and hands it back whole, as the other edits do. The rows
// are rebuilt before footerChanged(), so a redraw it sets off finds as many rows as charges and
// only refreshes.
void BillChargesSection::addCharge() {
    QList<AdditionalChargeItem> charges = m_host.footerBusiness().additionalCharges();
    charges.append(AdditionalChargeItem{});
    m_host.footerBusiness().setAdditionalCharges(std::move(charges));
    rebuildRows();
    m_host.footerChanged();
}

// Rows keep the index they were built with. With three charges, removing charge 1 turns charge 2
// into charge 1, so all rows are rebuilt to renew their indexes. An index outside the list does
// nothing.
void BillChargesSection::removeCharge(qsizetype index) {
    QList<AdditionalChargeItem> charges = m_host.footerBusiness().additionalCharges();
    if (index < 0 || index >= charges.size()) {
        return;
    }
    charges.removeAt(index);
    m_host.footerBusiness().setAdditionalCharges(std::move(charges));
    rebuildRows();
    m_host.footerChargesEdited();
    m_host.footerChanged();
}

// A change that arrives while refresh() fills the fields is dropped, as it came from the list and
// not from the user. The index is checked against charges and rows, since both are read. A name
// alters no figure, so footerChargesEdited() is not called.
void BillChargesSection::nameTyped(qsizetype index) {
    QList<AdditionalChargeItem> charges = m_host.footerBusiness().additionalCharges();
    if (m_writing || index >= charges.size() || index >= m_shown.size()) {
        return;
    }
    charges[index].name = m_shown.at(index).name->text();
    m_host.footerBusiness().setAdditionalCharges(std::move(charges));
    m_host.footerChanged();
}

// Stores the text as typed, not a parsed number. A redraw that follows then finds field and list
// equal and leaves a half-typed amount alone.
void BillChargesSection::amountTyped(qsizetype index) {
    QList<AdditionalChargeItem> charges = m_host.footerBusiness().additionalCharges();
    if (m_writing || index >= charges.size() || index >= m_shown.size()) {
        return;
    }
    charges[index].amountText = m_shown.at(index).amount->text();
    m_host.footerBusiness().setAdditionalCharges(std::move(charges));
    m_host.footerChargesEdited();
    m_host.footerChanged();
}

// Entry 0 is the "None" entry, 1 up to the slab count are slabs, and the one after them is the
// kept rate from showChargeSlab(). Entry 2 therefore applies slabs.at(1).
void BillChargesSection::slabChosen(qsizetype index, int entry) {
    QList<AdditionalChargeItem> charges = m_host.footerBusiness().additionalCharges();
    const QList<Result> &slabs = ProductFormTaxSlabs::instance().slabs();
    if (m_writing || index >= charges.size()) {
        return;
    }
    // Has to come before the clearing below, which catches entries past the slabs and would wipe
    // the rate. A rate without a label is what marks a kept rate.
    if (entry > slabs.size() && !charges[index].slabLabel && charges[index].slabPercent) {
        return;  // the kept rate of an edited bill, chosen again
    }
    if (entry <= 0 || entry > slabs.size()) {
        charges[index].clearSlab();
    } else {
        saletotals::applySlab(charges[index], slabs.at(entry - 1));
    }
    m_host.footerBusiness().setAdditionalCharges(std::move(charges));
    m_host.footerChargesEdited();
    m_host.footerChanged();
}

// Replaces all rows and ends in refresh(). Needed when the number of charges or the slab list
// changes, because a row's callbacks carry a fixed index. For edits inside a row refresh() is
// enough and keeps the field being typed in alive.
void BillChargesSection::rebuildRows() {
    for (const Row &row : std::as_const(m_shown)) {
        m_rows->removeWidget(row.widget);
        // Deletion waits for the event loop, since this call may come from the delete button
        // inside the very row. Until then the row would still show, hence the hide().
        row.widget->hide();
        row.widget->deleteLater();
    }
    m_shown.clear();
    const QList<AdditionalChargeItem> &charges = m_host.footerBusiness().additionalCharges();
    const QList<Result> &slabs = ProductFormTaxSlabs::instance().slabs();
    for (qsizetype i = 0; i < charges.size(); ++i) {
        const AdditionalChargeItem &charge = charges.at(i);
        Row row;
        row.widget = new QWidget(m_rowsBox);
        row.widget->setObjectName(QStringLiteral("chargeRow"));
        auto *outer = new QVBoxLayout(row.widget);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(4);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        QPushButton *remove = billfooter::deleteButton(QStringLiteral("chargeDelete"), row.widget);
        connect(remove, &QPushButton::clicked, this, [this, i] { removeCharge(i); });
        line->addWidget(remove);

        row.name = new TextEditingController(charge.name, row.widget);
        FieldBehaviour nameBehaviour;
        nameBehaviour.onChanged = [this, i](const QString &) { nameTyped(i); };
        auto *name =
            new FormTextField(row.name, billfooter::fieldLook(QStringLiteral("Charge Name")),
                              std::move(nameBehaviour), row.widget);
        name->setObjectName(QStringLiteral("chargeName"));
        line->addWidget(name, 1);

        row.slab = new QComboBox(row.widget);
        row.slab->setObjectName(QStringLiteral("chargeSlab"));
        row.slab->addItem(kNoSlab);
        // A slab without a label still gets its blank entry, or the entries after it would no
        // longer line up with their slabs.
        for (const Result &slab : slabs) {
            row.slab->addItem(slab.label.value_or(QString()));
        }
        showChargeSlab(row.slab, charge, slabs);
        row.slab->setVisible(m_host.footerOffersTaxSlabs());
        row.slab->setMaximumWidth(130);
        QFont slabFont = row.slab->font();
        slabFont.setPixelSize(row.slab->currentIndex() == 0 ? 12 : 10);
        row.slab->setFont(slabFont);
        connect(row.slab, &QComboBox::activated, this,
                [this, i](int entry) { slabChosen(i, entry); });
        line->addWidget(row.slab);

        row.amount = new TextEditingController(charge.amountText, row.widget);
        FieldBehaviour amountBehaviour;
        amountBehaviour.type = KeyboardType::Decimal;
        amountBehaviour.inputFormatters = {billfooter::amountRule()};
        amountBehaviour.prefix = billfooter::prefixLabel(QStringLiteral("\u20B9"));
        amountBehaviour.onChanged = [this, i](const QString &) { amountTyped(i); };
        auto *amount = new FormTextField(row.amount, billfooter::fieldLook(QStringLiteral("0.00")),
                                         std::move(amountBehaviour), row.widget);
        amount->setObjectName(QStringLiteral("chargeAmount"));
        amount->setFixedWidth(90);
        line->addWidget(amount);
        outer->addLayout(line);

        row.withGst = billfooter::text(QString(), 12, QFont::DemiBold, row.widget,
                                       QStringLiteral("chargeWithGst"));
        row.withGst->setAlignment(Qt::AlignRight);
        outer->addWidget(row.withGst);
        auto *thin = new QWidget(row.widget);
        thin->setFixedHeight(1);
        thin->setAttribute(Qt::WA_StyledBackground);
        thin->setStyleSheet(QStringLiteral("background:rgba(103,103,103,0.25)"));
        outer->addWidget(thin);
        m_rows->addWidget(row.widget);
        m_shown.append(row);
    }
    refresh();
}

void BillChargesSection::refresh() {
    const QList<AdditionalChargeItem> &charges = m_host.footerBusiness().additionalCharges();
    // Only the count decides on a rebuild; a list of the same length is written into the existing
    // rows by position. rebuildRows() comes back here with equal counts, so the two don't call
    // each other endlessly.
    if (charges.size() != m_shown.size()) {
        rebuildRows();
        return;
    }
    const bool open = *m_host.footerFlags().chargesOpen;
    m_header->setOpen(open);
    m_rowsBox->setVisible(open && !charges.isEmpty());
    const QList<Result> &slabs = ProductFormTaxSlabs::instance().slabs();
    // No early return may come between here and the reset, or later typing would be ignored by
    // nameTyped(), amountTyped() and slabChosen().
    m_writing = true;
    for (qsizetype i = 0; i < charges.size(); ++i) {
        const AdditionalChargeItem &charge = charges.at(i);
        const Row &row = m_shown.at(i);
        // Writing only a differing text spares the field the user is typing in.
        if (row.name->text() != charge.name) {
            row.name->setText(charge.name);
        }
        if (row.amount->text() != charge.amountText) {
            row.amount->setText(charge.amountText);
        }
        showChargeSlab(row.slab, charge, slabs);
        // Without slabs the amount is all there is to show.
        row.withGst->setVisible(m_host.footerOffersTaxSlabs() && !charge.amountText.isEmpty());
        row.withGst->setText(chargeWithGstText(charge));
    }
    m_writing = false;
}

// --- Discounts ----------------------------------------------------------------------

BillDiscountSection::BillDiscountSection(BillFooterHost &host, QWidget *parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("discountSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new BillSectionHeader(QStringLiteral("Discounts"), false, this);
    m_header->setObjectName(QStringLiteral("discountHeader"));
    column->addWidget(m_header);
    m_row = new QWidget(this);
    auto *line = new QHBoxLayout(m_row);
    line->setContentsMargins(0, 0, 0, 6);
    line->setSpacing(8);
    QPushButton *remove = billfooter::deleteButton(QStringLiteral("discountDelete"), m_row);
    line->addWidget(remove);
    line->addWidget(billfooter::text(m_host.footerDiscountLabel(), 13, QFont::Normal, m_row), 1);

    FieldBehaviour percent;
    percent.type = KeyboardType::Decimal;
    percent.inputFormatters = {std::make_shared<billfooter::DigitsAndPointsFormatter>()};
    // The signs stand beside the fields; a hint repeating them read "% %" and "₹₹".
    FieldLook percentLook = billfooter::fieldLook(QStringLiteral("0"));
    percentLook.textAlignment = Qt::AlignRight;
    percent.suffix = billfooter::text(QStringLiteral("%"), 12, QFont::Normal, nullptr);
    // The field edits the host's own controller, so no onChanged is set and refresh() has no text
    // to copy. This section does not derive the amount from the percentage or the reverse.
    auto *percentField =
        new FormTextField(m_host.footerDiscountPercent(), percentLook, std::move(percent), m_row);
    percentField->setObjectName(QStringLiteral("discountPercent"));
    percentField->setFixedWidth(60);
    line->addWidget(percentField);

    FieldBehaviour amount;
    amount.type = KeyboardType::Decimal;
    amount.inputFormatters = {billfooter::amountRule()};
    amount.prefix = billfooter::prefixLabel(QStringLiteral("\u20B9"));
    auto *amountField =
        new FormTextField(m_host.footerDiscountAmount(),
                          billfooter::fieldLook(QStringLiteral("0.00")), std::move(amount), m_row);
    amountField->setObjectName(QStringLiteral("discountAmount"));
    amountField->setFixedWidth(80);
    line->addWidget(amountField);
    column->addWidget(m_row);

    // The header only folds the section; the two texts stay, unlike with the delete button below,
    // which clears them.
    connect(m_header, &BillSectionHeader::toggled, this, [this] {
        bool &open = *m_host.footerFlags().discountOpen;
        open = !open;
        refresh();
        m_host.footerChanged();
    });
    // The flag goes down before the texts are cleared, so whatever listens to the controllers
    // already finds the section closed.
    connect(remove, &QPushButton::clicked, this, [this] {
        *m_host.footerFlags().discountOpen = false;
        m_host.footerDiscountPercent()->clear();
        m_host.footerDiscountAmount()->clear();
        refresh();
        m_host.footerChanged();
    });
    connect(&m_host.footerNotifier(), &BillFooterNotifier::redrawn, this,
            &BillDiscountSection::refresh);
    refresh();
}

void BillDiscountSection::refresh() {
    const bool open = *m_host.footerFlags().discountOpen;
    m_header->setOpen(open);
    m_row->setVisible(open);
}

// --- Round-off ----------------------------------------------------------------------

namespace {

QPushButton *roundOffSign(const QString &sign, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(sign, parent);
    button->setObjectName(name);
    button->setFixedSize(34, 34);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// arg() replaces both %1 marks, so border and sign share a colour. The radius of 17 is half the 34
// set in roundOffSign(), which makes the circle; change them together.
void paintRoundOffSign(QPushButton *button, bool inForce) {
    const QString colour = inForce ? QStringLiteral("#3F51B5") : QStringLiteral("#9E9E9E");
    button->setStyleSheet(QStringLiteral("QPushButton{border:1.5px solid %1;border-radius:17px;"
                                         "color:%1;background:transparent;font-size:18px}")
                              .arg(colour));
}

}  // namespace

BillRoundOffSection::BillRoundOffSection(BillFooterHost &host, QWidget *parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("roundOffSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new BillSectionHeader(QStringLiteral("Round Off"), false, this);
    m_header->setObjectName(QStringLiteral("roundOffHeader"));
    column->addWidget(m_header);
    m_row = new QWidget(this);
    auto *line = new QHBoxLayout(m_row);
    line->setContentsMargins(0, 0, 0, 6);
    line->setSpacing(8);
    QPushButton *remove = billfooter::deleteButton(QStringLiteral("roundOffDelete"), m_row);
    line->addWidget(remove);
    line->addWidget(billfooter::text(QStringLiteral("Round Off"), 13, QFont::Normal, m_row), 1);
    m_minus = roundOffSign(QStringLiteral("\u2212"), QStringLiteral("roundOffMinus"), m_row);
    m_plus = roundOffSign(QStringLiteral("+"), QStringLiteral("roundOffPlus"), m_row);
    line->addWidget(m_minus);
    line->addWidget(m_plus);
    line->addWidget(billfooter::text(QStringLiteral("\u20B9"), 13, QFont::Normal, m_row));
    FieldBehaviour amount;
    amount.type = KeyboardType::Decimal;
    amount.inputFormatters = {billfooter::amountRule()};
    auto *field = new FormTextField(m_host.footerRoundOff(), billfooter::fieldLook(QString()),
                                    std::move(amount), m_row);
    field->setObjectName(QStringLiteral("roundOffAmount"));
    field->setFixedWidth(70);
    line->addWidget(field);
    column->addWidget(m_row);

    connect(m_header, &BillSectionHeader::toggled, this, [this] {
        // The section's open flag is the switch itself; the text stays for a reopening.
        bool &on = *m_host.footerFlags().roundOffOn;
        on = !on;
        refresh();
        m_host.footerChanged();
    });
    // Empties the amount as well as switching off, but leaves the chosen sign, so a reopened
    // section shows the same one.
    connect(remove, &QPushButton::clicked, this, [this] {
        *m_host.footerFlags().roundOffOn = false;
        m_host.footerRoundOff()->clear();
        refresh();
        m_host.footerChanged();
    });
    // Sets the direction rather than flipping it, so a second tap on the same sign changes
    // nothing. The click handlers copy this lambda, so it may end with the constructor.
    const auto sign = [this](bool add) {
        *m_host.footerFlags().roundOffAdd = add;
        refresh();
        m_host.footerChanged();
    };
    connect(m_minus, &QPushButton::clicked, this, [sign] { sign(false); });
    connect(m_plus, &QPushButton::clicked, this, [sign] { sign(true); });
    connect(&m_host.footerNotifier(), &BillFooterNotifier::redrawn, this,
            &BillRoundOffSection::refresh);
    refresh();
}

// Both signs are painted from the one flag, so exactly one of them shows as in force.
void BillRoundOffSection::refresh() {
    const BillFooterFlags flags = m_host.footerFlags();
    m_header->setOpen(*flags.roundOffOn);
    m_row->setVisible(*flags.roundOffOn);
    paintRoundOffSign(m_minus, !*flags.roundOffAdd);
    paintRoundOffSign(m_plus, *flags.roundOffAdd);
}

// --- Notes --------------------------------------------------------------------------

namespace {

// Refuses an edit as a whole instead of cutting it: at 145 characters a paste of 10 would make
// 155, and the old value stays. size() counts UTF-16 units, so many emoji use up two of the 150.
class NotesLengthFormatter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override {
        return newValue.text.size() > 150 ? oldValue : newValue;
    }
};

}  // namespace

BillNotesSection::BillNotesSection(BillFooterHost &host, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("notesSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(billfooter::divider(this));
    auto *header = new BillSectionHeader(QStringLiteral("Notes"), false, this);
    // Hides the plus sign, as nothing is connected to this header's toggled() and a tap opens
    // nothing.
    header->setOpen(false, false);
    column->addWidget(header);
    FieldLook look = billfooter::fieldLook(QStringLiteral("Type your note here"));
    look.enabled =
        FieldBorderStyle{FieldBorderStyle::Kind::Outline, QColor(0xD6, 0xD6, 0xDE), 1, 8};
    look.focused =
        FieldBorderStyle{FieldBorderStyle::Kind::Outline, QColor(0x3F, 0x51, 0xB5), 1.5, 8};
    look.padding = QMargins(10, 8, 10, 8);
    look.minLines = 3;
    look.maxLines = 3;
    FieldBehaviour behaviour;
    behaviour.type = KeyboardType::Multiline;
    behaviour.textInputAction = TextInputAction::Newline;
    behaviour.inputFormatters = {std::make_shared<NotesLengthFormatter>()};
    auto *field = new FormTextField(host.footerNotes(), look, std::move(behaviour), this);
    field->setObjectName(QStringLiteral("notesField"));
    column->addWidget(field);
    auto *counter =
        billfooter::text(QString(), 11, QFont::Normal, this, QStringLiteral("notesCounter"));
    counter->setAlignment(Qt::AlignRight);
    column->addWidget(counter);
    TextEditingController *notes = host.footerNotes();
    // Counts with the same size() as NotesLengthFormatter; the 150 written here has to change
    // along with the limit there.
    const auto count = [counter, notes] {
        counter->setText(QStringLiteral("%1/150").arg(notes->text().size()));
    };
    // The counter is the context object, so the connection ends with it even if the host's
    // controller lives on. The direct call below sets the first figure, before any change is
    // reported.
    connect(notes, &TextEditingController::changed, counter, count);
    count();
}

// --- The column ---------------------------------------------------------------------

QWidget *makeBillAdjustmentSections(BillFooterHost &host, QWidget *parent) {
    // The box owns the three sections, which appear in the order they are added. Deleting it
    // deletes them and, with them, their connections to the host's notifier.
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("adjustmentSections"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new BillDiscountSection(host, box));
    column->addWidget(new BillRoundOffSection(host, box));
    column->addWidget(new BillPaymentSection(host, box));
    return box;
}
