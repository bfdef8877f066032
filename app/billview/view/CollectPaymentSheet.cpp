/*
 * Shows a UPI QR code for the amount due and records the payment once it is confirmed. The
 * constructor draws the fixed header and party box, and after the first frame _initUpiSelection
 * picks an account, which _selectRow turns into a link. The lower part is drawn by redraw() from
 * m_noUpi, m_chosenUpi, m_upiLink and m_busy, so these must be set before it is called. With no
 * usable account, _openPaymentCollection leads through adding one and back to the selection.
 * Service replies can arrive after the sheet has gone, so their callbacks hold it through a
 * QPointer.
 */
#include "billview/view/CollectPaymentSheet.h"

#include <algorithm>

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "billview/figures/BillFigures.h"
#include "billview/figures/UpiQr.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/text/ShopClock.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "state/business/PartiesGroup.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

namespace {

QString collectEncode(const QString &text) {
    // As a URI component: only letters, digits and -_.!~*'() stay as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!'()*")));
}

// Ids are compared with paymentMode and sent as decimal text. A missing id becomes an empty
// string, which _confirmAndPrint takes as no mode.
QString collectIdText(const std::optional<qint64> &id) {
    return id ? QString::number(*id) : QString();
}

QLabel *collectLabel(const QString &text, QWidget *parent, int px, int weight,
                     const QColor &color = QColor()) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    // Without a valid colour the label keeps the text colour of the sheet's own style, which
    // depends on the theme.
    if (color.isValid()) {
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    }
    return label;
}

}  // namespace

// Both arguments are moved into members, so everything below has to read m_request and m_services,
// not the parameters.
CollectPaymentSheet::CollectPaymentSheet(CollectSheetRequest request, BillInvoiceServices services,
                                         QWidget *parent)
    : QWidget(parent), m_request(std::move(request)), m_services(std::move(services)) {
    setObjectName(QStringLiteral("collectPaymentSheet"));
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        return QStringLiteral("#collectPaymentSheet { background: %1; } QLabel { color: %2; }")
            .arg(appIsDark ? QStringLiteral("#1E1E1E") : QStringLiteral("white"),
                 appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(12);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout();
    auto *closeGlyph =
        new MaterialIcon(QStringLiteral("close"), 22, appIsDark ? Qt::white : Qt::black);
    closeGlyph->followThemeColor([] { return appIsDark ? Qt::white : Qt::black; });
    auto *closeIcon = new Tappable(
        closeGlyph, [this] { close(); }, this);
    closeIcon->setObjectName(QStringLiteral("collectClose"));
    header->addWidget(closeIcon);
    header->addWidget(collectLabel(QStringLiteral("Collect payment"), this, 17, 700), 1,
                      Qt::AlignHCenter);
    auto *skip = new QPushButton(QStringLiteral("Skip"), this);
    skip->setObjectName(QStringLiteral("skip"));
    skip->setFlat(true);
    ThemePalette::followStyle(skip, [] {
        return QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; }")
            .arg(ThemePalette::accentInk().name());
    });
    // Skip leaves through the same close() as the icon, so neither onPaid nor paymentAdd is
    // called.
    connect(skip, &QPushButton::clicked, this, [this] { close(); });
    header->addWidget(skip);
    column->addLayout(header);

    auto *party = new QFrame(this);
    party->setObjectName(QStringLiteral("collectParty"));
    party->setStyleSheet(
        QStringLiteral("#collectParty { border: 1px solid #E0E0E0; border-radius: 12px; }"));
    auto *partyRow = new QHBoxLayout(party);
    partyRow->setContentsMargins(14, 12, 14, 12);
    auto *who = new QVBoxLayout();
    who->addWidget(collectLabel(m_request.partyName, party, 15, 700));
    who->addWidget(collectLabel(m_request.contactNumber, party, 13, 400, QColor(0x75, 0x75, 0x75)));
    partyRow->addLayout(who, 1);
    auto *due = new QVBoxLayout();
    due->addWidget(collectLabel(QStringLiteral("Due balance"), party, 12, 400), 0, Qt::AlignRight);
    QLabel *amount = collectLabel(QStringLiteral("₹") + BillFigures::_fmt(m_request.amount), party,
                                  22, 700, QColor(0xD3, 0x2F, 0x2F));
    amount->setObjectName(QStringLiteral("collectAmount"));
    due->addWidget(amount, 0, Qt::AlignRight);
    partyRow->addLayout(due);
    column->addWidget(party);

    // Everything that changes later lives in m_body. redraw() empties this layout alone, so the
    // header and the party box are built just once.
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(10);
    column->addWidget(m_body, 1);
    // No account is chosen yet, so this first draw shows a spinner where the QR code will be.
    redraw();
    // The body bakes the accent in: a theme change draws it anew.
    ThemeNotifier::followLater(this, [this] { redraw(); });

    runAfterFirstFrame(this, [this] { _initUpiSelection(); });
}

CollectPaymentSheet::~CollectPaymentSheet() = default;

QList<PaymentMethodResult> CollectPaymentSheet::_upiChoices(
    const QList<PaymentMethodResult> &accounts) {
    QList<PaymentMethodResult> choices;
    for (const PaymentMethodResult &account : accounts) {
        if (BillFigures::_cleanUpi(account.upi_id)) {
            choices << account;
        }
    }
    return choices;
}

// Encoding keeps characters such as "&" or "/" in the id or invoice number from breaking the
// query: "shop@bank" becomes "shop%40bank" and "INV/7" becomes "INV%2F7". The amount goes in as
// _fmt writes it.
QString CollectPaymentSheet::upiLink(const QString &upiId, const Decimal &amount,
                                     const QString &invoiceNumber) {
    return QStringLiteral("upi://pay?pa=") + collectEncode(upiId) + QStringLiteral("&am=") +
           BillFigures::_fmt(amount) + QStringLiteral("&cu=INR&tn=PaymentFor_") +
           collectEncode(invoiceNumber);
}

// Reads the accounts afresh on each run, first after the sheet is shown and again when accounts
// have been reloaded, so it must be able to move between the prompt and the QR code in either
// direction.
void CollectPaymentSheet::_initUpiSelection() {
    const QList<PaymentMethodResult> accounts = m_services.paymentAccounts();
    const QList<PaymentMethodResult> choices = _upiChoices(accounts);
    std::optional<QString> preferred = m_request.paymentMode;
    // Turns the bill's payment mode into an account that can take UPI. If paymentMode is "7" and
    // account 7 has no UPI id but belongs to group 3, the first choice in group 3, say account 9,
    // makes preferred "9". If the group has no such choice, "7" stays.
    if (preferred) {
        for (const PaymentMethodResult &account : accounts) {
            if (collectIdText(account.id) != *preferred) {
                continue;
            }
            // A bank account and the UPI id attached to it share one group.
            // "null" stored as text counts as no UPI id, as it does for the choices.
            if (!BillFigures::_cleanUpi(account.upi_id) && account.group_id) {
                for (const PaymentMethodResult &choice : choices) {
                    if (choice.group_id && *choice.group_id == *account.group_id) {
                        preferred = collectIdText(choice.id);
                        break;
                    }
                }
            }
            // The search ends at the first account with the preferred id, whether or not a group
            // partner was found.
            break;
        }
    }
    m_choices = choices;
    if (!choices.isEmpty()) {
        // m_noUpi is cleared before redrawing so that the prompt gives way to the card.
        // _defaultUpiRow then gets both the resolved id and the bill's original mode; if it
        // returns no row, the earlier selection stays as it was.
        m_rememberedId = preferred;
        m_noUpi = false;
        redraw();
        if (const std::optional<PaymentMethodResult> row =
                BillFigures::_defaultUpiRow(choices, m_rememberedId, m_request.paymentMode)) {
            _selectRow(*row);
        }
        return;
    }
    // An account chosen earlier may no longer be usable, so its id and link are cleared too;
    // link() then returns nothing and the prompt is drawn.
    m_noUpi = true;
    m_chosen.reset();
    m_chosenUpi.clear();
    m_upiLink.reset();
    redraw();
}

void CollectPaymentSheet::_selectRow(const PaymentMethodResult &account) {
    m_chosen = account;
    // Trimmed before the link is built, since surrounding spaces would otherwise be encoded into
    // the payee address as "%20".
    m_chosenUpi = account.upi_id.value_or(QString()).trimmed();
    m_upiLink = upiLink(m_chosenUpi, m_request.amount, m_request.invoiceNumber);
    redraw();
    // The callback runs last, when the link is stored and already on screen.
    if (m_upiLink && m_request.onSelect) {
        m_request.onSelect(*m_upiLink);
    }
}

// Two steps that may each finish late: adding an account, then reloading the list. The sheet can
// go during either, so each callback checks the pointer again. The reload must come before
// _initUpiSelection, which reads the list from the services.
void CollectPaymentSheet::_openPaymentCollection() {
    const QPointer<CollectPaymentSheet> self(this);
    m_services.openPaymentCollection(this, [self] {
        if (!self) {
            return;
        }
        self->m_services.loadPaymentAccounts(self, [self] {
            if (self) {
                self->_initUpiSelection();
            }
        });
    });
}

void CollectPaymentSheet::_confirmAndPrint() {
    // Stops a second confirmation while the first is still waiting for its reply, which would
    // record the payment twice.
    if (m_busy) {
        return;
    }
    // Takes the smaller of the requested amount and what is still due, never below zero. With 500
    // requested and 200 still due it records 200; with -50 still due the amount becomes 0 and
    // nothing is recorded. Without stillDue the full 500 is used.
    Decimal amount = m_request.amount;
    if (m_request.stillDue && *m_request.stillDue < amount) {
        amount = std::max(*m_request.stillDue, Decimal());
    }
    if (amount <= Decimal()) {
        // The save already received it all: a payment now would count it twice.
        close();
        return;
    }
    // Set before redraw() so that the spinner replaces the confirm button while the request runs.
    m_busy = true;
    redraw();
    business::BillPaymentShare share;
    share.bill_id = m_request.billId;
    // The comparisons above are done in Decimal; the value becomes a double only here, for the
    // request.
    share.amount = amount.toDouble();
    // A reply that never comes is settled against the due the amount was taken from.
    share.dueAtSend = m_request.stillDue;
    // The mode is the chosen account's id, else the bill's own payment mode, else "2".
    QString mode = m_chosen ? collectIdText(m_chosen->id) : QString();
    if (mode.isEmpty()) {
        mode = m_request.paymentMode.value_or(QStringLiteral("2"));
    }
    const QString date = ShopClock::today().toString(QStringLiteral("yyyy/MM/dd"));
    const QPointer<CollectPaymentSheet> self(this);
    // Copied out because m_request goes with the sheet, while the reply may still have to call it.
    const std::function<void()> onPaid = m_request.onPaid;
    // No context: a payment recorded after the sheet went still reaches the bill view.
    m_services.paymentAdd(nullptr, QString::number(m_request.partyId), date, mode, {share},
                          [self, onPaid](bool recorded) {
                              // On failure the sheet stays open and the button returns for another
                              // try; onPaid is not called.
                              if (!recorded) {
                                  if (self) {
                                      self->m_busy = false;
                                      self->redraw();
                                  }
                                  return;
                              }
                              // The sheet closes first, then the bill view is told. onPaid does
                              // not depend on self, so it runs even if the sheet was dismissed
                              // while waiting.
                              if (self) {
                                  self->close();
                              }
                              if (onPaid) {
                                  onPaid();
                              }
                          });
}

// Hides QWidget::close(), so within this class closing goes through the route. Outside a route it
// does nothing.
void CollectPaymentSheet::close() {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}

void CollectPaymentSheet::redraw() {
    // takeAt() hands over the layout item but not the widget, so each is disposed of separately.
    // The widget is deleted later because redraw() can run inside the click of the very button
    // being removed, and it is hidden now so that it does not show beside its replacement until
    // then.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QColor grey(0x75, 0x75, 0x75);
    if (m_noUpi) {
        auto *row = new QWidget();
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 12, 14, 12);
        line->addWidget(new MaterialIcon(QStringLiteral("add_circle_outline"), 22,
                                         ThemePalette::accentInk(), row));
        line->addWidget(
            collectLabel(QStringLiteral("Please add payment method first"), row, 14, 600), 1);
        line->addWidget(new MaterialIcon(QStringLiteral("chevron_right"), 22, grey, row));
        auto *prompt = new Tappable(
            row, [this] { _openPaymentCollection(); }, m_body);
        prompt->setObjectName(QStringLiteral("addPaymentMethod"));
        // Clearing the alignment lets the row fill the full width of the prompt instead of keeping
        // its own size.
        prompt->layout()->setAlignment(row, Qt::Alignment());
        prompt->setStyleSheet(QStringLiteral("border: 1px solid #E0E0E0; border-radius: 10px;"));
        m_bodyLayout->addWidget(prompt);
        m_bodyLayout->addStretch(1);
        return;
    }
    auto *card = new QWidget(m_body);
    card->setObjectName(QStringLiteral("collectUpiCard"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setSpacing(8);
    // The id and the link are set together by _selectRow; until then a spinner holds the place of
    // the code.
    if (m_chosenUpi.isEmpty() || !m_upiLink) {
        cardColumn->addWidget(new Loading(40, card), 0, Qt::AlignHCenter);
    } else {
        auto *qr = new QLabel(card);
        qr->setObjectName(QStringLiteral("collectQr"));
        // The white ground and padding give the code a light margin in the dark theme as well,
        // which scanners need.
        qr->setStyleSheet(QStringLiteral("background: white; padding: 8px;"));
        // If no image can be made, the label stays without a picture, but the UPI id below it is
        // still shown.
        if (const std::optional<QImage> image =
                UpiQr::qrImage(*m_upiLink, UpiQr::kSide, UpiQr::kEccHigh)) {
            // Fast scaling keeps the edges of the squares hard; smooth scaling would blur them and
            // make the code harder to scan.
            qr->setPixmap(QPixmap::fromImage(*image).scaled(200, 200, Qt::KeepAspectRatio,
                                                            Qt::FastTransformation));
        }
        cardColumn->addWidget(qr, 0, Qt::AlignHCenter);
    }
    cardColumn->addWidget(
        collectLabel(QStringLiteral("Scan & Pay via GPay, PhonePe, Paytm"), card, 13, 500), 0,
        Qt::AlignHCenter);
    QLabel *upi = collectLabel(QStringLiteral("UPI: ") + m_chosenUpi + QStringLiteral(" (₹") +
                                   BillFigures::_fmt(m_request.amount) + QLatin1Char(')'),
                               card, 13, 400, grey);
    upi->setObjectName(QStringLiteral("collectUpiText"));
    cardColumn->addWidget(upi, 0, Qt::AlignHCenter);
    m_bodyLayout->addWidget(card);
    // paymentAdding is an optional callback, so it is tested before being called. A payment in
    // progress there hides the button just as this sheet's own does.
    if (m_busy || (m_services.paymentAdding && m_services.paymentAdding())) {
        m_bodyLayout->addWidget(new Loading(36, m_body), 0, Qt::AlignHCenter);
        return;
    }
    auto *confirm = new QPushButton(QStringLiteral("Payment Confirm"), m_body);
    confirm->setObjectName(QStringLiteral("paymentConfirm"));
    confirm->setMinimumHeight(44);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                          "border-radius: 10px; font-weight: 600; }")
                               .arg(appPrimaryColor));
    connect(confirm, &QPushButton::clicked, this, [this] { _confirmAndPrint(); });
    m_bodyLayout->addWidget(confirm);
}
