#pragma once

#include <QFont>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include "expenses/rules/DateRangeResult.h"
#include "expenses/rules/ExpensesRecords.h"

class CardColumn;
class ExpensesProvider;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The bars of the book's overview: one column per point, as wide as the width on offer
// divided among them (36 to 120), bars 12 wide rising to 130 for the largest amount.
class ExpenseOverviewBars final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseOverviewBars)
public:
    explicit ExpenseOverviewBars(QList<SummaryGraphPoint> points, QWidget *parent = nullptr);

    void setAvailableWidth(int width);
    int columnWidth() const { return m_column; }
    // The bar heights in logical pixels, in point order.
    QList<qreal> barHeights() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SummaryGraphPoint> m_points;
    int m_column = 36;
};

// "Income-Expenses": the book's period pieces, the overview chart and every entry of the
// period as a card with its actions (attachments, edit, delete), the statistics page
// behind the header's picture and the new-entry sheet behind "+". All of it is read from
// the book's state whenever it notifies; a piece is made again only when what it shows
// has changed, one piece a turn, top first.
class ExpensesDashboard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpensesDashboard)
public:
    explicit ExpensesDashboard(QWidget *parent = nullptr);

    // The local day of payment_date, else of createdAt, as dd/MM/yyyy; empty with neither.
    static QString _dateText(const ExpensesIncomeDatum &entry);
    // The entry's attachment addresses: blanks dropped, paths after the file base address.
    static QStringList _attachmentUrls(const ExpensesIncomeDatum &entry);

    // "Week 2 (May) (08 May 2025 – 14 May 2025)"; "All Dates" for a range without dates.
    QString _periodText(const DateRangeResult &range) const;

    QScrollArea *scrollArea() const { return m_scroll; }
    // Where the period header, the net summary card and the payment-mode grid stand.
    QWidget *periodPieces() const { return m_periodPieces; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requestRebuild(int afterMs = 0);
    // Makes the first piece whose stamp changed, and asks for a further turn if it made one.
    void rebuild();
    // Puts `made` in the place of `piece` in `layout` (at `at` when there was none).
    static void swapPiece(QVBoxLayout *layout, QWidget *&piece, QWidget *made, int at);
    void rebuildList();
    QWidget *_overview(const QList<SummaryGraphPoint> &points);
    QWidget *_periodHeader();
    QWidget *_netSummaryCard();
    QWidget *_buildPaymentModeGrid();
    void _changePeriod();
    QWidget *_entryCard(const ExpensesIncomeDatum &entry, QWidget *parent);
    void drawMoreCards();
    // drawMoreCards on a later turn, once however often asked.
    void queueMoreCards();
    // True once the pieces' faces are loaded; else it did one step and wants another turn.
    bool warmFaces();
    void scrolledNearEnd();
    void _viewAttachments(const ExpensesIncomeDatum &entry);
    void _editEntry(const ExpensesIncomeDatum &entry);
    void _deleteEntry(const ExpensesIncomeDatum &entry);
    void openStats();
    void openNewEntry();
    void placeAddButton();

    ExpensesProvider *m_book;
    QScrollArea *m_scroll;
    QWidget *m_periodPieces;
    QWidget *m_dynamic;
    QVBoxLayout *m_dynamicLayout;
    QPushButton *m_add;
    // The pieces as last made, and what each showed: theme, texts and figures.
    QWidget *m_header = nullptr;
    QWidget *m_summaryCard = nullptr;
    QWidget *m_grid = nullptr;
    QWidget *m_overview = nullptr;
    ExpenseOverviewBars *m_bars = nullptr;
    QWidget *m_heading = nullptr;
    QWidget *m_listState = nullptr;  // the spinner or "no entries"
    QString m_headerStamp;
    QString m_summaryStamp;
    QString m_gridStamp;
    QString m_overviewStamp;
    QString m_listStamp;
    bool m_started = false;
    bool m_rebuildPending = false;
    // The period's entries as the last rebuild found them, and how many have their card.
    // Cards are made up to `wanted`, a few milliseconds a turn, further as the list
    // scrolls towards the last of them.
    QList<ExpensesIncomeDatum> m_shownEntries;
    CardColumn *m_cardColumn = nullptr;  // where the next card goes
    qsizetype m_cardsDrawn = 0;
    qsizetype m_cardsWanted = 0;
    bool m_moreCardsQueued = false;
    // A scroll whose screen is not painted yet, and the card turns held back for it.
    bool m_scrollUnpainted = false;
    int m_cardTurnsHeld = 0;
    int m_familiesRegistered = 0;
    int m_facesSampled = 0;
    QSet<QString> m_faceKeys;
    QList<QFont> m_facesToWarm;
    QSet<QString> m_expandedPayGroups;  // keys of the payment-mode tiles open
};
