#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

#include "models/StockListModel.h"
#include "state/business/ProductEntryRows.h"

class AddBusinesProvider;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The batch entry page: one card per batch row of the business state. Opened by the
// product form with its rows (form mode: "Add" closes with a true result, the rows stay in
// the business state), or for a stored stock item (its own levels seeded from the item's
// units: "Add" sends the batches and closes with the updated StockRow).
class AddBatchPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddBatchPage)

public:
    AddBatchPage(std::optional<QList<BatchEntry>> rows = std::nullopt, StockRow stockItem = nullptr,
                 QWidget *parent = nullptr);

    // The rows a stored stock item's batches make, for opening the page on that item.
    static QList<BatchEntry> rowsForStockItem(const StockListDatum &stock);

    bool isReady() const { return m_ready; }
    const QList<PackagingVariant> &_activePackaging() const;
    bool _validateAll();
    bool _validateExpiryDates();
    bool _validateLastBatch();
    void _addBatchCard();
    void _removeBatch(const QString &key);
    void _onAdd();
    // The units a batch's price row may take: the business's product units less those on
    // the batch's other price rows.
    QList<UniListDatum> _getFilteredUnits(qsizetype row, qsizetype level) const;
    void _onUnitChanged(qsizetype row, qsizetype level, const UniListDatum &unit);

    QString batchError(const QString &rowKey) const { return m_batchErrors.value(rowKey); }
    QString qtyError(const QString &rowKey) const { return m_qtyErrors.value(rowKey); }
    QString priceError(const QString &variantKey) const { return m_priceErrors.value(variantKey); }
    QString footerText() const;

private:
    AddBusinesProvider *state() const;
    void openSteps();
    // The field checks of one row; the first message met goes to *message when empty.
    bool checkRow(const BatchEntry &row, QString *message);
    void rebuild();
    QWidget *card(qsizetype index, const BatchEntry &row);
    qsizetype rowIndex(const QString &key) const;
    void pickDate(const QString &rowKey, bool isExpiryDate);
    void refreshErrors();

    std::optional<QList<BatchEntry>> m_incoming;
    StockRow m_stock;
    QList<PackagingVariant> m_own;  // stock-item mode only
    QHash<QString, QString> m_batchErrors;
    QHash<QString, QString> m_qtyErrors;
    QHash<QString, QString> m_priceErrors;
    QHash<QString, QLabel *> m_errorLines;  // "b:", "q:" and "p:" followed by the key
    QString m_shape;
    bool m_ready = false;
    bool m_submitting = false;
    QVBoxLayout *m_cards = nullptr;
    QLabel *m_footer = nullptr;
};
