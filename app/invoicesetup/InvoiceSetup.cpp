/*
 * Builds the page for the invoice settings and keeps its edits until they are saved. The switches'
 * values, the legal rows and the terms live in members, the prefixes and the bill number in text
 * controllers. _loadInvoiceSettings() fills all of them from the shared business state, refresh()
 * draws the member values, and request() gathers what save() sends. A change signal from the state
 * runs only refresh(), so it redraws the page without overwriting edits, whereas a load replaces
 * them.
 */
#include "invoicesetup/InvoiceSetup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include "components/HeadingTextFormField.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/SwitchCheckBox.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "engine/LogCategory.h"
#include "invoicesetup/SetupInks.h"
#include "invoicesetup/TermsBottomSheet.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"

TANDIRO_LOGGING_CATEGORY(lcInvoiceSetup, "tandiro.printing.invoicesetup")

namespace {

AddBusinesProvider *invoiceSetupState() {
    return appContainer().read(addBusinesProvider);
}

// `color` is a function and not a text, so the style is made from the colour that holds when it is
// called, and callers can pass SetupInks::text or SetupInks::muted as they stand. Labels wrap, so
// a long term or legal value grows downwards.
QLabel *invoiceSetupText(const QString &text, int size, std::function<QString()> color,
                         QWidget *parent, bool semibold = false) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(size);
    if (semibold) {
        font.setWeight(QFont::DemiBold);
    }
    label->setFont(font);
    ThemePalette::followStyle(label, [color = std::move(color)] {
        return QStringLiteral("color: %1; background: transparent;").arg(color());
    });
    label->setWordWrap(true);
    return label;
}

// The #card selector keeps the border and ground to the frame; a bare rule would reach the labels
// and fields inside as well.
QWidget *invoiceSetupCard(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("card"));
    ThemePalette::followStyle(card, [] {
        return QStringLiteral(
                   "#card { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(appIsDark ? QStringLiteral("#26323A") : QStringLiteral("#FFFFFF"),
                 SetupInks::line());
    });
    return card;
}

QHBoxLayout *invoiceSetupHeading(const QString &icon, const QString &key, QWidget *parent) {
    auto *row = new QHBoxLayout;
    row->addWidget(
        (new MaterialIcon(icon, 20, SetupInks::icon(), parent))->followThemeColor(SetupInks::icon));
    row->addWidget(invoiceSetupText(TranslateX::tr(key), 15, SetupInks::text, parent, true), 1);
    return row;
}

QPushButton *invoiceSetupPencil(const QString &name, QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(28, 28);
    // The icon lies on the button, so it has to let the mouse through for the button to be
    // clicked. 18 in 28 leaves 5 on each side, hence move(5, 5).
    auto *icon = new MaterialIcon(QStringLiteral("edit"), 18, QColor(0x1E, 0x88, 0xE5), button);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->move(5, 5);
    return button;
}

QString invoiceSetupFlag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

InvoiceSetup::InvoiceSetup(QWidget *parent)
    : QWidget(parent),
      m_saleCounter(new TextEditingController(QString(), this)),
      m_salePrefix(new TextEditingController(QString(), this)),
      m_saleReturnPrefix(new TextEditingController(QString(), this)),
      m_purchasePrefix(new TextEditingController(QString(), this)),
      m_purchaseReturnPrefix(new TextEditingController(QString(), this)) {
    setObjectName(QStringLiteral("InvoiceSetup"));
    ThemePalette::followGround(this, QColor(0xF5, 0xF6, 0xF8), QColor(0x1D, 0x26, 0x2C));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(14, 10, 14, 10);
    auto *back = new QPushButton(this);
    back->setObjectName(QStringLiteral("back"));
    back->setFlat(true);
    back->setFixedSize(32, 32);
    auto *backIcon = new MaterialIcon(QStringLiteral("arrow_back"), 22, Qt::black, back);
    backIcon->followThemeColor(ThemePalette::ink);
    backIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    backIcon->move(5, 5);
    connect(back, &QPushButton::clicked, this,
            [] { appContainer().read(panelNavProvider)->pop(); });
    bar->addWidget(back);
    bar->addWidget(invoiceSetupText(TranslateX::tr(QStringLiteral("invoicebill")), 18,
                                    SetupInks::text, this, true),
                   1);
    outer->addLayout(bar);

    // Page 0 is the loading sign and page 1 the form. refresh() picks by these numbers, so the
    // form must be added second.
    m_body = new QStackedWidget(this);
    outer->addWidget(m_body, 1);
    m_body->addWidget(new Loading(60, m_body));

    auto *scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 6, 14, 14);
    column->setSpacing(12);
    scroll->setWidget(content);
    m_body->addWidget(scroll);

    column->addLayout(invoiceSetupHeading(QStringLiteral("visibility"),
                                          QStringLiteral("invoicedisplay"), content));
    auto *switches = invoiceSetupCard(content);
    auto *switchColumn = new QVBoxLayout(switches);
    // Adds a row to the card and returns its switch for refresh(). `flag` must point at a member
    // of the page, because the handler writes through it long after this function has ended. An
    // empty subtitle leaves out the second label.
    const auto settingsRow = [&](const QString &name, const QString &title, const QString &subtitle,
                                 bool *flag) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->addWidget(invoiceSetupText(TranslateX::tr(title), 14, SetupInks::text, switches));
        if (!subtitle.isEmpty()) {
            texts->addWidget(
                invoiceSetupText(TranslateX::tr(subtitle), 12, SetupInks::muted, switches));
        }
        row->addLayout(texts, 1);
        auto *toggle = new SwitchCheckBox(switches);
        toggle->setObjectName(name);
        connect(toggle, &QCheckBox::toggled, this, [flag](bool on) { *flag = on; });
        row->addWidget(toggle);
        switchColumn->addLayout(row);
        return toggle;
    };
    m_logoSwitch =
        settingsRow(QStringLiteral("showlogo"), QStringLiteral("showlogo"), {}, &m_showLogo);
    auto *divider = new QFrame(switches);
    divider->setFrameShape(QFrame::HLine);
    ThemePalette::followStyle(divider,
                              [] { return QStringLiteral("color: %1;").arg(SetupInks::line()); });
    switchColumn->addWidget(divider);
    m_mobileSwitch = settingsRow(QStringLiteral("showmobile"), QStringLiteral("showmobile"),
                                 QStringLiteral("customerbill"), &m_showMobile);
    auto *divider2 = new QFrame(switches);
    divider2->setFrameShape(QFrame::HLine);
    ThemePalette::followStyle(divider2,
                              [] { return QStringLiteral("color: %1;").arg(SetupInks::line()); });
    switchColumn->addWidget(divider2);
    m_dueSwitch = settingsRow(QStringLiteral("showbalance"), QStringLiteral("showbalance"),
                              QStringLiteral("previousdue"), &m_showDue);
    column->addWidget(switches);

    auto *legalHeading = invoiceSetupHeading(QStringLiteral("description"),
                                             QStringLiteral("otherlegaldetails"), content);
    auto *legalPencil = invoiceSetupPencil(QStringLiteral("editLegal"), content);
    connect(legalPencil, &QPushButton::clicked, this, [this] { _openLegalDetailsSheet(); });
    legalHeading->addWidget(legalPencil);
    column->addLayout(legalHeading);
    m_legalList = new QVBoxLayout;
    column->addLayout(m_legalList);

    column->addLayout(
        invoiceSetupHeading(QStringLiteral("description"), QStringLiteral("legalfooter"), content));
    auto *termsCard = invoiceSetupCard(content);
    auto *termsColumn = new QVBoxLayout(termsCard);
    auto *termsTitle = new QHBoxLayout;
    termsTitle->addWidget(invoiceSetupText(TranslateX::tr(QStringLiteral("terms")), 14,
                                           SetupInks::text, termsCard, true),
                          1);
    auto *termsPencil = invoiceSetupPencil(QStringLiteral("editTerms"), termsCard);
    connect(termsPencil, &QPushButton::clicked, this, [this] { openTermsSheet(); });
    termsTitle->addWidget(termsPencil);
    termsColumn->addLayout(termsTitle);
    auto *termsBox = new QScrollArea(termsCard);
    termsBox->setObjectName(QStringLiteral("termsBox"));
    termsBox->setFixedHeight(110);
    termsBox->setWidgetResizable(true);
    termsBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Its own sheet keeps the kit from giving the scroll body the page's ground, so the
    // sheet names the ground itself.
    ThemePalette::followStyle(termsBox, [] {
        return QStringLiteral("#termsBox { border: 1px solid %1; background: transparent; }")
            .arg(SetupInks::line());
    });
    termsBox->viewport()->setAutoFillBackground(false);
    auto *termsHost = new QWidget(termsBox);
    m_termsList = new QVBoxLayout(termsHost);
    m_termsList->setSpacing(6);
    termsBox->setWidget(termsHost);
    termsHost->setAutoFillBackground(false);  // setWidget turned it on
    termsColumn->addWidget(termsBox);
    column->addWidget(termsCard);

    column->addLayout(
        invoiceSetupHeading(QStringLiteral("description"), QStringLiteral("prefix"), content));
    auto *prefixCard = invoiceSetupCard(content);
    auto *prefixColumn = new QVBoxLayout(prefixCard);
    // The same name goes to the field and its controller. The field is returned because refresh()
    // needs the bill number's one to switch it on and off; the others are reached through their
    // controllers alone.
    const auto field = [&](const QString &name, const QString &key,
                           TextEditingController *controller) {
        HeadingTextFormField::Params params;
        params.headingtext = TranslateX::tr(key);
        auto *f = new HeadingTextFormField(controller, TranslateX::tr(key), params, prefixCard);
        f->setObjectName(name);
        controller->setObjectName(name);
        prefixColumn->addWidget(f);
        return f;
    };
    m_counterField =
        field(QStringLiteral("saleCounter"), QStringLiteral("Bill No."), m_saleCounter);
    field(QStringLiteral("salePrefix"), QStringLiteral("sellprefix"), m_salePrefix);
    field(QStringLiteral("saleReturnPrefix"), QStringLiteral("salereturnprefix"),
          m_saleReturnPrefix);
    field(QStringLiteral("purchasePrefix"), QStringLiteral("purcprefix"), m_purchasePrefix);
    field(QStringLiteral("purchaseReturnPrefix"), QStringLiteral("returnprefix"),
          m_purchaseReturnPrefix);
    column->addWidget(prefixCard);

    auto *saveButton = new MyButton(
        QStringLiteral("#1E88E5"), TranslateX::tr(QStringLiteral("saveinvoice")),
        QStringLiteral("#FFFFFF"), MyButton::Params{.onclick = [this] { save(); }}, content);
    saveButton->setObjectName(QStringLiteral("saveInvoice"));
    column->addWidget(saveButton);
    column->addStretch(1);

    // Connected only now, as refresh() uses the switches, the counter field and both lists. The
    // direct call then draws the starting values before any load has answered.
    connect(invoiceSetupState(), &AddBusinesProvider::changed, this, [this] { refresh(); });
    refresh();
    // A zero timer starts the loads once the event loop runs again, so their answers find a page
    // that is complete. The licence types are fetched as well because rebuildLegal() turns ids
    // into names with them.
    QTimer::singleShot(0, this, [this] {
        _loadInvoiceSettings();
        invoiceSetupState()->getLicensesList(this);
    });
}

InvoiceSetup::~InvoiceSetup() = default;

// Brings the widgets in line with the members and the business state. It leaves the text
// controllers alone, so a change signal while someone types does not touch the typed text.
void InvoiceSetup::refresh() {
    AddBusinesProvider *state = invoiceSetupState();
    m_body->setCurrentIndex(state->invoiceSettingsLoading() ? 0 : 1);
    // The bill number can be edited only as long as the state lists no bills.
    m_counterField->setEnabled(state->billList().isEmpty());
    // setChecked() would emit toggled and run the handlers that write the flags. Blocking the
    // three until the function ends keeps this one way, from member to switch.
    const QSignalBlocker a(m_logoSwitch), b(m_mobileSwitch), c(m_dueSwitch);
    m_logoSwitch->setChecked(m_showLogo);
    m_mobileSwitch->setChecked(m_showMobile);
    m_dueSwitch->setChecked(m_showDue);
    rebuildLegal();
    rebuildTerms();
}

// Fetches the settings of the selected business and puts them over whatever the page holds,
// unsaved edits included. The page is touched only if the call succeeded, the page still exists
// and the state has data; `done` gets the result in each case.
void InvoiceSetup::_loadInvoiceSettings(Completion<bool> fn) {
    const Completion<bool> done(this, std::move(fn));
    const QPointer<InvoiceSetup> self(this);
    invoiceSetupState()->getinvoiceSettings(
        invoiceSetupState()->selectedBusinessId(), this, QStringLiteral("1"),
        [self, done](bool ok) {
            const auto &model = invoiceSetupState()->invoiceSetting();
            if (ok && self && model && model->data) {
                const InvoiceSettingData &d = *model->data;
                // Only 1 counts as on; any other value leaves the switch off.
                self->m_showLogo = d.show_shop_logo == 1;
                self->m_showMobile = d.show_mobile_number == 1;
                self->m_showDue = d.show_customer_due_balance == 1;
                // No control here changes this text; it is kept so that request() can send it
                // back.
                self->m_signLabel = d.sign_label.value_or(QString()).trimmed();
                self->m_salePrefix->setText(d.sale_prefix.value_or(QString()).trimmed());
                self->m_saleCounter->setText(QString::number(d.sale_invoice_counter.value_or(0)));
                self->m_saleReturnPrefix->setText(
                    d.sale_return_prefix.value_or(QString()).trimmed());
                self->m_purchasePrefix->setText(d.purchase_prefix.value_or(QString()).trimmed());
                self->m_purchaseReturnPrefix->setText(
                    d.purchase_return_prefix.value_or(QString()).trimmed());
                self->m_terms = d.terms_conditions;
                self->m_legalRows.clear();
                for (const OtherLegalDetail &detail :
                     d.other_legal_details.value_or(QList<OtherLegalDetail>())) {
                    self->m_legalRows.append({detail.id ? QString::number(*detail.id) : QString(),
                                              detail.label.value_or(QString()).trimmed(),
                                              detail.value.value_or(QString()).trimmed()});
                }
                self->refresh();
            }
            done(ok);
        });
}

// A row's label may hold the id of a licence type as text. With a type of id 3 in the list, the
// label "3" gives that type's name; a label that matches no id, or a type without a name, comes
// back as it is. So rows can be drawn before the list has arrived.
QString InvoiceSetup::_licenseName(const QString &label) const {
    for (const LicenseTypeDatum &type : invoiceSetupState()->licenseTypeList()) {
        if (type.id && QString::number(*type.id) == label) {
            return type.name ? *type.name : label;
        }
    }
    return label;
}

// The answer is optional: without a value the page keeps its rows, while an empty list does
// replace them and removes them all. The QPointer covers a page that closes while the sheet is
// open.
void InvoiceSetup::_openLegalDetailsSheet() {
    AddBusinesProvider *state = invoiceSetupState();
    const QPointer<InvoiceSetup> self(this);
    LegalDetailsSheet::showLegalDetailsSheet(this, m_legalRows, state->licenseTypeList(),
                                             state->licenseTypes().has_value(),
                                             [self](const std::optional<QList<LegalRowMap>> &rows) {
                                                 if (rows && self) {
                                                     self->m_legalRows = *rows;
                                                     self->refresh();
                                                 }
                                             });
}

// No value leaves m_terms alone, as with the legal rows; an empty list clears the terms, and
// refresh() then shows the placeholder line. New terms are held in the page until save() sends
// them.
void InvoiceSetup::openTermsSheet() {
    const QPointer<InvoiceSetup> self(this);
    TermsBottomSheet::showTermsConditionBottomSheet(
        this, m_terms, [self](const std::optional<QList<QString>> &terms) {
            if (terms && self) {
                self->m_terms = *terms;
                self->refresh();
            }
        });
}

// Makes the body from the page as it stands now. Each entry is a pair with a text first, which is
// what makes nlohmann read the outer list as an object, and the ordered type keeps the keys in the
// order written here.
nlohmann::ordered_json InvoiceSetup::request() const {
    // Trimming happens here and not in the fields, so a prefix typed as " INV " is sent as "INV".
    // The terms do not pass through this and go out as they are.
    const auto text = [](const QString &s) { return s.trimmed().toStdString(); };
    const QString businessId = invoiceSetupState()->selectedBusinessId();
    nlohmann::ordered_json terms = nlohmann::ordered_json::array();
    for (const QString &term : m_terms) {
        terms.push_back(term.toStdString());
    }
    // With no business selected the id goes out as JSON null and not as an empty text. Flags and
    // the counter are sent as texts, not as numbers.
    return {
        {"bussiness_id", businessId.isEmpty() ? nlohmann::ordered_json()
                                              : nlohmann::ordered_json(text(businessId))},
        {"show_shop_logo", invoiceSetupFlag(m_showLogo).toStdString()},
        {"show_mobile_number", invoiceSetupFlag(m_showMobile).toStdString()},
        {"show_customer_due_balance", invoiceSetupFlag(m_showDue).toStdString()},
        {"show_qr_code", "1"},
        {"sign_label", text(m_signLabel)},
        {"sale_prefix", text(m_salePrefix->text())},
        {"sale_counter", text(m_saleCounter->text())},
        {"sale_return_prefix", text(m_saleReturnPrefix->text())},
        {"purchase_prefix", text(m_purchasePrefix->text())},
        {"purchase_return_prefix", text(m_purchaseReturnPrefix->text())},
        {"terms_conditions", terms},
    };
}

// Runs in three steps, each started by the answer to the one before: send, load again, close the
// page. A failed send stops there, because a load would replace the edits.
void InvoiceSetup::save() {
    const QPointer<InvoiceSetup> self(this);
    invoiceSetupState()->invoiceSettings(this, request(), [self](bool saved) {
        if (!self) {
            return;
        }
        if (!saved) {
            // The business state has shown why; the operator's edits stay to try again.
            qCDebug(lcInvoiceSetup) << "invoice settings not saved; edits kept";
            return;
        }
        // The result of this load is not looked at: the save itself has succeeded, so the page
        // closes either way. The function captures nothing of the page, and canPop() covers the
        // case where no panel is left to close.
        self->_loadInvoiceSettings([](bool) {
            PanelNavigationProvider *panels = appContainer().read(panelNavProvider);
            if (panels->canPop()) {
                panels->pop();
            }
        });
    });
}

void InvoiceSetup::rebuildLegal() {
    // takeAt() gives up the layout item but deletes neither it nor its widget, so both are handled
    // here. deleteLater() waits for the event loop, and hide() keeps the old row from showing
    // until then.
    while (QLayoutItem *item = m_legalList->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const LegalRowMap &row : m_legalRows) {
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("legalBlock"));
        auto *lines = new QVBoxLayout(block);
        lines->setContentsMargins(4, 2, 4, 2);
        auto *name = invoiceSetupText(_licenseName(row.label), 12, SetupInks::muted, block);
        name->setObjectName(QStringLiteral("legalName"));
        lines->addWidget(name);
        auto *value = invoiceSetupText(row.value, 14, SetupInks::text, block);
        value->setObjectName(QStringLiteral("legalValue"));
        lines->addWidget(value);
        m_legalList->addWidget(block);
    }
}

void InvoiceSetup::rebuildTerms() {
    // Emptied like the legal rows, except that the closing stretch comes out as an item without a
    // widget, where only the item is deleted.
    while (QLayoutItem *item = m_termsList->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The early return leaves out the closing stretch, because the placeholder takes the free
    // height itself and is centred in it.
    if (m_terms.isEmpty()) {
        auto *none = invoiceSetupText(TranslateX::tr(QStringLiteral("noadded")), 13,
                                      SetupInks::muted, nullptr);
        none->setAlignment(Qt::AlignCenter);
        none->setObjectName(QStringLiteral("noTerms"));
        m_termsList->addWidget(none, 1);
        return;
    }
    for (const QString &term : m_terms) {
        auto *line =
            invoiceSetupText(QStringLiteral("\u2022 ") + term, 13, SetupInks::text, nullptr);
        line->setObjectName(QStringLiteral("termLine"));
        m_termsList->addWidget(line);
    }
    // Pushes a short list to the top of the box; without it the lines would spread over the whole
    // height.
    m_termsList->addStretch(1);
}
