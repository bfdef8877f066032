#pragma once

#include <QWidget>

#include "catalogue/itemlist/rules/SerialPickerRules.h"

class AddBusinesProvider;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The serial picker of one serial-tracked row: its stored serial units (loaded once), a
// search, ticks, custom numbers typed by hand, and "Add", which hands the chosen numbers
// back. The back key leaves it open; "Add" and the close icon apply and close.
class ItemSerialNo final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemSerialNo)
public:
    explicit ItemSerialNo(StockRow row, QWidget *parent = nullptr);

    itemlist::SerialPicker &picker() { return m_picker; }
    QLineEdit *searchField() const { return m_search; }
    // Indices into the row's units of the rows listed now.
    const QList<qsizetype> &listed() const { return m_listed; }
    // "Add" and the close icon.
    void applyAndClose();

private:
    void rebuild();
    void syncTicks();

    AddBusinesProvider &m_state;
    itemlist::SerialPicker m_picker;
    QLineEdit *m_search;
    QVBoxLayout *m_rows;
    QLabel *m_count;
    QList<qsizetype> m_listed;
    qsizetype m_builtFor = -1;  // the unit count the rows were built for
    QString m_builtSearch;
};
