#pragma once

#include <QDate>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/rules/Decimal.h"

class ExpensesProvider;
class QLabel;
class QVBoxLayout;

// One donut segment.
struct ExpenseSeg {
    QString label;
    Decimal value;
    QString colour;
};

// The donut of the statistics: arcs of radius min/2 - 15 from twelve o'clock clockwise,
// stroke 30, 36 for the selected segment. A tap on the ring selects its segment.
class DonutPainter final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DonutPainter)
public:
    explicit DonutPainter(QList<ExpenseSeg> segments, QWidget *parent = nullptr);

    void setSelected(std::optional<int> index);
    // The segment a tap at position (inside the 220 square) selects: none outside the
    // band |d - 95| <= 19; unchanged (nullopt with `changed` false) when nothing adds up.
    struct Hit {
        bool changed = true;
        std::optional<int> index;
    };
    static Hit _onDonutTap(const QList<ExpenseSeg> &segments, QPointF position);

    std::function<void(QPointF)> onTap;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<ExpenseSeg> m_segments;
    std::optional<int> m_selected;
};

// "Stats": expenses or incomes of the book by category, with an optional From/To filter,
// a donut whose segments show their amount when tapped, its legend and the categories by
// size with their shares. The rows are the book state's.
class ExpenseStatsPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpenseStatsPage)
public:
    explicit ExpenseStatsPage(bool isMobile, QWidget *parent = nullptr);

    static const QStringList &palette();
    // 7 April 2025 gives "07-04-2025".
    static QString fmtDate(QDate date);
    // The tappable labelled date box; also used by the registration form.
    static QWidget *dateBox(const QString &label, const std::optional<QDate> &date,
                            std::function<void()> onTap);
    // Where the tooltip of a tap at position lies over the square.
    static QPoint tooltipAt(QPointF position);

    bool isExpense() const { return m_isExpense; }
    std::optional<int> selected() const { return m_selected; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _load();
    void _pickFrom();
    void _pickTo();
    void _clearDates();
    void switchKind(bool expense);
    void rebuild();
    QWidget *_breakdownCard(const QList<ExpenseSeg> &segments);
    QWidget *_topCategoryCard(const QString &name, const Decimal &amount, int share,
                              const QString &colour);

    ExpensesProvider *m_book;
    bool m_isMobile;
    bool m_isExpense = true;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    std::optional<int> m_selected;
    std::optional<QPointF> m_tapAt;
    bool m_started = false;
    bool m_rebuildPending = false;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
};
