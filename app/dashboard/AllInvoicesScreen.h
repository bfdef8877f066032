#pragma once

#include <QWidget>

#include "core/async/Completion.h"

class BillCardsView;
class Loading;
class Nodata;
class QScrollArea;

// "All Invoices": the business-wide bill list of the business state, page after page,
// the next page asked for near the end of the scroll. It is the same list the
// dashboard's recent bills show, so opening it after the dashboard asks for nothing.
// F5, or a wheel pull at the top, reloads page 1.
class AllInvoicesScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AllInvoicesScreen)
public:
    enum class Body { spinner, bills, empty };

    explicit AllInvoicesScreen(QWidget *parent = nullptr);
    ~AllInvoicesScreen() override;

    // The current business's id as text; empty without one.
    QString _businessId() const;
    void _onScroll();
    // The pull-to-refresh reload of page 1; done once it has answered.
    void _onRefresh(Completion<> done = {});

    Body body() const { return m_body; }
    bool refreshing() const { return m_refreshing; }
    QScrollArea *scrollArea() const { return m_scroll; }
    BillCardsView *billsView() const { return m_bills; }
    QWidget *moreSpinner() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    Body m_body = Body::spinner;
    bool m_refreshing = false;
    QScrollArea *m_scroll;
    Loading *m_refreshSpinner;
    QWidget *m_spinnerBox;
    BillCardsView *m_bills;
    QWidget *m_moreRow;
    QWidget *m_emptyBox;
};
