#pragma once

#include <QLayout>
#include <QWidget>

namespace duesscreens {

// Deletes a column's rows down to the last `kept` items (a spinner and the closing
// stretch); each layout item goes with its row.
inline void dropLeadingRows(QLayout *column, int kept) {
    while (column->count() > kept) {
        QLayoutItem *item = column->takeAt(0);
        delete item->widget();
        delete item;
    }
}

}  // namespace duesscreens
