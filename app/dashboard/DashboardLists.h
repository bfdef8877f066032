#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>

#include "billview/settle/BillInvoiceCard.h"
#include "models/BillInvoiceListModel.h"
#include "models/DuePartyListModel.h"

// The two long lists of the dashboard, each one widget that paints only the cards in
// view: a business may owe hundreds of parties and page in hundreds of bills, and the
// scroll of the dashboard holds both.

// The parties with dues: letter box, name and number, the due in red, and the call and
// chat icons while the party has a number.
class DuesListView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DuesListView)
public:
    static constexpr int cardHeight = 76;
    static constexpr int gap = 10;
    enum class Hit { none, card, number, call, whatsapp };

    explicit DuesListView(QWidget *parent = nullptr);

    void setParties(const QList<DuePartyListDatum> &parties);
    const QList<DuePartyListDatum> &parties() const { return m_parties; }
    qsizetype count() const { return m_parties.size(); }

    QRect cardRect(int row) const;
    QRect numberRect(int row) const;
    QRect callRect(int row) const;      // empty without a number
    QRect whatsappRect(int row) const;  // empty without a number
    Hit hitAt(const QPoint &point, int *row) const;

    // The letter box's text: the first letter, "W" without a name, the whole
    // "Walk In Customer" for an empty one.
    static QString letterOf(const DuePartyListDatum &party);

    std::function<void(int row, Hit hit)> onTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<DuePartyListDatum> m_parties;
};

// The recent bills as bill cards (BillInvoiceCard's painting): party, date, total, due,
// status tags and the action badges. A badge runs its action; a tap elsewhere on a card
// opens the bill.
class BillCardsView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillCardsView)
public:
    static constexpr int cardHeight = 112;
    static constexpr int gap = 10;

    explicit BillCardsView(QWidget *parent = nullptr);
    ~BillCardsView() override;

    // Shows the first `shown` bills of the list.
    void setBills(const QList<InvoiceBill> &bills, qsizetype shown);
    qsizetype count() const { return m_shown; }
    const InvoiceBill &billAt(int row) const { return m_bills.at(row); }
    // order_id, balance_due_amount and status joined by "_": the card's identity.
    static QString cardKey(const InvoiceBill &bill);
    QString keyAt(int row) const { return cardKey(m_bills.at(row)); }
    QRect cardRect(int row) const;
    const BillCardFace &faceAt(int row) const { return m_faces.at(row); }
    // The actions of a row's bill, made on first use and kept per bill while it is listed,
    // so that an open view or editor keeps its guard across reloads of the list.
    BillCardActions *actionsAt(int row);

    std::function<void(int row)> onTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<InvoiceBill> m_bills;
    QList<BillCardFace> m_faces;
    QHash<QString, BillCardActions *> m_actions;
    qsizetype m_shown = 0;
};
