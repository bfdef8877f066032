#pragma once

#include <QList>
#include <QWidget>

#include "models/DuePartyListModel.h"

class AddBusinesProvider;
class AddCustomerProvider;
class Loading;
class QLabel;
class QPushButton;
class QStackedWidget;
class RecoveryPaymentHistory;
class SaleRecoveryPage;

// One party's dues: the party with its defaulter warning, the totals of its sales,
// purchases and their returns with their dues, the net due, and five sections (four bill
// lists and the payment history). The collect button opens the dues collection sheet for
// the bill types of the shown section.
class RecoveryDashboard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecoveryDashboard)
public:
    explicit RecoveryDashboard(DuePartyListDatum party, QWidget *parent = nullptr);
    ~RecoveryDashboard() override;

    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    QString partyIdText() const;
    // The ledger, the bills and the payments again; done when the payments are.
    void refresh(std::function<void()> done = {});
    // Opens the dues collection sheet for the shown section's bill types.
    void collect();

    SaleRecoveryPage *billPage(int index) const { return m_billPages.value(index); }
    RecoveryPaymentHistory *paymentHistory() const { return m_history; }

private:
    void load(bool withDefaulterCheck, std::function<void()> done);
    void rebuild();
    AddBusinesProvider &business() const;
    AddCustomerProvider &customers() const;

    DuePartyListDatum m_party;
    int m_selectedIndex = 0;
    QLabel *m_badge;
    Loading *m_tileSpinner;
    QWidget *m_firstRow;
    struct Tile {
        QLabel *label = nullptr;
        QLabel *amount = nullptr;
        QLabel *due = nullptr;
    };
    Tile m_purchases;
    Tile m_sales;
    Tile m_purchaseReturns;
    Tile m_saleReturns;
    QLabel *m_netDue;
    QLabel *m_billCount;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_sections;
    QList<SaleRecoveryPage *> m_billPages;
    RecoveryPaymentHistory *m_history;
};
