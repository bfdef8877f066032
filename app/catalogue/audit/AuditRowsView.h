#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

#include "models/StockListModel.h"
#include "models/StockLogModel.h"

// The two long lists of the stock audit as one list view each: the rows are painted, so a
// thousand stock rows cost no widget each. A model row stands for one entry of the
// screen's list, and one more row closes the list: a small spinner while the next page
// loads, else 20 pixels of space.
class AuditRowsModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuditRowsModel)
public:
    static constexpr int kFooterRole = Qt::UserRole + 1;

    explicit AuditRowsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    // count entries and the closing row; the view keeps its scroll position.
    void setRows(int count, bool moreSpinner);
    int entries() const { return m_count; }
    bool moreSpinner() const { return m_spinner; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    int m_count = 0;
    bool m_spinner = false;
};

// A product tile: title, SKU or barcode, the portal chip and the "Audit" button.
class AuditProductDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuditProductDelegate)
public:
    static constexpr int kTileHeight = 76;
    static constexpr int kGap = 8;

    AuditProductDelegate(const QList<StockRow> *rows, QObject *parent)
        : QStyledItemDelegate(parent), m_rows(rows) {}

    // The button inside a tile's rect (the row's rect less the gap).
    static QRect auditButtonIn(const QRect &rowRect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QList<StockRow> *m_rows;
};

// A log row: the stock name, portal, actual and reason, and the settled difference.
class AuditLogDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuditLogDelegate)
public:
    static constexpr int kTileHeight = 66;
    static constexpr int kGap = 8;

    AuditLogDelegate(const QList<StockLogDatum> *rows, QObject *parent)
        : QStyledItemDelegate(parent), m_rows(rows) {}

    // "+" only above 0, the difference's text and " Settled".
    static QString settledText(const StockLogDatum &row);
    static QColor settledColour(const StockLogDatum &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QList<StockLogDatum> *m_rows;
};

// The closing row's spinner: three dots, the way the list's own spinner looks at rest.
void paintAuditFooter(QPainter *painter, const QRect &rect, bool spinner);
