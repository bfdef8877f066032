/*
 * Shows the selected business's bills as a scrolling list of cards, with a large spinner or an
 * empty picture in its place when there are none. The screen keeps no list of its own: the
 * business provider holds it, and rebuild copies the provider's state into the widgets, once at
 * construction and again on each changed signal. Scrolling near the end asks the provider for
 * more, while a wheel pull or the refresh key reloads the list.
 */
#include "dashboard/AllInvoicesScreen.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/Nodata.h"
#include "components/WheelPull.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "dashboard/DashboardLists.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRouter.h"
#include "ui/ScreenRegistry.h"

namespace {

// In scroll bar units: with a maximum of 1000, loading more starts from position 800.
constexpr int allInvoicesPagingSlack = 200;

AddBusinesProvider *allInvoicesBusiness() {
    return appContainer().read(addBusinesProvider);
}

// A box 60 % of the window's height with its one child centred.
QWidget *allInvoicesTallBox(QWidget *child, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretches above and below keep the child in the middle whatever height resizeEvent
    // gives the box.
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return box;
}

}  // namespace

AllInvoicesScreen::AllInvoicesScreen(QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("AllInvoicesScreen"));
    // Lets the screen take keyboard focus, which keyPressEvent needs to see the refresh key.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new CustomAppBar(new CustomBackButton(), {.title = QStringLiteral("All Invoices")}, this));
    // Sits above the scroll area and takes no room while hidden; once shown, it pushes the list
    // down.
    m_refreshSpinner = new Loading(28, 2.5, this);
    m_refreshSpinner->setObjectName(QStringLiteral("AllInvoicesRefreshSpinner"));
    m_refreshSpinner->hide();
    column->addWidget(m_refreshSpinner, 0, Qt::AlignHCenter);

    m_scroll->setObjectName(QStringLiteral("AllInvoicesScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget();
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(0);
    m_spinnerBox = allInvoicesTallBox(new Loading(60), inner);
    m_spinnerBox->setObjectName(QStringLiteral("AllInvoicesSpinner"));
    rows->addWidget(m_spinnerBox);
    m_bills = new BillCardsView(inner);
    m_bills->onTap = [this](int row) {
        // A copy, so the bill stays valid even if the provider's list changes while the next
        // screen opens. A bill without an id is opened as "0".
        const InvoiceBill bill = m_bills->billAt(row);
        ScreenKey::BillInvoiceScreen key;
        key.billId = QString::number(bill.id.value_or(0));
        NavRouter::push(false, QStringLiteral("BillInvoiceScreen"),
                        ScreenRegistry::make(key, "AllInvoicesScreen"), this);
    };
    rows->addWidget(m_bills);
    m_moreRow = new QWidget(inner);
    auto *more = new QVBoxLayout(m_moreRow);
    more->setContentsMargins(0, 12, 0, 12);
    more->addWidget(new Loading(32, m_moreRow), 0, Qt::AlignHCenter);
    rows->addWidget(m_moreRow);
    m_emptyBox = allInvoicesTallBox(
        new Nodata({.picture = QStringLiteral("svg/nodataimg.svg")}, nullptr), inner);
    m_emptyBox->setObjectName(QStringLiteral("AllInvoicesEmpty"));
    rows->addWidget(m_emptyBox);
    // Takes up the spare height, so a short list stays at the top.
    rows->addStretch(1);
    m_scroll->setWidget(inner);
    // Neither the viewport nor the inner widget fills itself, so the background from paintEvent
    // shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    WheelPull::attach(m_scroll, [this] { _onRefresh(); });
    column->addWidget(m_scroll, 1);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &AllInvoicesScreen::_onScroll);
    connect(allInvoicesBusiness(), &AddBusinesProvider::changed, this, &AllInvoicesScreen::rebuild);
    // The signal reports only later changes, so the state the provider already has is read once
    // here.
    rebuild();
    runAfterFirstFrame(this, [this] {
        // A list the dashboard already holds is shown as it is.
        if (allInvoicesBusiness()->billList().isEmpty()) {
            allInvoicesBusiness()->refreshInvoiceList(_businessId(), this);
        }
    });
}

AllInvoicesScreen::~AllInvoicesScreen() = default;

QString AllInvoicesScreen::_businessId() const {
    // Bill requests name the business by its business_id, as the dashboard's do.
    return allInvoicesBusiness()->selectedBusinessId();
}

QWidget *AllInvoicesScreen::moreSpinner() const {
    return m_moreRow;
}

void AllInvoicesScreen::_onScroll() {
    // Swapping bodies can also move the scroll bar; without bills on show there is nothing to
    // page.
    if (m_body != Body::bills) {
        return;
    }
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->value() < bar->maximum() - allInvoicesPagingSlack) {
        return;
    }
    AddBusinesProvider *business = allInvoicesBusiness();
    // The bar reports every small movement, so without the loading check one scroll through the
    // last stretch would send the same request many times.
    if (!business->billListHasMore() || business->billListLoadingMore()) {
        return;
    }
    business::BillListQuery query;
    query.business_id = _businessId();
    query.callingfrom = 1;
    query.loadMore = true;
    business->getgetbilllist(query, this);
}

void AllInvoicesScreen::_onRefresh(Completion<> fn) {
    const Completion<> done(this, std::move(fn));
    // A second refresh during a running one sends no request, but still calls its completion so
    // the caller is not left waiting.
    if (m_refreshing) {
        done();
        return;
    }
    // Set before the request, so that even an answer arriving within the call clears the flag
    // last.
    m_refreshing = true;
    m_refreshSpinner->show();
    // The answer's bool is ignored: the spinner goes and the flag clears whatever the result.
    allInvoicesBusiness()->refreshInvoiceList(_businessId(), this,
                                              Completion<bool>(this, [this, done](bool) {
                                                  m_refreshing = false;
                                                  m_refreshSpinner->hide();
                                                  done();
                                              }));
}

void AllInvoicesScreen::rebuild() {
    AddBusinesProvider *business = allInvoicesBusiness();
    const QList<InvoiceBill> &list = business->billList();
    // Existing bills win over the loading flag, so a reload leaves the cards in view. The large
    // spinner needs an empty list that is loading; an empty list at rest shows the picture.
    if (!list.isEmpty()) {
        m_body = Body::bills;
    } else if (business->billListLoading()) {
        m_body = Body::spinner;
    } else {
        m_body = Body::empty;
    }
    m_spinnerBox->setVisible(m_body == Body::spinner);
    m_emptyBox->setVisible(m_body == Body::empty);
    m_bills->setVisible(m_body == Body::bills);
    // Passed on even when empty, so the hidden view does not keep old cards.
    m_bills->setBills(list, list.size());
    m_moreRow->setVisible(m_body == Body::bills && business->billListLoadingMore());
    // Called directly to set the box heights; the null event tells resizeEvent to skip the base
    // class.
    resizeEvent(nullptr);
}

void AllInvoicesScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5 || event->matches(QKeySequence::Refresh)) {
        _onRefresh();
        return;
    }
    // Other keys go to the base class, which lets them travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

void AllInvoicesScreen::resizeEvent(QResizeEvent *event) {
    if (event != nullptr) {
        QWidget::resizeEvent(event);
    }
    // Multiplies before dividing because this is integer arithmetic: a height of 755 gives 453,
    // while 6 / 10 on its own would be 0.
    const int tall = window() != nullptr ? window()->height() * 6 / 10 : 0;
    m_spinnerBox->setFixedHeight(tall);
    m_emptyBox->setFixedHeight(tall);
}

void AllInvoicesScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The flag is read at each paint, not stored; the dark colour equals the window surface of
    // LiveTheme's dark palette.
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
