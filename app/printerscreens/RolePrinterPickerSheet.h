#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrinter.h"

// The role printer picker: a drag handle, "Select <label> Printer", a line saying the
// choice sticks, and one tile per saved printer (the current one marked). A tap closes
// the sheet with that printer's index in the list.
class RolePrinterPickerSheet final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RolePrinterPickerSheet)
public:
    RolePrinterPickerSheet(const std::optional<QString> &currentId,
                           const QList<SavedPrinter> &printers, const QString &label,
                           QWidget *parent = nullptr);

    // Opens it through the adaptive sheet over the asking screen.
    static void show(QObject *context, const std::optional<QString> &currentId,
                     const QList<SavedPrinter> &printers, const QString &label,
                     Completion<std::optional<SavedPrinter>> chosen);
    // Makes it the picker of the role resolver.
    static void install();
};
