#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "models/StockListModel.h"

class AddBusinesProvider;

// The serial picker of a bill line, apart from its widgets. The units it works on are the
// ones stored on the stock row, which the business state also holds as its current serial
// list; every change here goes to both and the row's quantity follows the ticks.
namespace itemlist {

// A unit the picker offers: one still in stock, one ticked, one the bill being edited
// (editedBillId) was sold with, and a custom entry. A sold unit is never sold again.
bool offeredSerial(const ImeiDatum &serial, const QString &editedBillId = QString());

// Indices of the offered units of row.imei listed under the search text: imei_number
// contains it, any case, untrimmed. A custom entry never applied has no number and shows
// only for no search.
QList<qsizetype> listedSerials(const StockListDatum &row, const QString &search,
                               const QString &editedBillId = QString());

// The text a serial row shows: its custom number as typed.
QString shownSerialText(const ImeiDatum &serial);

class SerialPicker {
public:
    SerialPicker(AddBusinesProvider &state, StockRow row) : m_state(state), m_row(std::move(row)) {}

    const StockRow &row() const { return m_row; }
    qint64 stockId() const;

    // Flips the unit at index (two entries may show the same text, two blank custom ones
    // among them) and steps the row's quantity down (it was ticked) or up.
    void toggleSelection(qsizetype index);
    // A blank, ticked custom entry at the top; the quantity steps up.
    void addCustomEntry();
    // Removes the custom entry at index; only a ticked one took a place in the quantity.
    void deleteCustomEntry(qsizetype index);
    // The typed number of the unit at index.
    void setShownText(qsizetype index, const QString &text);

    struct Applied {
        bool ok = false;
        QString message;  // why not, for a snack bar
        QStringList numbers;
    };
    // "Add" and the close icon: refuses a ticked entry without a number; otherwise records
    // the numbers, sets the row's quantity to their count and answers them in list order.
    Applied apply();

    static QString blankCustomMessage() {
        return QStringLiteral("Please enter IMEI/Serial No for all custom entries");
    }

    qsizetype selectedCount() const;

private:
    void store();

    AddBusinesProvider &m_state;
    StockRow m_row;
};

// The stepper's plus of a serial item: when every unit is ticked (or there is none), a
// blank ticked custom entry goes on top and the quantity steps up; then the picker opens.
void serialStepperPlus(AddBusinesProvider &state, const StockRow &row);

}  // namespace itemlist
