#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "core/gateway/ApiReply.h"
#include "models/BillDetailsModel.h"
#include "models/StockListModel.h"
#include "models/rules/Decimal.h"
#include "models/rules/Json.h"

class AddBusinesProvider;

namespace business {

class BusinessServices;

// One saved bill loaded for the bill view, the edit action and the return editors, with
// the server's item rows merged into one line per stock and unit; and writing such a bill
// back into the cart for an edit, recording what each line already holds so that the save
// sends stock deltas. A line's serial units come back chosen on its row, so that an
// unchanged save sells the same units again.
//
// Lines of one stock in several units become one cart row each: the first keeps the
// catalogue row, the others are copies of it placed at the top of both stock lists for the
// length of the edit (released by the next prefill or a successful save).
class BillEditGroup {
    Q_DISABLE_COPY_MOVE(BillEditGroup)

public:
    BillEditGroup(AddBusinesProvider &owner, BusinessServices &services)
        : m_owner(owner), m_services(services) {}

    bool billLoading() const { return m_billLoading; }
    const std::optional<BillDetailsModel> &billDetails() const { return m_billDetails; }
    const QList<BillItem> &billItemRows() const { return m_billItemRows; }

    // GET bills/getbill/<id>; done gets true when the bill was loaded and stored.
    void getgetbill(const QString &billId, QObject *context = nullptr, Completion<bool> done = {});
    // The item rows merged by stock and unit, in the order their keys first appear; rows
    // without a whole-number stock id are left out.
    static rules::Json groupBillItemsByStockId(const rules::Json &rows);
    void prefillInvoiceForEdit(const BillDetailsModel &details);
    // Lowers the loaded bill's balance due after a payment was collected.
    void update_due(const Decimal &amount);

    // Takes the copies made for further units of a stock out of the stock lists.
    void releaseEditRows();

    // Lines by GST rate, lowest first (none counts 0), otherwise in their order.
    static QList<BillItem> sortedByRate(QList<BillItem> lines);

    // The business left: the loaded bill and its rows go.
    void leaveBillEdit();

private:
    void applyBill(const ApiReply &reply, bool *ok);

    AddBusinesProvider &m_owner;
    BusinessServices &m_services;
    bool m_billLoading = false;
    std::optional<BillDetailsModel> m_billDetails;
    QList<BillItem> m_billItemRows;
    QList<StockRow> m_editRows;
};

}  // namespace business
