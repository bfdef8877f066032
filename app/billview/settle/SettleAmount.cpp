/*
 * Shows the bills that still have a balance due as cards, with paging, reloading and a way into
 * settling each one. The restaurant state owns the bills and the paging; this screen asks it for
 * pages and redraws in rebuild() whenever it signals a change. Reloads come from opening, pulling
 * the list or the refresh key and go through _refresh, while further pages are asked for by
 * _onScroll near the end of the list or by _loadMoreIfNotScrollable when there is nothing to
 * scroll. A card's handlers lead to the bill view or to SettleBillSheet.
 */
#include "billview/settle/SettleAmount.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "billview/settle/SettleBillSheet.h"
#include "billview/settle/SettleScreens.h"
#include "billview/settle/TableBillCard.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/Nodata.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "state/restaurant/RestaurantProvider.h"
#include "ui/NavRouter.h"

namespace {

// Distance from the end, in scroll bar steps, at which the next page is asked for. With a maximum
// of 1000 that is from 800 on.
constexpr int settlePagingSlack = 200;

RestaurantProvider *settleRestaurant() {
    return appContainer().read(restaurantProvider);
}

}  // namespace

SettleAmount::SettleAmount(QWidget *parent) : QWidget(parent), m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("SettleAmount"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new CustomAppBar(new CustomBackButton(), {.title = QStringLiteral("Settle Amount")}, this));

    // Spinner, empty picture and list share the column with the same stretch; rebuild() shows
    // exactly one of them, which then gets the whole height.
    m_spinner = new Loading(48, this);
    m_spinner->setObjectName(QStringLiteral("settleListSpinner"));
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_empty = new Nodata({.picture = QStringLiteral("svg/nodataimg.svg")}, this);
    m_empty->setObjectName(QStringLiteral("settleListEmpty"));
    column->addWidget(m_empty, 1, Qt::AlignCenter);

    m_scroll->setObjectName(QStringLiteral("settleListScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always scrollable, so that a short list can be pulled too.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *inner = new QWidget();
    m_rows = new QVBoxLayout(inner);
    m_rows->setContentsMargins(12, 12, 12, 12);
    m_rows->setSpacing(10);
    // The spinner row and the stretch stay at the end of this layout for the life of the screen;
    // cards are inserted above them.
    m_moreRow = new Loading(32, inner);
    m_moreRow->setObjectName(QStringLiteral("settleListMore"));
    m_rows->addWidget(m_moreRow, 0, Qt::AlignHCenter);
    m_rows->addStretch(1);
    m_scroll->setWidget(inner);
    m_scroll->viewport()->setAutoFillBackground(false);
    // setWidget switches the background fill of its widget on, so it has to be switched off after
    // that call. Otherwise the colour drawn in paintEvent would be covered.
    inner->setAutoFillBackground(false);
    WheelPull::attach(m_scroll, [this] { _refresh(); });
    column->addWidget(m_scroll, 1);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SettleAmount::_onScroll);
    connect(settleRestaurant(), &RestaurantProvider::changed, this, &SettleAmount::rebuild);
    // Draws what the state already holds before the first reload is asked for, so a list loaded
    // earlier is there at once.
    rebuild();
    runAfterFirstFrame(this, [this] { _refresh(); });
}

SettleAmount::~SettleAmount() = default;

bool SettleAmount::showsSpinner() const {
    // isHidden() reads the widget's own flag, so the answer holds even while the screen itself is
    // not shown; isVisible() would then be false.
    return !m_spinner->isHidden();
}

bool SettleAmount::showsEmpty() const {
    return !m_empty->isHidden();
}

bool SettleAmount::showsMoreSpinner() const {
    // The row's own flag follows the paging alone and can be on while the whole list is hidden, so
    // both are tested.
    return !m_scroll->isHidden() && !m_moreRow->isHidden();
}

void SettleAmount::_refresh(Completion<> done) {
    const Completion<> finished(this, std::move(done));
    const QPointer<SettleAmount> self(this);
    // The outcome is not looked at: after a failed reload too, the paging check runs and the
    // caller is told. The check comes first, so a needed further page is already asked for when
    // done runs.
    settleRestaurant()->refreshSettlements(this, Completion<bool>([self, finished](bool) {
                                               if (self) {
                                                   self->_loadMoreIfNotScrollable();
                                               }
                                               finished();
                                           }));
}

void SettleAmount::_loadMoreIfNotScrollable() {
    // Measured as the list was last laid out: rows that came with this reply are not yet.
    if (!m_listShownBefore || m_scroll->isHidden()) {
        return;
    }
    // A maximum of 0 means that everything fits, so the user could never scroll to the point where
    // _onScroll asks for more. One call asks for one page at most.
    if (m_scroll->verticalScrollBar()->maximum() <= 0) {
        settleRestaurant()->loadMoreSettlements(this);
    }
}

void SettleAmount::_onScroll() {
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Without the first test a list that fits would pass, since 0 >= 0 - 200. The handler runs on
    // each move of the bar, so loadMoreSettlements can be called many times near the end.
    if (bar->maximum() > 0 && bar->value() >= bar->maximum() - settlePagingSlack) {
        settleRestaurant()->loadMoreSettlements(this);
    }
}

// Bills from this list are not walk-in bills, so the sheet settles them by business and order id
// and needs no bill id. Missing ids go in as 0 and an empty text.
void SettleAmount::_openSettle(const SettlementBill &bill) {
    SettleBillSheetArgs args;
    args.orderId = bill.order_id.value_or(QString());
    args.businessId = bill.bussiness_id.value_or(0);
    args.dueAmount = bill.balanceDueValue();
    args.isWalkIn = false;
    SettleBillSheet::show(this, std::move(args));
}

void SettleAmount::rebuild() {
    const RestaurantProvider *restaurant = settleRestaurant();
    const SettlementPagination &paging = restaurant->settlementPagination();
    // Noted before the visibility changes below: it tells _loadMoreIfNotScrollable whether the
    // list was already on screen, and so laid out, when this rebuild began.
    m_listShownBefore = !m_scroll->isHidden();

    QList<const SettlementBill *> shown;
    QList<qint64> keys;
    for (const SettlementBill &bill : restaurant->settlementBills()) {
        if (bill.balanceDueValue() > Decimal()) {
            shown << &bill;
            // Two numbers per bill, its id and its balance. A part payment on a bill changes the
            // second, so the cards are made anew even though the ids are the same.
            keys << bill.id.value_or(-1) << bill.balanceDueValue().units();
        }
    }
    const bool listed = !shown.isEmpty();
    m_spinner->setVisible(!listed && paging.isLoading);
    m_empty->setVisible(!listed && !paging.isLoading);
    m_scroll->setVisible(listed);
    m_moreRow->setVisible(paging.currentPage < paging.lastPage);

    // Spinner and paging changes signal too, with the same bills. The cards then stay, and with
    // them the scroll position; what depends on the paging has been set above.
    if (keys == m_shownKeys) {
        return;
    }
    m_shownKeys = keys;
    for (TableBillCard *card : std::as_const(m_cards)) {
        m_rows->removeWidget(card);
        card->hide();
        // Deletion waits for the event loop, so a card whose handler is still running is not
        // destroyed under it. Hiding takes it off the screen at once.
        card->deleteLater();
    }
    m_cards.clear();
    int at = 0;
    for (const SettlementBill *bill : std::as_const(shown)) {
        TableBillCardValues values = TableBillCard::valuesOf(*bill);
        const QString orderId = bill->order_id.value_or(QString());
        values.onViewBill = [this, orderId] {
            SettleBillViewRequest request;
            request.billId = orderId;
            NavRouter::push(false, QStringLiteral("BillInvoiceScreen"), makeSettleBillView(request),
                            this);
        };
        // The handler outlives this call and the state's list may be replaced meanwhile, so it
        // holds a copy of the bill and not the pointer.
        values.onSettle = [this, copy = *bill] { _openSettle(copy); };
        auto *card = new TableBillCard(std::move(values), m_scroll->widget());
        m_rows->insertWidget(at++, card);
        m_cards << card;
    }
}

void SettleAmount::keyPressEvent(QKeyEvent *event) {
    // The refresh key differs between platforms, so F5 is accepted as well. Keys arrive here
    // because the focus policy lets the screen take the focus.
    if (event->key() == Qt::Key_F5 || event->matches(QKeySequence::Refresh)) {
        _refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettleAmount::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The theme is read at each painting, so after a theme change a repaint is enough.
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(0xF5, 0xF6, 0xF8));
}
