/*
 * Builds one party's ledger page and keeps it in step with two shared providers. The constructor
 * lays out all widgets once; after that, rebuild is the one place that writes the figures, chip
 * texts, visible section and warning badge, and it reads them afresh from the providers each time.
 * Requests go out through load, whose results aren't handed back here: they land in the providers,
 * whose changed signals run rebuild again. The selected index ties the chips, the stacked sections
 * and the bill types for collecting together, so their order has to agree.
 */
#include "dues/screens/RecoveryDashboard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "dues/rules/DuesText.h"
#include "dues/rules/LedgerRules.h"
#include "dues/screens/DuesScreens.h"
#include "dues/screens/RecoveryPaymentHistory.h"
#include "dues/screens/SaleRecoveryPage.h"
#include "state/AddBusinesProvider.h"
#include "state/AddCustomerProvider.h"

using duesledger::rupeeText;

namespace {

// Reads the theme flag on each call, so a colour kept from an earlier call goes stale when the
// theme changes; callers that must follow the theme call it again.
QString ledgerInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141B");
}

// Size 12, weight 600 and #FF0000 give "color: #FF0000; font-size: 12px; font-weight: 600;
// background: transparent;". The transparent background lets the card behind show through, and a
// caller can override it by appending a later background declaration.
QString ledgerLabelSheet(int size, int weight, const QString &colour) {
    return QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
        .arg(colour)
        .arg(size)
        .arg(weight);
}

// The colour is fixed when the label is made. Use ledgerInkLabel, or ledgerThemedSheet on the
// result, where it has to change with the theme.
QLabel *ledgerLabel(const QString &name, int size, int weight, const QString &colour,
                    QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(ledgerLabelSheet(size, weight, colour));
    return label;
}

// A style sheet made from the theme, made again on every theme change.
void ledgerThemedSheet(QWidget *widget, std::function<QString()> sheet) {
    // Applied once at once, since follow is there for the later changes. The function is kept
    // rather than its text, so each change computes the sheet from the theme of that moment.
    widget->setStyleSheet(sheet());
    ThemeNotifier::follow(widget, [widget, sheet] { widget->setStyleSheet(sheet()); });
}

// A label in the theme's ink.
QLabel *ledgerInkLabel(const QString &name, int size, int weight, QWidget *parent) {
    auto *label = ledgerLabel(name, size, weight, ledgerInk(), parent);
    // Size and weight are captured by value because the function outlives this call; the ink is
    // left out of the capture so that it is looked up anew.
    ledgerThemedSheet(label,
                      [size, weight] { return ledgerLabelSheet(size, weight, ledgerInk()); });
    return label;
}

QString ledgerCardSurface() {
    return appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF");
}

// The key is read as Latin-1, so it must be a plain ASCII translation key, not text to show.
QString ledgerKey(const char *key) {
    return TranslateX::tr(QString::fromLatin1(key));
}

}  // namespace

// The argument is moved into m_party, so the body must read m_party and not party. The order
// matters near the end: rebuild touches the tiles, chips, sections and badge, so the signals are
// connected and the first rebuild run only after all of them exist.
RecoveryDashboard::RecoveryDashboard(DuePartyListDatum party, QWidget *parent)
    : QWidget(parent), m_party(std::move(party)) {
    setObjectName(QStringLiteral("RecoveryDashboard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *collectIcon = new QFrame();
    collectIcon->setObjectName(QStringLiteral("collectIcon"));
    collectIcon->setFixedSize(40, 40);
    // The #collectIcon selector limits the background to this frame; a sheet without a selector
    // would also style the icon inside it. The cards and tiles below use their object names in the
    // same way, so renaming one means changing its selector too.
    ledgerThemedSheet(collectIcon, [] {
        return QStringLiteral("#collectIcon { background: %1; border-radius: 10px; }")
            .arg(appPrimaryColor);
    });
    auto *iconRow = new QHBoxLayout(collectIcon);
    iconRow->setContentsMargins(0, 0, 0, 0);
    iconRow->addWidget(new MaterialIcon(QStringLiteral("payment"), 22, Qt::white, collectIcon), 0,
                       Qt::AlignCenter);
    auto *collectButton = new Tappable(collectIcon, [this] { collect(); });
    collectButton->setObjectName(QStringLiteral("collectButton"));
    collectButton->setCursor(Qt::PointingHandCursor);
    CustomAppBarParams bar;
    bar.title = ledgerKey("ledger");
    bar.actions = {collectButton};
    column->addWidget(new CustomAppBar(new CustomBackButton(CustomBackButtonParams{}), bar, this));

    auto *body = new QVBoxLayout();
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(10);
    column->addLayout(body, 1);

    // The party card.
    auto *partyCard = new QFrame(this);
    partyCard->setObjectName(QStringLiteral("partyCard"));
    ledgerThemedSheet(partyCard, [] {
        return QStringLiteral("#partyCard { background: %1; border-radius: 10px; }")
            .arg(ledgerCardSurface());
    });
    auto *partyRow = new QHBoxLayout(partyCard);
    partyRow->setContentsMargins(12, 10, 12, 10);
    const QString name = m_party.party_name.value_or(QString());
    auto *avatar =
        ledgerLabel(QStringLiteral("partyAvatar"), 18, 700, QStringLiteral("#FFFFFF"), partyCard);
    // The first character of the trimmed name in upper case: "  ravi" gives "R". A missing or
    // blank name gives "U".
    avatar->setText(name.trimmed().isEmpty() ? QStringLiteral("U")
                                             : name.trimmed().left(1).toUpper());
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(44, 44);
    // The second background declaration comes after the transparent one from ledgerLabelSheet, and
    // the later one wins; swapping the two parts would lose the coloured square.
    ledgerThemedSheet(avatar, [] {
        return ledgerLabelSheet(18, 700, QStringLiteral("#FFFFFF")) +
               QStringLiteral("background: %1; border-radius: 8px;").arg(appPrimaryColor);
    });
    partyRow->addWidget(avatar);
    auto *names = new QVBoxLayout();
    auto *nameLabel = ledgerInkLabel(QStringLiteral("partyName"), 14, 600, partyCard);
    nameLabel->setText(name + QLatin1Char(' '));
    names->addWidget(nameLabel);
    auto *contact = ledgerInkLabel(QStringLiteral("partyContact"), 12, 600, partyCard);
    contact->setText(QLatin1Char(' ') + m_party.contact_number.value_or(QString()));
    names->addWidget(contact);
    partyRow->addLayout(names, 1);
    // No colour is given here because rebuild replaces the whole sheet, text and background
    // colours included, whenever the badge is to be shown. Until then it stays hidden.
    m_badge = ledgerLabel(QStringLiteral("defaulterBadge"), 12, 500, QString(), partyCard);
    m_badge->setAlignment(Qt::AlignCenter);
    // At least the pill's 120; a longer translation widens it rather than being cut.
    m_badge->setMinimumWidth(120);
    m_badge->setFixedHeight(24);
    m_badge->hide();
    partyRow->addWidget(m_badge);
    body->addWidget(partyCard);

    // The tiles.
    const auto makeTile = [this](const char *key, Tile &tile) {
        auto *frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("tile_") + QLatin1String(key));
        // Only the pointer to the key is captured, and it is read again on every theme change. The
        // key must therefore outlive the tile, as the string literals passed below do.
        ledgerThemedSheet(frame, [key] {
            return QStringLiteral("#tile_%1 { background: %2; border-radius: 10px; }")
                .arg(QLatin1String(key), ledgerCardSurface());
        });
        auto *lines = new QVBoxLayout(frame);
        lines->setContentsMargins(12, 8, 12, 8);
        lines->setSpacing(2);
        const QString prefix = QLatin1String(key) + QLatin1Char(':');
        tile.label = ledgerLabel(prefix + QStringLiteral("label"), 12, 400,
                                 QStringLiteral("#797C7B"), frame);
        tile.amount = ledgerInkLabel(prefix + QStringLiteral("amount"), 16, 600, frame);
        tile.due =
            ledgerLabel(prefix + QStringLiteral("due"), 12, 600, QStringLiteral("#FF0000"), frame);
        lines->addWidget(tile.label);
        lines->addWidget(tile.amount);
        lines->addWidget(tile.due);
        return frame;
    };
    // The spinner stands in for the first row alone: rebuild shows one or the other, while the
    // returns row below stays visible during loading.
    m_tileSpinner = new Loading(40, this);
    m_tileSpinner->setObjectName(QStringLiteral("ledgerLoading"));
    body->addWidget(m_tileSpinner, 0, Qt::AlignHCenter);
    m_firstRow = new QWidget(this);
    auto *first = new QHBoxLayout(m_firstRow);
    first->setContentsMargins(0, 0, 0, 0);
    first->addWidget(makeTile("purchases", m_purchases));
    first->addWidget(makeTile("sales", m_sales));
    body->addWidget(m_firstRow);
    auto *second = new QHBoxLayout();
    second->addWidget(makeTile("purchaseReturns", m_purchaseReturns));
    second->addWidget(makeTile("saleReturns", m_saleReturns));
    body->addLayout(second);

    // The net due.
    auto *net = new QFrame(this);
    net->setObjectName(QStringLiteral("netDueBox"));
    net->setStyleSheet(
        QStringLiteral("#netDueBox { background: rgba(236,59,16,36); border-radius: 10px; }"));
    auto *netRow = new QHBoxLayout(net);
    netRow->setContentsMargins(12, 8, 12, 8);
    auto *netLines = new QVBoxLayout();
    auto *netTitle =
        ledgerLabel(QStringLiteral("netDueTitle"), 12, 400, QStringLiteral("#FF0000"), net);
    netTitle->setText(ledgerKey("totalnetdue"));
    netLines->addWidget(netTitle);
    m_netDue = ledgerLabel(QStringLiteral("netDue"), 16, 600, QStringLiteral("#FF0000"), net);
    netLines->addWidget(m_netDue);
    netRow->addLayout(netLines, 1);
    m_billCount = ledgerLabel(QStringLiteral("billCount"), 12, 500, QStringLiteral("#0B141B"), net);
    // Appended after the label's own sheet so that the white background overrides the transparent
    // one. The pill is white in both themes, which is why its dark ink is fixed too.
    m_billCount->setStyleSheet(m_billCount->styleSheet() +
                               QStringLiteral("background: #FFFFFF; border: 1px solid #D3D3D3; "
                                              "border-radius: 10px; padding: 2px 10px;"));
    netRow->addWidget(m_billCount);
    body->addWidget(net);

    // The section strip.
    auto *strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("sectionStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars off the strip keeps its 44 pixels for the chips, and chips that don't fit the
    // width can still be scrolled to.
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(44);
    auto *track = new QFrame(strip);
    track->setObjectName(QStringLiteral("sectionTrack"));
    ledgerThemedSheet(track, [] {
        return QStringLiteral("#sectionTrack { background: %1; border-radius: 18px; }")
            .arg(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#EBEBEB"));
    });
    auto *chips = new QHBoxLayout(track);
    chips->setContentsMargins(4, 4, 4, 4);
    chips->setSpacing(4);
    // The loop index is the section index, captured by value for the click. Chip i, label i in
    // rebuild and page i of the stack must stay the same section.
    for (int i = 0; i < 5; ++i) {
        auto *chip = new QPushButton(track);
        chip->setObjectName(QStringLiteral("sectionChip:%1").arg(i));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFlat(true);
        connect(chip, &QPushButton::clicked, this, [this, i] { setSelectedIndex(i); });
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    strip->setWidget(track);
    body->addWidget(strip);

    // The sections, all made now and kept while hidden.
    m_sections = new QStackedWidget(this);
    m_sections->setObjectName(QStringLiteral("sections"));
    const QString pid = partyIdText();
    // Bill type n becomes page n - 1, so types 1 to 4 fill pages 0 to 3 and the payment history
    // added after the loop is page 4. Pulling down on a bill page refreshes the whole dashboard,
    // not just that list.
    for (int type = 1; type <= 4; ++type) {
        auto *page =
            new SaleRecoveryPage(pid, QString::number(type), QString::number(type), m_sections);
        page->setPullToRefresh([this] { refresh(); });
        m_sections->addWidget(page);
        m_billPages << page;
    }
    m_history = new RecoveryPaymentHistory(pid, m_sections);
    m_sections->addWidget(m_history);
    body->addWidget(m_sections, 1);

    // Both providers are shared, so a change that concerns another party also runs rebuild; it
    // looks up this party's entry again and so just rewrites the same figures.
    connect(&business(), &AddBusinesProvider::changed, this, &RecoveryDashboard::rebuild);
    connect(&customers(), &AddCustomerProvider::changed, this, &RecoveryDashboard::rebuild);
    // The section chips and the defaulter badge take the theme when rebuilt.
    ThemeNotifier::follow(this, [this] { rebuild(); });
    rebuild();
    // The requests wait until the page has had its first frame. This is the one load that also
    // asks for the defaulter status; refresh leaves that out.
    runAfterFirstFrame(this, [this] { load(true, {}); });
}

RecoveryDashboard::~RecoveryDashboard() = default;

AddBusinesProvider &RecoveryDashboard::business() const {
    return *appContainer().read(addBusinesProvider);
}

AddCustomerProvider &RecoveryDashboard::customers() const {
    return *appContainer().read(addCustomerProvider);
}

// This text is the key into the provider's party map as well as the id sent with requests, so both
// must be formed alike. A party without an id becomes "0".
QString RecoveryDashboard::partyIdText() const {
    return QString::number(m_party.id.value_or(0));
}

// Choosing the current section again does nothing. The index isn't range-checked here; rebuild
// copes with one outside 0 to 4 by showing the first page.
void RecoveryDashboard::setSelectedIndex(int index) {
    if (index == m_selectedIndex) {
        return;
    }
    m_selectedIndex = index;
    rebuild();
}

// Starts the ledger, two bill and payment requests without waiting for one before the next. An
// empty done is allowed.
void RecoveryDashboard::load(bool withDefaulterCheck, std::function<void()> done) {
    AddBusinesProvider &state = business();
    if (withDefaulterCheck) {
        customers().check_defaltor_status(m_party.contact_number.value_or(QString()));
    }
    const QString pid = partyIdText();
    state.getLedger(pid, this);
    // Two queries cover the four bill pages: types 1 and 2 in one, 3 and 4 in the other. Both ask
    // for a refresh.
    for (const char *types : {"1,2", "3,4"}) {
        business::BillListQuery query;
        query.callingfrom = 2;
        query.isRefresh = true;
        query.business_id = state.selectedBusinessId();
        query.partyid = m_party.id.value_or(0);
        query.bill_type = QString::fromLatin1(types);
        state.getgetbilllist(query, this);
    }
    // done hangs on the payment request alone and runs whatever result it reports, so it doesn't
    // tell that the ledger or the bills have arrived, nor that the payments succeeded.
    state.getpaymentlist(pid, true, this, Completion<bool>([done](bool) {
                             if (done) {
                                 done();
                             }
                         }));
}

void RecoveryDashboard::refresh(std::function<void()> done) {
    load(false, std::move(done));
}

// The request carries an empty bill object and the party's id; the bill types follow from the
// section selected at the moment of the tap.
void RecoveryDashboard::collect() {
    ScreenKey::PayRecovery request;
    request.bill = nlohmann::ordered_json::object();
    request.billTypes = duesledger::sectionBillTypes(m_selectedIndex);
    request.partyId = partyIdText();
    request.refreshPartyPayments = false;
    DuesScreens::openPayRecovery(this, request);
}

// Safe to call at any time once the constructor has built the widgets, as it only reads provider
// state and sends no request; a request started here could notify and come straight back in.
void RecoveryDashboard::rebuild() {
    const auto &parties = business().partyBills();
    const auto held = parties.constFind(partyIdText());
    // The party may have no entry yet, or an entry without a ledger. Either way the figures are
    // read from an empty object and the spinner stays hidden, since loading can be true only for a
    // ledger that exists.
    const bool hasLedger = held != parties.constEnd() && held->ledger;
    const duesledger::LedgerFigures f =
        duesledger::readLedger(hasLedger ? held->ledger->data : nlohmann::ordered_json::object());
    const bool loading = hasLedger && held->ledger->is_loading;
    m_tileSpinner->setVisible(loading);
    m_firstRow->setVisible(!loading);

    const QString invoices = ledgerKey("invoices");
    const QString due = QLatin1Char(' ') + ledgerKey("due");
    // Captures the due suffix by reference, so this helper must not outlive the call. The suffix
    // brings its own leading space to part it from the amount.
    const auto fill = [&due](Tile &tile, const QString &label, double amount, double owed) {
        tile.label->setText(label);
        tile.amount->setText(rupeeText(amount));
        tile.due->setText(rupeeText(owed) + due);
    };
    fill(m_purchases,
         ledgerKey("totalpurchase") + QStringLiteral(" (") + f.purchaseCountText +
             QLatin1Char(' ') + invoices + QLatin1Char(')'),
         f.purchaseAmount, f.purchaseDue);
    fill(m_sales,
         ledgerKey("totalsales") + QStringLiteral(" (") + f.saleCountText + QLatin1Char(' ') +
             invoices + QLatin1Char(')'),
         f.saleAmount, f.saleDue);
    fill(m_purchaseReturns,
         ledgerKey("totalpurchasereturn") + QStringLiteral(" (") + f.purchaseReturnCountText +
             QLatin1Char(' ') + invoices + QLatin1Char(')'),
         f.purchaseReturnAmount, f.purchaseReturnDue);
    fill(m_saleReturns,
         ledgerKey("totalsalesreturn") + QLatin1Char(' ') + f.saleReturnCountText +
             QLatin1Char(' ') + invoices,
         f.saleReturnAmount, f.saleReturnDue);
    const duesledger::NetDue net = duesledger::netDueOf(f);
    // directionKey names a translation, not a text to show. The temporary byte array lives until
    // the end of this statement, long enough for ledgerKey to copy from it.
    m_netDue->setText(net.amount + QLatin1Char(' ') + ledgerKey(net.directionKey.toLatin1()));
    m_netDue->setProperty("direction", int(net.direction));
    m_billCount->setText(duestext::rounded(f.dueBillCount, 0) + QStringLiteral(" Bills"));

    // In the order of the stacked pages: types 1 to 4, then the history. The loop below takes one
    // label per chip by position, so a new section needs a chip, a label and a page at the same
    // index.
    const QStringList labels{
        ledgerKey("sell") + QStringLiteral(" (") + duestext::rounded(f.saleCount, 0) +
            QLatin1Char(')'),
        ledgerKey("salereturn") + QStringLiteral(" (") + f.saleReturnCountText + QLatin1Char(')'),
        ledgerKey("purchase") + QStringLiteral(" (") + duestext::rounded(f.purchaseCount, 0) +
            QLatin1Char(')'),
        ledgerKey("purchasereturn") + QStringLiteral(" (") + f.purchaseReturnCountText +
            QLatin1Char(')'),
        ledgerKey("paymenthistory")};
    const QString idle = appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    for (int i = 0; i < m_chips.size(); ++i) {
        QPushButton *chip = m_chips.at(i);
        chip->setText(labels.at(i));
        const bool on = i == m_selectedIndex;
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; "
                                           "border-radius: 14px; padding: 6px 12px; "
                                           "font-size: 12px; font-weight: 500; border: none; }")
                                .arg(on ? appPrimaryColor : QStringLiteral("transparent"),
                                     on ? QStringLiteral("#FFFFFF") : idle));
    }
    // An index outside 0 to 4 falls back to page 0, though no chip is then marked as selected.
    m_sections->setCurrentIndex(m_selectedIndex >= 0 && m_selectedIndex < 5 ? m_selectedIndex : 0);

    // The badge is looked up by contact number, not by party id, and its colours depend on the
    // theme, which is why a theme change has to run rebuild. A hidden badge keeps its old text and
    // sheet.
    const duesledger::DefaulterBadge badge = duesledger::defaulterBadge(
        customers().defaulterMap(), m_party.contact_number.value_or(QString()), appIsDark);
    m_badge->setVisible(badge.shown);
    if (badge.shown) {
        m_badge->setText(TranslateX::tr(badge.textKey));
        m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; font-size: 12px; "
                                              "border-radius: 12px; padding: 0 8px;")
                                   .arg(badge.textColour, badge.background));
    }
}
