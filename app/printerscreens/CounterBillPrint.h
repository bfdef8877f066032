#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "billview/figures/BillFigures.h"
#include "core/async/Completion.h"
#include "models/BillDetailsModel.h"

class QWidget;

// Prints a table bill a waiter asked for on the printer of the "counter" role, at once:
// finds or sets up that printer, loads the bill and the invoice settings, builds the
// counter receipt and sends it, and offers another printer while it fails.
class CounterBillPrint {
public:
    // What the flow reaches outside itself. Empty members take the real ones; tests
    // replace what they must drive.
    struct Hooks {
        // The "Counter printer" sheet: true for "Connect", false for "Not now", none when
        // it was closed another way.
        std::function<void(QWidget *context, const QString &message,
                           Completion<std::optional<bool>> answer)>
            askSheet;
        // Opens the printer settings screen as a full page; done once the user left it.
        std::function<void(QWidget *context, Completion<> done)> openPrinterSettings;
        // The saved bill reply, or none when it could not be loaded.
        std::function<void(const QString &billId, Completion<std::optional<BillDetailsModel>>)>
            loadBill;
        // Loads the business's invoice settings into the business state.
        std::function<void(const QString &businessId, QWidget *context, Completion<> done)>
            loadInvoiceSettings;
        // The switches and invoice settings the receipt reads.
        std::function<BillViewSettings()> settings;
    };
    static void setHooks(Hooks hooks);

    // done (for callers that care) gets none once the bill printed, else the last error
    // shown, or none when nothing was tried.
    static void printRequestedBill(const QString &businessId, QWidget *context,
                                   const QString &billId,
                                   Completion<std::optional<QString>> done = {});
    // True when the "counter" role has a saved printer afterwards.
    static void _askToConnectCounterPrinter(QWidget *context, const QString &message,
                                            Completion<bool> done);
    // The "Printing bill..." dialog; the function closes it.
    static std::function<void()> _showCounterLoading(QWidget *context);

    static QString failureMessage(const QString &error);
};
