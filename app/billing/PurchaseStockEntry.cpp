/*
 * Feeds new batches and new serial numbers from two entry pages into a purchase line. Both openers
 * push a page on the context's Navigator and do their work in its completion, so the line changes
 * only after the page answers. The row handle is captured there and written through, and the
 * business state is held by bare pointer, so it must outlive the page. The serial page works on
 * the state's imeiSerials list, which is lent to it and then restored.
 */
#include "billing/PurchaseStockEntry.h"

#include <QPointer>
#include <QWidget>

#include "catalogue/productform/AddserialNO.h"
#include "state/AddBusinesProvider.h"
#include "state/business/ReceivedBatches.h"
#include "ui/Navigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/Util.h"

namespace purchasestock {

namespace {

// New numbers are the entries the purchase made: no stored unit behind them.
bool isNewSerial(const ImeiDatum &serial) {
    return !serial.id || *serial.id == 0;
}

}  // namespace

void openBatchEntry(QWidget *context, AddBusinesProvider &state, const StockRow &row) {
    Navigator *navigator = Navigator::of(context);
    if (navigator == nullptr || !row) {
        return;
    }
    // The ids held at opening are passed on with the saved item, so batches already there can be
    // told from those the page added. A batch without an id is not in the set.
    QSet<qint64> before;
    for (const Batch &batch : row->batches) {
        if (batch.batch_id) {
            before.insert(*batch.batch_id);
        }
    }
    AddBusinesProvider *business = &state;
    navigator->pushPage(
        QStringLiteral("AddBatchPage"),
        [row](QWidget *) {
            return ScreenRegistry::make(ScreenKey::AddBatchPage{row}, "purchase batch entry");
        },
        Completion<QVariant>([business, row, before](const QVariant &answer) {
            // The page answers the item once its batches are saved; the state has given
            // it the saved batches, and the lines already taken stay.
            const StockRow saved =
                answer.canConvert<StockRow>() ? answer.value<StockRow>() : StockRow();
            if (saved) {
                business::takeReceivedBatches(*business, *saved, before);
            }
        }));
}

QStringList takeNewSerials(AddBusinesProvider &state, const StockRow &row,
                           const QStringList &numbers) {
    // Stored numbers are compared trimmed, like the typed ones; imei_number comes first and
    // cutomimeino stands in when it is missing.
    QSet<QString> stored;
    for (const ImeiDatum &serial : row->imei) {
        if (!isNewSerial(serial)) {
            stored.insert(serial.imei_number.value_or(serial.cutomimeino).trimmed());
        }
    }
    // New entries from an earlier visit are not kept, so the typed list replaces them instead of
    // adding to them.
    QList<ImeiDatum> kept;
    for (const ImeiDatum &serial : row->imei) {
        if (!isNewSerial(serial)) {
            kept.append(serial);
        }
    }
    QStringList refused;
    QSet<QString> taken;
    QList<ImeiDatum> fresh;
    // With B2 stored, the input " A1", "A1", "", "B2" gives one fresh entry A1 and refuses B2.
    for (const QString &typed : numbers) {
        const QString number = typed.trimmed();
        if (number.isEmpty() || taken.contains(number)) {
            continue;
        }
        if (stored.contains(number)) {
            refused.append(number);
            continue;
        }
        taken.insert(number);
        ImeiDatum entry;
        entry.id = 0;
        entry.isSelected = true;
        entry.cutomimeino = number;
        fresh.append(entry);
    }
    row->imei = fresh + kept;
    // Counted over the whole list, so a stored serial still selected adds to the quantity too.
    qsizetype chosen = 0;
    for (const ImeiDatum &serial : row->imei) {
        chosen += serial.isSelected ? 1 : 0;
    }
    state.setBillQtyOfRow(row, Decimal::fromWhole(chosen));
    return refused;
}

void openSerialEntry(QWidget *context, AddBusinesProvider &state, const StockRow &row) {
    Navigator *navigator = Navigator::of(context);
    if (navigator == nullptr || !row) {
        return;
    }
    // The page edits the product form's serial rows: they are put back once it closes.
    const QList<ImeiEntry> formRows = state.imeiSerials();
    QList<ImeiEntry> seeded;
    for (const ImeiDatum &serial : row->imei) {
        if (isNewSerial(serial) && serial.isSelected && !serial.cutomimeino.trimmed().isEmpty()) {
            seeded.append(ImeiEntry{.key = QStringLiteral("purchase_%1").arg(seeded.size()),
                                    .id = std::nullopt,
                                    .error = std::nullopt,
                                    .number = serial.cutomimeino.trimmed()});
        }
    }
    // Must follow the copy into formRows, as it overwrites the form's rows.
    state.setImeiSerials(seeded);
    AddBusinesProvider *business = &state;
    const QPointer<QWidget> screen(context);
    navigator->pushPage(
        QStringLiteral("AddserialNO"), [](QWidget *) { return new AddserialNO(2); },
        Completion<QVariant>([business, row, formRows, screen](const QVariant &) {
            // The numbers are read before formRows goes back, or the form's own serials would be
            // taken as purchased. The page's answer is not looked at: whatever rows it leaves are
            // taken.
            QStringList numbers;
            for (const ImeiEntry &entry : business->imeiSerials()) {
                numbers.append(entry.number);
            }
            business->setImeiSerials(formRows);
            const QStringList refused = takeNewSerials(*business, row, numbers);
            if (!refused.isEmpty() && screen) {
                Util::showSnackBar(screen, QStringLiteral("Already in stock: ") +
                                               refused.join(QStringLiteral(", ")));
            }
        }));
}

}  // namespace purchasestock
