#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

#include "models/rules/Decimal.h"

struct SettlementBill;

// The values of one card of the settlement list.
struct TableBillCardValues {
    QString cardTitle;  // "Order <order id>" or "Invoice <invoice no>"
    QString tableName;
    QString statusText;
    Decimal amountTotal;
    Decimal amountPaid;
    Decimal amountDue;
    std::function<void()> onViewBill;
    std::function<void()> onSettle;
};

// A bill waiting for settlement: title, table and payment status, View Bill and (while
// something is due) Settle, then the total, paid and due amounts.
class TableBillCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TableBillCard)
public:
    explicit TableBillCard(TableBillCardValues values, QWidget *parent = nullptr);
    ~TableBillCard() override;

    // The card's values for a bill, without its actions.
    static TableBillCardValues valuesOf(const SettlementBill &bill);

    static QString _money(const Decimal &amount);  // "₹" and exactly two decimals
    static QString _statusLabel(const QString &statusText);
    static QColor _statusColor(const QString &statusText);

    const TableBillCardValues &values() const { return m_values; }

private:
    QWidget *_amountRow(const QString &label, const QString &value, const QColor &color,
                        int valuePx = 14, const QString &objectName = {});

    TableBillCardValues m_values;
};
