#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/UnitListModel.h"

// The editable rows the product form fills and the business state keeps. What the user
// types lives here as plain texts; the state's changed() tells the screens.

// One packaging level of the product being edited.
struct PackagingVariant {
    QString key;
    QString unitLabel;
    QString conversion = QStringLiteral("1");
    QString salePrice;
    QString purchasePrice;
    QString stockQty;
    std::optional<UniListDatum> unit;
    bool isBase = false;
    QString mrp;  // the stored MRP of one unit of this level, kept so a save sends it back

    // The texts back to empty (the row is leaving).
    void dispose();
};

// One batch of the product being edited.
struct BatchEntry {
    BatchEntry(std::optional<qint64> unitId, QString key, QList<PackagingVariant> variants,
               QString batchNumber = {}, QString mfgDate = {}, QString expDate = {},
               QString qtyReceived = {}, std::optional<qint64> originalBatchId = std::nullopt);

    QString key;                            // "batch_<ms>_<count>" new, "batch_<id>" loaded
    std::optional<qint64> unitId;           // the unit the received quantity counts in
    std::optional<qint64> originalBatchId;  // the server's batch id, none for a new row
    QString batchNumber;
    QString mfgDate;
    QString expDate;
    QString qtyReceived;
    QList<PackagingVariant> variants;  // this batch's price per packaging level

    // Its texts and those of its levels back to empty (the row is leaving).
    void dispose();
};

// One serial or IMEI number of the product being edited.
struct ImeiEntry {
    QString key;                   // "imei_<n>" added here, "entry_<n>" loaded by the editor
    std::optional<qint64> id;      // the saved serial unit's id
    std::optional<QString> error;  // what the serial page shows under the row
    QString number;
};
