/*
 * Builds the sheet that adds or edits a bank account with its UPI ID. The fields work on the text
 * controllers of the page's bank form, so what is typed lands in that form directly and the sheet
 * keeps no copy. Saving, scanning and the choice of account type are handed to the page. The page
 * and the account provider report back through signals, which redraw the type buttons and the
 * state of the save button. The page is held weakly, so a sheet that outlives it stays harmless to
 * click.
 */
#include "dues/screens/BankAddFunction.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/HeadingTextFormField.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Semibold.h"
#include "components/SheetScrollArea.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "dues/rules/PaymentAccountRules.h"
#include "dues/screens/PaymentCollection.h"
#include "state/CommonProvider.h"
#include "ui/NavRoute.h"

namespace {

// Reads the theme flag at the moment of the call, so the theme followers below get the current
// colour when they ask again.
QString bankSheetTextColour() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141B");
}

// The two arguments are filled in together by marker number, not by place: %1 is the accent of the
// checked button and %2 the plain text colour, although %2 comes first in the text.
QString bankSheetTypeStyle() {
    return QStringLiteral(
               "QPushButton { border: 1px solid #BDBDBD; border-radius: 8px; padding: 8px 18px; "
               "font-weight: 600; background: transparent; color: %2; }"
               "QPushButton:checked { border: 1.5px solid %1; color: %1; }")
        .arg(ThemePalette::accentInk().name(), bankSheetTextColour());
}

}  // namespace

// Lays out two parts: a scrolling column with the fields and a footer with the save button. The
// page must be non-null here because its form and its signal are used at once; the guards on
// m_page matter only for later clicks.
BankAddFunction::BankAddFunction(PaymentCollection *page, bool editing, QWidget *parent)
    : QWidget(parent), m_page(page), m_editing(editing) {
    setObjectName(QStringLiteral("BankAddFunction"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new SheetScrollArea(this);
    scroll->setObjectName(QStringLiteral("bankSheetFields"));
    outer->addWidget(scroll, 1);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *heading = new Semibold(editing ? QStringLiteral("Edit Bank Account Details")
                                         : QStringLiteral("Add New Bank Account Details"),
                                 17, bankSheetTextColour(), {.start = true}, body);
    heading->setObjectName(QStringLiteral("bankSheetHeading"));
    // The heading gets a function rather than a colour, so a switch between light and dark
    // recolours it while the sheet is open.
    heading->followThemeColor([] { return QColor(bankSheetTextColour()); });
    column->addWidget(heading);

    const PaymentCollection::BankForm &form = page->bankForm();
    // Makes one field, names its inner editor and appends it to the column, so the order of the
    // calls below is the order on screen. It captures by reference and must stay local to this
    // constructor.
    const auto field = [&](TextEditingController *controller, const QString &title,
                           const QString &name, HeadingTextFormField::Params params) {
        params.headingtext = title;
        params.showhinttext = false;
        // Keeps messages away while the user types; they appear when validate() runs.
        params.validateOnInteraction = false;
        auto *made = new HeadingTextFormField(controller, title, std::move(params), body);
        made->field()->setObjectName(name);
        column->addWidget(made);
        return made;
    };
    field(form.bankName, QStringLiteral("Bank Name"), QStringLiteral("bankName"),
          {.type = KeyboardType::Name, .textInputAction = TextInputAction::Next});
    field(form.accountHolder, QStringLiteral("Account Holder Name"),
          QStringLiteral("accountHolder"),
          {.type = KeyboardType::Name, .textInputAction = TextInputAction::Next});
    // This field, the IFSC and the app name are kept as members because they are the ones with a
    // validator, and validate() goes through exactly these three.
    m_accountNo = field(form.accountNo, QStringLiteral("Account Number (Optional)"),
                        QStringLiteral("accountNo"),
                        {.type = KeyboardType::Number,
                         .textInputAction = TextInputAction::Next,
                         .validator = &paymentaccounts::accountNoError});
    m_ifsc = field(form.ifsc, QStringLiteral("IFSC Code (Optional)"), QStringLiteral("ifsc"),
                   {.type = KeyboardType::Text,
                    .textInputAction = TextInputAction::Next,
                    .validator = &paymentaccounts::ifscError});
    field(form.branch, QStringLiteral("Branch Name"), QStringLiteral("branch"),
          {.type = KeyboardType::Name, .textInputAction = TextInputAction::Next});

    auto *typeHeading = new QLabel(QStringLiteral("Account Type"), body);
    ThemePalette::followStyle(
        typeHeading, [] { return QStringLiteral("color: %1;").arg(bankSheetTextColour()); });
    column->addWidget(typeHeading);
    auto *types = new QHBoxLayout();
    m_savings = new QPushButton(QStringLiteral("Savings"), body);
    m_savings->setObjectName(QStringLiteral("accountTypeSavings"));
    m_current = new QPushButton(QStringLiteral("Current"), body);
    m_current->setObjectName(QStringLiteral("accountTypeCurrent"));
    // A button group is exclusive by default, so checking one type unchecks the other without
    // further code.
    auto *group = new QButtonGroup(this);
    for (QPushButton *button : {m_savings, m_current}) {
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        ThemePalette::followStyle(button, bankSheetTypeStyle);
        group->addButton(button);
        types->addWidget(button);
    }
    types->addStretch(1);
    column->addLayout(types);
    // The choice is stored in the page's form and not here. showAccountType() reads it back from
    // there, so the form remains the single record of the type.
    connect(m_savings, &QPushButton::clicked, this, [this] {
        if (m_page) {
            m_page->setAccountType(QStringLiteral("savings"));
        }
    });
    connect(m_current, &QPushButton::clicked, this, [this] {
        if (m_page) {
            m_page->setAccountType(QStringLiteral("current"));
        }
    });
    // Marks the type the form already holds, so editing a current account opens with Current
    // checked.
    showAccountType();

    auto *scan = new QToolButton();
    scan->setObjectName(QStringLiteral("scanUpiQr"));
    scan->setToolTip(QStringLiteral("Scan UPI QR"));
    scan->setAutoRaise(true);
    scan->setCursor(Qt::PointingHandCursor);
    scan->setFixedSize(32, 32);
    auto *scanIcon = new QHBoxLayout(scan);
    scanIcon->setContentsMargins(4, 4, 4, 4);
    auto *glyph = new MaterialIcon(QStringLiteral("camera_alt"), 22,
                                   appIsDark ? QColor(Qt::white) : QColor(0x42, 0x42, 0x42), scan);
    glyph->followThemeColor(
        [] { return appIsDark ? QColor(Qt::white) : QColor(0x42, 0x42, 0x42); });
    // Lets the mouse pass through the icon to the tool button beneath it; otherwise the glyph
    // would take the hover and the clicks.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    scanIcon->addWidget(glyph);
    connect(scan, &QToolButton::clicked, this, [this] {
        if (m_page) {
            m_page->_scanUpiQr(this);
        }
    });
    field(form.upiId, QStringLiteral("Add New UPI ID"), QStringLiteral("upiId"),
          {.type = KeyboardType::Url,
           .textInputAction = TextInputAction::Next,
           .suffixicon = scan,
           .alwaysShowSuffix = true,
           .suffixIconConstraints = QSize(40, 32)});
    // The validator below outlives this constructor, so it captures a copy of the controller
    // pointer and not the local reference to the form. It reads the UPI ID when the check runs,
    // which judges the app name against the ID as it is then.
    TextEditingController *upiId = form.upiId;
    m_upiAppName =
        field(form.upiAppName, QStringLiteral("UPI App Name"), QStringLiteral("upiAppName"),
              {.type = KeyboardType::Name,
               .textInputAction = TextInputAction::Done,
               .validator = [upiId](const QString &text) {
                   return paymentaccounts::upiAppNameError(text, upiId->text());
               }});
    // Enter in the last field does the same as the save button.
    connect(m_upiAppName->field(), &FormTextField::submitted, this, [this] {
        if (m_page) {
            m_page->_addBank(this);
        }
    });

    // The doubled ampersand shows as a single one, since Qt takes one ampersand in a button's text
    // as the mark of a shortcut key.
    m_save = new QPushButton(editing ? QStringLiteral("Update Bank Account")
                                     : QStringLiteral("Save && Add Bank Account"),
                             this);
    m_save->setObjectName(QStringLiteral("saveBankAccount"));
    m_save->setMinimumHeight(46);
    m_save->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(m_save, [] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: white; border: none; "
                   "border-radius: 10px; font-weight: 600; font-size: 15px; }"
                   "QPushButton:disabled { background: #9E9E9E; }")
            .arg(appPrimaryColor);
    });
    // A layout inside the button places the spinner at its right edge, over the button's own
    // centred text.
    auto *saveRow = new QHBoxLayout(m_save);
    saveRow->setContentsMargins(0, 0, 16, 0);
    saveRow->addStretch(1);
    m_spinner = new Loading(18, 2, m_save);
    m_spinner->setObjectName(QStringLiteral("saveSpinner"));
    saveRow->addWidget(m_spinner);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_page) {
            m_page->_addBank(this);
        }
    });
    column->addStretch(1);
    // The fields scroll within the room the sheet has; the button stays below them.
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("bankSheetFooter"));
    auto *footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(20, 8, 20, 16);
    footerRow->addWidget(m_save);
    outer->addWidget(footer);

    // Connected last and followed by a first showSaving(), which needs both the button and the
    // spinner to exist. A sheet opened while an account is still being saved therefore starts with
    // the button disabled.
    CommonProvider *provider = appContainer().read(commonProvider);
    connect(provider, &CommonProvider::changed, this, &BankAddFunction::showSaving);
    connect(page, &PaymentCollection::formChanged, this, &BankAddFunction::showAccountType);
    showSaving();
}

// The field's check stands on the left of the &&, so it runs even after an earlier one failed.
// With a bad account number and a bad IFSC both messages show at once, and the result is still
// false.
bool BankAddFunction::validate() {
    bool ok = true;
    for (HeadingTextFormField *checked : {m_accountNo, m_ifsc, m_upiAppName}) {
        ok = checked->field()->validate() && ok;
    }
    return ok;
}

// Does nothing when the sheet is not inside a route.
void BankAddFunction::closeSaved() {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(true);
    }
}

// Ties the button and the spinner to the same flag, so the button cannot be pressed again while a
// save is running.
void BankAddFunction::showSaving() {
    const bool saving = appContainer().read(commonProvider)->isAccountSaving();
    m_save->setEnabled(!saving);
    m_spinner->setVisible(saving);
}

// A page that is gone, or any type other than "current", counts as savings.
void BankAddFunction::showAccountType() {
    const bool current = m_page && m_page->bankForm().accountType == QLatin1String("current");
    // An exclusive group ignores unchecking its checked button, so the call that passes true makes
    // the switch. Going from current to savings, the first call has no effect and the second
    // unchecks Current.
    m_current->setChecked(current);
    m_savings->setChecked(!current);
}
