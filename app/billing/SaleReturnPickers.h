#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

#include "billing/SaleReturnLines.h"

class AddBusinesProvider;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

// "Select Bill": the sale bills of the bill party that can still be returned, from the
// business state's bill list (loaded once when empty). A tap closes the sheet's route with
// {"orderId", "id"}; the close control gives nothing.
class OriginalBillPickerSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OriginalBillPickerSheet)

public:
    explicit OriginalBillPickerSheet(QWidget *parent = nullptr);

    // The bills listed now, in the business state's order.
    const QList<InvoiceBill> &shown() const { return m_shown; }
    // What a tap on the shown row gives.
    static QVariantMap choiceOf(const InvoiceBill &bill);

private:
    void refilter();
    void pick(int row);

    AddBusinesProvider &m_business;
    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_empty;
    QList<InvoiceBill> m_shown;
};

// One item of the bill being returned, with what its stock row says of it.
struct EnrichedReturnItem {
    BillItem billItem{};
    std::optional<qint64> categoryId{};
    QString categoryLabel = QStringLiteral("Uncategorized");
    std::optional<QString> trackingType{};
};

struct CategoryOption {
    std::optional<qint64> categoryId{};
    QString categoryLabel = QStringLiteral("Uncategorized");
};

// "Select Items From <bill>": tick the items that come back and set the quantity of plain
// ones; "Add Selected Items" closes the route with the new lines (a QList<ReturnLineItem>).
class SelectItemsFromBillSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectItemsFromBillSheet)

public:
    SelectItemsFromBillSheet(const QString &billLabel, const QList<BillItem> &items,
                             const QList<ReturnLineItem> &currentLines,
                             const QList<StockRow> &stock, QWidget *parent = nullptr);

    const QList<EnrichedReturnItem> &enriched() const { return m_enriched; }
    const QList<CategoryOption> &categories() const { return m_categories; }
    bool ticked(qsizetype i) const { return m_ticked.value(i); }
    qint64 quantity(qsizetype i) const { return m_qty.value(i); }
    // The positions listed under the current filters, in order.
    QList<qsizetype> listed() const;
    // none lists all: the option without an id acts as "All".
    void setCategoryFilter(std::optional<qint64> filter);

    // The lines "Add Selected Items" hands back.
    QList<ReturnLineItem> selectedLines() const;
    void _confirm();

private:
    struct Card {
        QFrame *frame = nullptr;
        QCheckBox *check = nullptr;
        QLabel *qty = nullptr;
    };
    Card makeCard(qsizetype i);
    void paintCard(qsizetype i);
    void refilter();
    void rebuildChips();
    void step(qsizetype i, int by);
    QPushButton *_categoryChip(const QString &label, bool selected);

    QList<EnrichedReturnItem> m_enriched;
    QList<CategoryOption> m_categories;
    QHash<qsizetype, bool> m_ticked;
    QHash<qsizetype, qint64> m_qty;
    std::optional<qint64> m_filter;
    QLineEdit *m_search;
    QWidget *m_chips;
    QWidget *m_listBox;
    QVBoxLayout *m_listLayout;
    QLabel *m_empty;
    QList<Card> m_cards;
};
