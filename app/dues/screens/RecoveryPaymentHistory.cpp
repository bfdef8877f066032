/*
 * Shows one party's payments as a list that grows page by page while it is scrolled. The rows come
 * from the shared business provider: requests go to it, its changed signal runs rebuild, and
 * rebuild compares the new rows with those already on screen so that it can append instead of
 * starting over. Scrolling near the end asks for the next page, and a deferred check does the same
 * when no scroll event will come. The remembered rows and the row widgets must match one for one,
 * so they are always dropped together.
 */
#include "dues/screens/RecoveryPaymentHistory.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/Nodata.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/ThemeNotifier.h"
#include "dues/rules/LedgerRules.h"
#include "dues/screens/LeadingRows.h"
#include "state/AddBusinesProvider.h"

namespace {

QLabel *historyLabel(const QString &text, const QString &name, int weight, const QString &colour,
                     QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px; font-weight: %2; background: transparent;")
            .arg(colour)
            .arg(weight));
    return label;
}

}  // namespace

// The stack's order is fixed by the order of the adds: 0 is the spinner, 1 the empty notice, 2 the
// list. rebuild picks the first two by number.
RecoveryPaymentHistory::RecoveryPaymentHistory(QString partyId, QWidget *parent)
    : QWidget(parent), m_partyId(std::move(partyId)) {
    setObjectName(QStringLiteral("RecoveryPaymentHistory"));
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
    m_scroll->setObjectName(QStringLiteral("paymentList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *host = new QWidget(m_scroll);
    host->setAutoFillBackground(false);
    m_rowsLayout = new QVBoxLayout(host);
    m_rowsLayout->setContentsMargins(10, 10, 10, 10);
    m_rowsLayout->setSpacing(12);
    // This spinner and the stretch after it form the tail of the layout. Rows are inserted before
    // them, and the 2 in count() - 2 and in the dropLeadingRows calls stands for these two items;
    // adding a third means changing them all.
    m_moreSpinner = new Loading(30, host);
    m_moreSpinner->setObjectName(QStringLiteral("loadingMore"));
    m_moreSpinner->hide();
    m_rowsLayout->addWidget(m_moreSpinner, 0, Qt::AlignHCenter);
    m_rowsLayout->addStretch(1);
    m_scroll->setWidget(host);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_states->addWidget(m_scroll);
    WheelPull::attach(m_scroll, [this] { refresh(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &RecoveryPaymentHistory::_onScroll);

    connect(&business(), &AddBusinesProvider::changed, this, &RecoveryPaymentHistory::rebuild);
    // The rows take the theme's card as they are made.
    ThemeNotifier::followLater(this, [this] {
        // m_rows is cleared with the widgets; otherwise rebuild would take the rows as already
        // built and add none.
        duesscreens::dropLeadingRows(m_rowsLayout, 2);
        m_rows.clear();
        rebuild();
    });
    // Shows whatever the provider already holds for this party before the fresh request goes out.
    rebuild();
    runAfterFirstFrame(this, [this] { refresh(); });
}

RecoveryPaymentHistory::~RecoveryPaymentHistory() {
    // The scroll bar is a child, deleted by the QWidget destructor after this class's own part is
    // gone. A value change during that teardown would otherwise still call _onScroll.
    disconnect(m_scroll->verticalScrollBar(), nullptr, this, nullptr);
}

AddBusinesProvider &RecoveryPaymentHistory::business() const {
    return *appContainer().read(addBusinesProvider);
}

// Asks for the list afresh, where _onScroll passes false to continue it. done may be empty, and
// runs whether or not the request succeeded.
void RecoveryPaymentHistory::refresh(std::function<void()> done) {
    business().getpaymentlist(m_partyId, true, this, Completion<bool>([done](bool) {
                                  if (done) {
                                      done();
                                  }
                              }));
}

void RecoveryPaymentHistory::_onScroll() {
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Within 200 pixels of the end: with a maximum of 1000, from 800 on. A list that fits the view
    // has a maximum of 0, so 0 >= -200 holds and it asks too.
    if (bar->value() >= bar->maximum() - 200) {
        // The business state refuses while a page loads or once a page came back empty.
        business().getpaymentlist(m_partyId, false, this);
    }
}

// A check that fires while this page is hidden asks for nothing, so one is queued again when the
// page appears.
void RecoveryPaymentHistory::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    scheduleEndCheck();
}

// Several calls before the event loop runs again lead to a single check.
void RecoveryPaymentHistory::scheduleEndCheck() {
    if (m_endCheckQueued) {
        return;
    }
    m_endCheckQueued = true;
    // After the layout the new rows get. A list that ends inside the view, or that got its
    // rows while sitting at its end, sends no scroll event to ask for the next page.
    QTimer::singleShot(0, this, [this] {
        // Cleared before asking, so that a rebuild set off by the request can queue the next
        // check.
        m_endCheckQueued = false;
        if (isVisible() && m_states->currentWidget() == m_scroll) {
            _onScroll();
        }
    });
}

// Has three outcomes: a spinner or notice when there are no rows, an append when the shown rows
// still lead the new list, and a full rebuild otherwise.
void RecoveryPaymentHistory::rebuild() {
    const auto entry = business().partyPaymentPage(m_partyId);
    const QList<business::PartyPaymentRow> rows =
        entry ? entry->payments : QList<business::PartyPaymentRow>();
    if (rows.isEmpty()) {
        // A party with no entry yet gets the empty notice, not the spinner.
        m_states->setCurrentIndex(entry && entry->is_loading ? 0 : 1);
        duesscreens::dropLeadingRows(m_rowsLayout, 2);
        m_rows.clear();
        return;
    }
    // The size test comes first because std::equal reads as many new rows as are shown. With 20
    // shown and 40 arriving whose first 20 are equal, just rows 20 to 39 are built; with 15
    // arriving, all are built anew.
    const bool extends =
        rows.size() >= m_rows.size() && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin());
    if (!extends) {
        duesscreens::dropLeadingRows(m_rowsLayout, 2);
        m_rows.clear();
    }
    QWidget *host = m_scroll->widget();
    for (qsizetype i = m_rows.size(); i < rows.size(); ++i) {
        QWidget *row = buildRow(*rows.at(i));
        row->setParent(host);
        // Before the two tail items: with 3 rows in place count() is 5, so the new row goes in at
        // index 3.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 2, row);
    }
    // Must be worked out before m_rows is overwritten, or the sizes would always match.
    const bool changed = !extends || rows.size() != m_rows.size();
    m_rows = rows;
    // entry is set here, since without it rows would be empty and the method would have returned.
    m_moreSpinner->setVisible(entry->is_loading_more);
    m_states->setCurrentWidget(m_scroll);
    // Only new rows ask again: a failed page leaves the rows as they were, and asking on
    // that would retry without end.
    if (changed) {
        scheduleEndCheck();
    }
}

// The card is returned without a parent; rebuild gives it one before inserting it.
QWidget *RecoveryPaymentHistory::buildRow(const nlohmann::ordered_json &payment) {
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("paymentRow"));
    // An empty card is returned rather than none, so that each entry still has its widget and
    // positions in m_rows and the layout agree.
    if (!payment.is_object()) {
        card->setFixedHeight(0);  // not a payment: shown as nothing
        return card;
    }
    card->setStyleSheet(
        QStringLiteral("#paymentRow { background: %1; border-radius: 10px; "
                       "border: 1px solid rgba(133,133,151,77); }")
            .arg(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF")));
    const duesledger::PaymentRow row = duesledger::paymentRow(payment);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    const QString grey = QStringLiteral("#797C7B");

    auto *first = new QHBoxLayout();
    // The stretch gives the title the spare width and pushes the amount to the right edge; the
    // rows below do the same.
    first->addWidget(historyLabel(row.title, QStringLiteral("paymentTitle"), 500, row.colour, card),
                     1);
    first->addWidget(
        historyLabel(row.amount, QStringLiteral("paymentAmount"), 600, row.colour, card));
    column->addLayout(first);

    auto *second = new QHBoxLayout();
    second->addWidget(historyLabel(row.date, QStringLiteral("paymentDate"), 400, grey, card), 1);
    if (!row.orderId.isEmpty()) {
        second->addWidget(
            historyLabel(row.orderId, QStringLiteral("paymentOrderId"), 400, grey, card));
    }
    column->addLayout(second);

    if (!row.remark.isEmpty()) {
        auto *third = new QHBoxLayout();
        third->addWidget(historyLabel(QStringLiteral("Remark : ") + row.remark,
                                      QStringLiteral("paymentRemark"), 400, grey, card),
                         1);
        if (!row.utr.isEmpty()) {
            third->addWidget(historyLabel(QStringLiteral("UTR : ") + row.utr,
                                          QStringLiteral("paymentUtr"), 400, grey, card));
        }
        column->addLayout(third);
    }
    return card;
}
