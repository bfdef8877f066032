#include "dues/screens/SaleRecoveryPage.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CardFace.h"
#include "components/Loading.h"
#include "components/Nodata.h"
#include "components/PlainGround.h"
#include "components/StaticLabel.h"
#include "components/WheelPull.h"
#include "components/WindowedCardColumn.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "dues/rules/DuesText.h"
#include "dues/rules/LedgerRules.h"
#include "dues/screens/DuesScreens.h"
#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

namespace {

using BillJson = nlohmann::ordered_json;

constexpr int kCardSpacing = 10;
// The time one turn may spend making cards: with the paint that shows them, a turn stays
// well inside a frame.
constexpr qint64 kCardBudgetNs = 500'000;

const BillJson &billField(const BillJson &bill, const char *key) {
    static const BillJson none;
    if (!bill.is_object()) {
        return none;
    }
    const auto it = bill.find(key);
    return it == bill.end() ? none : *it;
}

QString billText(const BillJson &bill, const char *key) {
    const BillJson &value = billField(bill, key);
    return value.is_null() ? QString() : rules::textForm(value);
}

// Its looks by font and palette: a style sheet of its own is parsed and matched for each
// label of thousands of cards, and paints it through the style-sheet engine.
QLabel *styledLabel(QLabel *label, const QString &name, int size, int weight,
                    const QString &colour) {
    label->setObjectName(name);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, HexColor::hexToColor(colour));
    label->setPalette(palette);
    return label;
}

// A card's label, its text shaped once rather than at every paint.
QLabel *billLabel(const QString &text, const QString &name, int size, int weight,
                  const QString &colour, QWidget *parent) {
    return styledLabel(new StaticLabel(text, parent), name, size, weight, colour);
}

// A label on a tinted ground with rounded corners, painted as a card face.
class BillBadge final : public StaticLabel {
public:
    BillBadge(const QString &text, const CardLook &look, QWidget *parent)
        : StaticLabel(text, parent), m_look(look) {}

protected:
    void paintEvent(QPaintEvent *event) override {
        {
            QPainter painter(this);
            paintCardFace(painter, rect(), m_look);
        }
        StaticLabel::paintEvent(event);
    }

private:
    CardLook m_look;
};

// The ledger screen's own ground, which the list shows between its cards.
QColor listGround() {
    return appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white);
}

QString billInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141B");
}

// The status badge: the status in capitals on its tint.
QLabel *billStatusBadge(const QString &status, QWidget *parent) {
    QColor ink(0xFF, 0x00, 0x00);
    if (status == QLatin1String("paid")) {
        ink = QColor(0x16, 0xA3, 0x4A);
    } else if (status == QLatin1String("partial")) {
        ink = QColor(0xFF, 0x8D, 0x28);
    }
    QColor tint = ink;
    tint.setAlpha(38);
    auto *badge = new BillBadge(status.toUpper(), CardLook{tint, QColor(), 0, 4}, parent);
    badge->setObjectName(QStringLiteral("billStatus"));
    badge->setContentsMargins(6, 1, 6, 1);
    QFont font = badge->font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    badge->setFont(font);
    QPalette palette = badge->palette();
    palette.setColor(QPalette::WindowText, ink);
    badge->setPalette(palette);
    return badge;
}

}  // namespace

SaleRecoveryPage::SaleRecoveryPage(QString partyId, QString billType, QString listType,
                                   QWidget *parent)
    : QWidget(parent),
      m_partyId(std::move(partyId)),
      m_billType(std::move(billType)),
      m_listType(std::move(listType)) {
    setObjectName(QStringLiteral("SaleRecoveryPage:") + m_billType);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_states = new QStackedWidget(this);
    column->addWidget(m_states);

    auto *spinnerPage = new QWidget(m_states);
    auto *spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addWidget(new Loading(60, spinnerPage), 0, Qt::AlignCenter);
    m_states->addWidget(spinnerPage);
    m_states->addWidget(new Nodata({}, m_states));

    m_scroll = new QScrollArea(m_states);
    m_scroll->setObjectName(QStringLiteral("billList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // No style sheet here: one would send every card and label below through the
    // style-sheet engine. The list paints the screen's ground itself, between the cards only:
    // the cards paint their corners on it, so a scroll repaints no ground under them and
    // nothing under the list.
    m_scroll->setAutoFillBackground(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ground = new PlainGround(m_scroll);
    QWidget *host = m_ground;
    m_column = new QVBoxLayout(host);
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(kCardSpacing);
    m_cards = newCardColumn(host);
    m_column->addWidget(m_cards);
    m_moreSpinner = new Loading(30, host);
    m_moreSpinner->setObjectName(QStringLiteral("loadingMore"));
    m_moreSpinner->hide();
    m_column->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    m_column->addStretch(1);
    m_scroll->setWidget(host);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_states->addWidget(m_scroll);
    WheelPull::attach(m_scroll, [this] {
        if (m_refresh) {
            m_refresh();
        }
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SaleRecoveryPage::_onScroll);

    connect(&business(), &AddBusinesProvider::changed, this, &SaleRecoveryPage::rebuild);
    // The cards take the theme's colours when made: a theme change makes them again.
    m_ground->setGround(listGround());
    ThemeNotifier::follow(this, [this] {
        m_ground->setGround(listGround());
        dropCards();
        rebuild();
    });
    rebuild();
    runAfterFirstFrame(this, [this] { _fetchPage(false); });
}

SaleRecoveryPage::~SaleRecoveryPage() {
    // No page is asked for while the list goes.
    disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
}

AddBusinesProvider &SaleRecoveryPage::business() const {
    return *appContainer().read(addBusinesProvider);
}

void SaleRecoveryPage::setPullToRefresh(std::function<void()> refresh) {
    m_refresh = std::move(refresh);
}

QString SaleRecoveryPage::_bucket() const {
    return duesledger::bucketOf(m_listType);
}

void SaleRecoveryPage::_fetchPage(bool loadMore) {
    business::BillListQuery query;
    query.callingfrom = 2;
    query.business_id = business().selectedBusinessId();
    query.partyid = rules::parseWholeText(m_partyId).value_or(0);
    query.bill_type = m_billType;
    query.loadMore = loadMore;
    query.limit = 10;
    business().getgetbilllist(query, this);
}

void SaleRecoveryPage::_onScroll() {
    followView();
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Bills still waiting for their cards lengthen the list first.
    if (m_rows.size() == m_listed.size() && bar->value() >= bar->maximum() - 200) {
        _loadMoreIfNeeded();
    }
}

void SaleRecoveryPage::_loadMoreIfNeeded() {
    const auto entry = business().partyBillPage(m_partyId, _bucket());
    if (entry && entry->has_more == true && !entry->is_loading && !entry->is_loading_more) {
        _fetchPage(true);
    }
}

void SaleRecoveryPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followView();
    scheduleFillCheck();
}

void SaleRecoveryPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    followView();
}

void SaleRecoveryPage::followView() {
    const QWidget *viewport = m_scroll->viewport();
    m_cards->setView(QRect(m_cards->mapFrom(viewport, QPoint(0, 0)), viewport->size()));
}

WindowedCardColumn *SaleRecoveryPage::newCardColumn(QWidget *parent) {
    return new WindowedCardColumn(
        kCardSpacing,
        [this](qsizetype index, QWidget *in) {
            QWidget *card = _buildBillCard(m_rows.at(index), in);
            card->ensurePolished();
            for (const StaticLabel *label : card->findChildren<StaticLabel *>()) {
                label->prepare();
            }
            return card;
        },
        parent);
}

void SaleRecoveryPage::scheduleFillCheck() {
    if (m_fillCheckQueued) {
        return;
    }
    m_fillCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_fillCheckQueued = false;
        if (!isVisible() || m_states->currentWidget() != m_scroll ||
            m_rows.size() != m_listed.size()) {
            return;
        }
        // The cards' column knows its height as soon as a card is in, so the list's
        // minimum is read here rather than the scroll range, which follows only after the
        // layouts have run.
        if (m_scroll->widget()->minimumSizeHint().height() <= m_scroll->viewport()->height()) {
            _loadMoreIfNeeded();
        }
    });
}

void SaleRecoveryPage::dropCards() {
    m_rows.clear();
    if (m_cards->count() == 0) {
        return;
    }
    // Thousands of cards take longer than a frame to delete: the old column goes a few
    // cards a turn, hidden, and a new one takes its place.
    m_cards->retire();
    m_cards = newCardColumn(m_scroll->widget());
    m_column->insertWidget(0, m_cards);
    m_cards->show();
}

void SaleRecoveryPage::rebuild() {
    const auto entry = business().partyBillPage(m_partyId, _bucket());
    if (entry && entry->is_loading) {
        m_states->setCurrentIndex(0);
        return;
    }
    m_listed = entry && entry->list ? *entry->list : QList<business::PartyBillRow>();
    if (m_listed.isEmpty()) {
        m_states->setCurrentIndex(1);
        dropCards();
        return;
    }
    // A list is only ever extended by a further page or replaced by new bills, so its
    // first and last carded bills tell whether the cards still stand for it.
    const bool extends = m_rows.isEmpty() ||
                         (m_listed.size() >= m_rows.size() && m_listed.first() == m_rows.first() &&
                          m_listed.at(m_rows.size() - 1) == m_rows.last());
    if (!extends) {
        dropCards();
    }
    m_moreSpinner->setVisible(entry && entry->is_loading_more);
    m_states->setCurrentWidget(m_scroll);
    // The cards of a page come on the turns after the one that stored it.
    queueMoreCards();
}

void SaleRecoveryPage::queueMoreCards() {
    if (m_rows.size() >= m_listed.size()) {
        scheduleFillCheck();
        return;
    }
    if (!m_moreCardsQueued) {
        m_moreCardsQueued = true;
        QTimer::singleShot(1, this, [this] {
            m_moreCardsQueued = false;
            drawMoreCards();
        });
    }
}

void SaleRecoveryPage::drawMoreCards() {
    QElapsedTimer budget;
    budget.start();
    if (m_rows.size() < m_listed.size() && m_cards->count() == 0) {
        // Its cards are measured at the width they will have from the first.
        m_cards->resize(m_scroll->viewport()->width() - 2 * kCardSpacing, 0);
    }
    while (m_rows.size() < m_listed.size() && budget.nsecsElapsed() < kCardBudgetNs) {
        m_rows.append(m_listed.at(m_rows.size()));
        m_cards->append();
    }
    followView();
    queueMoreCards();
}

QWidget *SaleRecoveryPage::_buildBillCard(const business::PartyBillRow &row, QWidget *parent) {
    const BillJson &bill = row->json();
    // Its ground and border painted as a card face, not through the style-sheet engine.
    auto *card = new CardFrame(CardLook{appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white),
                                        QColor(133, 133, 151, 77), 1, 10},
                               parent);
    card->standOn(m_ground);
    card->setObjectName(QStringLiteral("billCard"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);

    const QString orderId = billText(bill, "order_id");
    const double total = duestext::toDouble(billField(bill, "total_amount"));
    const double due = duestext::toDouble(billField(bill, "balance_due_amount"));
    const double received = duestext::toDouble(billField(bill, "received_amount"));

    auto *upper = new QHBoxLayout();
    auto *left = new QVBoxLayout();
    left->setSpacing(2);
    auto *idLine = new QHBoxLayout();
    idLine->addWidget(billLabel(orderId, QStringLiteral("billOrderId"), 14, 600, billInk(), card));
    idLine->addWidget(billStatusBadge(billText(bill, "payment_status"), card));
    idLine->addStretch(1);
    left->addLayout(idLine);
    const QString prefix = billText(bill, "invoice_prefix");
    left->addWidget(billLabel(QStringLiteral("Invoice Id: ") +
                                  (prefix.isEmpty() ? QStringLiteral("-") : prefix) +
                                  billText(bill, "invoice_id"),
                              QStringLiteral("billInvoiceId"), 12, 400, billInk(), card));
    const QString date = duesledger::shownDate(billText(bill, "invoice_date"));
    left->addWidget(billLabel(date.isEmpty() ? QString() : date + QStringLiteral(" \u2022"),
                              QStringLiteral("billDate"), 12, 400, QStringLiteral("#797C7B"),
                              card));
    upper->addLayout(left, 1);
    auto *right = new QVBoxLayout();
    right->setSpacing(2);
    auto *totalLabel = billLabel(TranslateX::tr(QStringLiteral("total")) +
                                     QStringLiteral(": \u20B9") + duestext::shortestDecimal(total),
                                 QStringLiteral("billTotal"), 16, 600, billInk(), card);
    totalLabel->setAlignment(Qt::AlignRight);
    right->addWidget(totalLabel);
    if (due > 0) {
        auto *dueLabel =
            billLabel(TranslateX::tr(QStringLiteral("due")) + QStringLiteral(": \u20B9") +
                          duestext::shortestDecimal(due),
                      QStringLiteral("billDue"), 14, 600, QStringLiteral("#FF0000"), card);
        dueLabel->setAlignment(Qt::AlignRight);
        right->addWidget(dueLabel);
    }
    right->addStretch(1);
    upper->addLayout(right);
    column->addLayout(upper);

    auto *lower = new QHBoxLayout();
    lower->setSpacing(8);
    // The whole box opens the bill; its texts let the clicks through.
    auto *box =
        new CardButton(CardLook{QColor(0xF2, 0xF7, 0xFB), QColor(), 0, 4}, QColor(), {}, card);
    box->setObjectName(QStringLiteral("viewBill"));
    box->setFixedHeight(30);
    box->setCursor(Qt::PointingHandCursor);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(8, 0, 8, 0);
    boxRow->addWidget(
        billLabel(TranslateX::tr(QStringLiteral("receivedamount")) + QStringLiteral(" \u20B9") +
                      duestext::rounded(received, 0),
                  QStringLiteral("billReceived"), 12, 400, QStringLiteral("#797C7B"), box),
        1);
    // The box stays light in the dark theme too: white would not read on it.
    const QString accent = appPrimaryColor;
    // A plain label: centred in the taller box, the shaped text lands a pixel lower.
    boxRow->addWidget(styledLabel(
        new QLabel(TranslateX::tr(QStringLiteral("view_bill")) + QStringLiteral(" \u203A"), box),
        QStringLiteral("viewBillText"), 12, 600, accent));
    connect(box, &QPushButton::clicked, this, [this, orderId] { openBill(orderId); });
    lower->addWidget(box, 1);
    if (duesledger::cardShowsPay(bill)) {
        QColor fill = HexColor::hexToColor(appPrimaryColor);
        const QColor ink = fill;
        fill.setAlphaF(0.4f);
        auto *pay = new CardButton(CardLook{fill, ink, 1, 4}, ink,
                                   TranslateX::tr(QStringLiteral("pay")), card);
        pay->setObjectName(QStringLiteral("payButton"));
        pay->setFixedSize(50, 30);
        pay->setCursor(Qt::PointingHandCursor);
        QFont bold = pay->font();
        bold.setPixelSize(14);
        bold.setWeight(QFont::Bold);
        pay->setFont(bold);
        connect(pay, &QPushButton::clicked, this, [this, row] { payBill(row); });
        lower->addWidget(pay);
    }
    column->addLayout(lower);
    return card;
}

void SaleRecoveryPage::openBill(const QString &orderId) {
    ScreenKey::BillInvoiceScreen key;
    key.billId = orderId;
    key.isNewBill = false;
    key.autoPrint = false;
    key.isEdit = false;
    appContainer()
        .read(panelNavProvider)
        ->push(QStringLiteral("BillInvoiceScreen"),
               ScreenRegistry::make(key, "SaleRecoveryPage view_bill"));
}

void SaleRecoveryPage::payBill(const business::PartyBillRow &row) {
    ScreenKey::PayRecovery request;
    request.bill = row->json();
    request.billTypes = m_billType;
    request.partyId = m_partyId;
    request.refreshPartyPayments = false;
    DuesScreens::openPayRecovery(this, request);
}
