#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "printing/SavedPrinter.h"

// Shows the role printer picker over the asking screen: the printers in the given order,
// the one with currentId marked, titled by rolePickerTitle(label). Answers the printer
// tapped, or none when the picker was closed without a choice.
using RolePrinterPicker = std::function<void(
    QObject *context, const std::optional<QString> &currentId, const QList<SavedPrinter> &printers,
    const QString &label, Completion<std::optional<SavedPrinter>> chosen)>;

// How a screen that is about to print finds the printer of its role: the assigned one,
// else the only saved one (assigned from then on), else the user's choice in the picker.
class RolePrinterResolver {
public:
    // context is the asking screen: once it is gone nothing more is shown and the
    // answer is none. forceAsk shows the picker even when the role is assigned or only
    // one printer is saved.
    static void resolveRolePrinter(QObject *context, const QString &role, const QString &label,
                                   bool forceAsk, Completion<std::optional<SavedPrinter>> done);

    // The screens install the real picker at start-up; tests install a fake. Without
    // one the picker answers none.
    static void setPicker(RolePrinterPicker picker);
    static void showRolePrinterPicker(QObject *context, const std::optional<QString> &currentId,
                                      const QList<SavedPrinter> &printers, const QString &label,
                                      Completion<std::optional<SavedPrinter>> chosen);
};
