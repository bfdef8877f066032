/*
 * Draws the payment part of a bill's footer: payment mode, received amount and balance, or a
 * prompt while there is no payment method. It keeps no figures of its own: refresh() reads them
 * from the host and the accounts from CommonProvider, and runs again when either signals a change.
 * User actions go the other way, into the host's flags or footerApplyPaymentMethod(), followed by
 * footerChanged(). The billpayment helpers decide which account is shown, and refresh() hands that
 * choice back to the host when it differs from the stored one.
 */
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "billing/BillFooterHost.h"
#include "billing/BillFooterSections.h"
#include "billing/BillFooterWidgets.h"
#include "billing/SaleTotals.h"
#include "billview/figures/BillFigures.h"
#include "components/Loading.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/ThemeNotifier.h"
#include "state/CommonProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

namespace billpayment {

// Compares the whole text after trimming and lower-casing, so " UPI/QR " matches as "upi/qr" while
// "UPI shop" does not. An absent text matches nothing.
bool isUpiMode(const std::optional<QString> &text) {
    const QString mode = text.value_or(QString()).trimmed().toLower();
    return mode == QLatin1String("upi") || mode == QLatin1String("upi/qr") ||
           mode == QLatin1String("upiqr");
}

// Either the name or the tab label is enough to make this a UPI account, and an ID of blanks
// counts as missing. shownAccount() and the sheet's rows share this test, so they agree on what
// can be chosen.
bool _isUpiWithoutId(const PaymentMethodResult &account) {
    return (isUpiMode(account.name) || isUpiMode(account.tab_label)) &&
           account.upi_id.value_or(QString()).trimmed().isEmpty();
}

// Tries the chosen account, then the default among the usable ones, then the first of the list.
// With account 1 a UPI one without ID and account 2 cash, a chosen 1 leaves the first loop at the
// break, and the default is picked from account 2 alone. Only an empty list can give no account.
std::optional<PaymentMethodResult> shownAccount(const QList<PaymentMethodResult> &accounts,
                                                qint64 chosenId) {
    for (const PaymentMethodResult &account : accounts) {
        if (account.id == chosenId) {
            if (_isUpiWithoutId(account)) {
                break;
            }
            return account;
        }
    }
    QList<PaymentMethodResult> usable;
    for (const PaymentMethodResult &account : accounts) {
        if (!_isUpiWithoutId(account)) {
            usable.append(account);
        }
    }
    if (std::optional<PaymentMethodResult> fallback = saletotals::_pickDefaultMethod(usable)) {
        return fallback;
    }
    if (accounts.isEmpty()) {
        return std::nullopt;
    }
    return accounts.first();
}

// Has to give the text the host stores for an applied account, as
// InvoiceCreateBill::_applyPaymentMethod() does. If the two drifted apart, refresh() would keep
// finding a difference and queue the account again.
QString modeNameOf(const PaymentMethodResult &account) {
    return account.name ? account.name->toLower() : QStringLiteral("cash");
}

}  // namespace billpayment

namespace {

CommonProvider &paymentCommon() {
    return *appContainer().read(commonProvider);
}

QString receivedLimitMessage(const Decimal &net) {
    return QStringLiteral("Received amount cannot be greater than the total amount (\u20B9 ") +
           saletotals::_fmt(net) + QLatin1Char(')');
}

}  // namespace

// The host is kept by reference and must outlive this widget. Its notifier, flags and
// received-amount controller must exist before the section is built, because the constructor
// connects to them and ends with a refresh().
BillPaymentSection::BillPaymentSection(BillFooterHost &host, QWidget *parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("paymentSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(6);

    m_spinner = new Loading(28, this);
    m_spinner->setObjectName(QStringLiteral("paymentLoading"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    m_prompt = new QWidget(this);
    m_prompt->setObjectName(QStringLiteral("addPaymentMethod"));
    m_prompt->setCursor(Qt::PointingHandCursor);
    auto *prompt = new QHBoxLayout(m_prompt);
    prompt->setContentsMargins(0, 8, 0, 8);
    auto *promptButton = new QPushButton(
        QStringLiteral("\u2295  Please add payment method first  \u203A"), m_prompt);
    promptButton->setObjectName(QStringLiteral("addPaymentMethodButton"));
    promptButton->setFlat(true);
    promptButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;font-size:14px;font-weight:600;text-align:left;padding:0}"));
    // refresh() shows or hides the prompt but does not disable it, so the lock on a saved bill is
    // checked at the click.
    connect(promptButton, &QPushButton::clicked, this, [this] {
        if (!m_host.footerEditingSavedBill()) {
            _openPaymentCollection();
        }
    });
    prompt->addWidget(promptButton, 1);
    column->addWidget(m_prompt);

    m_modeRow = new QWidget(this);
    auto *mode = new QHBoxLayout(m_modeRow);
    mode->setContentsMargins(0, 4, 0, 4);
    mode->addWidget(
        billfooter::text(QStringLiteral("Payment Mode"), 14, QFont::DemiBold, m_modeRow), 1);
    m_modeBox = new QPushButton(m_modeRow);
    m_modeBox->setObjectName(QStringLiteral("paymentModeBox"));
    m_modeBox->setCursor(Qt::PointingHandCursor);
    const auto modeLook = [box = m_modeBox] {
        box->setStyleSheet(
            QStringLiteral(
                "QPushButton{border:1px solid rgba(133,133,151,0.5);border-radius:8px;"
                "padding:6px 12px;font-size:14px;font-weight:500;background:transparent;color:%1}")
                .arg(appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000")));
    };
    modeLook();
    ThemeNotifier::follow(m_modeBox, modeLook);
    connect(m_modeBox, &QPushButton::clicked, this, [this] {
        if (!m_host.footerEditingSavedBill()) {
            _showPaymentModeSheet();
        }
    });
    mode->addWidget(m_modeBox);
    column->addWidget(m_modeRow);

    m_receivedPart = new QWidget(this);
    m_receivedPart->setObjectName(QStringLiteral("receivedPart"));
    auto *received = new QVBoxLayout(m_receivedPart);
    received->setContentsMargins(0, 0, 0, 0);
    received->setSpacing(4);
    received->addWidget(billfooter::divider(m_receivedPart));
    m_receivedHeader =
        new BillSectionHeader(QStringLiteral("Received Amount"), false, m_receivedPart);
    m_receivedHeader->setObjectName(QStringLiteral("receivedHeader"));
    connect(m_receivedHeader, &BillSectionHeader::toggled, this, [this] {
        if (m_host.footerEditingSavedBill()) {
            return;
        }
        // The open state lives in the host and is reached through a pointer, so this flips the
        // host's own flag. refresh() then shows or hides the row.
        bool &open = *m_host.footerFlags().receivedOn;
        open = !open;
        refresh();
        m_host.footerChanged();
    });
    received->addWidget(m_receivedHeader);
    m_receivedRow = new QWidget(m_receivedPart);
    auto *rows = new QVBoxLayout(m_receivedRow);
    rows->setContentsMargins(0, 0, 0, 4);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(
        billfooter::text(QStringLiteral("Received Amount"), 14, QFont::DemiBold, m_receivedRow), 1);
    // The formatter keeps the two functions below, so they use a guarded pointer and not a bare
    // this. The cap is read anew at each call: once a discount takes the net from 500 to 450, 450
    // is the limit.
    QPointer<BillPaymentSection> self(this);
    FieldBehaviour behaviour;
    behaviour.type = KeyboardType::Decimal;
    behaviour.prefix = billfooter::prefixLabel(QStringLiteral("\u20B9 "));
    behaviour.inputFormatters = {std::make_shared<billfooter::CappedAmountFormatter>(
        [self]() { return self ? self->m_host.footerNetTotal() : Decimal(); },
        [self]() {
            if (self) {
                Util::showSnackBar(self->m_host.footerContext(),
                                   receivedLimitMessage(self->m_host.footerNetTotal()));
            }
        })};
    // Fixed when the section is built, as refresh() does not touch the field's lock. The host must
    // already know by now whether a saved bill is being edited.
    behaviour.enabled = !m_host.footerEditingSavedBill();
    behaviour.readOnly = m_host.footerEditingSavedBill();
    FieldLook look = billfooter::fieldLook(QString(), 14);
    look.textAlignment = Qt::AlignRight;
    m_receivedField =
        new FormTextField(m_host.footerReceived(), look, std::move(behaviour), m_receivedRow);
    m_receivedField->setObjectName(QStringLiteral("receivedAmount"));
    m_receivedField->setFixedWidth(120);
    fieldRow->addWidget(m_receivedField);
    rows->addLayout(fieldRow);
    auto *balanceRow = new QHBoxLayout;
    balanceRow->addWidget(
        billfooter::text(QStringLiteral("Balance Amount"), 14, QFont::Bold, m_receivedRow), 1);
    m_balance = billfooter::text(QString(), 14, QFont::Bold, m_receivedRow,
                                 QStringLiteral("balanceAmount"));
    balanceRow->addWidget(m_balance);
    rows->addLayout(balanceRow);
    received->addWidget(m_receivedRow);
    column->addWidget(m_receivedPart);

    connect(&m_host.footerNotifier(), &BillFooterNotifier::redrawn, this,
            &BillPaymentSection::refresh);
    connect(&paymentCommon(), &CommonProvider::changed, this, &BillPaymentSection::refresh);
    refresh();
}

// Exactly one of spinner, prompt and mode row is shown: without accounts it depends on whether the
// list is loading, with accounts it is the mode row.
void BillPaymentSection::refresh() {
    const QList<PaymentMethodResult> &accounts = paymentCommon().paymentMethods();
    const bool editing = m_host.footerEditingSavedBill();
    m_spinner->setVisible(accounts.isEmpty() && paymentCommon().isMethodListLoading());
    m_prompt->setVisible(accounts.isEmpty() && !paymentCommon().isMethodListLoading());
    m_modeRow->setVisible(!accounts.isEmpty());

    if (const std::optional<PaymentMethodResult> shown =
            billpayment::shownAccount(accounts, m_host.footerPaymentMethodId())) {
        m_modeBox->setText(shown->name.value_or(QString()) +
                           (editing ? QString() : QStringLiteral("  \u25BE")));
        // An account without an id borrows the host's id, so only its name can make it differ.
        // Otherwise it would count as different on each refresh.
        const qint64 id = shown->id.value_or(m_host.footerPaymentMethodId());
        const bool differs = id != m_host.footerPaymentMethodId() ||
                             billpayment::modeNameOf(*shown) != m_host.footerPaymentModeName();
        // A saved bill keeps its stored method even if another account is shown. On a new bill, a
        // host holding id 7 while the fallback is account 3 gets account 3 applied. The flag stops
        // refreshes that come before the timer fires from queuing it twice.
        if (!editing && differs && !m_applyQueued) {
            // The selection always names an account that can take the payment.
            m_applyQueued = true;
            QPointer<BillPaymentSection> self(this);
            // Applied from the event loop because refresh() runs inside the host's redraw, where
            // changing the bill would disturb the drawing under way. The account is copied, since
            // shown ends with this block.
            QTimer::singleShot(0, this, [self, account = *shown] {
                if (!self) {
                    return;
                }
                self->m_applyQueued = false;
                self->m_host.footerApplyPaymentMethod(account);
                self->m_host.footerChanged();
            });
        }
    }
    m_modeBox->setEnabled(!editing);
    // The button owns the effect, so later refreshes find it in place and build no second one.
    if (editing && !m_modeBox->graphicsEffect()) {
        auto *dim = new QGraphicsOpacityEffect(m_modeBox);
        dim->setOpacity(0.5);
        m_modeBox->setGraphicsEffect(dim);
    }

    const bool open = *m_host.footerFlags().receivedOn;
    m_receivedPart->setVisible(!m_host.footerWalkIn());
    m_receivedHeader->setOpen(open, !editing);
    m_receivedRow->setVisible(open);
    // The balance follows both the total and the typed amount: a net of 500 with 200 received
    // leaves 300.
    const Decimal net = m_host.footerNetTotal();
    m_balance->setText(
        QStringLiteral("\u20B9 ") +
        saletotals::_fmt(net - BillFigures::readNumber(m_host.footerReceived()->text().trimmed())));
}

// Lists the accounts without filtering and refuses a UPI one without ID only at the click, so the
// user learns what is missing. If the section is gone when the sheet is built, the sheet has no
// account rows.
void BillPaymentSection::_showPaymentModeSheet() {
    QPointer<BillPaymentSection> self(this);
    Util::showAdaptiveSheet(m_host.footerContext(), [self](QWidget *parent) -> QWidget * {
        auto *sheet = new QWidget(parent);
        sheet->setObjectName(QStringLiteral("paymentModeSheet"));
        auto *column = new QVBoxLayout(sheet);
        column->setContentsMargins(16, 10, 16, 56);
        column->setSpacing(6);
        auto *grab = new QWidget(sheet);
        grab->setFixedSize(40, 4);
        grab->setAttribute(Qt::WA_StyledBackground);
        grab->setStyleSheet(QStringLiteral("background:#C9C9D6;border-radius:2px"));
        column->addWidget(grab, 0, Qt::AlignHCenter);
        column->addWidget(billfooter::text(QStringLiteral("Payment Mode"), 16, QFont::Bold, sheet));
        if (!self) {
            return sheet;
        }
        const qint64 chosen = self->m_host.footerPaymentMethodId();
        for (const PaymentMethodResult &account : paymentCommon().paymentMethods()) {
            const bool selected = account.id == chosen;
            const QString detail = account.upi_id && !account.upi_id->isEmpty()
                                       ? *account.upi_id
                                       : account.account_no.value_or(QString());
            auto *row = new QPushButton(sheet);
            row->setObjectName(QStringLiteral("paymentModeRow"));
            row->setCursor(Qt::PointingHandCursor);
            row->setText(account.name.value_or(QString()) +
                         (detail.isEmpty() ? QString() : QStringLiteral("   ") + detail) +
                         (selected ? QStringLiteral("   \u2713") : QString()));
            row->setStyleSheet(
                QStringLiteral(
                    "QPushButton{border:none;text-align:left;padding:8px 0;font-size:15px;"
                    "background:transparent;%1}")
                    .arg(selected ? QStringLiteral("font-weight:600;color:#3F51B5") : QString()));
            // The route is closed first, so the sheet goes away whether or not the account is
            // accepted. The account is held by value, as the provider's list can change while the
            // sheet is open.
            QObject::connect(row, &QPushButton::clicked, row, [self, row, account] {
                if (NavRoute *route = NavRoute::of(row)) {
                    route->close();
                }
                if (!self) {
                    return;
                }
                if (billpayment::_isUpiWithoutId(account)) {
                    Util::showSnackBar(self->m_host.footerContext(),
                                       QStringLiteral("Please add UPI ID first"));
                    return;
                }
                self->m_host.footerApplyPaymentMethod(account);
                self->m_host.footerChanged();
            });
            column->addWidget(row);
        }
        return sheet;
    });
}

// When the collection screen reports back, a filled account list leads straight to pickDefault and
// an empty one is fetched first. pickDefault runs whatever the fetch reports, and calls
// footerChanged() even when it finds no account.
void BillPaymentSection::_openPaymentCollection() {
    QPointer<BillPaymentSection> self(this);
    const auto pickDefault = [self] {
        if (!self) {
            return;
        }
        if (const auto account = saletotals::_pickDefaultMethod(paymentCommon().paymentMethods())) {
            self->m_host.footerApplyPaymentMethod(*account);
        }
        self->m_host.footerChanged();
    };
    billFooterSeams().openPaymentCollection(m_host.footerContext(), [self, pickDefault] {
        if (!self) {
            return;
        }
        if (paymentCommon().paymentMethods().isEmpty()) {
            paymentCommon().getpayment_method_list(
                self.data(), Completion<bool>(self.data(), [pickDefault](bool) { pickDefault(); }));
            return;
        }
        pickDefault();
    });
}
