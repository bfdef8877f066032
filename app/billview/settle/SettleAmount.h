#pragma once

#include <QList>
#include <QWidget>

#include "core/async/Completion.h"

class QScrollArea;
class QVBoxLayout;
class TableBillCard;
struct SettlementBill;

// "Settle Amount": the bills waiting for settlement, a page at a time, each with View Bill
// and Settle. The list belongs to the restaurant state, so reopening shows the old list
// until page 1 has been loaded again. Pushed on the panel stack as "settlement".
class SettleAmount final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettleAmount)
public:
    explicit SettleAmount(QWidget *parent = nullptr);
    ~SettleAmount() override;

    // Page 1 again, then the next page at once when the list shown fits on the screen.
    void _refresh(Completion<> done = {});
    void _loadMoreIfNotScrollable();
    void _onScroll();
    void _openSettle(const SettlementBill &bill);

    QScrollArea *scrollArea() const { return m_scroll; }
    QList<TableBillCard *> cards() const { return m_cards; }
    bool showsSpinner() const;
    bool showsEmpty() const;
    bool showsMoreSpinner() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_moreRow = nullptr;
    QList<TableBillCard *> m_cards;
    QList<qint64> m_shownKeys;
    bool m_listShownBefore = false;
};
