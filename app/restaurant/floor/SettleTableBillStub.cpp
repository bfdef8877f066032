#include <QLoggingCategory>

#include "engine/LogCategory.h"
#include "restaurant/floor/RestroTableState.h"

TANDIRO_LOGGING_CATEGORY(lcTableBill, "tandiro.restaurant.tablebill")

// Settling a guest's table bill lands with the table-bill work; until then the button
// sends nothing and says so in the log.
void RestroTableState::_settleTableBill(Completion<> done) {
    qCWarning(lcTableBill) << "table bill not sent: settlement is not built in this branch";
    done();
}
