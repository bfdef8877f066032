#pragma once

#include <QHash>
#include <QWidget>

#include "models/UnitListModel.h"

class AddBusinesProvider;
class QLabel;
class QVBoxLayout;
class TextEditingController;

// The full-page editor of the product form's packaging levels. It keeps nothing of its
// own: the levels live in the business state and every change goes there at once, so
// leaving the page keeps them. itemKind 0 product, 1 service (others like a product
// without stock); trackingKind 0 none, 1 batch, 2 IMEI/serial.
class PackagingEditorPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PackagingEditorPage)

public:
    PackagingEditorPage(int itemKind, int trackingKind, QWidget *parent = nullptr);

    QList<UniListDatum> _getFilteredUnits() const;
    void _addPackagingVariant();
    void _removePackagingVariant(const QString &key);
    // Gives the level the unit unless another level uses it already; false when refused.
    bool chooseUnit(const QString &key, const UniListDatum &unit);
    QString totalStockText() const;
    QString totalValuationText() const;

private:
    AddBusinesProvider *state() const;
    bool showsStock() const;
    void rebuild();
    void refreshTotals();
    void close();
    qsizetype indexOf(const QString &key) const;

    int m_itemKind;
    int m_trackingKind;
    QString m_shape;
    QVBoxLayout *m_levels = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_totalStock = nullptr;
    QLabel *m_totalValue = nullptr;
};
