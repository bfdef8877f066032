#pragma once

#include <QList>
#include <QWidget>

#include "models/BillInvoiceListModel.h"

class AddBusinesProvider;
class Nodata;
class QListWidget;
class TextEditingController;

// "Select Bill": the supplier's purchase bills from the business bill list, searched by bill
// number or party name. A tap closes its route with {"orderId", "id"} of the bill (either
// may be invalid when the bill has none); closing it otherwise answers nothing.
class OriginalPurchaseBillPickerSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OriginalPurchaseBillPickerSheet)

public:
    OriginalPurchaseBillPickerSheet(qint64 supplierId, QWidget *parent = nullptr);

    // The bills shown, in list order.
    const QList<InvoiceBill> &shown() const { return m_shown; }
    QListWidget *rows() const { return m_rows; }
    TextEditingController *search() const { return m_search; }
    void choose(qsizetype index);

private:
    void refilter();

    AddBusinesProvider &m_business;
    qint64 m_supplierId;
    TextEditingController *m_search;
    QListWidget *m_rows;
    Nodata *m_empty;
    QList<InvoiceBill> m_shown;
};

// Loads the first page of the business's purchase bills into the business bill list when
// that list is empty; a list loaded elsewhere is left as it is.
void loadPurchaseBillsIfEmpty(AddBusinesProvider &business, QObject *context);
