#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

#include "state/business/BillListsGroup.h"

class AddBusinesProvider;
class QScrollArea;
class QVBoxLayout;
class QStackedWidget;
class Loading;
class PlainGround;
class WindowedCardColumn;

// One section of the party dues ledger: the party's bills of one type from the business
// state's per-party cache, loaded page by page as the list nears its end, each a card that
// opens the bill or pays it. The cards stand in a column placed by hand and are made a few
// milliseconds a turn, so a page appended to thousands of bills costs its own cards only;
// only the cards near the view stand as widgets.
class SaleRecoveryPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaleRecoveryPage)
public:
    SaleRecoveryPage(QString partyId, QString billType, QString listType,
                     QWidget *parent = nullptr);
    ~SaleRecoveryPage() override;

    // The ledger's pull to refresh, run by a wheel turned up at the list's top.
    void setPullToRefresh(std::function<void()> refresh);

    void _fetchPage(bool loadMore);
    void _onScroll();
    void _loadMoreIfNeeded();
    QString _bucket() const;

    QScrollArea *list() const { return m_scroll; }
    // The bills the cards show, in order; the list's later bills wait for their cards.
    const QList<business::PartyBillRow> &shownBills() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // Cards for the listed bills that have none yet, as many as fit in a turn's budget.
    void drawMoreCards();
    // drawMoreCards on a later turn while bills wait for their cards, else the fill check.
    void queueMoreCards();
    void dropCards();
    // Tells the cards' column which part of it is in view.
    void followView();
    WindowedCardColumn *newCardColumn(QWidget *parent);
    QWidget *_buildBillCard(const business::PartyBillRow &row, QWidget *parent);
    void openBill(const QString &orderId);
    void payBill(const business::PartyBillRow &row);
    // On the next turn: a list whose cards all stand and do not fill the view asks for more.
    void scheduleFillCheck();
    AddBusinesProvider &business() const;

    QString m_partyId;
    QString m_billType;
    QString m_listType;
    QStackedWidget *m_states;
    QScrollArea *m_scroll;
    QVBoxLayout *m_column;  // the cards' column, the spinner and the closing stretch
    WindowedCardColumn *m_cards;
    PlainGround *m_ground;  // the list's ground, under the cards' column
    Loading *m_moreSpinner;
    QList<business::PartyBillRow> m_listed;  // the bills of the state's entry
    QList<business::PartyBillRow> m_rows;    // those with their card, a prefix of m_listed
    std::function<void()> m_refresh;
    bool m_fillCheckQueued = false;
    bool m_moreCardsQueued = false;
};
