#pragma once

#include "models/StockListModel.h"

class AddBusinesProvider;
class QWidget;

// The selection page of one batch's unit ("selectunit"): the row's units by name, the
// batch's own preselected; the choice goes to the business state as the row's own unit, so
// the batch's price comes from that unit's pricing entry. Nothing opens without units.
void openBatchUnitChoice(QWidget *context, AddBusinesProvider &state, const StockRow &row,
                         int batchIndex);
