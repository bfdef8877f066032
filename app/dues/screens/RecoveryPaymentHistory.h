#pragma once

#include <QList>
#include <QWidget>

#include <memory>

#include "state/business/PartiesGroup.h"

class AddBusinesProvider;
class Loading;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The last section of the party dues ledger: the party's payments received and paid,
// from the business state's payment cache, page after page as the list nears its end,
// with its own pull to refresh.
class RecoveryPaymentHistory final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecoveryPaymentHistory)
public:
    explicit RecoveryPaymentHistory(QString partyId, QWidget *parent = nullptr);
    ~RecoveryPaymentHistory() override;

    void _onScroll();
    // Page 1 again; done when it has been applied or refused.
    void refresh(std::function<void()> done = {});

    QScrollArea *list() const { return m_scroll; }
    const QList<business::PartyPaymentRow> &shownPayments() const { return m_rows; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void scheduleEndCheck();
    QWidget *buildRow(const nlohmann::ordered_json &payment);
    AddBusinesProvider &business() const;

    QString m_partyId;
    QStackedWidget *m_states;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rowsLayout;
    Loading *m_moreSpinner;
    QList<business::PartyPaymentRow> m_rows;
    bool m_endCheckQueued = false;
};
