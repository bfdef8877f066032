/*
 * Holds the rules for picking serial units on a stock row: which units are listed, how ticks and
 * custom entries change, and how the result reaches the bill. Changes to ticks or entries alter
 * the row's imei list first, then store it as the state's serial list, then step the quantity by
 * one. Typed numbers wait in cutomimeino until apply copies them to imei_number. An id of 0, or
 * none, marks a custom entry.
 */
#include "catalogue/itemlist/rules/SerialPickerRules.h"

#include <algorithm>

#include "models/rules/Converters.h"
#include "state/AddBusinesProvider.h"

namespace itemlist {

namespace {

ImeiDatum blankCustomSerial() {
    ImeiDatum entry;
    entry.id = 0;
    entry.isSelected = true;
    return entry;
}

bool isCustomSerial(const ImeiDatum &serial) {
    return serial.id.value_or(0) == 0;
}

}  // namespace

bool offeredSerial(const ImeiDatum &serial, const QString &editedBillId) {
    // The status is compared trimmed and in lower case, so " Sold " counts as sold, while a
    // missing status counts as not sold. Only a sold, unticked, numbered-id unit goes on to the
    // bill test below.
    if (serial.isSelected || isCustomSerial(serial) ||
        serial.status.value_or(QString()).trimmed().toLower() != QLatin1String("sold")) {
        return true;
    }
    // An empty edited bill id matches nothing, so a new bill gets no sold unit back.
    return !editedBillId.isEmpty() && !serial.sold_in_bill_id.is_null() &&
           rules::textForm(serial.sold_in_bill_id) == editedBillId;
}

QList<qsizetype> listedSerials(const StockListDatum &row, const QString &search,
                               const QString &editedBillId) {
    QList<qsizetype> listed;
    listed.reserve(row.imei.size());
    for (qsizetype i = 0; i < row.imei.size(); ++i) {
        if (!offeredSerial(row.imei.at(i), editedBillId)) {
            continue;
        }
        // The search reads the applied number, so text still being typed into cutomimeino does not
        // change what is listed.
        const QString number = row.imei.at(i).imei_number.value_or(QString());
        if (search.isEmpty() || number.contains(search, Qt::CaseInsensitive)) {
            listed.append(i);
        }
    }
    return listed;
}

QString shownSerialText(const ImeiDatum &serial) {
    return serial.cutomimeino;
}

qint64 SerialPicker::stockId() const {
    return business::BillCartGroup::rowId(*m_row).value_or(0);
}

void SerialPicker::store() {
    m_state.setSerialList(m_row, m_row->imei);
}

void SerialPicker::toggleSelection(qsizetype index) {
    if (index < 0 || index >= m_row->imei.size()) {
        return;
    }
    ImeiDatum &serial = m_row->imei[index];
    // The old tick is kept because it decides the direction of the step after the flip.
    const bool wasSelected = serial.isSelected;
    serial.isSelected = !wasSelected;
    store();
    m_state.updateqty(stockId(), !wasSelected);
}

void SerialPicker::addCustomEntry() {
    // Prepending moves every other unit up by one index, so indices taken from listedSerials
    // earlier must be asked for again.
    m_row->imei.prepend(blankCustomSerial());
    store();
    m_state.updateqty(stockId(), true);
}

void SerialPicker::deleteCustomEntry(qsizetype index) {
    if (index < 0 || index >= m_row->imei.size() || !isCustomSerial(m_row->imei.at(index))) {
        return;
    }
    // Must be read before the removal, after which the index names another unit or none.
    const bool ticked = m_row->imei.at(index).isSelected;
    m_row->imei.removeAt(index);
    store();
    if (ticked) {
        m_state.updateqty(stockId(), false);
    }
}

// Touches neither the state's serial list nor the quantity.
void SerialPicker::setShownText(qsizetype index, const QString &text) {
    if (index >= 0 && index < m_row->imei.size()) {
        m_row->imei[index].cutomimeino = text;
    }
}

qsizetype SerialPicker::selectedCount() const {
    return std::count_if(m_row->imei.cbegin(), m_row->imei.cend(),
                         [](const ImeiDatum &serial) { return serial.isSelected; });
}

SerialPicker::Applied SerialPicker::apply() {
    Applied result;
    // All ticked units are checked before any is changed, so a refusal leaves the row and the bill
    // as they were.
    for (const ImeiDatum &serial : m_row->imei) {
        if (serial.isSelected && serial.cutomimeino.trimmed().isEmpty()) {
            result.message = blankCustomMessage();
            return result;
        }
    }
    QList<ImeiDatum> chosen;
    for (ImeiDatum &serial : m_row->imei) {
        if (!serial.isSelected) {
            continue;
        }
        // Units from stock go through this too: their number is replaced by the trimmed shown
        // text.
        serial.imei_number = serial.cutomimeino.trimmed();
        if (!serial.imei_number->isEmpty()) {
            result.numbers.append(*serial.imei_number);
            chosen.append(serial);
        }
    }
    store();
    m_row->qtyController = QString::number(result.numbers.size());
    m_state.updateSelectedSerials(chosen, stockId());
    m_state.calulate_item_subtotal();
    result.ok = true;
    return result;
}

void serialStepperPlus(AddBusinesProvider &state, const StockRow &row) {
    // An empty list counts as all ticked, and sold units are passed over. With one offered unit
    // still unticked nothing is added.
    const bool allTicked = std::all_of(
        row->imei.cbegin(), row->imei.cend(),
        [](const ImeiDatum &serial) { return serial.isSelected || !offeredSerial(serial); });
    if (!allTicked) {
        return;
    }
    // The row's own units: the current serial list may still be another item's.
    row->imei.prepend(blankCustomSerial());
    state.setSerialList(row, row->imei);
    state.updateqty(business::BillCartGroup::rowId(*row).value_or(0), true);
}

}  // namespace itemlist
